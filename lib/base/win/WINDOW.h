// The window utilities of the window program: placing windows relative to
// each other and to the screen, the wait cursor, opening the help, and
// drawing a bitmap with one colour transparent. Screen coordinates
// throughout; a function given an invalid window returns 0.
#pragma once

#include "lib/base/GEOMETRY.h"
#include "lib/base/HLPFILE.h"

#include <windows.h>

#include <functional>
#include <string>

// ---- Help (the window half of HLPFILE) ------------------------------------------

// Remembers the window that help is shown for; an invalid window forgets the
// previous one (pre-condition report) and gives 0.
BOOL HLPFILE_SetWindow(HWND hWnd);
HWND HLPFILE_GetWindow();
// Opens the contents of the help for the path (null: HLPFILE_GetPath), owned
// by the window (null: the one set), with an optional secondary window name
// ("path>name"). A help file (.HLP) that exists is opened by the platform's
// help viewer; otherwise the HTML manual beside it ("VantroHX.html") is
// opened through the shell (under Wine, when the shell has no program for
// it, through winebrowser, the Linux side's opener). Nonzero when it opened.
BOOL HLPFILE_ShowContents(const char* path, HWND hWnd, const char* windowName);

// For tests: replaces the viewer and the shell by a function that gets what
// would be opened: bViewer TRUE for the help viewer (target "path" or
// "path>name"), FALSE for the shell (target: the manual's path).
using HLPFILE_OPENER = std::function<BOOL(BOOL bViewer, const std::string& target, HWND hWnd)>;
HLPFILE_OPENER HLPFILE_SetOpener(HLPFILE_OPENER opener);

// ---- Rectangles ---------------------------------------------------------------------

// The program's rectangle (GEOMETRY.h) as the platform's, and back.
RECT UI_ToRect(const UI_RECT& r);
UI_RECT UI_FromRect(const RECT& r);
// The rectangle of a list box's row in its client coordinates
// (LB_GETITEMRECT); FALSE without a window or without such a row.
BOOL WINDOW_GetListItemRect(HWND hList, int index, UI_RECT& out);

// ---- Windows ------------------------------------------------------------------------

BOOL WINDOW_HasStyle(HWND hWnd, DWORD dwStyle);
// The point at the percentages of the window's rectangle (UI_PointAt).
BOOL WINDOW_GetPoint(HWND hWnd, int nVertPercent, int nHorzPercent, POINT* pPoint);
// Moves the window (same size) so that its point at the percentages lands
// on the target, then keeps it on the screen (the right and bottom edges
// win over the left and top).
BOOL WINDOW_MoveToPoint(HWND hWnd, int nVertPercent, int nHorzPercent, POINT target);
// The window's centre on its parent's centre (1); without a valid parent,
// centred on the screen (0).
BOOL WINDOW_CenterInParent(HWND hWnd);
// Always 0.
BOOL WINDOW_CenterOnScreen(HWND hWnd);
BOOL WINDOW_BeginWait(HWND hWnd);
BOOL WINDOW_EndWait(HWND hWnd);
// The screen size used by the placement functions: the system metrics, or
// for tests a fixed size (0, 0: the system's again).
SIZE WINDOW_GetScreenSize();
void WINDOW_SetScreenSizeForTests(int cx, int cy);

// ---- Bitmaps ------------------------------------------------------------------------

// Corners: 1 top-right, 2 bottom-left, 3 bottom-right, other top-left.
// A monochrome mask of the bitmap: white where it has the transparent
// colour, black elsewhere. hDC is a memory context the bitmap is selected
// into meanwhile. Null when the bitmap cannot be used.
HBITMAP BITMAP_MakeMask(HBITMAP hBitmap, HDC hDC, int nCorner, BOOL bFromCorner, COLORREF color,
                        HPALETTE hPalette);
// A colour copy of the bitmap in which every pixel white in the mask is black.
HBITMAP BITMAP_MakeImage(HBITMAP hBitmap, HDC hDC, HBITMAP hMask, HPALETTE hPalette);
// Draws the bitmap at (x, y) with the colour of the corner pixel transparent.
BOOL BITMAP_DrawTransparent(HBITMAP hBitmap, HDC hDC, int x, int y, int nCorner);

// A bitmap's transparent form (its mask and its image, made once), for a
// bitmap drawn many times: each drawing is then two copies, the same
// pixels as BITMAP_DrawTransparent gives.
struct BITMAP_TRANSPARENT {
    HBITMAP hMask = nullptr;
    HBITMAP hImage = nullptr;
    int cx = 0;
    int cy = 0;
};
// The form of the bitmap with the colour of the corner pixel transparent;
// hDC is a context of the kind it is to be drawn on. FALSE (and an empty
// form) when the bitmap cannot be used.
BOOL BITMAP_MakeTransparent(HBITMAP hBitmap, HDC hDC, int nCorner, BITMAP_TRANSPARENT& form);
BOOL BITMAP_DrawTransparentForm(const BITMAP_TRANSPARENT& form, HDC hDC, int x, int y);
// Deletes the form's bitmaps; the form is empty again.
void BITMAP_DeleteTransparent(BITMAP_TRANSPARENT& form);
