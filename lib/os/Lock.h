// Locks between processes on a file: one holder at a time, taken by opening
// the file (created when missing) and locking it whole. A lock ends with its
// holder: closing the handle, or the end of the process however it ends,
// releases it, so nothing is ever left to clean up by hand. The file itself
// stays; its content means nothing.
//
// POSIX: flock on a file opened with O_CLOEXEC (a started program does not
// inherit the lock). Windows: LockFileEx on a handle that is not inherited.
#pragma once

#include "lib/os/Types.h"

#include <cstdint>

// A lock held, or none.
struct OS_LOCK {
    std::intptr_t handle = -1; // the platform's handle of the open lock file; -1: none
};

enum OS_LOCK_RESULT : int {
    OS_LOCK_TAKEN = 0,  // the lock is held now
    OS_LOCK_BUSY = 1,   // another holder kept it for the whole wait
    OS_LOCK_FAILED = 2, // the lock file cannot be opened or locked (errno says why)
};

// Takes the lock of the file at path (Windows form), waiting up to waitMs
// milliseconds for another holder to release it (0: one try). The file is
// made when missing; a symbolic link or a folder at path is refused
// (OS_LOCK_FAILED). A lock whose file was removed while this process waited
// for it is taken again on the file now at path, so that removing the file
// under the lock (OS_UnlockAndRemove) never lets two holders in.
OS_LOCK_RESULT OS_TakeLock(const char* path, DWORD waitMs, OS_LOCK* lock);

// Releases the lock (nothing when none is held); lock is then none.
void OS_ReleaseLock(OS_LOCK* lock);

// Removes the lock's file at path while the lock is still held, then releases
// it: for a folder that is being cleaned up. FALSE when the file could not be
// removed (the lock is released all the same).
BOOL OS_UnlockAndRemove(const char* path, OS_LOCK* lock);

// For tests: called with the path each time a taker has opened the lock's
// file and is about to lock it (nullptr: nothing is called). Lets a test
// replace the file in that moment, as another process could.
using OS_LOCK_OPENED_HOOK = void (*)(const char* path);
void OS_SetLockOpenedHookForTests(OS_LOCK_OPENED_HOOK hook);

// Whether a lock is held through this handle.
inline bool OS_IsLockHeld(const OS_LOCK& lock) {
    return lock.handle != -1;
}
