#include "app/BubbleWndModel.h"

#include <algorithm>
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
