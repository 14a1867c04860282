/*
 * Checks OS_MoveFile along each of its routes: a plain rename, a link and unlink where that rename
 * is refused, and a copy between file systems. Armed faults force the routes that a single disk
 * would not take. The rule behind the tests is that a move either completes or leaves both folders
 * as they were, with no temporary behind. FaultEachStep tests this for the copy by failing one
 * step after another until a run gets through without meeting the fault; one test calls it with
 * two real file systems, another with a simulated split.
 */
#include "lib/os/Files.h"
#include "lib/os/Sys.h"

#include "tests/os/OsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#ifndef _WIN32
#include <fcntl.h>
#endif
#include <filesystem>
#include <memory>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sorted, so that two listings can be compared directly. With the error code, a folder that cannot
// be opened gives an empty list instead of an exception.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The callers are all in blocks left out on Windows, where the function would otherwise cause an
// unused warning.
[[maybe_unused]] void SetTime(const fs::path& p, long long t) {
    SetWriteTime(p, t);
}

TEST(Move, OnOneFileSystem) {
    TempDir dir;
    dir.WriteFile("Plug-ins/a.8bf", "A");
    dir.WriteFile("Plug-ins/taken.8bf", "old");
    dir.WriteFile("Plug-ins (disabled)/taken.8bf", "other");
    ASSERT_TRUE(fs::create_directory(dir.Native() / "Plug-ins/folder"));
    struct Case {
        const char* from;
        const char* to;
        BOOL ok;
        int err;
    };
    // The rows run in order on one tree: the first takes a.8bf away and the second brings it back,
    // so the later rows find it in Plug-ins.
    const std::vector<Case> cases = {
        {"Plug-ins\\a.8bf", "Plug-ins (disabled)\\a.8bf", 1, 0},
        {"Plug-ins (disabled)\\a.8bf", "Plug-ins\\a.8bf", 1, 0},
        {"Plug-ins\\taken.8bf", "Plug-ins (disabled)\\taken.8bf", 0, EEXIST},
        {"Plug-ins\\missing.8bf", "Plug-ins (disabled)\\missing.8bf", 0, ENOENT},
        {"Plug-ins\\a.8bf", "no such folder\\a.8bf", 0, ENOENT},
        {"Plug-ins\\folder", "Plug-ins (disabled)\\folder", 0, EISDIR},
        {"Plug-ins\\a.8bf", "Plug-ins\\folder", 0, EEXIST}, // onto a folder
    };
    for (const Case& c : cases) {
        // Taken anew for each row, because the rows that succeed change the folders.
        std::vector<std::string> before = Listing(dir.Native() / "Plug-ins");
        std::vector<std::string> beforeDis = Listing(dir.Native() / "Plug-ins (disabled)");
        errno = 0;
        EXPECT_EQ(OS_MoveFile(dir.Win(c.from).c_str(), dir.Win(c.to).c_str()), c.ok) << c.from;
        if (!c.ok) {
            EXPECT_EQ(errno, c.err) << c.from << " -> " << c.to;
            EXPECT_EQ(Listing(dir.Native() / "Plug-ins"), before) << c.from;
            EXPECT_EQ(Listing(dir.Native() / "Plug-ins (disabled)"), beforeDis) << c.from;
        }
    }
    // The listings compare names only; the contents show that the refused move onto taken.8bf did
    // not touch the bytes on either side.
    EXPECT_EQ(dir.ReadFile("Plug-ins/a.8bf"), "A");
    EXPECT_EQ(dir.ReadFile("Plug-ins/taken.8bf"), "old");
    EXPECT_EQ(dir.ReadFile("Plug-ins (disabled)/taken.8bf"), "other");
    EXPECT_FALSE(OS_MoveFile(nullptr, dir.Win("x").c_str()));
    EXPECT_FALSE(OS_MoveFile(dir.Win("Plug-ins\\a.8bf").c_str(), ""));
}

// Where renameat2 is refused, the move links and unlinks: same result.
#ifndef _WIN32 // renameat2 and hard links
TEST(Move, FallsBackToLinkWhenNoReplaceRenameIsMissing) {
    TempDir dir;
    dir.WriteFile("a.8bf", "A");
    dir.WriteFile("b.8bf", "B");
    // EINVAL is what renameat2 gives when the file system does not support its flag, and ENOSYS,
    // used below, when the kernel lacks the call. Only the first rename fails.
    OS_FaultArm(1, EINVAL, 1u << static_cast<int>(OsOp::Rename));
    EXPECT_TRUE(OS_MoveFile(dir.Win("a.8bf").c_str(), dir.Win("c.8bf").c_str()));
    EXPECT_TRUE(OS_FaultFired());
    EXPECT_EQ(Listing(dir.Native()), (std::vector<std::string>{"b.8bf", "c.8bf"}));
    EXPECT_EQ(dir.ReadFile("c.8bf"), "A");

    OS_FaultArm(1, ENOSYS, 1u << static_cast<int>(OsOp::Rename));
    // Making a hard link fails with EEXIST on an existing name, so this route keeps the rule
    // against replacing without a separate check.
    EXPECT_FALSE(OS_MoveFile(dir.Win("c.8bf").c_str(), dir.Win("b.8bf").c_str()));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(dir.ReadFile("b.8bf"), "B");
    EXPECT_EQ(dir.ReadFile("c.8bf"), "A");
    OS_FaultDisarm();
}
#endif

#ifndef _WIN32 // modes and stat (Windows: Win32WitnessTest)
// A rename that reports another file system makes the move copy, even here.

TEST(Move, CopiesWhenRenameCrossesFileSystems) {
    TempDir dir;
    // The different ending makes a copy that loses its last part visible.
    dir.WriteFile("src/a.8bf", std::string(300000, 'x') + "end");
    ASSERT_EQ(mkdir((dir.Native() / "dst").c_str(), 0777), 0);
    ASSERT_EQ(chmod((dir.Native() / "src/a.8bf").c_str(), 0640), 0);
    SetTime(dir.Native() / "src/a.8bf", 1000000000);
    // EXDEV is what a rename between file systems reports, so the move has to copy although both
    // folders are on one disk.
    OS_FaultArm(1, EXDEV, 1u << static_cast<int>(OsOp::Rename));
    ASSERT_TRUE(OS_MoveFile(dir.Win("src\\a.8bf").c_str(), dir.Win("dst\\a.8bf").c_str()));
    EXPECT_TRUE(OS_FaultFired());
    EXPECT_EQ(Listing(dir.Native() / "src"), std::vector<std::string>{});
    EXPECT_EQ(Listing(dir.Native() / "dst"), std::vector<std::string>{"a.8bf"});
    EXPECT_EQ(dir.ReadFile("dst/a.8bf"), std::string(300000, 'x') + "end");
    struct stat st;
    ASSERT_EQ(stat((dir.Native() / "dst/a.8bf").c_str(), &st), 0);
    // A new file would carry the present time and a default mode; both have to be set from the
    // source. The mask below drops the file type bits from st_mode.
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
#endif

// Every step of a copying move, failing in turn, with each kind of error:
// the source stays whole, and no destination and no temporary file appear.
void FaultEachStep(const TempDir& srcDir, const TempDir& dstDir) {
    const std::string content = std::string(150000, 'p') + "tail";
    // The errors are taken in turn by n % 5: step 1 fails with ENOSPC, step 2 with EIO, step 5
    // with EACCES. The move must hold its promise whatever the reason for the failure.
    const std::vector<int> errors = {EACCES, ENOSPC, EIO, EROFS, EXDEV};
    const std::string from = srcDir.Win("a.8bf");
    const std::string to = dstDir.Win("a.8bf");
    bool completed = false;
    long steps = 0;
    // The limit of 200 ends the loop if the fault keeps firing; completed then stays false and the
    // check after the loop fails.
    for (long n = 1; n < 200 && !completed; ++n) {
        // Written in each round, since a round that succeeded has moved the file away.
        srcDir.WriteFile("a.8bf", content);
        const int err = errors[static_cast<std::size_t>(n) % errors.size()];
        // No mask is given, so steps of all kinds are counted and the nth one fails, whatever it
        // is.
        OS_FaultArm(n, err);
        const BOOL ok = OS_MoveFile(from.c_str(), to.c_str());
        const bool fired = OS_FaultFired();
        OS_FaultDisarm();
        // A fault that did not fire means the move needed fewer than n steps. If it takes 12,
        // rounds 1 to 12 fire and round 13 does not, which gives 13 - 1 = 12.
        if (!fired) {
            completed = true;
            steps = n - 1;
        }
        if (ok) {
            // Done (or the fault hit a step with a way round it): whole.
            EXPECT_FALSE(srcDir.Exists("a.8bf")) << "step " << n;
            EXPECT_EQ(dstDir.ReadFile("a.8bf"), content) << "step " << n;
            EXPECT_EQ(Listing(dstDir.Native()), std::vector<std::string>{"a.8bf"}) << "step " << n;
            // Cleared for the next round, which would otherwise be refused because the destination
            // exists.
            fs::remove(dstDir.Native() / "a.8bf");
        } else {
            // A move may fail only because of the fault; a failure without it would be a fault of
            // the setup or of the move itself.
            EXPECT_TRUE(fired) << "step " << n;
            EXPECT_EQ(srcDir.ReadFile("a.8bf"), content) << "step " << n << " errno " << err;
            EXPECT_EQ(Listing(dstDir.Native()), std::vector<std::string>{}) << "step " << n;
        }
        // Checked after both outcomes, so a temporary left beside the source is noticed as well.
        EXPECT_EQ(Listing(srcDir.Native()),
                  ok ? std::vector<std::string>{} : std::vector<std::string>{"a.8bf"})
            << "step " << n;
    }
    EXPECT_TRUE(completed);
    // open, create, read, write, mode, times, flush, put in place, unlink at the least
    EXPECT_GE(steps, 9);
}

#ifndef _WIN32 // a second file system at /dev/shm
// Two paths are on different file systems when their st_dev values differ. If either cannot be
// examined the answer is false, and the test is skipped.
bool OnDifferentFileSystems(const fs::path& a, const fs::path& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

TEST(Move, AcrossFileSystemsForReal) {
    TempDir here;
    std::unique_ptr<TempDir> there;
    // The constructor may throw where /dev/shm is missing or cannot be written; there then stays
    // null, and the test is skipped instead of failing.
    try {
        there = std::make_unique<TempDir>("/dev/shm");
    } catch (const std::exception&) {
    }
    if (!there || !OnDifferentFileSystems(here.Native(), there->Native())) {
        GTEST_SKIP() << "no second file system (/dev/shm) beside " << here.Native();
    }
    here.WriteFile("a.8bf", "content");
    there->WriteFile("taken.8bf", "taken");
    SetTime(here.Native() / "a.8bf", 1000000000);
    // The file was stamped with a time long past, so an equal value after the move cannot come
    // from a copy that was just written.
    DWORD before = 0;
    ASSERT_TRUE(OS_GetFileDosTime(here.Win("a.8bf").c_str(), &before));

    ASSERT_TRUE(OS_MoveFile(here.Win("a.8bf").c_str(), there->Win("a.8bf").c_str()));
    EXPECT_FALSE(here.Exists("a.8bf"));
    EXPECT_EQ(there->ReadFile("a.8bf"), "content");
    DWORD after = 0;
    ASSERT_TRUE(OS_GetFileDosTime(there->Win("a.8bf").c_str(), &after));
    EXPECT_EQ(after, before);

    // Back again, then onto an existing name on the other side: refused,
    // nothing changes.
    ASSERT_TRUE(OS_MoveFile(there->Win("a.8bf").c_str(), here.Win("x").c_str()));
    // The refusal has to hold on the copying route too, where no single rename can both move the
    // file and check the name.
    EXPECT_FALSE(OS_MoveFile(here.Win("x").c_str(), there->Win("taken.8bf").c_str()));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(there->ReadFile("taken.8bf"), "taken");
    EXPECT_EQ(here.ReadFile("x"), "content");
    EXPECT_EQ(Listing(there->Native()), std::vector<std::string>{"taken.8bf"});
}

TEST(Move, AcrossFileSystemsFaultAtEachStep) {
    TempDir here;
    std::unique_ptr<TempDir> there;
    try {
        there = std::make_unique<TempDir>("/dev/shm");
    } catch (const std::exception&) {
    }
    if (!there || !OnDifferentFileSystems(here.Native(), there->Native())) {
        GTEST_SKIP() << "no second file system (/dev/shm) beside " << here.Native();
    }
    // Here the rename fails by itself, so the faults meet the steps of a genuine copy between two
    // disks.
    FaultEachStep(here, *there);
}
#endif

TEST(Move, CopyingMoveFaultAtEachStep) {
    TempDir src;
    TempDir dst;
    // The two folders may share a file system, where a plain rename would finish in fewer than the
    // nine steps FaultEachStep expects. The split makes the move copy, so this test needs no
    // second file system.
    OS_FaultSplitFileSystems(true);
    FaultEachStep(src, dst);
    // Switched off again so that later moves in this process can rename as usual.
    OS_FaultSplitFileSystems(false);
}

} // namespace
