#include "backends/gl_render/ui_shapes.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tp {
namespace {

constexpr PixelRect kSquare{10, 20, 100, 100};

float totalArea(const std::vector<Polygon>& pieces) {
    float sum = 0;
    for (const Polygon& p : pieces)
        sum += polygonArea(p);
    return sum;
}

// Whether every corner of every piece lies in the given quarter of the square (x and y seen
// from its centre, y down).
bool allIn(const std::vector<Polygon>& pieces, bool right, bool top) {
    const Vec2 c{kSquare.x + kSquare.width / 2, kSquare.y + kSquare.height / 2};
    for (const Polygon& p : pieces) {
        for (Vec2 v : p) {
            if (right ? v.x < c.x - 1e-3f : v.x > c.x + 1e-3f) return false;
            if (top ? v.y > c.y + 1e-3f : v.y < c.y - 1e-3f) return false;
        }
    }
    return true;
}

class RadialFillOfASquare : public ::testing::TestWithParam<float> {};

// Equal turns sweep equal areas of a square only in steps of an eighth, where the pie's edge
// meets a corner or the middle of a side.
TEST_P(RadialFillOfASquare, CoversThatShare) {
    const float f = GetParam();
    const Polygon square = roundedRectPolygon(kSquare, 0);
    const std::vector<Polygon> pieces = radialFill(square, {60, 70}, f);
    EXPECT_NEAR(totalArea(pieces), f * 100 * 100, 1.0f) << "fraction " << f;
    for (const Polygon& p : pieces)
        EXPECT_GE(p.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Table, RadialFillOfASquare,
                         ::testing::Values(0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f,
                                           1.0f));

class RadialFillOfADisc : public ::testing::TestWithParam<float> {};

TEST_P(RadialFillOfADisc, CoversThatShare) {
    const float f = GetParam();
    const Polygon disc = ellipsePolygon(kSquare);
    const float full = polygonArea(disc);
    EXPECT_NEAR(totalArea(radialFill(disc, {60, 70}, f)), f * full, 0.01f * full) << f;
}

INSTANTIATE_TEST_SUITE_P(Table, RadialFillOfADisc,
                         ::testing::Values(0.05f, 0.1f, 0.25f, 0.4f, 0.6f, 0.9f, 0.99f));

TEST(RadialFill, SweepsClockwiseFromTheTop) {
    const Polygon square = roundedRectPolygon(kSquare, 0);
    const Vec2 centre{60, 70};
    EXPECT_TRUE(allIn(radialFill(square, centre, 0.25f), /*right=*/true, /*top=*/true));
    // The second quarter is the bottom right: the first half lies right of the centre line.
    const std::vector<Polygon> half = radialFill(square, centre, 0.5f);
    for (const Polygon& p : half)
        for (Vec2 v : p)
            EXPECT_GE(v.x, centre.x - 1e-3f);
    // Beyond half a turn the extra piece is on the left.
    const std::vector<Polygon> most = radialFill(square, centre, 0.75f);
    ASSERT_EQ(most.size(), 2u);
    EXPECT_TRUE(allIn({most[1]}, /*right=*/false, /*top=*/false));
}

TEST(EllipsePolygon, IsCloseToTheEllipse) {
    const float full = polygonArea(ellipsePolygon(kSquare));
    EXPECT_NEAR(full, std::numbers::pi_v<float> * 50 * 50, 0.01f * full);
}

TEST(HorizontalFill, KeepsTheLeftPart) {
    const Polygon square = roundedRectPolygon(kSquare, 0);
    for (float f : {0.0f, 0.3f, 1.0f}) {
        const Polygon part = horizontalFill(square, kSquare, f);
        EXPECT_NEAR(polygonArea(part), f * 100 * 100, 0.5f) << f;
        for (Vec2 v : part)
            EXPECT_LE(v.x, kSquare.x + f * kSquare.width + 1e-3f);
    }
}

TEST(RoundedRect, LosesTheCornersAndPairsUpAtAFixedCount) {
    const float r = 20;
    const float expected = 100 * 100 - (4 - std::numbers::pi_v<float>)*r * r;
    EXPECT_NEAR(polygonArea(roundedRectPolygon(kSquare, r)), expected, 0.01f * expected);
    // A radius beyond half the side makes a disc, never a shape turned inside out.
    EXPECT_NEAR(polygonArea(roundedRectPolygon(kSquare, 500)), std::numbers::pi_v<float> * 50 * 50,
                0.02f * 7854);
    // Outline and inset outline of one count pair up corner by corner, radius 0 included.
    EXPECT_EQ(roundedRectPolygon(kSquare, 12, 6).size(),
              roundedRectPolygon({20, 30, 80, 80}, 0, 6).size());
}

TEST(ClipToHalfPlane, CutsOrDropsThePolygon) {
    const Polygon square = roundedRectPolygon(kSquare, 0);
    EXPECT_NEAR(polygonArea(clipToHalfPlane(square, {60, 0}, {1, 0})), 5000, 0.5f);
    EXPECT_TRUE(clipToHalfPlane(square, {500, 0}, {1, 0}).empty());
    EXPECT_EQ(clipToHalfPlane(square, {0, 0}, {1, 0}).size(), square.size());
}

TEST(FitAspect, CentresTheLargestFittingRectangle) {
    EXPECT_EQ(fitAspect({0, 0, 200, 100}, 1), (PixelRect{50, 0, 100, 100}));
    EXPECT_EQ(fitAspect({0, 0, 100, 200}, 2), (PixelRect{0, 75, 100, 50}));
    EXPECT_EQ(fitAspect({0, 0, 100, 200}, 0), (PixelRect{0, 0, 100, 200}));
}

}  // namespace
}  // namespace tp
