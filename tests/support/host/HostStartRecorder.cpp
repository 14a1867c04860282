#include "tests/support/host/HostStartRecorder.h"

#include "tests/support/Child.h"

#ifdef _WIN32
#include "lib/os/Win32.h"
#endif

#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

HostStartRecorder::HostStartRecorder(const TempDir& dir, const fs::path& hostExe,
                                     const std::string& windowClass)
    : m_Out(dir.Native() / "args.out"), m_WindowClass(windowClass) {
#ifdef _WIN32
    fs::copy_file(BuiltProgram("vhx_standin_host"), hostExe, fs::copy_options::overwrite_existing);
    m_Env.push_back(std::make_unique<ScopedEnv>("VHX_STANDIN_LOG", m_Out.string().c_str()));
    m_Env.push_back(std::make_unique<ScopedEnv>("VHX_STANDIN_CLASS", windowClass.c_str()));
    m_Env.push_back(
        std::make_unique<ScopedEnv>("VHX_STANDIN_SECONDS", windowClass.empty() ? "0" : "2"));
#else
    (void)hostExe;
    const std::string script = (dir.Native() / "fake wine").string();
    std::ofstream out(script);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << m_Out.string()
        << ".tmp'\nmv '" << m_Out.string() << ".tmp' '" << m_Out.string() << "'\n";
    if (!windowClass.empty()) {
        out << "d=\"$VHX_TEST_PROCESS_TABLE/$$\"; mkdir \"$d\"; echo \"$$ (wine) S\" > "
               "\"$d/stat\"\n"
               "printf '%s\\0' /usr/lib/wine/wine64 \"$1\" > \"$d/cmdline\"; sleep 2\n";
    }
    out.close();
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    m_Env.push_back(std::make_unique<ScopedEnv>("WINE", script.c_str()));
#endif
}

HostStartRecorder::~HostStartRecorder() {
#ifdef _WIN32
    // A window of the host's class that stayed would make the next test see
    // its host running.
    if (!m_WindowClass.empty()) {
        std::wstring wide(m_WindowClass.begin(), m_WindowClass.end());
        for (int i = 0; i < 6000 && ::FindWindowW(wide.c_str(), nullptr) != nullptr; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
#endif
}

bool HostStartRecorder::Recorded() const {
    return fs::exists(m_Out);
}

std::vector<std::string> HostStartRecorder::Arguments() const {
    // A minute at most: a loaded machine under Wine is slow to start one.
    for (int i = 0; i < 6000 && !fs::exists(m_Out); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> args;
    {
        std::ifstream in(m_Out, std::ios::binary);
        std::string a;
        while (std::getline(in, a)) {
            args.push_back(a);
        }
    }
    std::error_code ec;
    fs::remove(m_Out, ec);
    return args;
}
