#include "lib/os/Files.h"
#include "lib/os/FileWriter.h"
#include "lib/os/Paths.h"

#include "tests/os/OsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#ifndef _WIN32
#include <climits>
#endif
#include <cstring>
#include <filesystem>
#ifndef _WIN32
#include <fcntl.h>
#endif
#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

namespace {

TEST(Files, ExistenceOfFilesAndFolders) {
    TempDir dir;
    dir.WriteFile("f.8bf", "x");
    ASSERT_TRUE(std::filesystem::create_directory(dir.Native() / "sub"));
    struct Case {
        std::string path;
        BOOL exists, file, folder;
    };
    const std::vector<Case> cases = {
        {dir.Win("f.8bf"), 1, 1, 0},   {dir.Win("sub"), 1, 0, 1},      {dir.Win("sub\\"), 1, 0, 1},
        {dir.Win("missing"), 0, 0, 0}, {dir.Win("f.8bf\\x"), 0, 0, 0}, {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OS_Exists(c.path.c_str()), c.exists) << c.path;
        EXPECT_EQ(OS_FileExists(c.path.c_str()), c.file) << c.path;
        EXPECT_EQ(OS_FolderExists(c.path.c_str()), c.folder) << c.path;
    }
    EXPECT_FALSE(OS_Exists(nullptr));
    EXPECT_FALSE(OS_FileExists(nullptr));
}

TEST(Files, CreateRemoveAndDelete) {
    TempDir dir;
    const std::string a = dir.Win("a");
    EXPECT_TRUE(OS_CreateFolder(a.c_str()));
    EXPECT_TRUE(OS_FolderExists(a.c_str()));
    EXPECT_FALSE(OS_CreateFolder(a.c_str()));               // already there
    EXPECT_FALSE(OS_CreateFolder(dir.Win("x\\y").c_str())); // one level only
    dir.WriteFile("a/f", "x");
    EXPECT_FALSE(OS_RemoveFolder(a.c_str())); // not empty
    EXPECT_FALSE(OS_DeleteFile(a.c_str()));   // a folder is not a file
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(OS_DeleteFile(dir.Win("a\\f").c_str()));
    EXPECT_FALSE(OS_DeleteFile(dir.Win("a\\f").c_str()));
    EXPECT_TRUE(OS_RemoveFolder(a.c_str()));
    EXPECT_FALSE(dir.Exists("a"));
}

TEST(Files, CurrentFolderInWindowsForm) {
    TempDir dir;
    const std::filesystem::path saved = std::filesystem::current_path();
    ASSERT_TRUE(std::filesystem::create_directory(dir.Native() / "cwd"));
    ASSERT_TRUE(OS_SetCurrentFolder(dir.Win("cwd\\").c_str()));
    char out[OS_MAX_PATH + 1];
    DWORD n = OS_GetCurrentFolder(out, sizeof out);
    std::string want =
        OS_FromNativePath(std::filesystem::canonical(dir.Native() / "cwd").string().c_str());
    EXPECT_EQ(std::string(out), want);
    EXPECT_EQ(n, want.size());
    char tiny[4];
    EXPECT_EQ(OS_GetCurrentFolder(tiny, sizeof tiny), 0u);
    EXPECT_STREQ(tiny, "");
    EXPECT_FALSE(OS_SetCurrentFolder(dir.Win("missing").c_str()));
    ASSERT_TRUE(OS_SetCurrentFolder("Z:\\"));
    EXPECT_EQ(OS_GetCurrentFolder(out, sizeof out), 3u);
    EXPECT_STREQ(out, "Z:\\");
    std::filesystem::current_path(saved);
}

TEST(Files, ModuleFileNameAndShortName) {
    char out[4096];
    DWORD n = OS_GetModuleFileName(out, sizeof out);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::strncmp(out, "Z:\\", 3), 0) << out;
    EXPECT_TRUE(OS_FileExists(out)) << out;
    EXPECT_NE(std::string(out).find("tests_os"), std::string::npos) << out;
    char tiny[3];
    EXPECT_EQ(OS_GetModuleFileName(tiny, sizeof tiny), 0u);

    EXPECT_EQ(OS_GetShortPathName(out, tiny, sizeof tiny), 0u);
    EXPECT_STREQ(tiny, "");
}

TEST(Files, SameFileIsTheFileNotItsSpelling) {
    TempDir dir;
    dir.WriteFile("Sub Folder/Long Name.8bf", "x");
    dir.WriteFile("other.8bf", "x");
    namespace fs = std::filesystem;
    fs::create_hard_link(dir.Native() / "other.8bf", dir.Native() / "hard.8bf");
    struct Case {
        std::string a, b;
        BOOL same, different;
    };
    std::vector<Case> cases = {
        {dir.Win("other.8bf"), dir.Win("other.8bf"), 1, 0},
        {dir.Win("Sub Folder"), dir.Win("Sub Folder\\"), 1, 0},
        {dir.Win("other.8bf"), dir.Win("hard.8bf"), 1, 0},
        {dir.Win("other.8bf"), dir.Win("Sub Folder\\Long Name.8bf"), 0, 1},
        {dir.Win("Sub Folder"), dir.Win(""), 0, 1},
        {dir.Win("other.8bf"), dir.Win("missing.8bf"), 0, 0},
        {"", dir.Win("other.8bf"), 0, 0},
    };
#ifdef _WIN32
    // Other letter case, and the 8.3 short names.
    cases.push_back({dir.Win("Sub Folder"), dir.Win("SUB FOLDER"), 1, 0});
    char shortName[4096];
    const std::string longName = dir.Win("Sub Folder\\Long Name.8bf");
    ASSERT_GT(OS_GetShortPathName(longName.c_str(), shortName, sizeof shortName), 0u);
    EXPECT_NE(longName, shortName);
    cases.push_back({longName, shortName, 1, 0});
#else
    fs::create_directory_symlink(dir.Native() / "Sub Folder", dir.Native() / "linked");
    cases.push_back({dir.Win("Sub Folder"), dir.Win("linked"), 1, 0});
    cases.push_back({dir.Win("Sub Folder\\Long Name.8bf"), dir.Win("linked\\Long Name.8bf"), 1, 0});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(OS_IsSameFile(c.a.c_str(), c.b.c_str()), c.same);
        EXPECT_EQ(OS_AreDifferentFiles(c.a.c_str(), c.b.c_str()), c.different);
    }
}

TEST(Files, HandlesReadWriteSeek) {
    TempDir dir;
    const std::string f = dir.Win("data.bin");
    EXPECT_EQ(OS_Open(f.c_str(), OS_OPEN_READ), OS_HFILE_ERROR);
    OS_HFILE h = OS_Create(f.c_str());
    ASSERT_NE(h, OS_HFILE_ERROR);
    EXPECT_EQ(OS_Write(h, "hello world", 11), 11);
    EXPECT_EQ(OS_Write(h, "", 0), 0);
    EXPECT_TRUE(OS_Flush(h));
    EXPECT_EQ(OS_GetFileSize(h), 11);
    EXPECT_EQ(OS_Read(h, nullptr, 1), -1);
    EXPECT_TRUE(OS_Close(h));

    h = OS_Open(f.c_str(), OS_OPEN_READWRITE);
    ASSERT_NE(h, OS_HFILE_ERROR);
    char buf[32] = {};
    EXPECT_EQ(OS_Seek(h, 6, OS_SEEK_SET), 6);
    EXPECT_EQ(OS_Read(h, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(OS_Read(h, buf, sizeof buf), 0);
    EXPECT_EQ(OS_Seek(h, -5, OS_SEEK_END), 6);
    EXPECT_EQ(OS_Seek(h, -1, OS_SEEK_CUR), 5);
    EXPECT_EQ(OS_Write(h, "_", 1), 1);
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(OS_ReadAt(h, 3, buf, 5), 5);
    EXPECT_STREQ(buf, "lo_wo");
    EXPECT_EQ(OS_ReadAt(h, 9, buf, 10), 2); // short at the end
    EXPECT_EQ(OS_ReadAt(h, 100, buf, 10), 0);
    EXPECT_EQ(OS_Seek(h, 0, OS_SEEK_CUR), 6); // ReadAt left the position alone
    EXPECT_EQ(OS_Seek(h, 0, 7), -1);
    EXPECT_TRUE(OS_Close(h));

    EXPECT_EQ(OS_Open(f.c_str(), 9), OS_HFILE_ERROR);
    EXPECT_EQ(OS_Open(dir.Win().c_str(), OS_OPEN_READ), OS_HFILE_ERROR); // a folder
    EXPECT_EQ(OS_Read(OS_HFILE_ERROR, buf, 1), -1);
    EXPECT_EQ(OS_Write(OS_HFILE_ERROR, buf, 1), -1);
    EXPECT_EQ(OS_GetFileSize(OS_HFILE_ERROR), -1);
    EXPECT_FALSE(OS_Close(OS_HFILE_ERROR));
}

TEST(Files, WholeFiles) {
    TempDir dir;
    const std::string f = dir.Win("whole");
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    ASSERT_TRUE(OS_WriteFileReplacing(f.c_str(), bytes));
    std::string back = "stale";
    ASSERT_TRUE(OS_ReadWholeFile(f.c_str(), back));
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(OS_WriteFileReplacing(f.c_str(), ""));
    ASSERT_TRUE(OS_ReadWholeFile(f.c_str(), back));
    EXPECT_EQ(back, "");
    back = "stale";
    EXPECT_FALSE(OS_ReadWholeFile(dir.Win("missing").c_str(), back));
    EXPECT_EQ(back, "");
    EXPECT_FALSE(OS_WriteFileReplacing(dir.Win("no\\such").c_str(), "x"));
}

// ---- DOS times -------------------------------------------------------------

struct DosCase {
    long long unix;
    DWORD dos; // 0: out of range
};

const std::vector<DosCase>& DosCases() {
    static const std::vector<DosCase> cases = {
        {315532800, 0x00210000},    // 1980-01-01 00:00:00, the first
        {315532799, 0},             // 1979-12-31 23:59:59
        {0, 0},                     // 1970
        {-1, 0},                    // before 1970
        {1000000000, 0x2B290DD4},   // 2001-09-09 01:46:40
        {951782399, 0x285CBF7D},    // 2000-02-28 23:59:59 (odd second: rounds down)
        {951782400, 0x285D0000},    // 2000-02-29 00:00:00 (leap day)
        {4354819199LL, 0xFF9FBF7D}, // 2107-12-31 23:59:59, the last
        {4354819200LL, 0},          // 2108-01-01 00:00:00
    };
    return cases;
}

TEST(DosTime, FromUnixTime) {
    for (const DosCase& c : DosCases()) {
        DWORD out = 0xDEADBEEF;
        BOOL ok = OS_UnixTimeToDosTime(c.unix, &out);
        EXPECT_EQ(ok, c.dos != 0 ? TRUE : FALSE) << c.unix;
        if (c.dos != 0) {
            EXPECT_EQ(out, c.dos) << std::hex << c.unix << " gave " << out;
        }
    }
    EXPECT_FALSE(OS_UnixTimeToDosTime(0, nullptr));
}

TEST(DosTime, OfAFileIsItsUtcWriteTime) {
    TempDir dir;
    dir.WriteFile("f.8bf", "x");
    const std::string f = dir.Win("f.8bf");
    for (const DosCase& c : DosCases()) {
        SetWriteTime(dir.Native() / "f.8bf", c.unix);
        DWORD out = 0;
        EXPECT_EQ(OS_GetFileDosTime(f.c_str(), &out), c.dos != 0 ? TRUE : FALSE) << c.unix;
        if (c.dos != 0) {
            EXPECT_EQ(out, c.dos) << c.unix;
        }
    }
    DWORD out = 0;
    EXPECT_FALSE(OS_GetFileDosTime(dir.Win("missing").c_str(), &out));
    EXPECT_FALSE(OS_GetFileDosTime(dir.Win().c_str(), &out)); // a folder
    EXPECT_FALSE(OS_GetFileDosTime(f.c_str(), nullptr));
    EXPECT_FALSE(OS_GetFileDosTime(nullptr, &out));
}

} // namespace
