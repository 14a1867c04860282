// The platform's top-level windows: the host's main window is found by its
// class. Only Windows has such windows; on POSIX nothing is ever found (the
// host-running check looks at the processes there).
#pragma once

#include "lib/os/Types.h"

// True when a top-level window of this class exists; with bringToTop, that
// window is brought to the top of the others.
BOOL OS_FindTopWindow(const char* className, BOOL bringToTop);
