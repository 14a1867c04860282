// The point at percentages of a rectangle: the one rule of every placement
// (the bubble's, the centring of a window on its parent).
#include "lib/base/GEOMETRY.h"

#include <gtest/gtest.h>

namespace {

TEST(Geometry, PointAtPercentages) {
    // Vertical first; each product cut toward zero.
    EXPECT_EQ(UI_PointAt({0, 0, 101, 51}, 50, 50), (UI_POINT{50, 25}));
    EXPECT_EQ(UI_PointAt({10, 20, 110, 220}, 25, 75), (UI_POINT{85, 70}));
    EXPECT_EQ(UI_PointAt({-100, -50, -1, 0}, 50, 50), (UI_POINT{-51, -25}));
}

} // namespace
