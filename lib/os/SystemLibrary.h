// The system's libraries that the window program needs only on rare paths
// (a file dropped on a set, a set icon from a file, a document opened by the
// shell, a file dialog, the millisecond clock of a blink or a bubble, the
// list of a set's plug-ins), loaded on their first use instead of with the
// program: under Wine each of them brings others along, and every start
// would pay for them before the program runs a line. They are looked for in
// the system folder only, never in the program's folder or the current one,
// and stay loaded for the rest of the run. (The common controls that the
// program's manifest asks for come with the first dialog that uses them.)
// The command line has no window: the window functions its host-running
// check needs come from here too, so that a command that does not look for
// the host's window does not start the window system (under Wine, user32's
// start costs every process about 16 ms).
#pragma once

#include "lib/os/Win32.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

enum class OS_SYSTEM_LIBRARY {
    Shell,          // shell32.dll
    Multimedia,     // winmm.dll
    CommonDialogs,  // comdlg32.dll
    CommonControls, // comctl32.dll (the version the program's manifest names)
    User,           // user32.dll (the window program has it loaded from its start)
};

// The function `name` of a system library (loaded on the first call for it);
// null when the library or the function is not there. Safe from any thread.
FARPROC OS_GetSystemProc(OS_SYSTEM_LIBRARY library, const char* name);

// The same, as the function type FN.
template <typename FN> FN OS_GetSystemFunction(OS_SYSTEM_LIBRARY library, const char* name) {
    // Through the generic function type, which converts to any other.
    return reinterpret_cast<FN>(reinterpret_cast<void (*)()>(OS_GetSystemProc(library, name)));
}

// The rare functions themselves, each as its library's function does; what
// each answers when its library cannot be loaded is said beside it.
UINT OS_DragQueryFile(HDROP hDrop, UINT iFile, wchar_t* buffer, UINT cch); // 0
BOOL OS_DragQueryPoint(HDROP hDrop, POINT* pt);                            // FALSE, (0, 0)
void OS_DragFinish(HDROP hDrop);                       // the block freed all the same
HICON OS_ExtractIcon(const wchar_t* file, UINT index); // null
HINSTANCE OS_ShellExecute(HWND hWnd, const wchar_t* verb, const wchar_t* file,
                          const wchar_t* parameters, const wchar_t* directory,
                          int nShowCmd);     // SE_ERR_DLLNOTFOUND
BOOL OS_GetOpenFileName(OPENFILENAMEW* ofn); // FALSE
BOOL OS_GetSaveFileName(OPENFILENAMEW* ofn); // FALSE
BOOL OS_InitCommonControls(DWORD dwICC);     // FALSE
// Milliseconds since the system started, as timeGetTime counts them (the
// tick count when the multimedia library is missing).
DWORD OS_TimeGetTime();
