// The one writer of whole files: a new file beside the target, put in place
// only when complete and on the disk.
#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/Sys.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A set makes each comparison independent of the order in which directory_iterator yields entries,
// and a leftover temporary shows up as an extra name.
std::set<std::string> Listing(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Native())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(FileWriter, ReplacesWholeAndKeepsThePermissions) {
    TempDir dir;
    dir.WriteFile("set.pet", "old");
    // Mode 0640 differs from the 0644 that a plain create gives under the common umask 022, so
    // finding it afterwards shows it was carried over from the old file.
    fs::permissions(dir.Native() / "set.pet",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(OS_WriteFileReplacing(dir.Win("set.pet").c_str(), "new bytes"));
    EXPECT_EQ(dir.ReadFile("set.pet"), "new bytes");
#ifndef _WIN32 // POSIX modes
    EXPECT_EQ(fs::status(dir.Native() / "set.pet").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    EXPECT_EQ(Listing(dir), std::set<std::string>{"set.pet"});

    // A target that does not exist yet is simply created, and empty content is valid: it gives an
    // empty file, not a failure.
    ASSERT_TRUE(OS_WriteFileReplacing(dir.Win("fresh").c_str(), ""));
    EXPECT_EQ(dir.ReadFile("fresh"), "");
    errno = 0;
    EXPECT_FALSE(OS_WriteFileReplacing(dir.Win("").c_str(), "x"));
    fs::create_directory(dir.Native() / "folder");
    // Cleared so that the EISDIR checked below can only come from this call.
    errno = 0;
    EXPECT_FALSE(OS_WriteFileReplacing(dir.Win("folder").c_str(), "x"));
    EXPECT_EQ(errno, EISDIR);
}

TEST(FileWriter, AFailureAtAnyStepLeavesTheTargetAndNoTemporary) {
    TempDir dir;
    dir.WriteFile("set.pet", "old");
    const std::set<std::string> before = Listing(dir);
    const struct {
        OsOp op;
        int err;
    } faults[] = {
        {OsOp::Open, EACCES}, {OsOp::Write, ENOSPC}, {OsOp::Flush, EIO}, {OsOp::Rename, EROFS}};
    // Each fault runs with both ways of naming the temporary: flags 0, and the fixed name that the
    // next test plants links under.
    for (DWORD flags : {DWORD{0}, OS_NEWFILE_FIXED_TEMP}) {
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(OS_OpName(f.op)) + (flags != 0 ? " fixed" : ""));
            // The first Open is the check that the target can be written.
            OS_FaultArm(f.op == OsOp::Open ? 2 : 1, f.err, 1u << static_cast<int>(f.op));
            errno = 0;
            EXPECT_FALSE(OS_WriteFileReplacing(dir.Win("set.pet").c_str(), "new", flags));
            EXPECT_EQ(errno, f.err);
            // Shows that the failure came from the armed fault and not from some other cause with
            // the same errno.
            EXPECT_TRUE(OS_FaultFired());
            OS_FaultDisarm();
            EXPECT_EQ(dir.ReadFile("set.pet"), "old");
            EXPECT_EQ(Listing(dir), before);
        }
    }
}

#ifndef _WIN32 // symbolic links
TEST(FileWriter, NothingUnderTheTemporaryNameIsFollowedOrKept) {
    TempDir dir;
    TempDir outside;
    dir.WriteFile("config.VantroHX", "old");
    // A link planted under the fixed temporary name, pointing out of the
    // folder at a file that does not exist yet, and one at a file that does.
    const fs::path planted = dir.Native() / "config.VantroHX.vhxtmp";
    // The link dangles on purpose: a create that followed it would make "made" in the outside
    // folder, which the check below would see.
    fs::create_symlink(outside.Native() / "made", planted);
    ASSERT_TRUE(
        OS_WriteFileReplacing(dir.Win("config.VantroHX").c_str(), "new", OS_NEWFILE_FIXED_TEMP));
    EXPECT_FALSE(fs::exists(outside.Native() / "made"));
    EXPECT_EQ(dir.ReadFile("config.VantroHX"), "new");
    // Had the link itself been renamed into place, the target would now be a link out of the
    // folder.
    EXPECT_FALSE(fs::is_symlink(dir.Native() / "config.VantroHX"));

    outside.WriteFile("kept", "theirs");
    // The name is free again only because the write above used up its temporary; create_symlink
    // throws on an existing name.
    fs::create_symlink(outside.Native() / "kept", planted);
    ASSERT_TRUE(
        OS_WriteFileReplacing(dir.Win("config.VantroHX").c_str(), "newer", OS_NEWFILE_FIXED_TEMP));
    EXPECT_EQ(outside.ReadFile("kept"), "theirs");
    EXPECT_EQ(dir.ReadFile("config.VantroHX"), "newer");

    // What a killed writer left is removed: one temporary name, ever.
    dir.WriteFile("config.VantroHX.vhxtmp", "half a file");
    ASSERT_TRUE(
        OS_WriteFileReplacing(dir.Win("config.VantroHX").c_str(), "again", OS_NEWFILE_FIXED_TEMP));
    EXPECT_EQ(Listing(dir), std::set<std::string>{"config.VantroHX"});
}
#endif

TEST(FileWriter, ANewFileWithoutReplacingFailsOnAnExistingTarget) {
    TempDir dir;
    OS_NEW_FILE file;
    // The target is absent when the file is begun and appears only after the write, so the refusal
    // has to come from the commit.
    ASSERT_TRUE(OS_BeginNewFile(dir.Win("a.8bf").c_str(), OS_NEWFILE_NO_REPLACE, &file));
    ASSERT_EQ(OS_Write(file.h, "copy", 4), 4);
    dir.WriteFile("a.8bf", "there first");
    errno = 0;
    EXPECT_FALSE(OS_CommitNewFile(&file));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(dir.ReadFile("a.8bf"), "there first");
    // The failed commit has removed its own temporary; the caller makes no further call to clean
    // up.
    EXPECT_EQ(Listing(dir), std::set<std::string>{"a.8bf"});
}

TEST(FileWriter, ABeginThatFailsLeavesNothingToCommitOrRemove) {
    // A folder under the fixed temporary name is no writer's leftover: the
    // new file is refused, and a commit or an abandon after it touches
    // neither that folder nor the target.
    TempDir dir;
    dir.WriteFile("config.VantroHX", "old");
    fs::create_directory(dir.Native() / "config.VantroHX.vhxtmp");
    OS_NEW_FILE file;
    errno = 0;
    EXPECT_FALSE(OS_BeginNewFile(dir.Win("config.VantroHX").c_str(), OS_NEWFILE_FIXED_TEMP, &file));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(file.temp.empty());
    EXPECT_FALSE(OS_CommitNewFile(&file));
    OS_AbandonNewFile(&file);
    EXPECT_EQ(dir.ReadFile("config.VantroHX"), "old");
    EXPECT_TRUE(fs::is_directory(dir.Native() / "config.VantroHX.vhxtmp"));
}

TEST(FileWriter, ReadingIsBoundedWhenAsked) {
    TempDir dir;
    dir.WriteFile("ten", "0123456789");
    std::string out = "stale";
    // The limit is inclusive: 10 bytes pass a limit of 10, while a limit of 9 fails with EFBIG and
    // leaves out empty, with neither the old text nor the first 9 bytes.
    EXPECT_TRUE(OS_ReadWholeFile(dir.Win("ten").c_str(), out, 10));
    EXPECT_EQ(out, "0123456789");
    errno = 0;
    EXPECT_FALSE(OS_ReadWholeFile(dir.Win("ten").c_str(), out, 9));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(out, "");
}

} // namespace
