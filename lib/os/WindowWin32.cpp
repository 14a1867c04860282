#include "lib/os/Window.h"

#include "lib/os/SysWin32.h"

BOOL OS_FindTopWindow(const char* className, BOOL bringToTop) {
    if (className == nullptr || *className == '\0') {
        return FALSE;
    }
    HWND hWnd = ::FindWindowW(ossys::Wide(className).c_str(), nullptr);
    if (hWnd == nullptr || !::IsWindow(hWnd)) {
        return FALSE;
    }
    if (bringToTop) {
        ::BringWindowToTop(hWnd);
    }
    return TRUE;
}
