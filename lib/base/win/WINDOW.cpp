/*
 * Opens the program's help, places windows, and draws bitmaps with one colour left out, all
 * directly on the Win32 API. Help requests settle on a path and an owner window, then pass through
 * OpenWith, which calls a replacement opener or the real viewer or shell. The placement functions
 * read a window's screen rectangle, compute a new corner and move it without resizing, taking the
 * screen size from WINDOW_GetScreenSize. Bitmap drawing first builds a mask and then an image from
 * that mask; the pair is drawn with an AND followed by an OR. The help window, the opener and the
 * fixed screen size are shared state that lasts as long as the program.
 */
#include "lib/base/win/WINDOW.h"

#include "lib/base/DIAG.h"
#include "lib/os/CommandLine.h"
#include "lib/os/SystemLibrary.h"
#include "lib/os/WideText.h"

#include <string>

namespace {
const char kModule[] = "HLPFILE";

// Returns a reference, so the same function serves to read and to set the handle. The static
// inside is created on first use, which keeps it independent of the order in which other files
// initialise their globals; Opener and FixedScreen work the same way.
HWND& HelpWindow() {
    static HWND h = nullptr;
    return h;
}
HLPFILE_OPENER& Opener() {
    static HLPFILE_OPENER opener;
    return opener;
}
SIZE& FixedScreen() {
    static SIZE size = {0, 0};
    return size;
}

// A directory of that name does not count as a file, and neither does a path whose attributes
// cannot be read.
BOOL FileExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(OS_Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Whether the program runs under Wine (its ntdll says so).
bool RunsUnderWine() {
    HMODULE hNtDll = ::GetModuleHandleW(L"ntdll.dll");
    return hNtDll != nullptr && ::GetProcAddress(hNtDll, "wine_get_version") != nullptr;
}

// Under Wine, a fresh prefix has no program for ".html": Wine's own
// winebrowser hands the file to the Linux side's opener (xdg-open). The
// file is one argument of its own, never a shell's text. TRUE when
// winebrowser is still at it after a while, or ended saying it succeeded.
BOOL OpenOnLinuxSide(const std::string& target) {
    if (!RunsUnderWine() || !FileExists(target)) {
        return FALSE;
    }
    wchar_t system[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    // On a buffer that is too small the call returns the size it needs rather than 0, so both ends
    // are checked before the text is used.
    if (n == 0 || n >= MAX_PATH) {
        return FALSE;
    }
    const std::wstring exe = std::wstring(system) + L"\\winebrowser.exe";
    // CreateProcessW may write into its command line, so the line is a modifiable string of its
    // own and not a constant.
    std::wstring line = OS_Wide(OS_BuildCommandLine({"winebrowser.exe", target}));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &pi)) {
        return FALSE;
    }
    ::CloseHandle(pi.hThread);
    DWORD code = 0;
    const DWORD waited = ::WaitForSingleObject(pi.hProcess, 5000);
    // The exit code is asked for only once the process has ended. A wait of five seconds without
    // an end counts as success, because the opener may stay alive as long as what it opened; a
    // failed wait or a nonzero code gives FALSE.
    const BOOL ok =
        waited == WAIT_TIMEOUT ||
        (waited == WAIT_OBJECT_0 && ::GetExitCodeProcess(pi.hProcess, &code) && code == 0);
    ::CloseHandle(pi.hProcess);
    return ok;
}

BOOL OpenWith(BOOL bViewer, const std::string& target, HWND hWnd) {
    if (Opener()) {
        // The call goes through a copy, so an opener that itself calls HLPFILE_SetOpener does not
        // destroy the function that is running.
        HLPFILE_OPENER opener = Opener();
        return opener(bViewer, target, hWnd);
    }
    if (bViewer) {
        return ::WinHelpW(hWnd, OS_Wide(target).c_str(), HELP_CONTENTS, 0);
    }
    const HINSTANCE h =
        OS_ShellExecute(hWnd, L"open", OS_Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success by a value above 32; 32 and below are error codes. The Linux
    // side is tried only after such an error.
    return (INT_PTR)h > 32 || OpenOnLinuxSide(target);
}

void MoveKeepingSize(HWND hWnd, const RECT& r, int left, int top) {
    ::MoveWindow(hWnd, left, top, r.right - r.left, r.bottom - r.top, TRUE);
}
} // namespace

// ---- Help --------------------------------------------------------------------------

BOOL HLPFILE_SetWindow(HWND hWnd) {
    if (hWnd != nullptr && ::IsWindow(hWnd)) {
        HelpWindow() = hWnd;
        return 1;
    }
    HelpWindow() = nullptr;
    DIAG_PreCondition(nullptr, kModule, __LINE__);
    return 0;
}

HWND HLPFILE_GetWindow() {
    return HelpWindow();
}

// Hands back the previous opener so that a test can put it back afterwards. Setting an empty
// function brings back the real viewer and shell, since OpenWith tests whether one is set.
HLPFILE_OPENER HLPFILE_SetOpener(HLPFILE_OPENER opener) {
    HLPFILE_OPENER old = std::move(Opener());
    Opener() = std::move(opener);
    return old;
}

BOOL HLPFILE_ShowContents(const char* path, HWND hWnd, const char* windowName) {
    if (path == nullptr) {
        path = HLPFILE_GetPath();
    }
    if (path == nullptr || *path == 0) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    if (hWnd == nullptr) {
        hWnd = HelpWindow();
        // The remembered window may have been destroyed since it was set, so it is checked again
        // on each use.
        if (hWnd == nullptr || !::IsWindow(hWnd)) {
            DIAG_PreCondition(nullptr, kModule, __LINE__);
            return 0;
        }
    }
    if (FileExists(path)) {
        char target[HLPFILE_TARGET_SIZE];
        if (windowName != nullptr) {
            if (!HLPFILE_MakeWindowTarget(path, windowName, target)) {
                DIAG_PreCondition(nullptr, kModule, __LINE__);
                return 0;
            }
            // path now points into the local buffer, so it must be used before this block ends;
            // OpenWith takes its copy as a string in time.
            path = target;
        }
        return OpenWith(TRUE, path, hWnd);
    }
    // No help file: the manual the program ships (it has no secondary windows).
    char manual[OS_MAX_PATH + 1];
    if (!HLPFILE_GetManualPath(path, manual)) {
        DIAG_PreCondition(nullptr, kModule, __LINE__);
        return 0;
    }
    // FALSE selects the shell, and windowName is not used on this path.
    return OpenWith(FALSE, manual, hWnd);
}

// ---- Windows --------------------------------------------------------------------------

SIZE WINDOW_GetScreenSize() {
    // Both sides must be positive for the fixed size to count, so 0 in either one brings back the
    // system metrics, which describe the primary monitor.
    if (FixedScreen().cx > 0 && FixedScreen().cy > 0) {
        return FixedScreen();
    }
    return SIZE{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

void WINDOW_SetScreenSizeForTests(int cx, int cy) {
    FixedScreen() = SIZE{cx, cy};
}

BOOL WINDOW_HasStyle(HWND hWnd, DWORD dwStyle) {
    if (!::IsWindow(hWnd)) {
        return 0;
    }
    // Every bit of dwStyle must be set, not just one of them. A dwStyle of 0 is therefore true for
    // any valid window.
    return ((DWORD)::GetWindowLongPtrW(hWnd, GWL_STYLE) & dwStyle) == dwStyle;
}

RECT UI_ToRect(const UI_RECT& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

UI_RECT UI_FromRect(const RECT& r) {
    return UI_RECT{r.left, r.top, r.right, r.bottom};
}

BOOL WINDOW_GetListItemRect(HWND hList, int index, UI_RECT& out) {
    RECT r;
    // On failure out keeps its old value.
    if (hList == nullptr ||
        ::SendMessageW(hList, LB_GETITEMRECT, (WPARAM)index, (LPARAM)&r) == LB_ERR) {
        return FALSE;
    }
    out = UI_FromRect(r);
    return TRUE;
}

BOOL WINDOW_GetPoint(HWND hWnd, int nVertPercent, int nHorzPercent, POINT* pPoint) {
    if (!::IsWindow(hWnd)) {
        return 0;
    }
    RECT r;
    ::GetWindowRect(hWnd, &r);
    const UI_POINT p = UI_PointAt(UI_FromRect(r), nVertPercent, nHorzPercent);
    pPoint->x = p.x;
    pPoint->y = p.y;
    return 1;
}

BOOL WINDOW_MoveToPoint(HWND hWnd, int nVertPercent, int nHorzPercent, POINT target) {
    if (!::IsWindow(hWnd)) {
        return 0;
    }
    POINT p{0, 0};
    WINDOW_GetPoint(hWnd, nVertPercent, nHorzPercent, &p);
    RECT r;
    ::GetWindowRect(hWnd, &r);
    const SIZE screen = WINDOW_GetScreenSize();
    // The shift that would bring the chosen point exactly onto the target; the edge checks below
    // may replace it.
    int dx = target.x - p.x;
    int dy = target.y - p.y;
    // With a screen 800 wide, a window from 100 to 300 and its point at 200, a target of 750 gives
    // dx 550. The right edge would be at 850, so dx becomes 500 and the window ends at 600 to 800.
    // The left edge is looked at only when the right one fits, so a window wider than the screen
    // can keep its left part outside.
    if (r.right + dx > screen.cx) {
        dx = screen.cx - r.right;
    } else if (r.left + dx < 0) {
        dx = -r.left;
    }
    if (r.bottom + dy > screen.cy) {
        dy = screen.cy - r.bottom;
    } else if (r.top + dy < 0) {
        dy = -r.top;
    }
    MoveKeepingSize(hWnd, r, r.left + dx, r.top + dy);
    return 1;
}

BOOL WINDOW_CenterInParent(HWND hWnd) {
    if (!::IsWindow(hWnd)) {
        return 0;
    }
    // For a popup window GetParent gives the owner, so a dialog is centred over the window that
    // owns it.
    HWND hParent = ::GetParent(hWnd);
    if (hParent != nullptr && ::IsWindow(hParent)) {
        POINT centre;
        WINDOW_GetPoint(hParent, 50, 50, &centre);
        WINDOW_MoveToPoint(hWnd, 50, 50, centre);
        return 1;
    }
    // The window is moved here too; the 0 only tells the caller that no parent was used.
    WINDOW_CenterOnScreen(hWnd);
    return 0;
}

BOOL WINDOW_CenterOnScreen(HWND hWnd) {
    if (!::IsWindow(hWnd)) {
        return 0;
    }
    RECT r;
    ::GetWindowRect(hWnd, &r);
    const SIZE screen = WINDOW_GetScreenSize();
    // On a 1024 by 768 screen a window of 300 by 200 goes to 512 - 150 = 362 and 384 - 100 = 284.
    // Nothing is clamped, so a window larger than the screen gets a negative corner and sticks out
    // evenly on both sides.
    MoveKeepingSize(hWnd, r, screen.cx / 2 - (r.right - r.left) / 2,
                    screen.cy / 2 - (r.bottom - r.top) / 2);
    return 0;
}

BOOL WINDOW_BeginWait(HWND hWnd) {
    if (!::IsWindow(hWnd)) {
        return 0;
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // ShowCursor changes a counter and the cursor shows from 0 up, so one call may not be enough:
    // from -3 it takes three. The capture taken next sends mouse input to hWnd and stops the
    // WM_SETCURSOR messages that would replace the wait cursor.
    while (::ShowCursor(TRUE) < 0) {
    }
    ::SetCapture(hWnd);
    return 1;
}

// Sets no cursor itself: once the capture is gone, the next mouse movement lets the window under
// the pointer choose its cursor again.
BOOL WINDOW_EndWait(HWND hWnd) {
    if (!::IsWindow(hWnd)) {
        return 0;
    }
    ::ReleaseCapture();
    return 1;
}

// ---- Bitmaps ----------------------------------------------------------------------------

namespace {
// The last pixel is at size - 1: for a bitmap 16 wide and 8 high, corner 3 is (15, 7).
POINT CornerPoint(const BITMAP& bm, int nCorner) {
    switch (nCorner) {
    case 1:
        return POINT{bm.bmWidth - 1, 0};
    case 2:
        return POINT{0, bm.bmHeight - 1};
    case 3:
        return POINT{bm.bmWidth - 1, bm.bmHeight - 1};
    default:
        return POINT{0, 0};
    }
}
} // namespace

// The mask comes from GDI's colour to monochrome copy: source pixels equal to the source context's
// background colour turn white, the others black. nCorner matters only when bFromCorner is set,
// and color only when it is not. The caller owns the mask returned.
HBITMAP BITMAP_MakeMask(HBITMAP hBitmap, HDC hDC, int nCorner, BOOL bFromCorner, COLORREF color,
                        HPALETTE hPalette) {
    BITMAP bm = {};
    if (hBitmap == nullptr || hDC == nullptr || ::GetObjectW(hBitmap, sizeof bm, &bm) == 0) {
        return nullptr;
    }
    HGDIOBJ hOldBitmap = ::SelectObject(hDC, hBitmap);
    // Selecting fails when hDC is not a memory context or when the bitmap is still selected into
    // another one.
    if (hOldBitmap == nullptr) {
        return nullptr;
    }
    HDC hMem = ::CreateCompatibleDC(hDC);
    HPALETTE hOldPalette = nullptr;
    if (hPalette != nullptr) {
        hOldPalette = ::SelectPalette(hDC, hPalette, FALSE);
        ::RealizePalette(hDC);
    }
    if (bFromCorner) {
        const POINT corner = CornerPoint(bm, nCorner);
        color = ::GetPixel(hDC, corner.x, corner.y);
    }
    HBITMAP hMask = nullptr;
    if (hMem != nullptr) {
        // hMem must still hold the one-pixel monochrome bitmap it was created with; compatibility
        // with hDC, which has the colour bitmap in it, would give a colour bitmap.
        hMask = ::CreateCompatibleBitmap(hMem, bm.bmWidth, bm.bmHeight); // monochrome
        HGDIOBJ hOldMask = hMask != nullptr ? ::SelectObject(hMem, hMask) : nullptr;
        if (hOldMask != nullptr) {
            // With a palette, the high byte 02 makes the value a PALETTERGB, which is matched to
            // the nearest palette entry.
            const COLORREF oldBk =
                ::SetBkColor(hDC, hPalette != nullptr ? (color & 0x00FFFFFF) | 0x02000000 : color);
            ::BitBlt(hMem, 0, 0, bm.bmWidth, bm.bmHeight, hDC, 0, 0, SRCCOPY);
            ::SetBkColor(hDC, oldBk);
            ::SelectObject(hMem, hOldMask);
        } else if (hMask != nullptr) {
            ::DeleteObject(hMask);
            hMask = nullptr;
        }
        ::DeleteDC(hMem);
    }
    if (hPalette != nullptr) {
        ::SelectPalette(hDC, hOldPalette, TRUE);
    }
    ::SelectObject(hDC, hOldBitmap);
    return hMask;
}

// Returns a new bitmap that the caller owns; hBitmap and hMask are only borrowed and are
// deselected again before the return.
HBITMAP BITMAP_MakeImage(HBITMAP hBitmap, HDC hDC, HBITMAP hMask, HPALETTE hPalette) {
    BITMAP bm = {};
    if (hBitmap == nullptr || hDC == nullptr || hMask == nullptr ||
        ::GetObjectW(hBitmap, sizeof bm, &bm) == 0) {
        return nullptr;
    }
    HGDIOBJ hOldBitmap = ::SelectObject(hDC, hBitmap);
    if (hOldBitmap == nullptr) {
        return nullptr;
    }
    HDC hImageDC = ::CreateCompatibleDC(hDC);
    HDC hMaskDC = ::CreateCompatibleDC(hDC);
    // Compatible with the context while the colour bitmap is in it: a colour bitmap.
    HBITMAP hImage = ::CreateCompatibleBitmap(hDC, bm.bmWidth, bm.bmHeight);
    BOOL ok = hImageDC != nullptr && hMaskDC != nullptr && hImage != nullptr;
    if (ok) {
        HPALETTE hOldPalDC = nullptr;
        HPALETTE hOldPalImage = nullptr;
        if (hPalette != nullptr) {
            hOldPalDC = ::SelectPalette(hDC, hPalette, FALSE);
            ::RealizePalette(hDC);
            hOldPalImage = ::SelectPalette(hImageDC, hPalette, FALSE);
            ::RealizePalette(hImageDC);
        }
        HGDIOBJ hOldImage = ::SelectObject(hImageDC, hImage);
        HGDIOBJ hOldMask = ::SelectObject(hMaskDC, hMask);
        ok = hOldImage != nullptr && hOldMask != nullptr;
        // White background and black text make the monochrome mask expand to pure white and black.
        // A colour byte C0 under white becomes C0 AND 00 = 00, and under black C0 AND FF = C0.
        if (ok) {
            ::SetBkColor(hImageDC, RGB(255, 255, 255));
            ::SetTextColor(hImageDC, RGB(0, 0, 0));
            ::BitBlt(hImageDC, 0, 0, bm.bmWidth, bm.bmHeight, hDC, 0, 0, SRCCOPY);
            // DSna: destination AND NOT source blacks out the transparent pixels.
            ::BitBlt(hImageDC, 0, 0, bm.bmWidth, bm.bmHeight, hMaskDC, 0, 0, 0x00220326);
        }
        if (hOldMask != nullptr) {
            ::SelectObject(hMaskDC, hOldMask);
        }
        if (hOldImage != nullptr) {
            ::SelectObject(hImageDC, hOldImage);
        }
        if (hPalette != nullptr) {
            ::SelectPalette(hImageDC, hOldPalImage, TRUE);
            ::SelectPalette(hDC, hOldPalDC, TRUE);
        }
    }
    if (hMaskDC != nullptr) {
        ::DeleteDC(hMaskDC);
    }
    if (hImageDC != nullptr) {
        ::DeleteDC(hImageDC);
    }
    ::SelectObject(hDC, hOldBitmap);
    if (!ok && hImage != nullptr) {
        ::DeleteObject(hImage);
        hImage = nullptr;
    }
    return hImage;
}

// The form is overwritten, not freed, so one that still holds bitmaps goes through
// BITMAP_DeleteTransparent first. On success the form owns both new bitmaps, and hBitmap stays the
// caller's.
BOOL BITMAP_MakeTransparent(HBITMAP hBitmap, HDC hDC, int nCorner, BITMAP_TRANSPARENT& form) {
    form = BITMAP_TRANSPARENT{};
    BITMAP bm = {};
    if (hBitmap == nullptr || hDC == nullptr || ::GetObjectW(hBitmap, sizeof bm, &bm) == 0) {
        return FALSE;
    }
    // hDC may be a window's context, into which no bitmap can be selected, so the work is done in
    // a memory context.
    HDC hMem = ::CreateCompatibleDC(hDC);
    if (hMem == nullptr) {
        return FALSE;
    }
    HBITMAP hMask = BITMAP_MakeMask(hBitmap, hMem, nCorner, TRUE, 0, nullptr);
    HBITMAP hImage = hMask != nullptr ? BITMAP_MakeImage(hBitmap, hMem, hMask, nullptr) : nullptr;
    ::DeleteDC(hMem);
    if (hMask == nullptr || hImage == nullptr) {
        if (hMask != nullptr) {
            ::DeleteObject(hMask);
        }
        return FALSE;
    }
    form.hMask = hMask;
    form.hImage = hImage;
    form.cx = bm.bmWidth;
    form.cy = bm.bmHeight;
    return TRUE;
}

// The AND keeps the target under white mask pixels and clears it under black ones; the OR then
// adds the image. A transparent pixel gives (D AND FF) OR 00 = D, an opaque one (D AND 00) OR C =
// C. This works only because the image is black wherever the mask is white.
BOOL BITMAP_DrawTransparentForm(const BITMAP_TRANSPARENT& form, HDC hDC, int x, int y) {
    if (form.hMask == nullptr || form.hImage == nullptr || hDC == nullptr) {
        return FALSE;
    }
    HDC hMem = ::CreateCompatibleDC(hDC);
    if (hMem == nullptr) {
        return FALSE;
    }
    // A monochrome source takes the target's text and background colours:
    // black and white for the AND to keep or clear exactly.
    const COLORREF oldText = ::SetTextColor(hDC, RGB(0, 0, 0));
    const COLORREF oldBk = ::SetBkColor(hDC, RGB(255, 255, 255));
    // The context's first bitmap is kept and put back at the end, so that neither bitmap of the
    // form is still selected when the form is deleted.
    HGDIOBJ hOld = ::SelectObject(hMem, form.hMask);
    ::BitBlt(hDC, x, y, form.cx, form.cy, hMem, 0, 0, SRCAND);
    ::SelectObject(hMem, form.hImage);
    ::BitBlt(hDC, x, y, form.cx, form.cy, hMem, 0, 0, SRCPAINT);
    ::SelectObject(hMem, hOld);
    ::SetBkColor(hDC, oldBk);
    ::SetTextColor(hDC, oldText);
    ::DeleteDC(hMem);
    return TRUE;
}

void BITMAP_DeleteTransparent(BITMAP_TRANSPARENT& form) {
    if (form.hImage != nullptr) {
        ::DeleteObject(form.hImage);
    }
    if (form.hMask != nullptr) {
        ::DeleteObject(form.hMask);
    }
    // Clearing the handles makes a second call do nothing, and drawing an emptied form returns
    // FALSE.
    form = BITMAP_TRANSPARENT{};
}

BOOL BITMAP_DrawTransparent(HBITMAP hBitmap, HDC hDC, int x, int y, int nCorner) {
    BITMAP_TRANSPARENT form;
    if (!BITMAP_MakeTransparent(hBitmap, hDC, nCorner, form)) {
        return FALSE;
    }
    const BOOL ok = BITMAP_DrawTransparentForm(form, hDC, x, y);
    // The form is freed whether or not the drawing succeeded.
    BITMAP_DeleteTransparent(form);
    return ok;
}
