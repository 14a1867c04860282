// Locks between processes: one holder at a time, ended with the holder.
#include "lib/os/Lock.h"

#include "lib/os/Paths.h"
#include "tests/support/Child.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this; posix_spawn needs it to hand the child the same
// environment.
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

TEST(Lock, OneHolderAtATime) {
    TempDir dir;
    const std::string path = dir.Win("config.VantroHX.lock");
    OS_LOCK first;
    ASSERT_EQ(OS_TakeLock(path.c_str(), 0, &first), OS_LOCK_TAKEN);
    EXPECT_TRUE(OS_IsLockHeld(first));

    // A second OS_LOCK in the same process is refused as well: the lock belongs to the OS_LOCK
    // that took it, not to the process.
    OS_LOCK second;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OS_TakeLock(path.c_str(), 300, &second), OS_LOCK_BUSY);
    // Only a lower bound is checked, since a busy machine may take longer; the steady clock is not
    // moved by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_FALSE(OS_IsLockHeld(second));

    OS_ReleaseLock(&first);
    EXPECT_FALSE(OS_IsLockHeld(first));
    EXPECT_EQ(OS_TakeLock(path.c_str(), 0, &second), OS_LOCK_TAKEN);
    OS_ReleaseLock(&second);
    OS_ReleaseLock(&second); // releasing nothing does nothing
}

// Another process that needs the lock waits its turn, then gives up with a
// message and exit status 2, having changed nothing.
TEST(Lock, AnotherProcessWaitsThenIsRefused) {
    TempDir dir;
    const fs::path host = dir.Native() / "host";
    const std::string program = BuiltProgram("cli/vantrohx");
    ASSERT_EQ(RunChild({program, "demo", host.string(), "--host-kind", "aftereffects"}).status, 0);
    // The demo host starts without this file, so finding it later shows that a save went through.
    ASSERT_FALSE(fs::exists(host / "config.VantroHX"));
    OS_LOCK held;
    // This has to be the very lock file the program uses for the host, or the child would not wait
    // at all.
    const std::string path = OS_FromNativePath((host / "config.VantroHX.lock").string().c_str());
    ASSERT_EQ(OS_TakeLock(path.c_str(), 0, &held), OS_LOCK_TAKEN);
    const auto start = std::chrono::steady_clock::now();
    const CHILD_RESULT r = RunChild({program, "--host", host.string(), "save"});
    // The lock is held for the whole run of the child, so the child must use up its own waiting
    // time before it gives up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("Another Vantro HX is changing the plug-ins or sets of this host"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(host / "config.VantroHX"));
    OS_ReleaseLock(&held);
    // The same command now succeeds, so the lock alone was the reason for the refusal.
    EXPECT_EQ(RunChild({program, "--host", host.string(), "save"}).status, 0);
    EXPECT_TRUE(fs::exists(host / "config.VantroHX"));
}

#ifndef _WIN32 // fork and exec: a Windows handle is inherited only when asked
TEST(Lock, AStartedProgramDoesNotInheritIt) {
    TempDir dir;
    const std::string path = dir.Win("config.VantroHX.lock");
    OS_LOCK lock;
    ASSERT_EQ(OS_TakeLock(path.c_str(), 0, &lock), OS_LOCK_TAKEN);
    pid_t pid = 0;
    // Held in strings because argv needs writable char pointers, which data() provides.
    std::string program = "/bin/sleep", seconds = "30";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    // Started while the lock is held. A descriptor not marked close-on-exec would pass to the
    // child, and sleep would keep the lock file open after the release below.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    OS_ReleaseLock(&lock);
    OS_LOCK again;
    EXPECT_EQ(OS_TakeLock(path.c_str(), 0, &again), OS_LOCK_TAKEN) << "the child holds it";
    OS_ReleaseLock(&again);
    kill(pid, SIGKILL);
    // Collects the killed child so that it does not remain as a zombie.
    waitpid(pid, nullptr, 0);
}

#endif

TEST(Lock, RemovedUnderTheLockLetsNoSecondHolderIn) {
    TempDir dir;
    const std::string path = dir.Win("config.VantroHX.lock");
    OS_LOCK lock;
    ASSERT_EQ(OS_TakeLock(path.c_str(), 0, &lock), OS_LOCK_TAKEN);
    // Releasing and removing are one call. As two, they would leave a gap in which another process
    // could take the lock and then lose its file.
    EXPECT_TRUE(OS_UnlockAndRemove(path.c_str(), &lock));
    EXPECT_FALSE(OS_IsLockHeld(lock));
    EXPECT_FALSE(fs::exists(dir.Native() / "config.VantroHX.lock"));
    // The removed file is no obstacle: taking the lock again creates it anew, and the same OS_LOCK
    // can be reused.
    ASSERT_EQ(OS_TakeLock(path.c_str(), 0, &lock), OS_LOCK_TAKEN);
    EXPECT_TRUE(fs::exists(dir.Native() / "config.VantroHX.lock"));
    OS_ReleaseLock(&lock);
}

// The file at the lock's path, replaced by another that another holder
// locks, in the moment after a taker opened the first one.
struct Replacer {
    static inline std::string native;
    static inline OS_LOCK other;
    static inline int calls = 0;
    static void Hook(const char* path) {
        if (++calls != 1) {
            return;
        }
        fs::rename(native, native + ".old");
        EXPECT_EQ(OS_TakeLock(path, 0, &other), OS_LOCK_TAKEN);
    }
};

TEST(Lock, AFileReplacedBeforeItIsLockedIsNotTakenForTheLock) {
    // The taker's lock is then on a file no one else finds, while another
    // holds the one now at the path: the taker must see that what it
    // locked is not the file at the path, not merely that one is there.
    TempDir dir;
    const std::string path = dir.Win("config.VantroHX.lock");
    Replacer::native = (dir.Native() / "config.VantroHX.lock").string();
    std::ofstream(Replacer::native) << "";
    OS_SetLockOpenedHookForTests(&Replacer::Hook);
    OS_LOCK lock;
    const OS_LOCK_RESULT result = OS_TakeLock(path.c_str(), 0, &lock);
    OS_SetLockOpenedHookForTests(nullptr);
    EXPECT_EQ(Replacer::calls, 3); // the taker's first try, the other's, the taker's second
    EXPECT_EQ(result, OS_LOCK_BUSY);
    EXPECT_FALSE(OS_IsLockHeld(lock));
    EXPECT_TRUE(OS_IsLockHeld(Replacer::other));
    OS_ReleaseLock(&Replacer::other);

    // A holder that removes its file as it lets go removes only the file it
    // holds the lock on, never another one put under the name meanwhile.
    ASSERT_EQ(OS_TakeLock(path.c_str(), 0, &lock), OS_LOCK_TAKEN);
    fs::remove(Replacer::native + ".old");
    fs::rename(Replacer::native, Replacer::native + ".old");
    std::ofstream(Replacer::native) << "another's";
    EXPECT_FALSE(OS_UnlockAndRemove(path.c_str(), &lock));
    EXPECT_FALSE(OS_IsLockHeld(lock));
    EXPECT_TRUE(fs::exists(Replacer::native));
}

TEST(Lock, ALinkOrFolderUnderTheNameIsRefused) {
    TempDir dir;
    TempDir outside;
#ifndef _WIN32
    fs::create_symlink(outside.Native() / "elsewhere", dir.Native() / "linked.lock");
#endif
    fs::create_directory(dir.Native() / "folder.lock");
    for (const char* name : {
#ifndef _WIN32
             "linked.lock",
#endif
             "folder.lock"}) {
        SCOPED_TRACE(name);
        OS_LOCK lock;
        EXPECT_EQ(OS_TakeLock(dir.Win(name).c_str(), 0, &lock), OS_LOCK_FAILED);
        EXPECT_FALSE(OS_IsLockHeld(lock));
    }
    EXPECT_FALSE(fs::exists(outside.Native() / "elsewhere"));
}

#ifndef _WIN32 // FIFOs
TEST(Lock, AFifoUnderTheNameIsRefusedAtOnce) {
    // Opening a FIFO for reading waits for a writer: the lock must look at
    // what it opened without waiting, and refuse it.
    TempDir dir;
    const fs::path fifo = dir.Native() / "config.VantroHX.lock";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string path = dir.Win("config.VantroHX.lock");
    OS_LOCK lock;
    auto taking =
        std::async(std::launch::async, [&] { return OS_TakeLock(path.c_str(), 5000, &lock); });
    if (taking.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the hanging open go, so that the test ends.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        taking.wait();
        if (writer >= 0) {
            ::close(writer);
        }
        FAIL() << "the lock waited on the FIFO";
    }
    EXPECT_EQ(taking.get(), OS_LOCK_FAILED);
    EXPECT_FALSE(OS_IsLockHeld(lock));
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}
#endif

} // namespace
