// The fault seam of the table of system calls; the wrappers that consult it
// are each platform's (SysPosix.cpp, SysWin32.cpp).
#include "lib/os/Sys.h"

#include <cerrno>
#include <climits>
#include <mutex>
#include <string>

namespace {

// One process-wide state under one lock. Each checked operation whose kind is in mask advances
// counted, and the check that brings it to armedAt fails once with err. The split setting stands
// apart: arming, disarming and resetting leave it alone.
struct FaultState {
    std::mutex lock;
    unsigned mask = OS_FAULT_FILEOPS;
    long counted = 0;
    long armedAt = 0; // 0: nothing armed
    int err = 0;
    bool fired = false;
    bool split = false;
};

// Built on first use, so a check made while other static objects are being constructed still finds
// it ready.
FaultState& Fault() {
    static FaultState state;
    return state;
}

// The fault state, held locked while the object lives.
class LockedFault {
public:
    LockedFault() : m_Guard(Fault().lock) {}
    FaultState* operator->() const { return &Fault(); }

private:
    std::lock_guard<std::mutex> m_Guard;
};

} // namespace

const char* OS_OpName(OsOp op) {
    switch (op) {
    case OsOp::Open:
        return "Open";
    case OsOp::Read:
        return "Read";
    case OsOp::Write:
        return "Write";
    case OsOp::Flush:
        return "Flush";
    case OsOp::Rename:
        return "Rename";
    case OsOp::Link:
        return "Link";
    case OsOp::Unlink:
        return "Unlink";
    case OsOp::Mkdir:
        return "Mkdir";
    case OsOp::Rmdir:
        return "Rmdir";
    case OsOp::Stat:
        return "Stat";
    case OsOp::Readdir:
        return "Readdir";
    case OsOp::Copy:
        return "Copy";
    case OsOp::Count_:
        break;
    }
    return "?";
}

void OS_FaultArm(long n, int err, unsigned mask) {
    const LockedFault f;
    f->mask = mask;
    f->counted = 0;
    f->armedAt = n > 0 ? n : 0;
    f->err = err;
    f->fired = false;
}

void OS_FaultDisarm() {
    LockedFault()->armedAt = 0;
}

long OS_FaultCounted() {
    return LockedFault()->counted;
}

void OS_FaultResetCount(unsigned mask) {
    const LockedFault f;
    f->mask = mask;
    f->counted = 0;
}

bool OS_FaultFired() {
    return LockedFault()->fired;
}

bool OS_FaultCheck(OsOp op) {
    FaultState& f = Fault();
    std::lock_guard<std::mutex> guard(f.lock);
    if ((f.mask & (1u << static_cast<int>(op))) == 0) {
        return false;
    }
    // Stops at the maximum, since signed overflow is undefined.
    if (f.counted < LONG_MAX) {
        ++f.counted;
    }
    // Armed with n = 2, the first check counts 1 and passes, the second counts 2 and fails.
    // Clearing armedAt lets the third pass, while counting goes on.
    if (f.armedAt != 0 && f.counted == f.armedAt) {
        f.armedAt = 0;
        f.fired = true;
        errno = f.err;
        return true;
    }
    return false;
}

void OS_FaultSplitFileSystems(bool on) {
    LockedFault()->split = on;
}

bool OS_FaultSplitRefuses(const char* from, const char* to) {
    if (!LockedFault()->split) {
        return false;
    }
    auto folder = [](const char* p) {
        std::string s(p != nullptr ? p : "");
        std::size_t slash = s.find_last_of("/\\");
        return slash == std::string::npos ? std::string(".") : s.substr(0, slash);
    };
    if (folder(from) != folder(to)) {
        errno = EXDEV;
        return true;
    }
    return false;
}
