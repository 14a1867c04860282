// Records how the host is started, without starting a real one. On POSIX the
// host runs through Wine: $WINE names a script that writes down the
// arguments it was given. On Windows the host's executable is replaced by
// the stand-in host (tests/support/standin), which writes down its own
// arguments. Either way Arguments() gives the host's path first, then each
// file it was given. The started host ends at once, never seen running; or,
// given the host's window class, it shows as the running host for two
// seconds (POSIX: in the fake process table, as Wine shows a program it
// starts; Windows: with its window of that class).
#pragma once

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class HostStartRecorder {
public:
    // dir: where the record is kept; hostExe: the host's executable, in the
    // platform's form (replaced on Windows); windowClass: the host's, for a
    // host that shows (empty: one that ends at once).
    HostStartRecorder(const TempDir& dir, const std::filesystem::path& hostExe,
                      const std::string& windowClass = "");
    // Waits until a host that shows is gone.
    ~HostStartRecorder();
    HostStartRecorder(const HostStartRecorder&) = delete;
    HostStartRecorder& operator=(const HostStartRecorder&) = delete;

    // The arguments of the last start (waits for it to be written down),
    // and the record removed for the next one.
    std::vector<std::string> Arguments() const;
    // Whether a start has been written down (without waiting: for a start
    // that was refused before any program was started).
    bool Recorded() const;

private:
    std::filesystem::path m_Out;
    [[maybe_unused]] std::string m_WindowClass; // Windows: waited for at the end
    std::vector<std::unique_ptr<ScopedEnv>> m_Env;
};
