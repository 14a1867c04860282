#include "lib/os/Find.h"
#include "lib/os/Debug.h"
#include "lib/os/Sys.h"

#include "tests/os/OsTestFiles.h"
#include "tests/support/TempDir.h"
#ifdef _WIN32
#include "lib/os/Win32.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#ifndef _WIN32
#include <fcntl.h>
#endif
#include <fstream>
#include <map>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

namespace {

TEST(Wildcard, WindowsRules) {
    struct Case {
        const char* pattern;
        const char* name;
        BOOL match;
    };
    const std::vector<Case> cases = {
        {"*.*", "a.8bf", 1},
        {"*.*", "README", 1}, // no dot: matched all the same
        {"*.*", ".", 1},
        {"*.*", "..", 1},
        {"*.*", "", 1},
        {"*", "anything.at.all", 1},
        {"*.8bf", "Filter.8BF", 1}, // without regard to case
        {"*.8bf", "filter.8bfx", 0},
        {"*.8bf", "sub", 0},
        {"*.8bf", ".", 0},
        {"*.8bf", "a.b.8bf", 1},
        {"a?c", "abc", 1},
        {"a?c", "ac", 0},
        {"a?c", "abbc", 0},
        {"??", "\xC3\xA9x", 1}, // '?' is one character: é is one, of two bytes
        {"???", "\xC3\xA9x", 0},
        {"?", "\xC3", 1},    // a stray byte is one character too
        {"*.", "README", 1}, // no extension
        {"*.", "a.txt", 0},
        {"a.*", "a", 1},
        {"a.*", "a.b", 1},
        {"a.*", "ab", 0},
        {"*a*b*", "xxaYYbzz", 1},
        {"*a*b*", "xxbYYazz", 0},
        {"PhotoShp.EXE", "photoshp.exe", 1},
        {"", "", 1},
        {"", "a", 0},
        {"**.**", "x", 1},
        {"[a]", "a", 0}, // no character classes
        {"[a]", "[A]", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OS_WildcardMatch(c.pattern, c.name), c.match)
            << "'" << c.pattern << "' vs '" << c.name << "'";
    }
    EXPECT_FALSE(OS_WildcardMatch(nullptr, "a"));
    EXPECT_FALSE(OS_WildcardMatch("*", nullptr));
}

struct Entry {
    std::string name;
    DWORD attributes;
    unsigned long long size;
    DWORD dosTime;
};

std::vector<Entry> List(const std::string& pattern) {
    std::vector<Entry> out;
    OS_FIND_DATA d;
    OS_HFIND h = OS_FindFirst(pattern.c_str(), &d);
    if (h == nullptr) {
        return out;
    }
    do {
        out.push_back({d.name, d.attributes, d.size, d.dosTime});
    } while (OS_FindNext(h, &d));
    EXPECT_FALSE(OS_FindNext(h, &d)); // stays at the end
    EXPECT_TRUE(OS_FindClose(h));
    return out;
}

std::vector<std::string> Names(const std::vector<Entry>& entries) {
    std::vector<std::string> names;
    for (const Entry& e : entries) {
        names.push_back(e.name);
    }
    return names;
}

class FindTree : public testing::Test {
protected:
    void SetUp() override {
        m_Dir.WriteFile("P/a.8bf", "12345");
        m_Dir.WriteFile("P/Read Me", "");
        m_Dir.WriteFile("P/sub/b.8bf", "b");
        ASSERT_TRUE(std::filesystem::create_directory(m_Dir.Native() / "P/empty"));
        SetWriteTime(m_Dir.Native() / "P/a.8bf", 1000000000);
        SetReadOnly(m_Dir.Native() / "P/Read Me", true);
    }
    void TearDown() override { SetReadOnly(m_Dir.Native() / "P/Read Me", false); }
    TempDir m_Dir;
};

TEST_F(FindTree, DotsFirstThenEveryEntryWithItsData) {
    std::vector<Entry> all = List(m_Dir.Win("P\\*.*"));
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].name, ".");
    EXPECT_EQ(all[1].name, "..");
    std::vector<std::string> names = Names(all);
    std::vector<std::string> rest(names.begin() + 2, names.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"Read Me", "a.8bf", "empty", "sub"}));

    std::map<std::string, Entry> byName;
    for (const Entry& e : all) {
        byName[e.name] = e;
    }
    EXPECT_EQ(byName["."].attributes, OS_ATTR_DIRECTORY);
    EXPECT_EQ(byName[".."].attributes, OS_ATTR_DIRECTORY);
    EXPECT_EQ(byName["sub"].attributes, OS_ATTR_DIRECTORY);
    EXPECT_EQ(byName["a.8bf"].attributes, OS_ATTR_NORMAL);
    EXPECT_EQ(byName["a.8bf"].size, 5u);
    EXPECT_EQ(byName["a.8bf"].dosTime, 0x2B290DD4u);
    EXPECT_EQ(byName["Read Me"].attributes, OS_ATTR_READONLY);
    EXPECT_EQ(byName["Read Me"].size, 0u);
}

TEST_F(FindTree, Patterns) {
    struct Case {
        std::string pattern;
        std::vector<std::string> names; // sorted
    };
    const std::vector<Case> cases = {
        {m_Dir.Win("P\\*.8BF"), {"a.8bf"}},
        {m_Dir.Win("P/sub/*"), {".", "..", "b.8bf"}},
        {m_Dir.Win("P\\empty\\*.*"), {".", ".."}},
        {m_Dir.Win("P\\s?b"), {"sub"}},
        {m_Dir.Win("P\\*.prm"), {}},
        {m_Dir.Win("missing\\*.*"), {}},
        {m_Dir.Win("P\\a.8bf\\*.*"), {}}, // a file is no folder
        {m_Dir.Win("P\\"), {}},           // no wildcard
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = Names(List(c.pattern));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.names) << c.pattern;
    }
}

TEST_F(FindTree, BareWildcardUsesTheCurrentFolder) {
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(m_Dir.Native() / "P/sub");
    std::vector<std::string> got = Names(List("*.8bf"));
    std::filesystem::current_path(saved);
    EXPECT_EQ(got, std::vector<std::string>{"b.8bf"});
}

TEST_F(FindTree, UnreadableFolderGivesNothing) {
    OS_FIND_DATA d;
    // The folder refuses to be listed (through the fault seam, which works
    // for root too).
    OS_FaultArm(1, EACCES, 1u << static_cast<int>(OsOp::Readdir));
    EXPECT_EQ(OS_FindFirst(m_Dir.Win("P\\sub\\*.*").c_str(), &d), nullptr);
    EXPECT_EQ(errno, EACCES);
    OS_FaultDisarm();
#ifndef _WIN32 // folder modes
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root: every folder can be read";
    }
    const auto locked = m_Dir.Native() / "P/sub";
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(OS_FindFirst(m_Dir.Win("P\\sub\\*.*").c_str(), &d), nullptr);
    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
#endif
}

#ifndef _WIN32 // symbolic links
TEST_F(FindTree, SymlinksAreNeverFolders) {
    const auto p = m_Dir.Native() / "P";
    ASSERT_EQ(symlink(".", (p / "loop").c_str()), 0);
    ASSERT_EQ(symlink("a.8bf", (p / "alias.8bf").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (p / "dangling").c_str()), 0);
    std::map<std::string, Entry> byName;
    for (const Entry& e : List(m_Dir.Win("P\\*.*"))) {
        byName[e.name] = e;
    }
    ASSERT_EQ(byName.count("loop"), 1u);
    EXPECT_EQ(byName["loop"].attributes & OS_ATTR_DIRECTORY, 0u);
    ASSERT_EQ(byName.count("alias.8bf"), 1u);
    EXPECT_EQ(byName["alias.8bf"].size, 5u); // the file's data
    EXPECT_EQ(byName["alias.8bf"].dosTime, 0x2B290DD4u);
    EXPECT_EQ(byName.count("dangling"), 1u);
}
#endif

#ifdef _WIN32
// Under Wine, a shell of the Linux side (started through CreateProcessW,
// which Wine lets start Linux programs) runs the lines in folder: it makes
// and removes entries whose names Windows itself cannot make, and which Wine
// lists as they are. FALSE where there is no such shell (Windows itself).
bool RunLinuxShell(const std::filesystem::path& folder, const std::string& lines) {
    using WineUnixName = char*(__cdecl*)(const wchar_t*);
    const auto unixName = reinterpret_cast<WineUnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr || !std::filesystem::exists("Z:\\bin\\sh")) {
        return false;
    }
    char* unixFolder = unixName(folder.wstring().c_str());
    if (unixFolder == nullptr) {
        return false;
    }
    const std::string script = "cd '" + std::string(unixFolder) + "' || exit 1\n" + lines +
                               "rm -f vhx-shell.sh\ntouch vhx-shell.done\n";
    ::HeapFree(::GetProcessHeap(), 0, unixFolder);
    std::ofstream(folder / "vhx-shell.sh", std::ios::binary) << script;
    wchar_t commandLine[] = L"sh vhx-shell.sh";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(L"Z:\\bin\\sh", commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                          folder.wstring().c_str(), &si, &pi)) {
        return false;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // Its end is not reported to a Windows program: the last file says it.
    for (int i = 0; i < 200 && !std::filesystem::exists(folder / "vhx-shell.done"); ++i) {
        ::Sleep(50);
    }
    return std::filesystem::remove(folder / "vhx-shell.done");
}
#endif

// Names that no Windows name can hold are never handed out: in the Windows
// form a backslash would make a folder "..\\..\\x" lead out of the tree.
// Each is reported and counted. Wine lists such names of the Linux side as
// they are, so the Windows build passes them over too.
TEST_F(FindTree, NamesWindowsCannotHoldArePassedOver) {
#ifdef _WIN32
    const std::vector<std::string> foreign = {"x\\\\y.8bf", "..\\\\..\\\\outside", "Blur: Soft.8bf",
                                              "a*b.8bf", "line\\nbreak.8bf"};
    std::string make;
    std::string remove;
    for (const std::string& name : foreign) {
        make += "mkdir -p \"$(printf '" + name + "')/inside.8bf\"\n";
        remove += "rm -r \"$(printf '" + name + "')\"\n";
    }
    if (!RunLinuxShell(m_Dir.Native() / "P", make)) {
        GTEST_SKIP() << "no Linux shell to make such names (not under Wine)";
    }
    // Windows cannot remove what it cannot name.
    struct Remove {
        const std::filesystem::path folder;
        const std::string lines;
        ~Remove() { RunLinuxShell(folder, lines); }
    } removeAfter{m_Dir.Native() / "P", remove};
#else
    const std::vector<std::string> foreign = {"x\\y.8bf", "..\\..\\outside", "Blur: Soft.8bf",
                                              "a*b.8bf",  "line\nbreak.8bf", "Caf\xE9.8bf"};
    for (const std::string& name : foreign) {
        m_Dir.WriteFile("P/" + name + "/inside.8bf", "x");
    }
#endif
#ifdef _WIN32
    std::ofstream(m_Dir.Native() / L"P" / L"Caf\u00e9.8bf") << "a UTF-8 name is a Windows name";
#else
    m_Dir.WriteFile("P/Caf\xC3\xA9.8bf", "a UTF-8 name is a Windows name");
#endif
    OS_DebugCaptureBegin();
    const unsigned long long before = OS_FindPassedOverCount();
    std::vector<std::string> names = Names(List(m_Dir.Win("P\\*.*")));
    const std::string out = OS_DebugCaptureTake();
    OS_DebugCaptureEnd();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Caf\xC3\xA9.8bf", "Read Me", "a.8bf",
                                               "empty", "sub"}));
    EXPECT_EQ(OS_FindPassedOverCount() - before, foreign.size());
#ifndef _WIN32
    EXPECT_NE(
        out.find("Windows cannot hold: " + (m_Dir.Native() / "P").string() + "/..\\..\\outside\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("/line\\x0Abreak.8bf\n"), std::string::npos) << out;
#else
    EXPECT_NE(out.find("Windows cannot hold: "), std::string::npos) << out;
#endif
}

TEST(Find, BadArguments) {
    OS_FIND_DATA d;
    EXPECT_EQ(OS_FindFirst(nullptr, &d), nullptr);
    EXPECT_EQ(OS_FindFirst("", &d), nullptr);
    EXPECT_EQ(OS_FindFirst("Z:\\*", nullptr), nullptr);
    EXPECT_FALSE(OS_FindNext(nullptr, &d));
    EXPECT_FALSE(OS_FindClose(nullptr));
}

} // namespace
