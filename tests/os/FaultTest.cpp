/*
 * Makes chosen file operations fail on purpose and checks that the OS_ calls report it through
 * their result and errno. A test arms a fault with a position, an error and a mask of operation
 * kinds, then makes ordinary calls and asks whether the fault fired. The armed fault and the count
 * outlive the single call, so tests disarm before calls that must succeed.
 */
#include "lib/os/FileWriter.h"
#include "lib/os/Files.h"
#include "lib/os/Find.h"
#include "lib/os/Sys.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Turns an operation into its own bit of the mask, so kinds can be joined with |: an operation of
// value 3 gives 1u << 3, which is 8.
constexpr unsigned Bit(OsOp op) {
    return 1u << static_cast<int>(op);
}

TEST(Fault, TheNthOperationFailsOnceWithTheChosenError) {
    TempDir dir;
    const std::string f = dir.Win("f");
    OS_HFILE h = OS_Create(f.c_str());
    ASSERT_NE(h, OS_HFILE_ERROR);
    // With only writes counted, "a" is number 1 and passes, "b" is number 2 and fails, and "c" is
    // number 3 and passes.
    OS_FaultArm(2, ENOSPC, Bit(OsOp::Write));
    EXPECT_EQ(OS_Write(h, "a", 1), 1);
    EXPECT_FALSE(OS_FaultFired());
    errno = 0;
    EXPECT_EQ(OS_Write(h, "b", 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(OS_FaultFired());
    EXPECT_EQ(OS_Write(h, "c", 1), 1); // once only
    // The failed write counts too.
    EXPECT_EQ(OS_FaultCounted(), 3);
    OS_Close(h);
    EXPECT_EQ(dir.ReadFile("f"), "ac"); // the failed write did nothing
}

// Opening a file asks for its kind and size after the open: when that
// fails, the open fails with that error, and the file is closed again.
TEST(Fault, OpeningAFileWhoseStatusCannotBeReadFails) {
    TempDir dir;
    dir.WriteFile("f", "bytes");
    const std::string f = dir.Win("f");
    OS_HFILE probe = OS_OpenRead(f.c_str(), nullptr);
    ASSERT_NE(probe, OS_HFILE_ERROR);
    OS_Close(probe); // the number the next open gets when none is left open
    OS_FaultArm(1, EIO, Bit(OsOp::Stat));
    OS_FILE_INFO info{};
    errno = 0;
    EXPECT_EQ(OS_OpenRead(f.c_str(), &info), OS_HFILE_ERROR);
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(OS_FaultFired());
    OS_FaultDisarm();
    OS_HFILE again = OS_OpenRead(f.c_str(), &info);
    EXPECT_EQ(again, probe) << "the failed open left its file open";
    EXPECT_EQ(info.size, 5);
    OS_Close(again);
}

TEST(Fault, MaskChoosesWhatIsCounted) {
    TempDir dir;
    dir.WriteFile("f", "x");
    const std::string f = dir.Win("f");
    // Stat is outside OS_FAULT_FILEOPS: existence tests neither count nor fail.
    OS_FaultArm(1, EACCES);
    EXPECT_TRUE(OS_Exists(f.c_str()));
    EXPECT_EQ(OS_FaultCounted(), 0);
    EXPECT_FALSE(OS_FaultFired());
    // The mask now takes in Stat, so the same test answers false although the file is there; errno
    // tells this apart from a missing file.
    OS_FaultArm(1, EACCES, OS_FAULT_ALL);
    EXPECT_FALSE(OS_Exists(f.c_str()));
    EXPECT_EQ(errno, EACCES);
    OS_FaultDisarm();

    // Counts without arming a fault. The file deletion below is outside this mask, so the total is
    // 2, not 3.
    OS_FaultResetCount(Bit(OsOp::Mkdir) | Bit(OsOp::Rmdir));
    EXPECT_TRUE(OS_CreateFolder(dir.Win("d").c_str()));
    EXPECT_TRUE(OS_RemoveFolder(dir.Win("d").c_str()));
    EXPECT_TRUE(OS_DeleteFile(f.c_str()));
    EXPECT_EQ(OS_FaultCounted(), 2);
    OS_FaultResetCount();
}

// Each case must carry out its operation at least once, since the fault sits on the first one, and
// must turn the failure into a false result.
TEST(Fault, EveryKindOfOperationCanFail) {
    TempDir dir;
    dir.WriteFile("f", "x");
    dir.WriteFile("g", "y");
    struct Case {
        OsOp op;
        std::function<BOOL()> call;
    };
    const std::string f = dir.Win("f");
    const std::vector<Case> cases = {
        {OsOp::Open, [&] { return OS_Open(f.c_str(), OS_OPEN_READ) != OS_HFILE_ERROR; }},
        {OsOp::Read,
         [&] {
             std::string s;
             return OS_ReadWholeFile(f.c_str(), s);
         }},
        {OsOp::Write, [&] { return OS_WriteFileReplacing(dir.Win("w").c_str(), "w"); }},
        {OsOp::Rename, [&] { return OS_WriteFileReplacing(f.c_str(), "z"); }},
        {OsOp::Unlink, [&] { return OS_DeleteFile(f.c_str()); }},
        {OsOp::Mkdir, [&] { return OS_CreateFolder(dir.Win("m").c_str()); }},
        {OsOp::Stat, [&] { return OS_FolderExists(dir.Win().c_str()); }},
        {OsOp::Flush,
         [&] {
             OS_HFILE h = OS_Open(f.c_str(), OS_OPEN_READ);
             BOOL ok = OS_Flush(h);
             // Closing comes after the failed flush, so errno has to survive it for the EIO check
             // in the loop.
             OS_Close(h);
             return ok;
         }},
        {OsOp::Readdir,
         [&] {
             OS_FIND_DATA d;
             OS_HFIND h = OS_FindFirst((dir.Win() + "\\*.*").c_str(), &d);
             // A failed search gives a null handle, and the && then skips closing it.
             return h != nullptr && OS_FindClose(h);
         }},
    };
    for (const Case& c : cases) {
        OS_FaultArm(1, EIO, Bit(c.op));
        errno = 0;
        EXPECT_FALSE(c.call()) << OS_OpName(c.op);
        EXPECT_EQ(errno, EIO) << OS_OpName(c.op);
        EXPECT_TRUE(OS_FaultFired()) << OS_OpName(c.op);
    }
    OS_FaultDisarm();
    EXPECT_EQ(dir.ReadFile("f"), "x"); // nothing was done by the failed calls
    EXPECT_EQ(dir.ReadFile("g"), "y");
    EXPECT_FALSE(dir.Exists("m"));
}

// The set drops duplicates, so two operations with one name would make it smaller than Count_.
TEST(Fault, OperationsHaveNames) {
    std::set<std::string> names;
    for (int i = 0; i < static_cast<int>(OsOp::Count_); ++i) {
        names.insert(OS_OpName(static_cast<OsOp>(i)));
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(OsOp::Count_));
    EXPECT_EQ(names.count("?"), 0u);
}

} // namespace
