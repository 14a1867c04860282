#include "lib/os/Window.h"

BOOL OS_FindTopWindow(const char* className, BOOL bringToTop) {
    (void)className;
    (void)bringToTop;
    return FALSE;
}
