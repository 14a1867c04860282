#include "app/BubbleWndModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

UI_RECT SPLASH_OvalRect(int width, int height) {
    return UI_RECT{1, 1, width - 1, height - 1};
}

UI_POINT BUBBLE_Position(UI_POINT origin, UI_SIZE bitmap) {
    return UI_POINT{origin.x + bitmap.cx / 3 + 64, origin.y - bitmap.cy / 2};
}

BUBBLE_REGION BUBBLE_Region(UI_SIZE bitmap) {
    return BUBBLE_REGION{UI_RECT{0, 0, bitmap.cx + 1, 2 * bitmap.cy / 3 + 15},
                         UI_RECT{110, 163, 146, 199}, UI_RECT{84, 191, 107, 213}};
}

namespace {

// The layout of a text bubble, in pixels: room around the line inside the
// oval (more at its ends), how much taller than the line the oval is, and
// the two small bubbles' sizes.
constexpr int kTextMarginX = 12;
constexpr int kTextMarginY = 4;
constexpr int kOvalExtraHeight = 28;
constexpr int kCircle = 16;
constexpr int kDot = 11;

} // namespace

BUBBLE_TEXT_LAYOUT BUBBLE_TextLayout(UI_SIZE textExtent) {
    // The oval holds the line's box (with its margin) inside it: with the
    // box w x h and the oval's half height b, its half width a follows from
    // (w/2a)^2 + (h/2b)^2 = 1.
    const double w = std::max(textExtent.cx, 1) + 2.0 * kTextMarginX;
    const double h = std::max(textExtent.cy, 1) + 2.0 * kTextMarginY;
    const double b = h / 2 + kOvalExtraHeight / 2.0;
    const double q = (h / 2) / b;
    const double a = (w / 2) / std::sqrt(1 - q * q);
    const int ovalH = static_cast<int>(std::ceil(2 * b)) + 1;
    // An oval, never a circle, for the shortest line.
    const int ovalW = std::max(static_cast<int>(std::ceil(2 * a)) + 1, 2 * ovalH);
    BUBBLE_TEXT_LAYOUT layout;
    layout.region.oval = UI_RECT{0, 0, ovalW, ovalH};
    // Below the oval's left half, the larger one first, as in the picture.
    const int circleLeft = ovalW * 3 / 10 - kCircle / 2;
    layout.region.circle =
        UI_RECT{circleLeft, ovalH + 2, circleLeft + kCircle, ovalH + 2 + kCircle};
    const int dotLeft = circleLeft - kDot - 3;
    const int dotTop = layout.region.circle.bottom - 2;
    layout.region.dot = UI_RECT{dotLeft, dotTop, dotLeft + kDot, dotTop + kDot};
    layout.window = UI_SIZE{ovalW, layout.region.dot.bottom + 1};
    const int textW = std::max(textExtent.cx, 0);
    const int textH = std::max(textExtent.cy, 0);
    layout.text.left = (ovalW - textW) / 2;
    layout.text.top = (ovalH - textH) / 2;
    layout.text.right = layout.text.left + textW;
    layout.text.bottom = layout.text.top + textH;
    layout.tip = UI_POINT{layout.region.dot.left, layout.region.dot.bottom};
    return layout;
}

UI_POINT BUBBLE_TextPosition(const BUBBLE_TEXT_LAYOUT& layout, UI_POINT anchor) {
    return UI_POINT{anchor.x - layout.tip.x, anchor.y - layout.tip.y};
}

namespace {

UI_RECT Offset(const UI_RECT& r, UI_POINT by) {
    return UI_RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

UI_RECT Intersection(const UI_RECT& a, const UI_RECT& b) {
    UI_RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        return UI_RECT{};
    }
    return r;
}

long long Area(const UI_RECT& r) {
    return static_cast<long long>(r.Width()) * r.Height();
}

// Whether the ellipse inscribed in e covers a pixel of r: the pixel of r
// whose centre lies nearest the ellipse's centre is inside it (exact for
// ellipses and rectangles that both stand upright).
bool EllipseCovers(const UI_RECT& e, const UI_RECT& r) {
    if (e.Width() <= 0 || e.Height() <= 0 || Area(Intersection(e, r)) == 0) {
        return false;
    }
    const double cx = (e.left + e.right) / 2.0;
    const double cy = (e.top + e.bottom) / 2.0;
    const double px = std::clamp(cx, r.left + 0.5, r.right - 0.5);
    const double py = std::clamp(cy, r.top + 0.5, r.bottom - 0.5);
    const double dx = (px - cx) / (e.Width() / 2.0);
    const double dy = (py - cy) / (e.Height() / 2.0);
    return dx * dx + dy * dy <= 1.0;
}

// The place moved so that the window lies in the work area (its top left
// when the window is larger than the area).
UI_POINT IntoArea(UI_POINT at, UI_SIZE window, const UI_RECT& area) {
    at.x = std::max(std::min(at.x, area.right - window.cx), area.left);
    at.y = std::max(std::min(at.y, area.bottom - window.cy), area.top);
    return at;
}

} // namespace

bool BUBBLE_Covers(const BUBBLE_REGION& region, UI_SIZE window, UI_POINT at, const UI_RECT& rect) {
    // Only what lies in the window shows.
    const UI_RECT shown =
        Intersection(rect, UI_RECT{at.x, at.y, at.x + window.cx, at.y + window.cy});
    return EllipseCovers(Offset(region.oval, at), shown) ||
           EllipseCovers(Offset(region.circle, at), shown) ||
           EllipseCovers(Offset(region.dot, at), shown);
}

UI_POINT BUBBLE_Place(const BUBBLE_REGION& region, UI_SIZE window, UI_POINT preferred,
                      const std::vector<BUBBLE_KEEP_CLEAR>& keepClear, const UI_RECT& workArea) {
    std::vector<UI_POINT> places{preferred};
    for (const BUBBLE_KEEP_CLEAR& k : keepClear) {
        const UI_RECT& r = k.outline;
        places.push_back(UI_POINT{r.right, preferred.y});
        places.push_back(UI_POINT{preferred.x, r.top - window.cy});
        places.push_back(UI_POINT{preferred.x, r.bottom});
        places.push_back(UI_POINT{r.left - window.cx, preferred.y});
    }
    UI_POINT best = IntoArea(preferred, window, workArea);
    long long bestCovered = -1;
    for (UI_POINT place : places) {
        place = IntoArea(place, window, workArea);
        long long covered = 0;
        bool clear = true;
        for (const BUBBLE_KEEP_CLEAR& k : keepClear) {
            for (const UI_RECT& r : k.parts.empty() ? std::vector<UI_RECT>{k.outline} : k.parts) {
                if (BUBBLE_Covers(region, window, place, r)) {
                    clear = false;
                    covered += Area(Intersection(Offset(region.oval, place), r)) +
                               Area(Intersection(Offset(region.circle, place), r)) +
                               Area(Intersection(Offset(region.dot, place), r));
                }
            }
        }
        if (clear) {
            return place;
        }
        if (bestCovered < 0 || covered < bestCovered) {
            best = place;
            bestCovered = covered;
        }
    }
    return best;
}

CBubbleTimer::CBubbleTimer(CLOCK clock) : m_Clock(std::move(clock)) {}

void CBubbleTimer::MouseMoved() {
    m_dwShown = m_Clock();
}

CBubbleTimer::TICK CBubbleTimer::OnTimer(UINT nIDEvent, BOOL bVisible, BOOL bCursorOverLogo) {
    if (nIDEvent != BUBBLE_TIMER_ID || !bVisible) {
        return TICK::Ignore;
    }
    const DWORD now = m_Clock();
    // Unsigned: the millisecond counter wraps after 49.7 days.
    if (static_cast<DWORD>(now - m_dwShown) <= BUBBLE_LINGER_MS) {
        return TICK::Keep;
    }
    if (bCursorOverLogo) {
        m_dwShown = now;
        return TICK::Rest;
    }
    return TICK::Hide;
}

namespace {

// 2c + the larger of the two extents.
int Span(int captionHeight, int a, int b) {
    return 2 * captionHeight + std::max(a, b);
}

} // namespace

LOGO_PLACEMENT LOGO_PlacePair(UI_POINT splashCentre, int captionHeight, UI_SIZE friendSize,
                              UI_SIZE logoSize) {
    const int hw = Span(captionHeight, logoSize.cx, friendSize.cx) / 2;
    const int hh = Span(captionHeight, logoSize.cy, friendSize.cy) / 2;
    return LOGO_PLACEMENT{
        UI_POINT{splashCentre.x - hw, splashCentre.y - hh},
        UI_POINT{splashCentre.x + hw - logoSize.cx, splashCentre.y + hh - logoSize.cy}};
}

UI_POINT LOGO_FollowPosition(const UI_RECT& friendWindow, int captionHeight, UI_SIZE logoSize) {
    const int W = Span(captionHeight, logoSize.cx, friendWindow.Width());
    const int H = Span(captionHeight, logoSize.cy, friendWindow.Height());
    return UI_POINT{friendWindow.left + W - logoSize.cx, friendWindow.top + H - logoSize.cy};
}
