/*
 * Checks two things on a POSIX system: whether a host program counts as running, and how a program
 * is started, through Wine or natively. The running checks put made-up processes into a fake table
 * and compare the answer for each, then repeat the main rules on real processes in the system's
 * own table. The start checks run a small shell script in place of Wine; it writes down what it
 * was given and then creates a marker file. A test must wait for that marker before it reads the
 * record, because the started program runs alongside the test.
 */
#include "lib/os/Process.h"
#include "lib/os/Paths.h"

#include "tests/support/ProcessTable.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StandInHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Proc = FakeProcessTable::Process;

// The rules of the running check, on a fake process table: which processes
// count as the host "Z:\hosts\ps\Photoshp.exe" (a real file, so that a
// memory map can name its device and inode).
TEST(Process, RunningCheckRules) {
    TempDir dir;
    dir.WriteFile("ps/Photoshp.exe", "host");
    dir.WriteFile("ps/Other.exe", "other");
    const std::string host = dir.Win("ps/Photoshp.exe");
    const std::string mapsHost = FakeProcessTable::MapsLine(dir.Native() / "ps/Photoshp.exe");
    const std::string mapsOther = FakeProcessTable::MapsLine(dir.Native() / "ps/Other.exe");
    ASSERT_FALSE(mapsHost.empty());
    // A mapping of some other file. The cases put it before the host's line in one and after it in
    // another, so the check can't rely on the host being the first or the last mapping.
    const std::string libc = "7f00-7f10 r-xp 00000000 08:01 1234 /usr/lib/libc.so.6\n";
    struct Case {
        const char* what;
        Proc process;
        BOOL running;
    };
    // The process fields are, in order, the arguments, the executable, the memory map and the
    // state. The file name in the first argument decides; if that name is a Wine loader, the
    // second argument does. Loader names match whole, so "/opt/mywine64" is none. A map counts
    // only when the executable is a Wine loader, and state 'Z' rules a process out whatever else
    // matches.
    const std::vector<Case> cases = {
        {"Wine's Windows path", {{"C:\\Program Files\\Adobe\\Photoshp.exe"}}, 1},
        {"another letter case", {{"Z:\\x\\PHOTOSHP.EXE", "-x"}}, 1},
        {"a platform path", {{"/opt/ps/photoshp.exe"}}, 1},
        {"a bare name", {{"Photoshp.exe"}}, 1},
        {"another name", {{"C:\\Adobe\\hotoshp.exe"}}, 0},
        {"no extension", {{"Photoshp"}}, 0},
        {"the name only later", {{"/bin/sh", "-c", "Photoshp.exe"}}, 0},
        {"Wine starting it", {{"/usr/lib/wine/wine64", "Z:\\hosts\\ps\\Photoshp.exe"}}, 1},
        {"wine", {{"wine", "Photoshp.exe"}}, 1},
        {"wine-preloader", {{"/usr/lib/wine/wine-preloader", "C:\\PS\\PHOTOSHP.exe"}}, 1},
        {"wine64-preloader", {{"wine64-preloader", "Photoshp.exe", "a.psd"}}, 1},
        {"Wine starting another", {{"/usr/lib/wine/wine64", "Z:\\x\\Other.exe"}}, 0},
        {"Wine alone", {{"/usr/lib/wine/wine64"}}, 0},
        {"not a Wine loader", {{"/usr/bin/winecfg", "Photoshp.exe"}}, 0},
        {"a loader by a longer name", {{"/opt/mywine64", "Photoshp.exe"}}, 0},
        {"a zombie", {{"Z:\\x\\Photoshp.exe"}, "", "", 'Z'}, 0},
        {"a launcher's word, Wine mapping the host",
         {{"photoshop", "file.psd"}, "/usr/lib/wine/wine64-preloader", libc + mapsHost},
         1},
        {"Wine's short name, Wine mapping the host",
         {{"C:\\PROGRA~1\\PHOTOS~1.EXE"}, "/usr/lib/wine/wine64", mapsHost + libc},
         1},
        {"Wine mapping another file", {{"photoshop"}, "/usr/lib/wine/wine64", mapsOther}, 0},
        {"not Wine, mapping the host", {{"cat"}, "/usr/bin/cat", mapsHost}, 0},
        {"a zombie Wine mapping the host", {{"x"}, "/usr/lib/wine/wine64", mapsHost, 'Z'}, 0},
        {"a damaged map", {{"x"}, "/usr/lib/wine/wine64", "garbage\n\n1-2 r 0 zz:01 5 /x\n"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeProcessTable table;
        // Asked before the process is added, so that a later "running" can only come from the
        // case's own process.
        EXPECT_FALSE(OS_IsProgramRunning(host.c_str()));
        table.Add(c.process);
        EXPECT_EQ(OS_IsProgramRunning(host.c_str()), c.running);
    }
}

// Both sides are cut down to the file name: "Z:\elsewhere\photoshp.exe" matches a process from
// another folder, while the folder name "Photoshop 7.0" matches nothing. "Z:\x\" leaves an empty
// name, which must not match either.
TEST(Process, RunningCheckTakesOnlyTheFileNameOfWhatItLooksFor) {
    FakeProcessTable table;
    table.Add({{"C:\\Program Files\\Adobe\\Photoshop 7.0\\Photoshp.exe"}});
    for (const char* name : {"Photoshp.exe", "PHOTOSHP.EXE", "Z:\\elsewhere\\photoshp.exe",
                             "/elsewhere/Photoshp.exe"}) {
        EXPECT_TRUE(OS_IsProgramRunning(name)) << name;
    }
    for (const char* name : {"hotoshp.exe", "Photoshp", "Photoshop 7.0", "Z:\\x\\", ""}) {
        EXPECT_FALSE(OS_IsProgramRunning(name)) << name;
    }
    EXPECT_FALSE(OS_IsProgramRunning(nullptr));
}

TEST(Process, RunningCheckFindsTheHostAmongHundredsOfProcesses) {
    // A table as large as a desktop's, looked at on a few threads: the host
    // is found wherever it stands, and a zombie of it anywhere is not.
    for (const int at : {0, 137, 399, -1}) {
        FakeProcessTable table;
        for (int i = 0; i < 400; ++i) {
            // The host is tested for first and the zombie stands at 250 in every round. With at =
            // -1 the zombie is the only process of that name, so the answer must be FALSE. 0 and
            // 399 are the two ends of the table.
            table.Add(i == at    ? Proc{{"C:\\Adobe\\Photoshp.exe"}}
                      : i == 250 ? Proc{{"Photoshp.exe"}, "", "", 'Z'}
                                 : Proc{{"/usr/bin/other" + std::to_string(i)}});
        }
        EXPECT_EQ(OS_IsProgramRunning("Photoshp.exe"), at >= 0 ? TRUE : FALSE) << at;
    }
}

TEST(Process, DamagedCommandLinesAreNoHost) {
    FakeProcessTable table;
    const int id = table.Add({{"x"}});
    struct Case {
        const char* what;
        std::string bytes;
        BOOL running;
    };
    // 3 + 20000 + 13 = 20016 bytes. It ends in the host's name, so a check that looked only at the
    // tail of an overlong argument would wrongly match.
    const std::string longPath = "Z:\\" + std::string(20000, 'a') + "\\Photoshp.exe";
    const std::vector<Case> cases = {
        {"empty (a kernel thread)", "", 0},
        {"no NUL at the end", "Z:\\x\\Photoshp.exe", 1},
        {"an argument longer than a path can be", longPath + '\0', 0},
        {"Wine, then a very long argument", std::string("wine64") + '\0' + longPath + '\0', 0},
        {"Wine, then the host without its NUL", std::string("wine64") + '\0' + "Photoshp.exe", 1},
        {"only NULs", std::string(5000, '\0'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the raw bytes of the one process, so each case decides for itself where NULs
        // stand and whether the last argument has one.
        table.SetCommandLine(id, c.bytes);
        EXPECT_EQ(OS_IsProgramRunning("Photoshp.exe"), c.running);
    }
}

// The system's own process table, with real processes under names no other
// program on the machine has.
TEST(Process, RunningCheckOnTheSystemsProcesses) {
    ProcessTableScope system(nullptr);
    TempDir dir;
    const std::string name = "vhx-" + std::to_string(getpid()) + "-Host.exe";
    {
        StandInHost host("C:\\Program Files\\Stand In\\" + name);
        ASSERT_TRUE(host.Started());
        EXPECT_TRUE(OS_IsProgramRunning(name.c_str()));
        host.KillOnly(); // a zombie is not running
        EXPECT_FALSE(OS_IsProgramRunning(name.c_str()));
    }
    // A Wine loader (here a copy of sleep named so) that a launcher gave
    // another first word, whose executable is the host's file: found by its
    // memory map.
    fs::copy_file("/bin/sleep", dir.Native() / "wine64");
    // A hard link gives the same device and inode under a second name, which is what the map is
    // compared by. A copy would have its own inode and would not be found.
    fs::create_hard_link(dir.Native() / "wine64", dir.Native() / name);
    const std::string hostPath = dir.Win(name);
    // The file's existence alone is not enough; a process must map it.
    EXPECT_FALSE(OS_IsProgramRunning(hostPath.c_str()));
    {
        StandInHost wine("launcher word", (dir.Native() / "wine64").string());
        ASSERT_TRUE(wine.Started());
        EXPECT_TRUE(OS_IsProgramRunning(hostPath.c_str()));
    }
    // The same file under a name that is no Wine loader: not the host.
    fs::create_hard_link(dir.Native() / "wine64", dir.Native() / "sleeper");
    StandInHost other("launcher word", (dir.Native() / "sleeper").string());
    ASSERT_TRUE(other.Started());
    EXPECT_FALSE(OS_IsProgramRunning(hostPath.c_str()));
}

// Waits (without a time limit that a slow machine could miss) for a file.
std::string WaitForFile(const TempDir& dir, const std::string& name) {
    const auto done = dir.Native() / (name + ".done");
    // At most 6000 waits of 10 ms, so at least a minute. After that the file is read regardless,
    // and the caller's comparison shows the failure.
    for (int i = 0; i < 6000 && !std::filesystem::exists(done); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return dir.ReadFile(name);
}

// Each test gets its own folder and script, so a marker left by one test can't end the wait of
// another.
class StartProgram : public testing::Test {
protected:
    void SetUp() override {
        // Records each argument on its own line, then marks that it is done.
        m_Script = (m_Dir.Native() / "fake wine").string();
        // The script finds its folder from its own path, not from the working directory. The
        // marker is made last, so whoever sees it reads a complete record.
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
    // Each argument would be changed or lost if a shell parsed it: a blank, double quotes, an
    // apostrophe, an empty text, a variable. The empty one shows up as the blank line before
    // $HOME.
    const std::vector<std::string> args = {"Z:\\tmp\\a b.psd", "say \"hi\"", "it's", "", "$HOME"};
    ASSERT_TRUE(OS_StartProgram("Z:\\host\\Photoshp.EXE", args));
    EXPECT_EQ(WaitForFile(m_Dir, "args"),
              "Z:\\host\\Photoshp.EXE\nZ:\\tmp\\a b.psd\nsay \"hi\"\nit's\n\n$HOME\n");
}

// The extension sends the program through Wine, and its path is converted on the way:
// /opt/notepad.exe arrives as Z:\opt\notepad.exe. Other arguments are passed as they are.
TEST_F(StartProgram, NativePathOfAWindowsProgramIsGivenInWindowsForm) {
    ScopedEnv wine("WINE", m_Script.c_str());
    ASSERT_TRUE(OS_StartProgram("/opt/notepad.exe", {"x"}));
    EXPECT_EQ(WaitForFile(m_Dir, "args"), "Z:\\opt\\notepad.exe\nx\n");
}

TEST_F(StartProgram, OtherProgramsRunNatively) {
    // Wine can't be started here, so a record can only come from the script being run directly.
    // Its name has no .exe.
    ScopedEnv wine("WINE", "/nonexistent/wine");
    const std::string exe = OS_FromNativePath(m_Script.c_str());
    ASSERT_TRUE(OS_StartProgram(exe.c_str(), {"one two", "three"}));
    EXPECT_EQ(WaitForFile(m_Dir, "args"), "one two\nthree\n");
}

// The started program gets a UTF-8 character type, so that names beyond
// ASCII reach the host whole; a UTF-8 locale is left as it is.
TEST_F(StartProgram, ProgramGetsAUtf8Locale) {
    m_Dir.WriteFile("fake wine",
                    "#!/bin/sh\n"
                    "out=\"$(dirname \"$0\")/args\"\n"
                    "printf '%s|%s|%s\\n' \"$LC_ALL\" \"$LC_CTYPE\" \"$LANG\" > \"$out\"\n"
                    "touch \"$out.done\"\n");
    ScopedEnv wine("WINE", m_Script.c_str());
    struct Case {
        const char* all;
        const char* ctype;
        const char* lang;
        const char* expected;
    };
    // Only the variable in force is replaced, and only if it is not UTF-8. LC_ALL outranks
    // LC_CTYPE, which outranks LANG, so "C" in LC_ALL must itself become C.UTF-8. An unsuitable or
    // unset LANG is left alone and LC_CTYPE is set over it.
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, "|C.UTF-8|\n"},
        {"C", nullptr, "C.UTF-8", "C.UTF-8||C.UTF-8\n"},
        {"POSIX", "C.UTF-8", nullptr, "C.UTF-8|C.UTF-8|\n"},
        {nullptr, "C", "C.UTF-8", "|C.UTF-8|C.UTF-8\n"},
        {nullptr, nullptr, "no_SUCH.locale", "|C.UTF-8|no_SUCH.locale\n"},
        {nullptr, nullptr, "C.UTF-8", "||C.UTF-8\n"},
        {"C.UTF-8", "C", "C", "C.UTF-8|C|C\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(n));
        ScopedEnv all("LC_ALL", c.all), ctype("LC_CTYPE", c.ctype), lang("LANG", c.lang);
        ++n;
        ASSERT_TRUE(OS_StartProgram("Z:\\host\\Photoshp.exe", {}));
        EXPECT_EQ(WaitForFile(m_Dir, "args"), c.expected);
        // Otherwise the next round would find this marker at once and read the old record.
        std::filesystem::remove(m_Dir.Native() / "args.done");
    }
}

// A started program can be waited for.
TEST_F(StartProgram, StartedProgramIsSeenToEnd) {
    ScopedEnv wine("WINE", "/bin/true");
    OS_STARTED_PROGRAM started;
    EXPECT_TRUE(OS_HasProgramEnded(started)); // nothing started
    ASSERT_TRUE(OS_StartProgram("Z:\\host\\Photoshp.exe", {}, &started));
    for (int i = 0; i < 6000 && !OS_HasProgramEnded(started); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(OS_HasProgramEnded(started));
    // A failed start must leave the value reading as ended, or a caller polling it would wait
    // forever.
    EXPECT_FALSE(OS_StartProgram(nullptr, {}, &started));
    EXPECT_TRUE(OS_HasProgramEnded(started));
}

// A program that can't be executed must be reported by the return value, not only by a child that
// ends early. The name "missing" has no .exe, so it covers the native route; the first case covers
// Wine itself missing.
TEST_F(StartProgram, MissingProgramFails) {
    ScopedEnv wine("WINE", (m_Dir.Native() / "no-wine").c_str());
    EXPECT_FALSE(OS_StartProgram("Z:\\host\\Photoshp.exe", {}));
    EXPECT_FALSE(OS_StartProgram(m_Dir.Win("missing").c_str(), {}));
    EXPECT_FALSE(OS_StartProgram(nullptr, {}));
    EXPECT_FALSE(OS_StartProgram("", {}));
}

} // namespace
