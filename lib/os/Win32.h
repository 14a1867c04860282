// The platform's own header, included the one way the program includes it
// (lean, wide-character, no min/max macros), for the files that use Win32.
#pragma once

#ifndef _WIN32
#error "lib/os/Win32.h is for the Windows build only"
#endif

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>
