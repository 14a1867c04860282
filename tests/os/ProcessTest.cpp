#include "lib/os/Process.h"
#include "lib/os/Paths.h"

#include "tests/os/OsTestEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A child "sleep" whose first argument is the given text, as Wine sets it.
class FakeHost {
public:
    explicit FakeHost(const std::string& argv0) {
        std::string a0 = argv0;
        std::string secs = "60";
        char* argv[] = {a0.data(), secs.data(), nullptr};
        m_Ok = posix_spawnp(&m_Pid, "sleep", nullptr, nullptr, argv, environ) == 0;
        // posix_spawnp may return before the child has its new command line.
        std::string cmdline = "/proc/" + std::to_string(m_Pid) + "/cmdline";
        for (int i = 0; m_Ok && i < 1000; ++i) {
            std::ifstream in(cmdline, std::ios::binary);
            std::string first;
            std::getline(in, first, '\0');
            if (first == argv0) {
                break;
            }
            usleep(2000);
        }
    }
    ~FakeHost() { Stop(); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
    bool Ok() const { return m_Ok; }
    // Kills it but leaves it a zombie until Reap.
    void KillOnly() {
        if (m_Ok) {
            kill(m_Pid, SIGKILL);
            siginfo_t info;
            waitid(P_PID, static_cast<id_t>(m_Pid), &info, WEXITED | WNOWAIT);
        }
    }
    void Stop() {
        if (m_Ok) {
            kill(m_Pid, SIGKILL);
            int status;
            waitpid(m_Pid, &status, 0);
            m_Ok = false;
        }
    }

private:
    pid_t m_Pid = 0;
    bool m_Ok = false;
};

TEST(Process, RunningCheckByFirstArgumentsFileName) {
    FakeHost host("C:\\Program Files\\Adobe\\Photoshop 7.0\\Photoshp.exe");
    ASSERT_TRUE(host.Ok());
    struct Case {
        const char* name;
        BOOL running;
    };
    const std::vector<Case> cases = {
        {"Photoshp.exe", 1},
        {"PHOTOSHP.EXE", 1},
        {"Z:\\elsewhere\\photoshp.exe", 1}, // only the file name counts
        {"hotoshp.exe", 0},
        {"Photoshp", 0},
        {"Photoshop 7.0", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OS_IsProgramRunning(c.name), c.running) << c.name;
    }
    EXPECT_FALSE(OS_IsProgramRunning(nullptr));

    host.KillOnly(); // a zombie is not running
    EXPECT_FALSE(OS_IsProgramRunning("Photoshp.exe"));
}

TEST(Process, RunningCheckWithSlashes) {
    FakeHost host("/opt/host/AfterFX.exe");
    ASSERT_TRUE(host.Ok());
    EXPECT_TRUE(OS_IsProgramRunning("afterfx.exe"));
    host.Stop();
    EXPECT_FALSE(OS_IsProgramRunning("afterfx.exe"));
}

// Waits (without a time limit that a slow machine could miss) for a file.
std::string WaitForFile(const TempDir& dir, const std::string& name) {
    const auto done = dir.Native() / (name + ".done");
    for (int i = 0; i < 6000 && !std::filesystem::exists(done); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return dir.ReadFile(name);
}

class StartProgram : public testing::Test {
protected:
    void SetUp() override {
        // Records each argument on its own line, then marks that it is done.
        m_Script = (m_Dir.Native() / "fake wine").string();
        m_Dir.WriteFile("fake wine", "#!/bin/sh\n"
                                     "out=\"$(dirname \"$0\")/args\"\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out\"\n"
                                     "touch \"$out.done\"\n");
        ASSERT_EQ(chmod(m_Script.c_str(), 0755), 0);
    }
    TempDir m_Dir;
    std::string m_Script;
};

TEST_F(StartProgram, WindowsProgramRunsThroughWine) {
    ScopedEnv wine("WINE", m_Script.c_str()); // a path with a blank: one program
    const std::vector<std::string> args = {"Z:\\tmp\\a b.psd", "say \"hi\"", "it's", "", "$HOME"};
    ASSERT_TRUE(OS_StartProgram("Z:\\host\\Photoshp.EXE", args));
    EXPECT_EQ(WaitForFile(m_Dir, "args"),
              "Z:\\host\\Photoshp.EXE\nZ:\\tmp\\a b.psd\nsay \"hi\"\nit's\n\n$HOME\n");
}

TEST_F(StartProgram, NativePathOfAWindowsProgramIsGivenInWindowsForm) {
    ScopedEnv wine("WINE", m_Script.c_str());
    ASSERT_TRUE(OS_StartProgram("/opt/notepad.exe", {"x"}));
    EXPECT_EQ(WaitForFile(m_Dir, "args"), "Z:\\opt\\notepad.exe\nx\n");
}

TEST_F(StartProgram, OtherProgramsRunNatively) {
    ScopedEnv wine("WINE", "/nonexistent/wine");
    const std::string exe = OS_FromNativePath(m_Script.c_str());
    ASSERT_TRUE(OS_StartProgram(exe.c_str(), {"one two", "three"}));
    EXPECT_EQ(WaitForFile(m_Dir, "args"), "one two\nthree\n");
}

TEST_F(StartProgram, MissingProgramFails) {
    ScopedEnv wine("WINE", (m_Dir.Native() / "no-wine").c_str());
    EXPECT_FALSE(OS_StartProgram("Z:\\host\\Photoshp.exe", {}));
    EXPECT_FALSE(OS_StartProgram(m_Dir.Win("missing").c_str(), {}));
    EXPECT_FALSE(OS_StartProgram(nullptr, {}));
    EXPECT_FALSE(OS_StartProgram("", {}));
}

} // namespace
