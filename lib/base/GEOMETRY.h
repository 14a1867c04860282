// The program's one rectangle, point and size, without the platform's
// types: what the window-free models and the tree list compute with, and the
// one rule for the point at percentages of a rectangle. The window code turns
// them into the platform's RECT with the converters of lib/base/win/WINDOW.h.
//
// Rectangles are half-open: right and bottom lie outside.
#pragma once

struct UI_RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const UI_RECT&) const = default;
};

struct UI_POINT {
    int x = 0;
    int y = 0;
    bool operator==(const UI_POINT&) const = default;
};

struct UI_SIZE {
    int cx = 0;
    int cy = 0;
    bool operator==(const UI_SIZE&) const = default;
};

// The point at those percentages of a rectangle (vertical first), each
// product divided by 100 toward zero: (50, 50) is the centre.
UI_POINT UI_PointAt(const UI_RECT& rect, int verticalPercent, int horizontalPercent);
