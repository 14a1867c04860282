// The splash's oval, the bubble's place, region and timer, and the logo
// companion's place beside the main window, to the pixel.
#include "app/BubbleWndModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(BubbleWndModel, OvalInsetByOnePixel) {
    EXPECT_EQ(SPLASH_OvalRect(84, 108), (UI_RECT{1, 1, 83, 107}));
    EXPECT_EQ(SPLASH_OvalRect(2, 2), (UI_RECT{1, 1, 1, 1}));
}

TEST(BubbleGeometry, PositionAndRegionOfBitmap130) {
    EXPECT_EQ(BUBBLE_Position({0, 0}), (UI_POINT{178, -106}));
    EXPECT_EQ(BUBBLE_Position({500, 300}), (UI_POINT{678, 194}));
    EXPECT_EQ(BUBBLE_Position({10, 10}, {30, 21}), (UI_POINT{84, 0}));
    const BUBBLE_REGION region = BUBBLE_Region();
    EXPECT_EQ(region.oval, (UI_RECT{0, 0, 344, 156}));
    EXPECT_EQ(region.circle, (UI_RECT{110, 163, 146, 199}));
    EXPECT_EQ(region.dot, (UI_RECT{84, 191, 107, 213}));
    EXPECT_EQ(BUBBLE_Region({300, 100}).oval, (UI_RECT{0, 0, 301, 81}));
}

TEST(BubbleTimer, HidesBetween500And750MsAfterTheMouseLeft) {
    DWORD now = 1000;
    CBubbleTimer timer([&] { return now; });
    timer.MouseMoved();
    using TICK = CBubbleTimer::TICK;
    struct Step {
        DWORD at;
        UINT id;
        BOOL visible, cursorOver;
        TICK expected;
    } steps[] = {
        {1250, 1, TRUE, FALSE, TICK::Keep},
        {1500, 1, TRUE, FALSE, TICK::Keep},    // exactly 500 ms: not more than 500
        {1600, 2, TRUE, FALSE, TICK::Ignore},  // another timer
        {1750, 1, FALSE, FALSE, TICK::Ignore}, // hidden already
        {1750, 1, TRUE, TRUE, TICK::Rest},     // the cursor rests on the logo: from now
        {2000, 1, TRUE, FALSE, TICK::Keep},
        {2251, 1, TRUE, FALSE, TICK::Hide},
    };
    for (const Step& s : steps) {
        now = s.at;
        EXPECT_EQ(timer.OnTimer(s.id, s.visible, s.cursorOver), s.expected) << s.at;
    }
    EXPECT_EQ(timer.LastShown(), 1750u);
}

TEST(BubbleTimer, MillisecondCounterWrapping) {
    DWORD now = 0xFFFFFF00u;
    CBubbleTimer timer([&] { return now; });
    timer.MouseMoved();
    now = 0x00000010u; // 272 ms later
    EXPECT_EQ(timer.OnTimer(BUBBLE_TIMER_ID, TRUE, FALSE), CBubbleTimer::TICK::Keep);
    now = 0x00000200u; // 768 ms later
    EXPECT_EQ(timer.OnTimer(BUBBLE_TIMER_ID, TRUE, FALSE), CBubbleTimer::TICK::Hide);
}

TEST(LogoPlacement, PairAroundTheSplashCentreAndFollowing) {
    struct Case {
        UI_POINT centre;
        int caption;
        UI_SIZE friendSize, logoSize;
        UI_POINT friendTopLeft, logoTopLeft;
    } cases[] = {
        // W = 400, H = 380: hw = (38 + 400) / 2 = 219, hh = (38 + 380) / 2 = 209.
        {{512, 384}, 19, {400, 380}, {376, 363}, {293, 175}, {355, 230}},
        // The logo larger than the friend; odd sums are cut: (36 + 377) / 2 = 206.
        {{0, 0}, 18, {100, 50}, {377, 363}, {-206, -199}, {-171, -164}},
    };
    for (const Case& c : cases) {
        const LOGO_PLACEMENT p = LOGO_PlacePair(c.centre, c.caption, c.friendSize, c.logoSize);
        EXPECT_EQ(p.friendTopLeft, c.friendTopLeft);
        EXPECT_EQ(p.logoTopLeft, c.logoTopLeft);
        // Once placed, following the friend keeps the logo where it is
        // (up to the odd pixel the halving cut off)...
        const UI_RECT friendRect{p.friendTopLeft.x, p.friendTopLeft.y,
                                 p.friendTopLeft.x + c.friendSize.cx,
                                 p.friendTopLeft.y + c.friendSize.cy};
        const UI_POINT follow = LOGO_FollowPosition(friendRect, c.caption, c.logoSize);
        EXPECT_LE(std::abs(follow.x - p.logoTopLeft.x), 1);
        EXPECT_LE(std::abs(follow.y - p.logoTopLeft.y), 1);
        // ...and moving the friend moves the logo by the same amount.
        UI_RECT moved = friendRect;
        moved.left += 30;
        moved.right += 30;
        moved.top -= 7;
        moved.bottom -= 7;
        const UI_POINT after = LOGO_FollowPosition(moved, c.caption, c.logoSize);
        EXPECT_EQ(after, (UI_POINT{follow.x + 30, follow.y - 7}));
        // The logo's bottom right sits at the friend's top left + (2c + W, 2c + H).
        const int W = std::max(c.friendSize.cx, c.logoSize.cx);
        const int H = std::max(c.friendSize.cy, c.logoSize.cy);
        EXPECT_EQ(after.x + c.logoSize.cx, moved.left + 2 * c.caption + W);
        EXPECT_EQ(after.y + c.logoSize.cy, moved.top + 2 * c.caption + H);
    }
}

// Whether the pixel's centre lies in the ellipse inscribed in e.
bool InEllipse(const UI_RECT& e, double x, double y) {
    const double dx = (x - (e.left + e.right) / 2.0) / (e.Width() / 2.0);
    const double dy = (y - (e.top + e.bottom) / 2.0) / (e.Height() / 2.0);
    return dx * dx + dy * dy <= 1.0;
}

// A text bubble holds its line inside its oval, whatever the line's size,
// with the small bubbles below the oval's left half, trailing down to the
// left to the tip; a longer line makes a wider bubble, never a taller one.
TEST(BubbleTextLayout, TheLineFitsInsideTheOvalAndTheSmallBubblesTrailBelowIt) {
    const UI_SIZE extents[] = {{182, 13}, {1, 1}, {0, 0}, {420, 13}, {60, 24}};
    for (const UI_SIZE extent : extents) {
        SCOPED_TRACE(std::to_string(extent.cx) + "x" + std::to_string(extent.cy));
        const BUBBLE_TEXT_LAYOUT l = BUBBLE_TextLayout(extent);
        const UI_RECT& oval = l.region.oval;
        EXPECT_EQ(l.text.Width(), extent.cx);
        EXPECT_EQ(l.text.Height(), extent.cy);
        for (const double x : {l.text.left + 0.5, l.text.right - 0.5}) {
            for (const double y : {l.text.top + 0.5, l.text.bottom - 0.5}) {
                EXPECT_TRUE(InEllipse(oval, x, y)) << x << "," << y;
            }
        }
        // Some room at the line's ends: the oval is wider than the line.
        EXPECT_GE(oval.Width(), extent.cx + 20);
        EXPECT_LT(l.region.circle.left + l.region.circle.Width() / 2, oval.Width() / 2);
        EXPECT_GE(l.region.circle.top, oval.bottom);
        EXPECT_LT(l.region.dot.left, l.region.circle.left);
        EXPECT_GT(l.region.dot.bottom, l.region.circle.bottom);
        EXPECT_EQ(l.tip, (UI_POINT{l.region.dot.left, l.region.dot.bottom}));
        EXPECT_EQ(l.window, (UI_SIZE{oval.Width(), l.region.dot.bottom + 1}));
        EXPECT_EQ(BUBBLE_TextPosition(l, {500, 300}), (UI_POINT{500 - l.tip.x, 300 - l.tip.y}));
    }
    const BUBBLE_TEXT_LAYOUT shortLine = BUBBLE_TextLayout({100, 13});
    const BUBBLE_TEXT_LAYOUT longLine = BUBBLE_TextLayout({300, 13});
    EXPECT_GT(longLine.window.cx, shortLine.window.cx + 200);
    EXPECT_EQ(longLine.window.cy, shortLine.window.cy);
    // Far smaller than the picture's oval for a line of progress.
    const BUBBLE_TEXT_LAYOUT progress = BUBBLE_TextLayout({182, 13});
    EXPECT_LT(progress.window.cx, BUBBLE_BITMAP_SIZE.cx * 3 / 4);
    EXPECT_LT(progress.window.cy, BUBBLE_HEIGHT / 2);
}

// What a bubble covers is its ellipses: not the corners of their
// rectangles.
TEST(BubbleCovers, TheEllipsesCountNotTheirRectangles) {
    const BUBBLE_REGION region = BUBBLE_Region(); // oval 344 x 156 at (0, 0)
    const UI_POINT at{100, 50};
    struct Case {
        UI_RECT rect;
        bool covered;
    } cases[] = {
        {{200, 100, 210, 110}, true},  // inside the oval
        {{100, 50, 110, 60}, false},   // the oval's top left corner
        {{434, 180, 444, 190}, false}, // the corner of the oval's rectangle
        {{0, 0, 101, 51}, false},      // ends at the window's top left pixel
        {{443, 100, 500, 200}, false}, // right of the window (the oval is one wider)
        {{0, 0, 101, 129}, true},      // reaches the oval's left end
        {{220, 220, 230, 230}, true},  // the circle (210..246, 213..249)
        {{184, 241, 207, 263}, true},  // the dot
        {{600, 100, 700, 200}, false}, // beside the window
        {{300, 100, 300, 200}, false}, // empty
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BUBBLE_Covers(region, BUBBLE_BITMAP_SIZE, at, c.rect), c.covered)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

// Where a bubble goes: the preferred place while it is clear; else beside
// what it must keep clear, right, above, below or left; always on the work
// area; the least covered place when no place is clear.
TEST(BubblePlace, ThePreferredPlaceWhenClearElseBesideWhatItWouldCover) {
    const UI_RECT screen{0, 0, 1024, 768};
    const BUBBLE_REGION picture = BUBBLE_Region();
    const UI_SIZE size = BUBBLE_BITMAP_SIZE;
    // The main window's client area at the middle of a 1024 x 768 screen,
    // and the picture's preferred place (the logo's origin + (178, -106))
    // over its Help button: it goes to the right of the window, as high as
    // it was.
    const UI_RECT mainClient{304, 181, 681, 545};
    struct Case {
        const char* what;
        UI_POINT preferred;
        std::vector<BUBBLE_KEEP_CLEAR> keepClear;
        UI_RECT area;
        UI_POINT expected;
    } cases[] = {
        {"clear where preferred", {10, 10}, {{mainClient, {}}}, screen, {10, 10}},
        {"nothing to keep clear", {517, 110}, {}, screen, {517, 110}},
        {"over the main window: to its right", {517, 110}, {{mainClient, {}}}, screen, {681, 110}},
        {"off the screen at first: moved onto it", {-50, -20}, {}, screen, {0, 0}},
        {"too far right: moved back", {900, 700}, {}, screen, {1024 - 343, 768 - 212}},
        // No room to the right: above it.
        {"above", {400, 300}, {{{100, 250, 1000, 700}, {}}}, screen, {400, 250 - 212}},
        // No room to the right nor above: below it.
        {"below", {400, 300}, {{{100, 10, 1000, 400}, {}}}, screen, {400, 400}},
        // Room on the left only.
        {"left", {400, 300}, {{{360, 0, 1024, 768}, {}}}, screen, {360 - 343, 300}},
        // The first place clear of one rectangle covers the second: the
        // next place clear of both.
        {"two to keep clear",
         {517, 110},
         {{mainClient, {}}, {{681, 0, 1024, 330}, {}}},
         screen,
         {517, 545}},
        // Placed beside the outline, it may cover what lies between the
        // parts: the main window one pixel wider, its Help button and its
        // list (which end a pixel left of it) stay clear.
        {"beside the outline, clear of the parts",
         {517, 110},
         {{{304, 181, 682, 547}, {{616, 220, 680, 241}, {304, 251, 682, 547}}}},
         screen,
         {681, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UI_POINT at = BUBBLE_Place(picture, size, c.preferred, c.keepClear, c.area);
        EXPECT_EQ(at, c.expected) << at.x << "," << at.y;
        for (const BUBBLE_KEEP_CLEAR& k : c.keepClear) {
            for (const UI_RECT& r : k.parts.empty() ? std::vector<UI_RECT>{k.outline} : k.parts) {
                EXPECT_FALSE(BUBBLE_Covers(picture, size, at, r));
            }
        }
    }
    // Nowhere clear: the place that covers least (here above the
    // rectangle, as far up as the work area goes), on the work area.
    const UI_RECT small{0, 0, 700, 500};
    const UI_POINT squeezed =
        BUBBLE_Place(picture, size, {200, 100}, {{{100, 100, 600, 400}, {}}}, small);
    EXPECT_GE(squeezed.x, 0);
    EXPECT_LE(squeezed.x + size.cx, small.right);
    EXPECT_LE(squeezed.y + size.cy, small.bottom);
    EXPECT_EQ(squeezed, (UI_POINT{200, 0}));
}

} // namespace
