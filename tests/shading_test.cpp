/*
 * Checks the shading helpers one by one: colour maps at their ends and beyond them, how lightness
 * grows along the sequential maps, where the headlight and a directional light point in the view,
 * the ambient-plus-diffuse brightness, and how Shade rounds each channel. Each test builds its
 * inputs directly and needs no picture rendered.
 */
#include "scene/shading.h"

#include <gtest/gtest.h>

#include <cmath>

namespace axo {
namespace {

TEST(ShadingTest, MapsRunFromTheirFirstToTheirLastColour) {
  EXPECT_EQ(MapColour(Colormap::Viridis, 0), (Rgb{68, 1, 84}));
  EXPECT_EQ(MapColour(Colormap::Viridis, 1), (Rgb{253, 231, 37}));
  EXPECT_EQ(MapColour(Colormap::Gray, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(MapColour(Colormap::Gray, 1), (Rgb{255, 255, 255}));
  EXPECT_EQ(MapColour(Colormap::Coolwarm, 0), (Rgb{59, 76, 192}));
  EXPECT_EQ(MapColour(Colormap::Coolwarm, 1), (Rgb{180, 4, 38}));
  // Outside [0, 1], and NaN, the ends.
  EXPECT_EQ(MapColour(Colormap::Magma, -3), MapColour(Colormap::Magma, 0));
  EXPECT_EQ(MapColour(Colormap::Magma, 7), MapColour(Colormap::Magma, 1));
  // A NaN position gives the map's first colour, the same as a value below 0.
  EXPECT_EQ(MapColour(Colormap::Magma, std::nanl("")), MapColour(Colormap::Magma, 0));
}

TEST(ShadingTest, SequentialMapsGrowLighter) {
  for (const Colormap map : {Colormap::Viridis, Colormap::Cividis, Colormap::Magma, Colormap::Gray}) {
    // Starting at -1 lets the first luma, which is never negative, pass without a special case.
    long double last = -1;
    for (int k = 0; k <= 255; ++k) {
      const Rgb c = MapColour(map, k / 255.0L);
      const long double luma = 0.2126L * c.R + 0.7152L * c.G + 0.0722L * c.B;
      // Each step may fall by at most 1.5 in luma, so small dips between neighbouring entries are
      // still accepted.
      EXPECT_GE(luma, last - 1.5) << static_cast<int>(map) << " at " << k;
      last = luma;
    }
  }
}

// The viewer's direction maps to no point of the picture, and the headlight is it.
TEST(ShadingTest, HeadlightLooksAlongTheView) {
  TDraw3D draw;
  draw.SetAxonometry(30, 20);
  const Vector3 toward = TowardViewer(draw);
  TPoint3D p{static_cast<double>(toward[0]), static_cast<double>(toward[1]), static_cast<double>(toward[2]),
             0};
  const TExtendedPlanePoint plane = draw.ProjectExtended(p);
  // Projecting the toward-viewer vector must land on the picture's origin, since it points along
  // the line of sight.
  EXPECT_NEAR(static_cast<double>(plane.U), 0, 1e-15);
  EXPECT_NEAR(static_cast<double>(plane.V), 0, 1e-15);
  const std::optional<Vector3> light = LightDirection(draw, {});
  ASSERT_TRUE(light);
  EXPECT_EQ(*light, toward);
  // Kind::None gives no light direction at all.
  EXPECT_FALSE(LightDirection(draw, {Lighting::Kind::None}));
  // A light from the right lies along the picture's right.
  const Vector3 right = *LightDirection(draw, {Lighting::Kind::Direction, 90, 0});
  p = {static_cast<double>(right[0]), static_cast<double>(right[1]), static_cast<double>(right[2]), 0};
  EXPECT_NEAR(static_cast<double>(draw.ProjectExtended(p).U), 1, 1e-15);
}

struct BrightnessCase {
  Vector3 normal;
  long double expected;
};

class BrightnessTest : public testing::TestWithParam<BrightnessCase> {};

TEST_P(BrightnessTest, AmbientPlusDiffuseFromBothSides) {
  const Vector3 light{0, 0, 1};
  EXPECT_NEAR(static_cast<double>(Brightness(GetParam().normal, light)),
              static_cast<double>(GetParam().expected), 1e-18);
}

// Normals need not be unit length. For (1, 0, 1) against light (0, 0, 1) the cosine is 1/√2. A
// normal facing away, (0, 0, -5), still gives 1, because both sides are lit. The zero normal
// yields the midpoint between ambient and full brightness.
INSTANTIATE_TEST_SUITE_P(Normals, BrightnessTest,
                         testing::Values(BrightnessCase{{0, 0, 2}, 1}, BrightnessCase{{0, 0, -5}, 1},
                                         BrightnessCase{{3, 0, 0}, kAmbient},
                                         BrightnessCase{{1, 0, 1},
                                                        kAmbient + (1 - kAmbient) / std::sqrt(2.0L)},
                                         BrightnessCase{{0, 0, 0}, kAmbient + (1 - kAmbient) / 2}));

TEST(ShadingTest, ShadeRoundsEachChannelOnce) {
  EXPECT_EQ(Shade({200, 101, 0}, 0.5L), (Rgb{100, 51, 0}));  // 50.5 rounds up
  EXPECT_EQ(Shade({255, 255, 255}, 1), (Rgb{255, 255, 255}));
  // With no light, brightness is 1 whatever the normal.
  EXPECT_EQ(Brightness({1, 2, 3}, std::nullopt), 1);
}

}  // namespace
}  // namespace axo
