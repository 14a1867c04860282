#include "lib/os/Thread.h"

#include "lib/os/Win32.h"

DWORD OS_GetCurrentThreadId() {
    return ::GetCurrentThreadId();
}
