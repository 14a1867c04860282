#include "lib/os/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

DWORD OS_GetCurrentThreadId() {
    return static_cast<DWORD>(::syscall(SYS_gettid));
}
