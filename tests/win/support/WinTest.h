// Support for the window tests: screenshots as PNG files, pixels of
// contexts, and the test environment (watchdogs on every modal loop).
#pragma once

#include "lib/fw/win/Wnd.h"

#include <cstdint>
#include <string>
#include <vector>

// The folder the screenshots go to (VHX_SCREENSHOT_DIR, else the current
// folder), with a trailing backslash.
std::string WinTestScreenshotDir();

// Writes 24-bit RGB pixels (top row first, w * h * 3 bytes) as a PNG file.
bool WinTestWritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb);

// The pixels of a context's area, as RGB rows.
std::vector<uint8_t> WinTestReadPixels(HDC hDC, int x, int y, int w, int h);

// What the screen shows of a window (frame and children included), after
// its pending paints, saved as <dir>/<name>.png. true when written.
bool WinTestSaveWindow(HWND hWnd, const std::string& name);
// What the screen shows where the window lies, as it is now (for a window
// of another process, which this one cannot make paint).
bool WinTestSaveScreenArea(HWND hWnd, const std::string& name);
// What the screen shows in a rectangle of screen coordinates, as it is now.
bool WinTestSaveScreenRect(const RECT& r, const std::string& name);
// A memory context's area saved as a PNG.
bool WinTestSaveDC(HDC hDC, int w, int h, const std::string& name);

// Handles the pending messages and paints of every window.
void WinTestFlush();

// RGB of a COLORREF, for readable failures.
std::string WinTestColorText(COLORREF c);
