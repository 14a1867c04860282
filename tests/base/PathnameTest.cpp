/*
 * Runs the PATHNAME functions over tables of inputs and compares both the returned BOOL and the
 * output text, because a refused call also has a defined output. Pure text operations come first,
 * then those that touch the disk, which keep their files in a TempDir. Tests near the length limit
 * put the path in a Guarded buffer and look at its guard afterwards. Refusals are observed through
 * a DiagCapture, whose Take hands over the reports gathered so far and starts afresh, so a count
 * covers the calls since the previous Take.
 */
#include "lib/base/PATHNAME.h"

#include "lib/os/Files.h"
#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#ifndef _WIN32
#include <utime.h>
#endif

namespace {

// A path buffer with a guard zone behind it, to catch writes past its end.
struct Guarded {
    // guard must stay directly after sz. Both are char arrays, so there is no padding between them
    // and the first byte written past the path lands in guard[0].
    PATHNAME sz;
    char guard[64];
    Guarded() {
        // The Q filling makes a missing terminator visible: text written without its closing zero
        // would compare with Qs at its end.
        std::memset(sz, 'Q', sizeof(sz));
        sz[0] = '\0';
        std::memset(guard, 0x5A, sizeof(guard));
    }
    bool Intact() const {
        for (char c : guard)
            if (c != 0x5A)
                return false;
        return true;
    }
};

// ---- Pure text operations --------------------------------------------------

struct JoinCase {
    const char* folder;
    const char* name;
    const char* out;
    BOOL result;
};

TEST(PathnameJoin, Table) {
    // One separator at the end of the folder and one at the start of the name are absorbed, and a
    // backslash goes in where the folder ends without a separator. A second leading separator
    // stays, so "C:\a" and "\\b" keep a doubled one. An empty folder is refused, while an empty
    // name gives the folder with its separator.
    const JoinCase cases[] = {
        {"C:\\a", "b", "C:\\a\\b", 1},
        {"C:\\a\\", "b", "C:\\a\\b", 1},
        {"C:\\a", "\\b", "C:\\a\\b", 1},
        {"C:\\a/", "/b", "C:\\a/b", 1},
        {"C:\\a", "\\\\b", "C:\\a\\\\b", 1},
        {"C:", "x", "C:\\x", 1},
        {"", "x", "", 0},
        {"C:\\a", "", "C:\\a\\", 1},
        {"a", "b.8bf", "a\\b.8bf", 1},
    };
    for (const JoinCase& c : cases) {
        PATHNAME out = "junk";
        EXPECT_EQ(PATHNAME_Join(out, c.folder, c.name), c.result) << c.folder << "+" << c.name;
        EXPECT_STREQ(out, c.out) << c.folder << "+" << c.name;
    }
}

TEST(PathnameJoin, OutMayBeTheFolder) {
    PATHNAME sz = "C:\\a";
    // Output and folder are one buffer here, so the join must not clear it before the folder text
    // has been read.
    EXPECT_EQ(PATHNAME_Join(sz, sz, "b"), 1);
    EXPECT_STREQ(sz, "C:\\a\\b");
}

// A result of 259 and 260 characters fits; one of 261 is refused with an
// empty output and a report, and nothing is written past the buffer.
TEST(PathnameJoin, RefusesResultsThatDoNotFit) {
    DiagCapture capture;
    for (int total : {259, 260, 261, 300}) {
        // The folder has 3 + (total - 5) characters, and the separator and "x" add two: for 261
        // that is 3 + 256 + 2.
        std::string folder = "C:\\" + std::string(static_cast<std::size_t>(total - 5), 'f');
        Guarded g;
        BOOL r = PATHNAME_Join(g.sz, folder.c_str(), "x"); // folder + "\" + "x"
        EXPECT_TRUE(g.Intact()) << total;
        if (total <= PATHNAME_MAX) {
            EXPECT_EQ(r, 1) << total;
            EXPECT_EQ(std::strlen(g.sz), static_cast<std::size_t>(total));
            EXPECT_EQ(std::string(g.sz), folder + "\\x");
        } else {
            EXPECT_EQ(r, 0) << total;
            EXPECT_STREQ(g.sz, "");
            // Take was not called for 259 and 260, so a single report at 261 also shows that the
            // joins that fitted reported nothing.
            EXPECT_EQ(CountPre(capture.Take(), "PATHNAME"), 1);
        }
    }
}

// Unlike a join, a copy that is too long is cut and still gives 1. The limit is in bytes, but a
// character is not split: 259 letters and the two-byte character make 261, so the character is
// dropped whole, while 258 letters and the character make 260 and stay.
TEST(PathnameCopy, CutsAt260WholeCharacters) {
    struct Case {
        std::string text;
        std::string out;
    };
    const std::string e = "\xC3\xA9"; // one character, two bytes
    const Case cases[] = {
        {"C:\\x", "C:\\x"},
        {std::string(260, 'a'), std::string(260, 'a')},
        {std::string(300, 'a'), std::string(260, 'a')},
        {std::string(259, 'a') + e, std::string(259, 'a')},
        {std::string(258, 'a') + e, std::string(258, 'a') + e},
    };
    for (const Case& c : cases) {
        Guarded g;
        EXPECT_EQ(PATHNAME_Copy(g.sz, c.text.c_str()), 1);
        EXPECT_EQ(std::string(g.sz), c.out);
        EXPECT_TRUE(g.Intact());
    }
}

struct EditCase {
    const char* name;
    std::function<BOOL(char*)> op;
    const char* in;
    const char* out;
    BOOL result;
};

TEST(PathnameEdit, Table) {
    // Adding gives 1 even when nothing had to be added, and an empty path stays empty.
    auto add = [](char* p) { return PATHNAME_AddTrailingSeparator(p); };
    // Removal leaves a path of three characters alone whatever it spells, so "ab\" is kept just
    // like the root "C:\". It takes one backslash per call and does not take a slash.
    auto remove = [](char* p) { return PATHNAME_RemoveTrailingSeparator(p); };
    // The extension starts at the last dot behind the last separator: "a.b.c" becomes "a.b",
    // "C:\d.x\f" has none, and ".ini" is all extension and becomes empty.
    auto noExt = [](char* p) { return PATHNAME_RemoveExtension(p); };
    // An extension is replaced but not added: "prog" is refused with 0, while "prog." has its dot
    // and becomes "prog.HLP".
    auto hlp = [](char* p) { return PATHNAME_ChangeExtension(p, ".HLP"); };
    auto hlpNoDot = [](char* p) { return PATHNAME_ChangeExtension(p, "HLP"); };
    // The match is case-sensitive, and a path without the prefix is left as it was with result 1,
    // so the result does not tell whether something was removed.
    auto prefix = [](char* p) { return PATHNAME_RemovePrefix(p, "C:\\Host\\"); };
    const EditCase cases[] = {
        {"add", add, "", "", 1},
        {"add", add, "C:\\a", "C:\\a\\", 1},
        {"add", add, "C:\\a\\", "C:\\a\\", 1},
        {"add", add, "C:\\a/", "C:\\a/", 1},
        {"add", add, "C:", "C:\\", 1},
        {"remove", remove, "C:\\", "C:\\", 0},
        {"remove", remove, "ab\\", "ab\\", 0},
        {"remove", remove, "C:\\a\\", "C:\\a", 1},
        {"remove", remove, "C:\\a/", "C:\\a/", 0},
        {"remove", remove, "C:\\a\\\\", "C:\\a\\", 1},
        {"noExt", noExt, "C:\\d\\f.8bf", "C:\\d\\f", 1},
        {"noExt", noExt, ".ini", "", 1},
        {"noExt", noExt, "C:\\d.x\\f", "C:\\d.x\\f", 0},
        {"noExt", noExt, "a.b.c", "a.b", 1},
        {"noExt", noExt, "plain", "plain", 0},
        {"hlp", hlp, "C:\\x\\prog.EXE", "C:\\x\\prog.HLP", 1},
        {"hlp", hlpNoDot, "C:\\x\\prog.EXE", "C:\\x\\prog.HLP", 1},
        {"hlp", hlp, "C:\\x\\prog", "C:\\x\\prog", 0},
        {"hlp", hlp, "C:\\x\\prog.", "C:\\x\\prog.HLP", 1},
        {"prefix", prefix, "C:\\Host\\Plug-ins\\f.8bf", "Plug-ins\\f.8bf", 1},
        {"prefix", prefix, "c:\\host\\Plug-ins\\f.8bf", "c:\\host\\Plug-ins\\f.8bf", 1},
        {"prefix", prefix, "C:\\Host\\", "", 1},
        {"prefix", prefix, "C:\\Ho", "C:\\Ho", 1},
    };
    for (const EditCase& c : cases) {
        PATHNAME sz;
        std::strcpy(sz, c.in);
        EXPECT_EQ(c.op(sz), c.result) << c.name << " " << c.in;
        EXPECT_STREQ(sz, c.out) << c.name << " " << c.in;
    }
}

// In-place edits that would not fit leave the path as it was.
TEST(PathnameEdit, RefusesToGrowPastTheBuffer) {
    DiagCapture capture;
    for (int len : {258, 259, 260}) {
        Guarded g;
        std::string path = "C:\\" + std::string(static_cast<std::size_t>(len - 3), 'a');
        std::strcpy(g.sz, path.c_str());
        BOOL r = PATHNAME_AddTrailingSeparator(g.sz);
        EXPECT_EQ(r, len < 260 ? 1 : 0) << len;
        EXPECT_EQ(std::string(g.sz), len < 260 ? path + "\\" : path);
        EXPECT_TRUE(g.Intact());
        EXPECT_EQ(CountPre(capture.Take(), "PATHNAME"), len < 260 ? 0 : 1) << len;
    }
    // "x.a" -> "x.HLP": two characters longer.
    for (int len : {258, 259}) {
        Guarded g;
        // The letters stay and ".a" becomes ".HLP", so 258 grows to 260 and fits, and 259 would
        // grow to 261.
        std::string path = std::string(static_cast<std::size_t>(len - 2), 'a') + ".a";
        std::strcpy(g.sz, path.c_str());
        BOOL r = PATHNAME_ChangeExtension(g.sz, "HLP");
        EXPECT_TRUE(g.Intact());
        if (len + 2 <= PATHNAME_MAX) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(std::strlen(g.sz), static_cast<std::size_t>(len + 2));
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(std::string(g.sz), path);
            EXPECT_EQ(CountPre(capture.Take(), "PATHNAME"), 1);
        }
    }
}

struct SplitCase {
    const char* path;
    const char* folder;
    // Expected from GetFolder and GetParentFolder alike; they differ in their text, not in their
    // result.
    BOOL folderResult;
    const char* parent;
    const char* name;
    const char* ext;
    // 1 means that the last part has a dot, even with nothing behind it: "f." gives 1 with an
    // empty extension.
    BOOL extResult;
};

// The folder keeps its closing separator and the parent drops it, except at a root: "C:\d\a.txt"
// gives "C:\d\" and "C:\d", but "C:\a.txt" gives "C:\" for both. A colon also separates, so
// "C:name" splits into "C:" and "name". Without a separator the folder functions give 0 yet copy
// the whole path out, so a caller has to check the result before using the text as a folder.
TEST(PathnameSplit, Table) {
    const SplitCase cases[] = {
        {"name.txt", "name.txt", 0, "name.txt", "name.txt", "txt", 1},
        {"C:name", "C:", 1, "C:", "name", "", 0},
        {"C:\\a\\", "C:\\a\\", 1, "C:\\a", "", "", 0},
        {"C:\\a.txt", "C:\\", 1, "C:\\", "a.txt", "txt", 1},
        {"C:\\d\\a.txt", "C:\\d\\", 1, "C:\\d", "a.txt", "txt", 1},
        {"C:\\d\\f.", "C:\\d\\", 1, "C:\\d", "f.", "", 1},
        {"C:\\d.x\\f", "C:\\d.x\\", 1, "C:\\d.x", "f", "", 0},
        {"a.b.8bf", "a.b.8bf", 0, "a.b.8bf", "a.b.8bf", "8bf", 1},
        {"C:\\d/e\\f.x", "C:\\d/e\\", 1, "C:\\d/e", "f.x", "x", 1},
        {"", "", 0, "", "", "", 0},
    };
    for (const SplitCase& c : cases) {
        PATHNAME out;
        EXPECT_EQ(PATHNAME_GetFolder(c.path, out), c.folderResult) << c.path;
        EXPECT_STREQ(out, c.folder) << c.path;
        EXPECT_EQ(PATHNAME_GetParentFolder(c.path, out), c.folderResult) << c.path;
        EXPECT_STREQ(out, c.parent) << c.path;
        EXPECT_EQ(PATHNAME_GetFileName(c.path, out), 1) << c.path;
        EXPECT_STREQ(out, c.name) << c.path;
        EXPECT_EQ(PATHNAME_GetExtension(c.path, out), c.extResult) << c.path;
        EXPECT_STREQ(out, c.ext) << c.path;
    }
}

TEST(PathnameSplit, LongInputsNeverOverflowTheOutput) {
    DiagCapture capture;
    // An input may be longer than a path buffer as long as the wanted part fits. The folder and
    // the extension come out of this 409-character path, while the 404-character name is refused
    // with an empty output.
    std::string longName(400, 'n');
    std::string path = "C:\\d\\" + longName + ".ext";
    Guarded g;
    EXPECT_EQ(PATHNAME_GetFolder(path.c_str(), g.sz), 1);
    EXPECT_STREQ(g.sz, "C:\\d\\");
    EXPECT_EQ(PATHNAME_GetFileName(path.c_str(), g.sz), 0);
    EXPECT_STREQ(g.sz, "");
    EXPECT_EQ(PATHNAME_GetExtension(path.c_str(), g.sz), 1);
    EXPECT_STREQ(g.sz, "ext");
    std::string longFolder = "C:\\" + longName + "\\f";
    EXPECT_EQ(PATHNAME_GetFolder(longFolder.c_str(), g.sz), 0);
    EXPECT_STREQ(g.sz, "");
    EXPECT_EQ(PATHNAME_GetFolderAtLevel((longFolder + "\\").c_str(), g.sz, 1), 0);
    EXPECT_STREQ(g.sz, "");
    EXPECT_TRUE(g.Intact());
    // The three refusals are the file name, the long folder and the folder at level 1.
    EXPECT_EQ(CountPre(capture.Take(), "PATHNAME"), 3);
}

// The extension must match as a whole, in either case and with or without the dot in the argument.
// Backslash, slash and colon count as separators. A path is relative unless it starts with a
// backslash or a drive, so "C:x" is not relative, while "/x" and the empty path are.
TEST(PathnameTest, ExtensionSeparatorAndRelative) {
    struct Case {
        const char* path;
        BOOL has8bf;
        BOOL separator;
        BOOL relative;
    };
    const Case cases[] = {
        {"f.8BF", 1, 0, 1}, {"C:\\x\\f.8bf", 1, 1, 0}, {"\\x", 0, 1, 0},          {"C:x", 0, 1, 0},
        {"/x", 0, 1, 1},    {"a\\b.8bfx", 0, 1, 1},    {"C:\\x.8bf\\f", 0, 1, 0}, {"", 0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PATHNAME_HasExtension(c.path, ".8bf"), c.has8bf) << c.path;
        EXPECT_EQ(PATHNAME_HasExtension(c.path, "8bf"), c.has8bf) << c.path;
        EXPECT_EQ(PATHNAME_HasSeparator(c.path), c.separator) << c.path;
        EXPECT_EQ(PATHNAME_IsRelative(c.path), c.relative) << c.path;
    }
}

// Level 0 is the root with its separator, and deeper levels come without a closing one: level 2 of
// "C:\a\b\c\" is "C:\a\b". A level that the path does not reach, such as 4 here, gives the root
// with result 1, so the result does not prove that the level exists.
TEST(PathnameLevels, CountAndFolderAtLevel) {
    struct Case {
        const char* path;
        int level;
        const char* out;
        BOOL result;
    };
    const Case cases[] = {
        {"C:\\a\\b\\c\\", 0, "C:\\", 1},
        {"C:\\a\\b\\c\\", 1, "C:\\a", 1},
        {"C:\\a\\b\\c\\", 2, "C:\\a\\b", 1},
        {"C:\\a\\b\\c\\", 3, "C:\\a\\b\\c", 1},
        {"C:\\a\\b\\c\\", 4, "C:\\", 1},
        {"C:\\", 1, "C:\\", 1},
        {"C:/a/b", 1, "C:/a", 1},
        // The character right after the root is not examined.
        {"C:\\\\a\\b", 1, "C:\\\\a", 1},
    };
    for (const Case& c : cases) {
        PATHNAME out;
        EXPECT_EQ(PATHNAME_GetFolderAtLevel(c.path, out, c.level), c.result) << c.path;
        EXPECT_STREQ(out, c.out) << c.path << " " << c.level;
    }
    struct Count {
        const char* path;
        int n;
    };
    // Separators behind the root are counted, so a last part without a closing one adds nothing:
    // "C:\a\b" has 1 and "C:\a\b\" has 2.
    const Count counts[] = {{"C:\\", 0}, {"C:\\a\\b", 1}, {"C:\\a\\b\\", 2}, {"C:\\\\a", 1}};
    for (const Count& c : counts)
        EXPECT_EQ(PATHNAME_CountFolderLevels(c.path), c.n) << c.path;
}

TEST(PathnameLevels, NotDriveRootedIsRefused) {
    DiagCapture capture;
    // A drive and colon are not enough; a separator must follow directly, so "C:" and "C:x\y" are
    // refused as well.
    for (const char* path : {"\\\\server\\share\\x", "a\\b", "C:", "C:x\\y", ""}) {
        PATHNAME out = "junk";
        EXPECT_EQ(PATHNAME_CountFolderLevels(path), 0) << path;
        EXPECT_EQ(PATHNAME_GetFolderAtLevel(path, out, 1), 0) << path;
        EXPECT_STREQ(out, "");
        EXPECT_EQ(CountPre(capture.Take(), "PATHNAME"), 2) << path;
    }
}

// Every operation that takes pointers reports a null one and gives 0; the
// thin platform wrappers give 0 silently.
TEST(PathnameNull, ReportsAndZero) {
    DiagCapture capture;
    PATHNAME sz = "C:\\a";
    DWORD dw = 0;
    struct Case {
        const char* name;
        std::function<BOOL()> call;
        // Reports expected from one call. A row with two null pointers, such as GetFolder, still
        // expects a single one.
        int reports;
    };
    const Case cases[] = {
        {"Join out", [] { return PATHNAME_Join(nullptr, "a", "b"); }, 1},
        {"Join folder", [&] { return PATHNAME_Join(sz, nullptr, "b"); }, 1},
        {"Join name",
         [] {
             PATHNAME o;
             return PATHNAME_Join(o, "a", nullptr);
         },
         1},
        {"Copy", [] { return PATHNAME_Copy(nullptr, "a"); }, 1},
        {"Copy text",
         [] {
             PATHNAME o;
             return PATHNAME_Copy(o, nullptr);
         },
         1},
        {"AddTrailing", [] { return PATHNAME_AddTrailingSeparator(nullptr); }, 1},
        {"RemoveTrailing", [] { return PATHNAME_RemoveTrailingSeparator(nullptr); }, 1},
        {"RemoveExtension", [] { return PATHNAME_RemoveExtension(nullptr); }, 1},
        {"ChangeExtension", [&] { return PATHNAME_ChangeExtension(sz, nullptr); }, 1},
        {"RemovePrefix", [&] { return PATHNAME_RemovePrefix(sz, nullptr); }, 1},
        {"GetFolder", [] { return PATHNAME_GetFolder(nullptr, nullptr); }, 1},
        {"GetParentFolder", [] { return PATHNAME_GetParentFolder("a", nullptr); }, 1},
        {"GetFileName", [] { return PATHNAME_GetFileName(nullptr, nullptr); }, 1},
        {"GetExtension", [] { return PATHNAME_GetExtension("a.b", nullptr); }, 1},
        {"HasExtension", [] { return PATHNAME_HasExtension(nullptr, "x"); }, 1},
        {"HasSeparator", [] { return PATHNAME_HasSeparator(nullptr); }, 1},
        {"IsRelative", [] { return PATHNAME_IsRelative(nullptr); }, 1},
        {"CountFolderLevels", [] { return PATHNAME_CountFolderLevels(nullptr); }, 1},
        {"GetFolderAtLevel", [] { return PATHNAME_GetFolderAtLevel("C:\\", nullptr, 0); }, 1},
        {"FileExists", [] { return PATHNAME_FileExists(nullptr); }, 1},
        {"ExistsInFolder", [] { return PATHNAME_ExistsInFolder(nullptr, "x"); }, 1},
        {"CreateFolder", [] { return PATHNAME_CreateFolder(nullptr); }, 1},
        {"CreateAllFolders", [] { return PATHNAME_CreateAllFolders(nullptr); }, 1},
        {"CreateAllFoldersForFile", [] { return PATHNAME_CreateAllFoldersForFile(nullptr); }, 1},
        {"GetCurrentFolder", [] { return PATHNAME_GetCurrentFolder(nullptr); }, 1},
        {"SetCurrentFolder", [] { return PATHNAME_SetCurrentFolder(nullptr); }, 1},
        {"GetModuleFolder", [] { return PATHNAME_GetModuleFolder(nullptr, nullptr); }, 1},
        {"Exists", [] { return PATHNAME_Exists(nullptr); }, 0},
        {"Remove", [] { return PATHNAME_Remove(nullptr); }, 0},
        {"RemoveFolder", [] { return PATHNAME_RemoveFolder(nullptr); }, 0},
        {"MakeShort", [] { return PATHNAME_MakeShort(nullptr); }, 0},
        {"GetFileDosTime", [&] { return PATHNAME_GetFileDosTime(nullptr, &dw); }, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(CountPre(capture.Take(), "PATHNAME"), c.reports) << c.name;
    }
    // The rows that pass sz beside a null pointer must not have touched it, unlike a join that is
    // too long, which empties its output.
    EXPECT_STREQ(sz, "C:\\a");
}

// ---- File system ---------------------------------------------------------------

TEST(PathnameFiles, ExistsAndFileExists) {
    TempDir dir;
    dir.WriteFile("f.8bf", "x");
    dir.WriteFile("sub/g.8bf", "y");
    EXPECT_EQ(PATHNAME_Exists(dir.Win("f.8bf").c_str()), 1);
    EXPECT_EQ(PATHNAME_FileExists(dir.Win("f.8bf").c_str()), 1);
    EXPECT_EQ(PATHNAME_Exists(dir.Win("sub").c_str()), 1);
    EXPECT_EQ(PATHNAME_FileExists(dir.Win("sub").c_str()), 0);
    EXPECT_EQ(PATHNAME_Exists(dir.Win("none").c_str()), 0);
    EXPECT_EQ(PATHNAME_ExistsInFolder(dir.Win("sub").c_str(), "g.8bf"), 1);
    // As in the join table, a leading separator is absorbed and an empty folder is refused; it
    // does not mean the current folder.
    EXPECT_EQ(PATHNAME_ExistsInFolder(dir.Win("sub").c_str(), "\\g.8bf"), 1);
    EXPECT_EQ(PATHNAME_ExistsInFolder("", "g.8bf"), 0);
    EXPECT_EQ(PATHNAME_Remove(dir.Win("f.8bf").c_str()), 1);
    EXPECT_FALSE(dir.Exists("f.8bf"));
    EXPECT_EQ(PATHNAME_RemoveFolder(dir.Win("sub").c_str()), 0); // not empty
    EXPECT_EQ(PATHNAME_Remove(dir.Win("sub\\g.8bf").c_str()), 1);
    EXPECT_EQ(PATHNAME_RemoveFolder(dir.Win("sub").c_str()), 1);
    EXPECT_FALSE(dir.Exists("sub"));
}

TEST(PathnameFiles, CreateAllFolders) {
    DiagCapture capture;
    TempDir dir;
    std::string deep = dir.Win("a\\b\\c");
    EXPECT_EQ(PATHNAME_CreateAllFolders(deep.c_str()), 1);
    EXPECT_TRUE(dir.Exists("a/b/c"));
    EXPECT_EQ(PATHNAME_CreateAllFolders((deep + "\\").c_str()), 1); // already there
    EXPECT_EQ(PATHNAME_CreateAllFoldersForFile(dir.Win("x\\y\\f.8bf").c_str()), 1);
    EXPECT_TRUE(dir.Exists("x/y"));
    EXPECT_FALSE(dir.Exists("x/y/f.8bf"));
    EXPECT_EQ(capture.Take(), "");

    // A bare file name has no folder to create, which gives 0 without a report.
    EXPECT_EQ(PATHNAME_CreateAllFoldersForFile("f.8bf"), 0);
    EXPECT_EQ(capture.Take(), "");

    // A network path: the level reports, then the final assertion.
    EXPECT_EQ(PATHNAME_CreateAllFolders("\\\\server\\share\\x"), 0);
    std::string out = capture.Take();
    EXPECT_EQ(CountPre(out, "PATHNAME"), 2);
    EXPECT_EQ(CountAssert(out, "PATHNAME"), 1);

    // A level that cannot be created: a file stands in its way.
    dir.WriteFile("file", "x");
    EXPECT_EQ(PATHNAME_CreateAllFoldersForFile(dir.Win("file\\sub\\f.8bf").c_str()), 0);
    out = capture.Take();
    EXPECT_EQ(CountAssert(out, "PATHNAME"), 3); // the level, still missing, for-file
}

TEST(PathnameFiles, CurrentFolder) {
    TempDir dir;
    PATHNAME before;
    // The current folder belongs to the whole process, so it is saved here and put back on the
    // last line; tests that run later would otherwise start from dir. ASSERT ends the test if
    // there is nothing to go back to.
    ASSERT_EQ(PATHNAME_GetCurrentFolder(before), 1);
    EXPECT_EQ(before[std::strlen(before) - 1], '\\');
    std::string target = dir.Win() + "\\";
    EXPECT_EQ(PATHNAME_SetCurrentFolder(target.c_str()), 1);
    PATHNAME now;
    EXPECT_EQ(PATHNAME_GetCurrentFolder(now), 1);
    EXPECT_EQ(std::string(now), target);
    EXPECT_EQ(PATHNAME_SetCurrentFolder(dir.Win("none").c_str()), 0);
    EXPECT_EQ(PATHNAME_SetCurrentFolder(before), 1);
}

#ifndef _WIN32 // file times set with utime
TEST(PathnameFiles, ModuleFolderShortNameAndDosTime) {
    PATHNAME folder;
    // A null module means the running program, so its folder must hold the test binary under the
    // name checked below.
    ASSERT_EQ(PATHNAME_GetModuleFolder(folder, nullptr), 1);
    EXPECT_EQ(folder[std::strlen(folder) - 1], '\\');
    EXPECT_EQ(PATHNAME_ExistsInFolder(folder, "tests_base_PathnameTest"), 1);

    TempDir dir;
    dir.WriteFile("f.8bf", "x");
    PATHNAME sz;
    std::strcpy(sz, dir.Win("f.8bf").c_str());
    // A refused MakeShort must leave the path intact; the time query below goes on using sz.
    EXPECT_EQ(PATHNAME_MakeShort(sz), 0); // no short names here
    EXPECT_EQ(std::string(sz), dir.Win("f.8bf"));

    // 2001-02-03 04:05:06 UTC.
    std::tm tm{};
    tm.tm_year = 101;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 4;
    tm.tm_min = 5;
    tm.tm_sec = 6;
    // timegm reads the fields as UTC, where mktime would apply the local time zone.
    time_t t = timegm(&tm);
    struct utimbuf times = {t, t};
    ASSERT_EQ(utime((dir.Native() / "f.8bf").c_str(), &times), 0);
    DWORD dw = 0;
    EXPECT_EQ(PATHNAME_GetFileDosTime(sz, &dw), 1);
    // The date goes in the upper 16 bits: 21 years since 1980, month 2 and day 3 make 0x2A43.
    // Seconds are stored in units of two, so 04:05:06 makes 0x20A3, and the whole is 0x2A4320A3.
    DWORD date = ((2001 - 1980) << 9) | (2 << 5) | 3;
    DWORD time = (4 << 11) | (5 << 5) | (6 / 2);
    EXPECT_EQ(dw, (date << 16) | time);
    EXPECT_EQ(PATHNAME_GetFileDosTime(dir.Win("none").c_str(), &dw), 0);
    EXPECT_EQ(PATHNAME_GetFileDosTime(dir.Win().c_str(), &dw), 0); // a folder
}
#endif

} // namespace
