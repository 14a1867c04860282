#include "lib/os/Window.h"

#include "lib/os/SysWin32.h"
#include "lib/os/SystemLibrary.h"

namespace {

using FIND_WINDOW_FN = HWND(WINAPI*)(LPCWSTR, LPCWSTR);
using IS_WINDOW_FN = BOOL(WINAPI*)(HWND);
using BRING_WINDOW_TO_TOP_FN = BOOL(WINAPI*)(HWND);

} // namespace

// The window functions come from user32 loaded on this first use: the
// command line links no window library (see lib/os/SystemLibrary.h).
BOOL OS_FindTopWindow(const char* className, BOOL bringToTop) {
    if (className == nullptr || *className == '\0') {
        return FALSE;
    }
    static const auto findWindow =
        OS_GetSystemFunction<FIND_WINDOW_FN>(OS_SYSTEM_LIBRARY::User, "FindWindowW");
    static const auto isWindow =
        OS_GetSystemFunction<IS_WINDOW_FN>(OS_SYSTEM_LIBRARY::User, "IsWindow");
    static const auto bringWindowToTop =
        OS_GetSystemFunction<BRING_WINDOW_TO_TOP_FN>(OS_SYSTEM_LIBRARY::User, "BringWindowToTop");
    if (findWindow == nullptr || isWindow == nullptr) {
        return FALSE;
    }
    HWND hWnd = findWindow(ossys::Wide(className).c_str(), nullptr);
    if (hWnd == nullptr || !isWindow(hWnd)) {
        return FALSE;
    }
    if (bringToTop && bringWindowToTop != nullptr) {
        bringWindowToTop(hWnd);
    }
    return TRUE;
}
