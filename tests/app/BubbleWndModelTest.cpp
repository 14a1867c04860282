// The splash's oval, the bubble's place, region and timer, and the logo
// companion's place beside the main window, to the pixel.
#include "app/BubbleWndModel.h"

#include <gtest/gtest.h>

#include <cstdint>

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

} // namespace
