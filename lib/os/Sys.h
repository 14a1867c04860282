// The one table of system calls that lib/os makes, so that a test can make
// the N-th file operation fail with a chosen error and check that nothing
// was lost. Production code never touches the fault settings.
#pragma once

enum class OsOp : int {
    Open,
    Read,
    Write,
    Flush,
    Rename,
    Link,
    Unlink,
    Mkdir,
    Rmdir,
    Stat,
    Readdir,
    Copy,
    Count_
};

const char* OS_OpName(OsOp op);

// Fault injection, for tests. After OS_FaultArm(n, err, mask), the n-th
// counted operation (1-based) whose kind is in mask fails with errno err
// (EACCES, ENOSPC, EXDEV, EIO, EROFS...) and does nothing. mask is a bit
// set of (1 << OsOp); OS_FAULT_FILEOPS counts everything except Stat and
// Readdir. Only one fault is armed at a time; it fires once.
constexpr unsigned OS_FAULT_ALL = (1u << static_cast<int>(OsOp::Count_)) - 1;
constexpr unsigned OS_FAULT_FILEOPS = OS_FAULT_ALL & ~((1u << static_cast<int>(OsOp::Stat)) |
                                                       (1u << static_cast<int>(OsOp::Readdir)));
void OS_FaultArm(long n, int err, unsigned mask = OS_FAULT_FILEOPS);
void OS_FaultDisarm();
// Operations counted (in mask) since the last arm or reset.
long OS_FaultCounted();
void OS_FaultResetCount(unsigned mask = OS_FAULT_FILEOPS);
// Whether the armed fault has fired.
bool OS_FaultFired();

// For tests: while on, every folder acts as a file system of its own, so a
// rename or link between two different folders fails with EXDEV (as across
// file systems) while one within a folder works. Lets a test run a copying
// move on one file system and still arm a fault at any of its steps.
void OS_FaultSplitFileSystems(bool on);
// Whether a rename or link from -> to (native paths) must report EXDEV now.
bool OS_FaultSplitRefuses(const char* from, const char* to);

// Every lib/os source calls the system through this: returns true when the
// operation must fail now (errno is then set to the chosen error).
bool OS_FaultCheck(OsOp op);
