// The end-to-end tests' way of running vantrohx: the built program as a
// separate process, its output collected from files.
#pragma once

#include "tests/support/Child.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace clitest {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct Result {
    int status = -1;
    std::string out, err;
    json Json() const { return json::parse(out); }
};

// vantrohx as the tests run it: its running check reads this test's fake
// process table (FakeProcessTable), not the machine's processes.
inline std::string Program() {
    return BuiltProgram("cli/vantrohx_tested");
}

inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A program started with its arguments (the first is the program's path);
// standard output and error go to files so that a large output cannot block
// it (or standard output goes where outPath names). Wait collects its result.
class VhxChild {
public:
    VhxChild(const std::vector<std::string>& command, const std::string& extraEnv,
             const std::string& outPath = "")
        : m_Io(std::make_unique<TempDir>()) {
        Child::Options options;
        options.outPath = outPath.empty() ? (m_Io->Native() / "out").string() : outPath;
        options.errPath = (m_Io->Native() / "err").string();
        options.dropEnv = {"VANTROHX_DEBUG"};
        if (!extraEnv.empty()) {
            options.addEnv = {extraEnv};
        }
        m_Child.Start(command, options);
    }

    Result Wait() {
        Result r;
        const bool started = m_Child.Started();
        if (started) {
            // A program that hangs is killed after two minutes (status 137).
            r.status = m_Child.Wait(120);
        }
        r.out = Text(Slurp(m_Io->Native() / "out"));
        r.err = Text(Slurp(m_Io->Native() / "err"));
        if (!started) {
            r.err = "(the program could not be started: error " +
                    std::to_string(m_Child.StartError()) + ")";
        }
        return r;
    }

private:
    // The program's text output with its lines ending as on POSIX (Windows
    // ends them with CR LF).
    static std::string Text(std::string bytes) {
#ifdef _WIN32
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
                out += bytes[i];
            }
        }
        return out;
#else
        return bytes;
#endif
    }

    std::unique_ptr<TempDir> m_Io;
    Child m_Child;
};

inline Result RunCommand(const std::vector<std::string>& command,
                         const std::string& extraEnv = "") {
    return VhxChild(command, extraEnv).Wait();
}

// Runs vantrohx with the arguments; standard output and error go to files so
// that a large output cannot block the child.
inline Result RunVhx(const std::vector<std::string>& args, const std::string& extraEnv = "") {
    std::vector<std::string> command{Program()};
    command.insert(command.end(), args.begin(), args.end());
    return RunCommand(command, extraEnv);
}

// A test on a host folder of its own (made by MakeDemo), which Vhx names as
// --host.
class DemoHostTest : public ::testing::Test {
protected:
    void MakeDemo(const std::string& kind) {
        Result r = RunVhx({"demo", Host(), "--host-kind", kind});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string Host() const { return (m_Dir.Native() / "host").string(); }
    fs::path HostPath() const { return m_Dir.Native() / "host"; }
    int VhxSwitch(const std::string& set) { return Vhx({"switch", set}).status; }
    Result Vhx(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host", Host()});
        return RunVhx(args);
    }

    TempDir m_Dir;
};

} // namespace clitest
