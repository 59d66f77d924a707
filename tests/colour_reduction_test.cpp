// Pictures with more colours than a GIF palette brought down to one palette of at most 256; a
// GIF animation of such frames.
#include "export/colour_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "tests/test_support.h"

namespace axo {
namespace {

// A white picture with a red line and a band of 64 x 64 greys and greens: 4098 colours.
TDraw3D ManyColours() {
  TDraw3D picture;
  picture.InitImage(256, 80);
  picture.ClearImage(255, 255, 255);
  for (int32_t y = 0; y < 64; ++y) {
    uint8_t* row = picture.ScanLine(y);
    for (int32_t x = 0; x < 256; ++x) {
      row[3 * x] = static_cast<uint8_t>(4 * (x % 64));  // blue
      row[3 * x + 1] = static_cast<uint8_t>(4 * y);     // green
      row[3 * x + 2] = 10;
    }
  }
  picture.DrawLine2D({0, 70}, {255, 70}, 255, 0, 0);
  return picture;
}

std::set<uint32_t> ColoursOf(const TDraw3D& picture) {
  std::set<uint32_t> colours;
  test::ForEachPixel(picture, [&](int32_t, int32_t, test::Rgb c) {
    colours.insert(static_cast<uint32_t>(c.R << 16 | c.G << 8 | c.B));
  });
  return colours;
}

TEST(ColourReductionTest, KeepsTheFrequentColoursExactlyAndStaysWithin256) {
  TDraw3D picture = ManyColours();
  ASSERT_GT(ColoursOf(picture).size(), 256u);
  const ColourReduction reduction(picture);
  EXPECT_LE(reduction.Palette().size(), 256u);
  reduction.Apply(picture);
  const std::set<uint32_t> colours = ColoursOf(picture);
  EXPECT_LE(colours.size(), 256u);
  EXPECT_TRUE(colours.count(0xffffff));  // the background
  EXPECT_TRUE(colours.count(0xff0000));  // the curve
  // Every reduced pixel stays near its colour: 64 levels of two channels in about 240 boxes.
  const TDraw3D original = ManyColours();
  int worst = 0;
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(original.ScanLine(y)[3 * x + c] - picture.ScanLine(y)[3 * x + c]));
    }
  }
  EXPECT_LE(worst, 24);
}

}  // namespace
}  // namespace axo
