// The host model on Windows, with a running stand-in host (a Win32 program
// with the host's window class and version resource): the running check
// sees its window and, without one, its process; the host is started with
// file names that need quoting and gets each of them whole.
#include "app/HostApp.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/CommandLine.h"
#include "lib/os/Win32.h"
#include "tests/support/Child.h"
#include "tests/support/ProcessTable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Utf8(const wchar_t* w) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

std::wstring Wide(const std::string& s) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}

std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

bool WaitFor(const fs::path& p, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!fs::exists(p)) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Closes every stand-in window of the class, and waits until the host is no
// longer seen running (a minute at most: a loaded machine under Wine is
// slow, but a stand-in that stays is a fault the next test must not meet).
void CloseStandIns(const CHostApp& host, const wchar_t* windowClass) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        HWND h = ::FindWindowW(windowClass, nullptr);
        if (h != nullptr) {
            ::PostMessageW(h, WM_CLOSE, 0, 0);
        } else if (!host.IsHostRunning()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "a stand-in host still runs a minute after it was closed";
}

// A host folder whose executable is the stand-in host.
class StandInHostTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_Dir.Native() / "Plug-ins");
        fs::copy_file(BuiltProgram("vhx_standin_host"), m_Dir.Native() / "Photoshp.exe");
        m_pHost = std::make_unique<CHostApp>((m_Dir.Win() + "\\").c_str());
    }
    void TearDown() override { CloseStandIns(*m_pHost, L"Photoshop"); }

    fs::path Log() const { return m_Dir.Native() / "args.txt"; }
    // Starts a copy of the stand-in under the given name, with this window class.
    bool Start(Child& child, const std::string& exeName, const std::string& windowClass) {
        const fs::path exe = m_Dir.Native() / exeName;
        if (!fs::exists(exe)) {
            fs::copy_file(m_Dir.Native() / "Photoshp.exe", exe);
        }
        Child::Options o;
        o.addEnv = {"VHX_STANDIN_CLASS=" + windowClass, "VHX_STANDIN_LOG=" + Log().string()};
        if (!child.Start({exe.string()}, o)) {
            ADD_FAILURE() << "the stand-in did not start";
            return false;
        }
        // The log appears once its window exists; a stand-in that cannot make
        // its window ends at once (exit status 3).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(Log())) {
            if (!child.Running() || std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the stand-in wrote no arguments; it "
                              << (child.Running()
                                      ? "still runs"
                                      : "ended with status " + std::to_string(child.Wait(1)));
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The platform's own processes, not the empty table every test program
    // starts with.
    ProcessTableScope m_SystemProcesses{nullptr};
    TempDir m_Dir;
    std::unique_ptr<CHostApp> m_pHost;
};

TEST_F(StandInHostTest, TheStandInIsAPhotoshop7) {
    EXPECT_EQ(m_pHost->HostIndex, 1);
    EXPECT_EQ(m_pHost->m_sVersion, "7.0");
    EXPECT_EQ(m_pHost->m_Version, 0x00070000u);
}

// Either witness is enough: the host's window (whatever program shows it),
// or a process of the host executable (a host still starting, no window yet).
TEST_F(StandInHostTest, RunningByItsWindowOrByItsProcess) {
    EXPECT_FALSE(m_pHost->IsHostRunning());
    struct Case {
        const char* exe;
        const char* windowClass;
    };
    for (const Case& c : {Case{"Photoshp.exe", "Photoshop"}, Case{"other.exe", "Photoshop"},
                          Case{"Photoshp.exe", ""}}) {
        SCOPED_TRACE(std::string(c.exe) + " with window class '" + c.windowClass + "'");
        fs::remove(Log());
        Child child;
        ASSERT_TRUE(Start(child, c.exe, c.windowClass));
        EXPECT_TRUE(m_pHost->IsHostRunning());
        {
            CMessageBoxCapture capture;
            EXPECT_FALSE(m_pHost->CanSwitchSets());
            ASSERT_EQ(capture.Messages().size(), 1u);
            EXPECT_EQ(capture.Messages()[0].text,
                      "Adobe Photoshop is currently running.  Cannot switch sets.");
        }
        child.Kill();
        EXPECT_EQ(child.Wait(60), 137);
        EXPECT_FALSE(m_pHost->IsHostRunning());
    }
    // A window of another class and another program is nobody's host.
    Child other;
    fs::remove(Log());
    ASSERT_TRUE(Start(other, "other.exe", "NotPhotoshop"));
    EXPECT_FALSE(m_pHost->IsHostRunning());
}

// Every file reaches the host as one argument, whatever its name holds.
TEST_F(StandInHostTest, LaunchHostGivesEveryFileWhole) {
    const std::vector<std::string> names = {
        "plain.psd",
        "with blank.psd",
        "semi;colon.psd",
        "100%done%.psd",
        "caret^.psd",
        "and&amp.psd",
        "\xC3\xA4rger \xE2\x82\xAC.psd",
    };
    STRINGLIST* files = STRINGLIST_Construct(260);
    std::vector<fs::path> expected;
    for (const std::string& n : names) {
        const fs::path p = m_Dir.Native() / "docs dir" / Wide(n);
        fs::create_directories(p.parent_path());
        std::ofstream(p) << n;
        expected.push_back(p);
        STRINGLIST_Add(files, (m_Dir.Win("docs dir") + "\\" + n).c_str());
    }
    // A folder, with a trailing backslash (last).
    fs::create_directories(m_Dir.Native() / "a folder");
    expected.push_back(m_Dir.Native() / "a folder");
    STRINGLIST_Add(files, (m_Dir.Win("a folder") + "\\").c_str());
    ASSERT_EQ(_putenv_s("VHX_STANDIN_LOG", Log().string().c_str()), 0);
    ASSERT_EQ(_putenv_s("VHX_STANDIN_CLASS", "Photoshop"), 0);
    EXPECT_TRUE(m_pHost->LaunchHost(files));
    _putenv_s("VHX_STANDIN_LOG", "");
    _putenv_s("VHX_STANDIN_CLASS", "");
    STRINGLIST_Destruct(files);
    ASSERT_TRUE(WaitFor(Log(), 60));
    const std::vector<std::string> args = Lines(Log());
    ASSERT_EQ(args.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The host gets the short form where there is one: the same file.
        std::string arg = args[i + 1];
        if (i + 1 == expected.size()) {
            // The folder's trailing backslash arrives too.
            ASSERT_FALSE(arg.empty());
            EXPECT_EQ(arg.back(), '\\') << arg;
            arg.pop_back();
        }
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(fs::path(Wide(arg)), expected[i], ec))
            << arg << " is not " << expected[i].string();
    }
    // And a second launch while it runs is refused.
    CMessageBoxCapture capture;
    EXPECT_FALSE(m_pHost->LaunchHost(nullptr));
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].text, "Adobe Photoshop is already running.");
}

// The host's path is the command line's first word, always in quotes,
// whether or not it holds a blank: the started program's parser reads its
// first word up to the next quote.
TEST_F(StandInHostTest, LaunchHostQuotesTheHostsPath) {
    const std::string exe = m_Dir.Win() + "\\Photoshp.exe";
    ASSERT_EQ(exe.find(' '), std::string::npos) << exe;
    ASSERT_EQ(_putenv_s("VHX_STANDIN_LOG", Log().string().c_str()), 0);
    ASSERT_EQ(_putenv_s("VHX_STANDIN_CLASS", "Photoshop"), 0);
    EXPECT_TRUE(m_pHost->LaunchHost(nullptr));
    _putenv_s("VHX_STANDIN_LOG", "");
    _putenv_s("VHX_STANDIN_CLASS", "");
    ASSERT_TRUE(WaitFor(Log(), 60));
    const std::vector<std::string> line = Lines(fs::path(Log().wstring() + L".cmdline"));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0], "\"" + exe + "\"");
}

// A host started by its short (8.3) name shows in the process list under
// that name (ILLU~TU5.EXE for Illustrator.exe), and a host loads its
// plug-ins before its window exists: the process check knows both names.
TEST(HostRunningCheck, AHostStartedByItsShortNameIsRunning) {
    TempDir dir;
    fs::create_directories(dir.Native() / "Plug-ins");
    fs::copy_file(BuiltProgram("vhx_standin_host"), dir.Native() / "Illustrator.exe");
    const CHostApp host((dir.Win() + "\\").c_str());
    ASSERT_EQ(host.HostIndex, 3);
    wchar_t shortPath[MAX_PATH];
    const DWORD n = ::GetShortPathNameW((dir.Native() / "Illustrator.exe").wstring().c_str(),
                                        shortPath, MAX_PATH);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, static_cast<DWORD>(MAX_PATH));
    const std::string shortName = Utf8(shortPath);
    ASSERT_EQ(shortName.find("Illustrator"), std::string::npos) << shortName;
    struct Case {
        std::vector<std::string> argv;
        BOOL running;
    } cases[] = {
        {{shortName}, TRUE},
        {{"/usr/lib/wine/wine64", shortName}, TRUE},
        {{shortName.substr(0, shortName.find_last_of('\\') + 1) + "ILLUSTRATOR.EXE"}, TRUE},
        {{"C:\\Other\\ILLU~1.EXE"}, FALSE}, // another program's short name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        FakeProcessTable table;
        EXPECT_FALSE(host.IsHostRunning());
        table.Add({c.argv});
        EXPECT_EQ(host.IsHostRunning(), c.running);
    }
}

// The command line that the platform's own parser splits back into exactly
// the arguments given.
TEST(CommandLine, ThePlatformsParserGivesBackEveryArgument) {
    const std::vector<std::vector<std::string>> cases = {
        {"C:\\Program Files\\Adobe\\Photoshp.exe", "a"},
        {"x.exe", "with blank", "", "\"quoted\"", "back\\slash\\"},
        {"x.exe", "ends in blank\\", "a\\\\b", "\\\"", "\\\\\"x\\\\", "tab\there"},
        {"x.exe", "semi;colon", "%PATH%", "^caret", "a&b", "a|b", "<>", "\xC3\xA4\xE2\x82\xAC"},
    };
    for (const auto& argv : cases) {
        const std::string line = OS_BuildCommandLine(argv);
        int argc = 0;
        wchar_t** parsed = ::CommandLineToArgvW(Wide(line).c_str(), &argc);
        ASSERT_NE(parsed, nullptr) << line;
        std::vector<std::string> got;
        for (int i = 0; i < argc; ++i) {
            got.push_back(Utf8(parsed[i]));
        }
        ::LocalFree(parsed);
        EXPECT_EQ(got, argv) << line;
    }
}

} // namespace
