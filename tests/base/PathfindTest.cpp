/*
 * Walks small temporary folder trees through a find handle and compares the paths with listings
 * taken straight from the platform. Walk runs the whole cycle: construct, enter folders, take the
 * path, move on until nothing is left. Names lists a single folder, and its order is used for the
 * expected paths because the platform decides that order. A walk run to its end clears its own
 * handle; one left midway has to be closed.
 */
#include "lib/base/PATHFIND.h"

#include "lib/os/Files.h"
#include "tests/base/DiagCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

namespace {

// The caller's loop, exactly as the program runs it.
std::vector<std::string> Walk(const std::string& pattern) {
    std::vector<std::string> paths;
    PATHFIND find;
    // A refused pattern and a pattern without matches both end here, with an empty list.
    if (!PATHFIND_Construct(&find, pattern.c_str()))
        return paths;
    do {
        // Entering a folder moves to its first match, which may itself be a folder, so this
        // repeats until Descend returns 0. With *.* the first match is the "." entry, which cannot
        // be entered, and one step is enough.
        if (PATHFIND_IsFolder(&find))
            while (PATHFIND_Descend(&find)) {
            }
        PATHNAME sz;
        PATHFIND_GetPathName(&find, sz);
        paths.push_back(sz);
    } while (PATHFIND_Next(&find));
    // The Next that returns 0 also clears the handle, so the loop needs no Close.
    EXPECT_EQ(find, nullptr);
    return paths;
}

// The names of one folder in the platform's order.
std::vector<std::string> Names(const std::string& pattern) {
    std::vector<std::string> names;
    OS_FIND_DATA data;
    OS_HFIND h = OS_FindFirst(pattern.c_str(), &data);
    if (h == nullptr)
        return names;
    do
        names.push_back(data.name);
    while (OS_FindNext(h, &data));
    OS_FindClose(h);
    return names;
}

TEST(Pathfind, SixPathsOfTheTwoLevelTree) {
    TempDir dir;
    dir.WriteFile("a.8bf", "a");
    dir.WriteFile("sub/b.8bf", "b");
    const std::string p = dir.Win();

    // Expected, following the platform's order within each folder.
    std::vector<std::string> expected;
    for (const std::string& name : Names(p + "\\*.*")) {
        // The entries of the folder take its place in the sequence, at the point where the
        // platform lists it.
        if (name == "sub") {
            for (const std::string& inner : Names(p + "\\sub\\*.*"))
                expected.push_back(p + "\\sub\\" + inner);
        } else {
            expected.push_back(p + "\\" + name);
        }
    }
    // Three entries in each folder: two dot entries and one file.
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(expected[0], p + "\\.");
    EXPECT_EQ(expected[1], p + "\\..");

    std::vector<std::string> paths = Walk(p + "\\*.*");
    EXPECT_EQ(paths, expected);
    for (const std::string& path : paths)
        EXPECT_NE(path, p + "\\sub"); // an entered folder is never handed out
}

TEST(Pathfind, WildcardIsInheritedAndFiltersFolders) {
    TempDir dir;
    dir.WriteFile("a.8bf", "a");
    dir.WriteFile("x.txt", "x");
    dir.WriteFile("sub/b.8bf", "b");
    dir.WriteFile("d.8bf/c.8bf", "c");
    dir.WriteFile("d.8bf/e.txt", "e");
    // The pattern is applied to folders too. "sub" does not match, so its b.8bf is never reached,
    // while d.8bf is entered and its e.txt is left out.
    std::vector<std::string> paths = Walk(dir.Win() + "\\*.8bf");
    // The platform may list the file or the folder first, so the order is taken out of the
    // comparison.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{dir.Win("a.8bf"), dir.Win("d.8bf\\c.8bf")}));
}

TEST(Pathfind, EmptyFolderGivesItsTwoDotEntries) {
    TempDir dir;
    std::filesystem::create_directory(dir.Native() / "empty");
    std::vector<std::string> paths = Walk(dir.Win() + "\\*.*");
    // No empty path appears here: with *.* the dot entries match, so even an empty folder has
    // something to list.
    EXPECT_EQ(paths, (std::vector<std::string>{dir.Win("."), dir.Win(".."), dir.Win("empty\\."),
                                               dir.Win("empty\\..")}));
}

// A folder in which nothing can be found gives one empty path, and the walk
// goes on with its next sibling.
TEST(Pathfind, FolderWithNothingToListGivesOneEmptyPath) {
    DiagCapture capture;
    TempDir dir;
    dir.WriteFile("s1/b.txt", "b"); // s1 matches s*, nothing inside does
    dir.WriteFile("s2.x", "x");
    std::vector<std::string> paths = Walk(dir.Win() + "\\s*");
    std::vector<std::string> expected;
    // The empty path stands where s1 would be, and the file s2.x keeps its place before or after
    // it.
    for (const std::string& name : Names(dir.Win() + "\\s*"))
        expected.push_back(name == "s1" ? "" : dir.Win(name));
    EXPECT_EQ(paths, expected);
    // Both reports come from the one folder without a match.
    EXPECT_EQ(CountAssert(capture.Take(), "PATHFIND"), 2);
}

#ifndef _WIN32 // file modes
TEST(Pathfind, UnreadableFolderGivesOneEmptyPath) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the super-user";
    TempDir dir;
    dir.WriteFile("locked/b.8bf", "b");
    dir.WriteFile("z.8bf", "z");
    std::vector<std::string> expected;
    for (const std::string& name : Names(dir.Win() + "\\*"))
        expected.push_back(name == "locked" ? "" : dir.Win(name));
    ASSERT_EQ(chmod((dir.Native() / "locked").c_str(), 0), 0);
    std::vector<std::string> paths = Walk(dir.Win() + "\\*");
    // Restored right after the walk, before the comparison, because a folder with mode 0 can be
    // neither listed nor emptied.
    chmod((dir.Native() / "locked").c_str(), 0755);
    EXPECT_EQ(paths, expected);
}
#endif

TEST(Pathfind, DotFolderAndFolderFlags) {
    TempDir dir;
    dir.WriteFile("f.8bf", "f");
    std::filesystem::create_directory(dir.Native() / "sub");
    PATHFIND find;
    ASSERT_EQ(PATHFIND_Construct(&find, (dir.Win() + "\\*.*").c_str()), 1);
    std::vector<std::string> seen;
    // This loop never calls Descend, so it stays in the top folder and "sub" is seen as an entry
    // of its own.
    do {
        PATHNAME sz;
        PATHFIND_GetPathName(&find, sz);
        // Drops the folder and the backslash after it, leaving the bare name.
        std::string name = std::string(sz).substr(dir.Win().size() + 1);
        bool dot = name == "." || name == "..";
        EXPECT_EQ(PATHFIND_IsDotFolder(&find), dot ? 1 : 0) << name;
        // The dot entries count as folders as well. Code that wants a real subfolder has to ask
        // IsDotFolder too.
        EXPECT_EQ(PATHFIND_IsFolder(&find), name == "f.8bf" ? 0 : 1) << name;
        seen.push_back(name);
    } while (PATHFIND_Next(&find));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{".", "..", "f.8bf", "sub"}));

    // Entering sub moves to its "." entry, which cannot be entered.
    ASSERT_EQ(PATHFIND_Construct(&find, (dir.Win() + "\\*.*").c_str()), 1);
    // Passes over the dot entries and the file, in whatever order they come, and stops at "sub".
    while (!(PATHFIND_IsFolder(&find) && !PATHFIND_IsDotFolder(&find)) && PATHFIND_Next(&find)) {
    }
    EXPECT_EQ(PATHFIND_Descend(&find), 1);
    PATHNAME sz;
    PATHFIND_GetPathName(&find, sz);
    EXPECT_EQ(std::string(sz), dir.Win("sub\\."));
    EXPECT_EQ(PATHFIND_IsDotFolder(&find), 1);
    // Entering "." would list the same folder again without end.
    EXPECT_EQ(PATHFIND_Descend(&find), 0);
    // The walk stops midway, so the handle is still open and has to be closed here; Close clears
    // it as well.
    EXPECT_EQ(PATHFIND_Close(&find), 1);
    EXPECT_EQ(find, nullptr);
}

TEST(Pathfind, BareWildcardMakesWildcardBackslashName) {
    TempDir dir;
    dir.WriteFile("a.8bf", "a");
    PATHNAME before;
    ASSERT_EQ(PATHNAME_GetCurrentFolder(before), 1);
    ASSERT_EQ(PATHNAME_SetCurrentFolder(dir.Win().c_str()), 1);
    std::vector<std::string> paths = Walk("*.8bf");
    // The current folder belongs to the whole process, so it is put back before the checks.
    // Windows also refuses to remove a folder that is still the current one.
    PATHNAME_SetCurrentFolder(before);
    // The pattern has no backslash, so its whole text stands where the folder would be and the
    // found name is joined to it.
    EXPECT_EQ(paths, (std::vector<std::string>{"*.8bf\\a.8bf"}));
}

TEST(Pathfind, BadArgumentsAndNoMatch) {
    DiagCapture capture;
    PATHFIND find = reinterpret_cast<PATHFIND>(&capture); // garbage to be cleared
    EXPECT_EQ(PATHFIND_Construct(&find, nullptr), 0);
    // The handle is cleared even when the pattern is refused, so a caller may test it without
    // having set it first.
    EXPECT_EQ(find, nullptr);
    EXPECT_EQ(PATHFIND_Construct(&find, ""), 0);
    // 3 + 260 = 263 characters, too long for a path.
    std::string tooLong = "Z:\\" + std::string(260, 'a');
    EXPECT_EQ(PATHFIND_Construct(&find, tooLong.c_str()), 0);
    EXPECT_EQ(PATHFIND_Construct(nullptr, "Z:\\*.*"), 0);
    EXPECT_EQ(CountPre(capture.Take(), "PATHFIND"), 4);

    PATHNAME sz;
    // The handle is null after the failed constructions. Each call on it returns 0 with one
    // report, and so does Next without a handle pointer, which makes six.
    EXPECT_EQ(PATHFIND_IsFolder(&find), 0);
    EXPECT_EQ(PATHFIND_IsDotFolder(&find), 0);
    EXPECT_EQ(PATHFIND_Descend(&find), 0);
    EXPECT_EQ(PATHFIND_GetPathName(&find, sz), 0);
    EXPECT_EQ(PATHFIND_Next(&find), 0);
    EXPECT_EQ(PATHFIND_Next(nullptr), 0);
    EXPECT_EQ(CountPre(capture.Take(), "PATHFIND"), 6);

    TempDir dir;
    std::string pattern = dir.Win() + "\\*.8bf";
    // A well-formed pattern that matches nothing also returns 0, but it is reported as an
    // assertion and not as a pre-condition.
    EXPECT_EQ(PATHFIND_Construct(&find, pattern.c_str()), 0);
    EXPECT_EQ(find, nullptr);
    std::string out = capture.Take();
    // The trace line has to be the very first output, ahead of the assertion.
    EXPECT_EQ(out.find("PATHFIND_Construct  FindPath : " + pattern + "\n"), 0u);
    EXPECT_EQ(CountAssert(out, "PATHFIND"), 1);
}

// A folder whose path fits but whose search pattern would not: it lists
// nothing (one empty path) instead of overrunning the pattern buffer.
TEST(Pathfind, PatternThatWouldNotFitListsNothing) {
    DiagCapture capture;
    TempDir dir;
    const std::string p = dir.Win();
    // The pattern adds four characters, "\*.*", to the folder path: 256 + 4 = 260 still fits, 257
    // + 4 = 261 does not.
    for (std::size_t total : {256u, 257u}) {
        std::string name(total - p.size() - 1, 'd'); // p + "\" + name: total characters
        // Common file systems allow at most 255 characters in one name, so a very short temporary
        // path would make the folder impossible to create.
        ASSERT_LT(name.size(), 256u);
        std::filesystem::create_directory(dir.Native() / name);
        dir.WriteFile(name + "/f", "f");
        std::vector<std::string> paths = Walk(p + "\\*.*");
        std::string sub = p + "\\" + name;
        if (total + 4 <= 260) { // sub + "\*.*" fits
            EXPECT_EQ(paths, (std::vector<std::string>{p + "\\.", p + "\\..", sub + "\\.",
                                                       sub + "\\..", sub + "\\f"}));
        } else {
            // The folder itself is still found and stepped into, but gives a single empty path in
            // place of its three entries.
            EXPECT_EQ(paths, (std::vector<std::string>{p + "\\.", p + "\\..", ""}));
            EXPECT_GE(CountAssert(capture.Take(), "PATHFIND"), 1);
        }
        // Without this the second pass would also list the folder of the first, and the expected
        // paths would not match.
        std::filesystem::remove_all(dir.Native() / name);
    }
}

} // namespace
