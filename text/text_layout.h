// A line of text laid out at a size, anchored at a point of the picture and turned by an angle:
// its glyph outlines in picture pixels (x to the right, y downward, pixel (i, j) covering
// [i, i+1] x [j, j+1]). The raster, SVG and PDF forms all draw these same outlines.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "text/font.h"

namespace axo {

struct PathPoint {
  double X, Y;
  bool operator==(const PathPoint&) const = default;
};

// Contours of lines and Béziers, each ended by Close; filled by the non-zero rule.
struct TextPath {
  std::vector<PathVerb> Verbs;
  std::vector<PathPoint> Points;  // PointsOf(verb) for each verb
};

// Move and Line take one point, Quad two (control, end), Cubic three, Close none.
constexpr size_t PointsOf(PathVerb verb) {
  return verb == PathVerb::Quad ? 2 : verb == PathVerb::Cubic ? 3 : verb == PathVerb::Close ? 0 : 1;
}

// Calls visit(verb, its first point) for each verb of the path whose points are all there.
template <typename Visit>
void ForEachVerb(const TextPath& path, Visit&& visit) {
  size_t at = 0;
  for (const PathVerb verb : path.Verbs) {
    if (at + PointsOf(verb) > path.Points.size()) return;
    visit(verb, path.Points.data() + at);
    at += PointsOf(verb);
  }
}

enum class HorizontalAnchor { Left, Centre, Right };  // of the advance width
// Baseline; half the height of capitals (a number looks centred on it); the font's ascender
// line (above any accent); its descender line.
enum class VerticalAnchor { Baseline, Middle, Top, Bottom };

// Sizes are expected in (0, kMaxTextPixels]; a text of any other size, or at a point or angle
// that is not finite, is empty.
inline constexpr double kMaxTextPixels = 8192;
// The most outline points of one text; the glyphs past them draw nothing. Usual glyphs have
// about 40, so only a hostile font comes near.
inline constexpr size_t kMaxTextPoints = size_t{1} << 20;

struct TextStyle {
  double SizePx = 12;  // the em size in pixels
  HorizontalAnchor Horizontal = HorizontalAnchor::Left;
  VerticalAnchor Vertical = VerticalAnchor::Baseline;
  double AngleDegrees = 0;  // counter-clockwise as the picture shows it, about the anchor
};

// A size in points as pixels at the given resolution (72 points to the inch).
double PointsToPixels(double points, double dotsPerInch);

// A text's size before it is placed or turned, in pixels from the start of its baseline with
// y upward.
struct TextExtent {
  double Advance = 0;                                           // where the next text would start
  double InkLeft = 0, InkBottom = 0, InkRight = 0, InkTop = 0;  // all 0 without ink
  double Ascent = 0, Descent = 0;  // the font's lines above and below the baseline, both >= 0
  bool HasInk = false;
};

TextExtent MeasureText(const Font& font, std::string_view utf8, double sizePx);

struct LaidOutText {
  std::string Text;  // the characters shown, as valid UTF-8 (see ShownCodePoints)
  TextPath Path;
  bool HasInk = false;
  // The ink box of the unturned text, turned with it: the corners at the ink's left bottom,
  // right bottom, right top and left top.
  std::array<PathPoint, 4> InkCorners{};
  PathPoint BoundsMin{0, 0}, BoundsMax{0, 0};  // the box around those corners
};

LaidOutText LayOutText(const Font& font, std::string_view utf8, const TextStyle& style, PathPoint anchor);

}  // namespace axo
