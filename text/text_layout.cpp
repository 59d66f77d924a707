/*
 * Turns a UTF-8 string into glyph outlines placed in picture pixels, and measures it. Place shapes
 * the shown code points once and walks the glyphs, adding each one's kerning before it and its
 * advance after it, to give every glyph's pen position and the union of the ink boxes, all in font
 * units. MeasureText only scales that result by the size over the units per em. LayOutText also
 * shifts it by the anchor, turns it by the angle from SinCosDegrees, and copies every drawn
 * glyph's verbs and transformed points into one path.
 */
#include "text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "text/utf8.h"

namespace axo {
namespace {

// Sine and cosine of an angle in degrees from basic operations alone, so that a turned text
// has the same outlines whatever the maths library. Quarter turns are exact.
void SinCosDegrees(double degrees, double& sine, double& cosine) {
  double a = std::fmod(degrees, 360.0);  // exact
  if (a < 0) a += 360.0;
  // Splits a into a whole number of quarter turns and a rest r in [0, 90): for example a = 200
  // gives quadrant 2 and r = 20.
  int quadrant = a >= 270 ? 3 : a >= 180 ? 2 : a >= 90 ? 1 : 0;
  double r = a - 90.0 * quadrant;
  if (r >= 90.0) {  // a just below 360 that rounded up
    r = 0;
    quadrant = 0;
  }
  // On [0, 45] degrees the Taylor series to the 17th power is as close as a double can hold.
  const bool complement = r > 45.0;
  // Above 45 degrees the series runs on the complement, with sine and cosine swapped afterwards,
  // since sin(90 - x) = cos x: r = 60 is evaluated at x = 30 degrees in radians.
  const double x = (complement ? 90.0 - r : r) * (3.141592653589793 / 180.0);
  const double x2 = x * x;
  double s = 1, c = 1;  // Horner's form from the last term inward
  // From k = 17 down to 3 this builds 1 - x²/(2·3)(1 - x²/(4·5)(…)), which times x is the sine
  // series x - x³/3! + … up to x¹⁷/17!.
  for (int k = 17; k >= 3; k -= 2) s = 1.0 - x2 / ((k - 1.0) * k) * s;
  s *= x;
  // From k = 16 down to 2 this builds the cosine series 1 - x²/2! + … up to x¹⁶/16!.
  for (int k = 16; k >= 2; k -= 2) c = 1.0 - x2 / ((k - 1.0) * k) * c;
  if (complement) std::swap(s, c);
  // Each quarter turn maps (sine, cosine) to (cosine, -sine): 120 degrees is quadrant 1 with r =
  // 30, so sine = cos 30 and cosine = -sin 30 = -0.5.
  switch (quadrant) {
    case 0:
      sine = s, cosine = c;
      break;
    case 1:
      sine = c, cosine = -s;
      break;
    case 2:
      sine = -s, cosine = -c;
      break;
    default:
      sine = -c, cosine = s;
      break;
  }
}

// A NaN size fails both comparisons, so it counts as unusable too.
bool UsableSize(double sizePx) {
  return sizePx > 0 && sizePx <= kMaxTextPixels;
}

// The glyphs of a text with the pen position of each, in font units.
struct PlacedGlyphs {
  std::u32string codePoints;
  std::vector<ShapedGlyph> glyphs;
  std::vector<int64_t> pens;
  int64_t advance = 0;
  bool hasInk = false;
  int64_t inkLeft = 0, inkBottom = 0, inkRight = 0, inkTop = 0;
};

// With advances 600 and 500 and a kerning of -50 before the second glyph, the pens are 0 and 550
// and the advance is 1050.
PlacedGlyphs Place(const Font& font, std::string_view utf8) {
  PlacedGlyphs placed;
  placed.codePoints = ShownCodePoints(utf8);
  font.Shape(placed.codePoints, placed.glyphs);
  placed.pens.reserve(placed.glyphs.size());
  int64_t pen = 0;
  for (const ShapedGlyph& g : placed.glyphs) {
    pen += g.Kerning;
    placed.pens.push_back(pen);
    const FontGlyph& glyph = *g.Glyph;
    // Only glyphs with outline verbs and a box of positive width and height count as ink; a space
    // only moves the pen. The vertical extent needs no pen offset, since every glyph sits on the
    // same baseline.
    if (!glyph.Verbs.empty() && glyph.XMin < glyph.XMax && glyph.YMin < glyph.YMax) {
      // The pen and the ink sums are held in 64 bits, so many 32-bit advances add up without
      // wrapping.
      const int64_t left = pen + glyph.XMin, right = pen + glyph.XMax;
      if (!placed.hasInk) {
        placed.inkLeft = left, placed.inkRight = right;
        placed.inkBottom = glyph.YMin, placed.inkTop = glyph.YMax;
        placed.hasInk = true;
      } else {
        placed.inkLeft = std::min(placed.inkLeft, left);
        placed.inkRight = std::max(placed.inkRight, right);
        placed.inkBottom = std::min<int64_t>(placed.inkBottom, glyph.YMin);
        placed.inkTop = std::max<int64_t>(placed.inkTop, glyph.YMax);
      }
    }
    pen += glyph.Advance;
  }
  placed.advance = pen;
  return placed;
}

}  // namespace

double PointsToPixels(double points, double dotsPerInch) {
  return points * dotsPerInch / 72.0;
}

TextExtent MeasureText(const Font& font, std::string_view utf8, double sizePx) {
  TextExtent extent;
  // An unusable size returns the zeroed extent without shaping anything.
  if (!UsableSize(sizePx)) return extent;
  const PlacedGlyphs placed = Place(font, utf8);
  const FontMetrics& m = font.Metrics();
  // For example 16 px with 2048 units per em gives 1/128 px per unit, so an advance of 1050 units
  // measures about 8.2 px.
  const double scale = sizePx / m.UnitsPerEm;
  extent.Advance = static_cast<double>(placed.advance) * scale;
  // Clamping keeps Ascent and Descent at zero or above whatever signs the font's metrics carry.
  extent.Ascent = std::max(0.0, m.Ascender * scale);
  extent.Descent = std::max(0.0, -m.Descender * scale);
  extent.HasInk = placed.hasInk;
  if (placed.hasInk) {
    extent.InkLeft = static_cast<double>(placed.inkLeft) * scale;
    extent.InkRight = static_cast<double>(placed.inkRight) * scale;
    extent.InkBottom = static_cast<double>(placed.inkBottom) * scale;
    extent.InkTop = static_cast<double>(placed.inkTop) * scale;
  }
  return extent;
}

LaidOutText LayOutText(const Font& font, std::string_view utf8, const TextStyle& style, PathPoint anchor) {
  LaidOutText out;
  const PlacedGlyphs placed = Place(font, utf8);
  // Text is filled before the style checks, so a text that cannot be drawn still reports the
  // characters it would show, with an empty path.
  out.Text = EncodeUtf8(placed.codePoints);
  if (!UsableSize(style.SizePx) || !std::isfinite(style.AngleDegrees) || !std::isfinite(anchor.X) ||
      !std::isfinite(anchor.Y)) {
    return out;
  }
  const FontMetrics& m = font.Metrics();
  const double scale = style.SizePx / m.UnitsPerEm;
  const double advance = static_cast<double>(placed.advance);
  // The anchor offsets are in font units: Centre moves the text left by half its advance (525 for
  // 1050), and Bottom's negative descender raises the text so that the descender line meets the
  // anchor.
  const double dx = style.Horizontal == HorizontalAnchor::Left     ? 0.0
                    : style.Horizontal == HorizontalAnchor::Centre ? advance / 2
                                                                   : advance;
  const double dy = style.Vertical == VerticalAnchor::Baseline ? 0.0
                    : style.Vertical == VerticalAnchor::Middle ? m.CapHeight / 2.0
                    : style.Vertical == VerticalAnchor::Top    ? m.Ascender
                                                               : m.Descender;
  double sine, cosine;
  SinCosDegrees(style.AngleDegrees, sine, cosine);
  // Font units relative to the anchor, y upward, to picture pixels.
  const auto toPicture = [&](double u, double v) {
    const double x = (u - dx) * scale, y = (v - dy) * scale;
    // The offset point is scaled, turned counter-clockwise with y upward, then flipped, because
    // picture y grows downward. At 90 degrees an offset of (10, 0) px lands at (anchor.X, anchor.Y
    // - 10), straight up the picture.
    return PathPoint{anchor.X + (x * cosine - y * sine), anchor.Y - (x * sine + y * cosine)};
  };

  // Up to the bound on points, which only a hostile font reaches; glyphs past it keep their
  // place but draw nothing.
  size_t points = 0, verbs = 0;
  size_t drawn = 0;
  // The first pass counts only whole glyphs that fit under kMaxTextPoints, so a glyph is never cut
  // partway and both reserves are exact for the copy below.
  for (; drawn < placed.glyphs.size(); ++drawn) {
    const FontGlyph& glyph = *placed.glyphs[drawn].Glyph;
    if (points + glyph.Points.size() > kMaxTextPoints) break;
    points += glyph.Points.size();
    verbs += glyph.Verbs.size();
  }
  out.Path.Points.reserve(points);
  out.Path.Verbs.reserve(verbs);
  for (size_t k = 0; k < drawn; ++k) {
    const FontGlyph& glyph = *placed.glyphs[k].Glyph;
    const double pen = static_cast<double>(placed.pens[k]);
    out.Path.Verbs.insert(out.Path.Verbs.end(), glyph.Verbs.begin(), glyph.Verbs.end());
    // The pen is added in font units before toPicture scales, so kerning and advances turn with
    // the glyphs.
    for (const FontPoint& p : glyph.Points) out.Path.Points.push_back(toPicture(pen + p.X, p.Y));
  }

  out.HasInk = placed.hasInk;
  if (placed.hasInk) {
    const double left = static_cast<double>(placed.inkLeft), right = static_cast<double>(placed.inkRight);
    const double bottom = static_cast<double>(placed.inkBottom), top = static_cast<double>(placed.inkTop);
    // The corners are turned with the text, giving a turned rectangle; BoundsMin and BoundsMax are
    // the upright box around those four points.
    out.InkCorners = {toPicture(left, bottom), toPicture(right, bottom), toPicture(right, top),
                      toPicture(left, top)};
    out.BoundsMin = out.BoundsMax = out.InkCorners[0];
    for (const PathPoint& c : out.InkCorners) {
      out.BoundsMin = {std::min(out.BoundsMin.X, c.X), std::min(out.BoundsMin.Y, c.Y)};
      out.BoundsMax = {std::max(out.BoundsMax.X, c.X), std::max(out.BoundsMax.Y, c.Y)};
    }
  }
  return out;
}

}  // namespace axo
