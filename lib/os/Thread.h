#pragma once

#include "lib/os/Types.h"

// The identifier of the calling thread.
DWORD OS_GetCurrentThreadId();
