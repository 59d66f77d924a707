/*
 * Lays out and paints the frame around a surface picture: the projected box of all samples with
 * its edges, axes, tick marks and labels, a title and a colour bar. FigureInputOf gathers the box
 * of the samples and the bar's range from the grids. FigureRoom estimates the margins the frame
 * needs without the projection. LayOutFigure then places everything into a FigureFrame through
 * Layout, which keeps each text clear of texts taken before it and of the box's projected hull.
 * DrawFigureBack paints the solid far lines, and DrawFigureFront the faint near edges, colour
 * strips, front lines and texts, so a caller can paint between the two.
 */
#include "scene/figure_frame.h"

#include <algorithm>
#include <cmath>

#include "scene/ticks.h"
#include "text/text_raster.h"

namespace axo {
namespace {

// A view component below this counts as none: the faces across it are seen edge on.
constexpr long double kEdgeOn = 1e-9L;
// How far a text may be pushed away from the box, in steps of a quarter of the text size.
constexpr int kPushSteps = 160;

struct Rect {
  double X0, Y0, X1, Y1;
};

Rect RectOf(const LaidOutText& text, double pad) {
  return {text.BoundsMin.X - pad, text.BoundsMin.Y - pad, text.BoundsMax.X + pad, text.BoundsMax.Y + pad};
}

// Strict on every side: rectangles that only share an edge do not overlap, so texts exactly pad
// apart may touch.
bool Overlap(const Rect& a, const Rect& b) {
  return a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
}

PathPoint Plus(PathPoint p, PathPoint d, double t) {
  return {p.X + d.X * t, p.Y + d.Y * t};
}

// The z component of (a - o) x (b - o): its sign tells on which side of line o-a the point b lies,
// and zero means the three points are collinear.
double Cross(PathPoint o, PathPoint a, PathPoint b) {
  return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// The convex hull, counter-clockwise in the picture's turning sense of the cross product.
std::vector<PathPoint> Hull(std::vector<PathPoint> points) {
  // Monotone chain: points are sorted by x then y, and duplicates are removed so that no
  // zero-length edge reaches the cross products.
  std::sort(points.begin(), points.end(),
            [](const PathPoint& a, const PathPoint& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  // One or two distinct points are returned as a point or a segment.
  if (points.size() < 3) return points;
  // An upper bound that the two chains together cannot exceed, so writing by index needs no
  // checks.
  std::vector<PathPoint> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The upper chain runs back from the second-last point; lower = k + 1 keeps it from popping
  // points of the lower chain.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The last point pushed repeats the first, so it is dropped.
  hull.resize(k - 1);
  return hull;
}

// Whether a rectangle and a convex polygon (or a segment, or a point) share inner points: no
// side of either separates them.
bool Overlap(const Rect& r, const std::vector<PathPoint>& hull) {
  // Take passes an empty hull, so that only the texts taken before are checked.
  if (hull.empty()) return false;
  double minX = hull[0].X, maxX = minX, minY = hull[0].Y, maxY = minY;
  for (const PathPoint& p : hull) {
    minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
  }
  // Separate bounding boxes reject cheaply, and this test also covers the rectangle's own two
  // axes, so only the hull's edge normals remain to be tried.
  if (maxX <= r.X0 || minX >= r.X1 || maxY <= r.Y0 || minY >= r.Y1) return false;
  const std::array<PathPoint, 4> corners{PathPoint{r.X0, r.Y0}, PathPoint{r.X1, r.Y0}, PathPoint{r.X1, r.Y1},
                                         PathPoint{r.X0, r.Y1}};
  for (size_t i = 0; i < hull.size(); ++i) {
    const PathPoint a = hull[i], b = hull[(i + 1) % hull.size()];
    const PathPoint normal{a.Y - b.Y, b.X - a.X};
    const auto along = [&](const PathPoint& p) { return normal.X * p.X + normal.Y * p.Y; };
    double lowHull = along(hull[0]), highHull = lowHull;
    for (const PathPoint& p : hull)
      lowHull = std::min(lowHull, along(p)), highHull = std::max(highHull, along(p));
    double lowRect = along(corners[0]), highRect = lowRect;
    for (const PathPoint& p : corners)
      lowRect = std::min(lowRect, along(p)), highRect = std::max(highRect, along(p));
    // Separating-axis test: projections that only meet at one value count as apart, the same rule
    // as for two rectangles.
    if (highHull <= lowRect || highRect <= lowHull) return false;
  }
  return true;
}

// A straight line of the given width from a to b, its ends squared off half the width beyond
// them, as a closed contour. Every contour turns the same way, so the union fills under the
// non-zero rule where lines cross.
void AddLine(TextPath& path, PathPoint a, PathPoint b, double width) {
  const double length = std::hypot(b.X - a.X, b.Y - a.Y);
  // The negated comparison also rejects NaN, so a degenerate or non-finite line adds nothing.
  if (!(length > 1e-9) || !std::isfinite(length)) return;
  const PathPoint u{(b.X - a.X) / length * width / 2, (b.Y - a.Y) / length * width / 2};
  const PathPoint n{-u.Y, u.X};
  // u is half the width along the line and n is u turned a quarter. For a = (0,0), b = (10,0) and
  // width 2, the corners are (-1,1), (11,1), (11,-1), (-1,-1).
  const PathPoint from = Plus(a, u, -1), to = Plus(b, u, 1);
  path.Verbs.insert(path.Verbs.end(),
                    {PathVerb::Move, PathVerb::Line, PathVerb::Line, PathVerb::Line, PathVerb::Close});
  path.Points.insert(path.Points.end(),
                     {Plus(from, n, 1), Plus(to, n, 1), Plus(to, n, -1), Plus(from, n, -1)});
}

void AddDashedLine(TextPath& path, PathPoint a, PathPoint b, double width, double dash) {
  const double length = std::hypot(b.X - a.X, b.Y - a.Y);
  if (!(length > 1e-9) || !std::isfinite(length)) return;
  const PathPoint d{(b.X - a.X) / length, (b.Y - a.Y) / length};
  // Dashes and gaps of equal length start at a, and the last dash is cut at b. For length 10 and
  // dash 4 the dashes are [0,4] and [8,10], each given AddLine's squared ends.
  for (double at = 0; at < length; at += 2 * dash)
    AddLine(path, Plus(a, d, at), Plus(a, d, std::min(at + dash, length)), width);
}

// Where a text goes beside a point when it is pushed along a direction: the side of the text
// that faces the point.
TextStyle StyleFacing(PathPoint outward, double size) {
  TextStyle style;
  style.SizePx = size;
  constexpr double kSlant = 0.38;  // about 22 degrees off an axis still counts as along it
  // outward is read as a unit vector with y down: pushing right anchors the text's left side, and
  // pushing down anchors its top, so the text extends away from the point.
  style.Horizontal = outward.X > kSlant    ? HorizontalAnchor::Left
                     : outward.X < -kSlant ? HorizontalAnchor::Right
                                           : HorizontalAnchor::Centre;
  style.Vertical = outward.Y > kSlant    ? VerticalAnchor::Top
                   : outward.Y < -kSlant ? VerticalAnchor::Bottom
                                         : VerticalAnchor::Middle;
  return style;
}

// The sizes the layout takes from the text size.
struct Spacing {
  double Text, Title, Tick, Gap, Line, Dash;
  explicit Spacing(double px)
      : Text(px),
        Title(1.25 * px),
        Tick(0.5 * px),
        Gap(0.35 * px),
        Line(std::max(1.0, px / 12)),
        Dash(0.4 * px) {}
};

// The ticks an axis of this range asks for.
AxisTicks TicksOf(const SceneOptions& options, double lo, double hi) {
  // kTicksNone gives an empty set; any other value goes to NiceTicks as its request.
  if (options.Ticks == kTicksNone) return {};
  return NiceTicks(lo, hi, options.Ticks);
}

const std::string& NameOf(const SceneOptions& options, int axis) {
  // Axis 0 names x, 1 names y, and any other number z.
  return axis == 0 ? options.XLabel : axis == 1 ? options.YLabel : options.ZLabel;
}

// Keeps every other label, then every fourth, ... until neighbours no longer overlap.
std::vector<LaidOutText> Thinned(std::vector<LaidOutText> labels, double pad) {
  // stride doubles each round, and labels stride apart are checked as neighbours. With five labels
  // cleared at stride 2, labels 0, 2 and 4 are kept.
  for (size_t stride = 1; stride < labels.size(); stride *= 2) {
    bool clear = true;
    for (size_t k = stride; k < labels.size() && clear; k += stride) {
      clear = !Overlap(RectOf(labels[k - stride], pad), RectOf(labels[k], pad));
    }
    if (!clear) continue;
    std::vector<LaidOutText> kept;
    for (size_t k = 0; k < labels.size(); k += stride) kept.push_back(std::move(labels[k]));
    return kept;
  }
  // No stride below the count was clear: only the first label stays, and an empty list stays
  // empty.
  if (labels.size() > 1) labels.resize(1);
  return labels;
}

// Places texts, lines and strips into the frame it was given. The frame's texts are what later
// texts are checked against, so the order of calls (title, bar, axes) gives earlier items the
// place. Axes sets hull_ and centre_, which Ends and Ticks then read.
class Layout {
 public:
  Layout(const SceneOptions& options, const Font& font, FigureFrame& frame)
      : options_(options), font_(font), frame_(frame), space_(FigureTextPixels(options)) {}

  // A text is taken when it overlaps none taken before.
  bool Take(LaidOutText text) {
    // A text without ink, such as an empty string, is refused like a blocked one.
    if (!text.HasInk) return false;
    if (Blocked(text, {}, space_.Gap / 4)) return false;
    frame_.Texts.push_back(std::move(text));
    return true;
  }

  // Whether a text would meet the hull or come within pad of a text taken before.
  bool Blocked(const LaidOutText& text, const std::vector<PathPoint>& hull, double pad) const {
    // The candidate is not padded, while each text taken before is padded by pad, so a text taken
    // stays at least pad away from the others.
    const Rect r = RectOf(text, 0);
    if (Overlap(r, hull)) return true;
    for (const LaidOutText& other : frame_.Texts) {
      if (Overlap(r, RectOf(other, pad))) return true;
    }
    return false;
  }

  void Title(int32_t width) {
    if (options_.Title.empty()) return;
    TextStyle style;
    style.SizePx = space_.Title;
    style.Horizontal = HorizontalAnchor::Centre;
    style.Vertical = VerticalAnchor::Top;
    // Anchored at its top centre, one gap below the picture's top edge.
    Take(LayOutText(font_, options_.Title, style, {width / 2.0, space_.Gap}));
  }

  void Bar(const ColourBarSource& bar, int32_t width, int32_t height) {
    const AxisTicks ticks = TicksOf(options_, bar.Low, bar.High);
    double labelWidth = 0;
    for (const std::string& label : ticks.Labels)
      labelWidth = std::max(labelWidth, MeasureText(font_, label, space_.Text).Advance);
    const int32_t barWidth = static_cast<int32_t>(std::lround(space_.Text));
    const int32_t barHeight = static_cast<int32_t>(std::lround(0.6 * height));
    // The bar is one text size wide and 60% of the height, centred vertically, with room on its
    // right for half a text size, the widest label, a gap and a tick. For width 800, text 20 and
    // labels 40 wide: x1 = 733 and x0 = 713.
    const int32_t x1 =
        width - static_cast<int32_t>(std::lround(space_.Text / 2 + labelWidth + space_.Gap + space_.Tick));
    const int32_t x0 = x1 - barWidth;
    const int32_t y0 = (height - barHeight) / 2, y1 = y0 + barHeight;
    for (int32_t y = y0; y < y1; ++y) {
      // Each row takes the map at its centre, with 0 at the bottom and 1 at the top: for barHeight
      // 300 the bottom row gets 0.5/300.
      const Rgb colour = MapColour(bar.Map, (y1 - y - 0.5L) / barHeight);
      // A row of the same colour as the strip just above it extends that strip instead of starting
      // one.
      if (!frame_.Strips.empty() && frame_.Strips.back().Color == colour && frame_.Strips.back().Y1 == y) {
        frame_.Strips.back().Y1 = y + 1;
      } else {
        frame_.Strips.push_back({x0, y, x1, y + 1, colour});
      }
    }
    const PathPoint corners[] = {
        {1.0 * x0, 1.0 * y0}, {1.0 * x1, 1.0 * y0}, {1.0 * x1, 1.0 * y1}, {1.0 * x0, 1.0 * y1}};
    for (int k = 0; k < 4; ++k) AddLine(frame_.Front, corners[k], corners[(k + 1) % 4], space_.Line);
    // The name first: a tick label is easier to miss than the name of what the bar shows.
    TextStyle over;
    over.SizePx = space_.Text;
    over.Horizontal = HorizontalAnchor::Centre;
    over.Vertical = VerticalAnchor::Bottom;
    const double nameWidth = MeasureText(font_, bar.Name, space_.Text).Advance;
    // Centred over the bar, but moved left when its half width would pass the picture's right
    // side.
    Take(LayOutText(font_, bar.Name, over,
                    {std::min((x0 + x1) / 2.0, width - nameWidth / 2), y0 - space_.Tick}));
    std::vector<LaidOutText> labels;
    TextStyle style = StyleFacing({1, 0}, space_.Text);
    for (size_t k = 0; k < ticks.Values.size(); ++k) {
      // A bar with no range puts every tick at its middle, and tick values outside the range are
      // clamped to the bar's ends.
      const double t = bar.High > bar.Low ? (ticks.Values[k] - bar.Low) / (bar.High - bar.Low) : 0.5;
      const double y = y1 - std::clamp(t, 0.0, 1.0) * barHeight;
      AddLine(frame_.Front, {1.0 * x1, y}, {x1 + space_.Tick, y}, space_.Line);
      labels.push_back(LayOutText(font_, ticks.Labels[k], style, {x1 + space_.Tick + space_.Gap, y}));
    }
    for (LaidOutText& label : Thinned(std::move(labels), space_.Gap / 4)) Take(std::move(label));
  }

  void Axes(const TDraw3D& draw, const SpaceBox& box) {
    std::array<PathPoint, 8> corners{};
    for (int k = 0; k < 8; ++k) {
      TPoint3D p{};
      p.X = box.At(k, 0), p.Y = box.At(k, 1), p.Z = box.At(k, 2);
      const TExtendedPlanePoint e = draw.ProjectExtended(p);
      // Curves run through pixel centres: a point at pixel k lies at k + 0.5.
      corners[k] = {static_cast<double>(draw.ExactPixelX(static_cast<double>(e.U))) + 0.5,
                    static_cast<double>(draw.ExactPixelY(static_cast<double>(e.V))) + 0.5};
      // If any corner does not project to a finite point, the frame gets no corners, box edges or
      // axes, and hull_ stays empty.
      if (!std::isfinite(corners[k].X) || !std::isfinite(corners[k].Y)) return;
    }
    frame_.Corners = corners;
    hull_ = Hull({corners.begin(), corners.end()});
    centre_ = {0, 0};
    for (const PathPoint& c : corners) centre_ = Plus(centre_, c, 1.0 / 8);

    // The faces farthest from the viewer: across each axis, the side the viewer looks away from.
    const Vector3 toward = TowardViewer(draw);
    std::array<bool, 3> far{};
    for (int c = 0; c < 3; ++c) far[c] = toward[c] < -kEdgeOn;

    const bool boxed = options_.Axes == static_cast<int>(AxesStyle::Box);
    for (int axis = 0; axis < 3; ++axis) {
      // Each axis has four parallel edges, told apart by the low or high side along the other two
      // axes b and c.
      for (int sides = 0; sides < 4 && boxed; ++sides) {
        const int b = (axis + 1) % 3, c = (axis + 2) % 3;
        const bool atMaxB = sides & 1, atMaxC = sides & 2;
        const PathPoint from = corners[CornerOf(axis, b, atMaxB, c, atMaxC, false)];
        const PathPoint to = corners[CornerOf(axis, b, atMaxB, c, atMaxC, true)];
        // An edge on a far face, across b or across c, is drawn solid on Back. An edge between two
        // near faces is dashed on FrontEdges, which is painted in the faint colour.
        if (atMaxB == far[b] || atMaxC == far[c]) {
          AddLine(frame_.Back, from, to, space_.Line);
        } else {
          AddDashedLine(frame_.FrontEdges, from, to, space_.Line, space_.Dash);
        }
      }
    }
    // x and y along the far face across z; z on the left one of its two outline edges.
    std::array<AxisPlacement, 3> placed{};
    for (int axis = 0; axis < 2; ++axis) {
      placed[axis].Axis = axis;
      placed[axis].AtMax[1 - axis] = !far[1 - axis];
      placed[axis].AtMax[2] = far[2];
    }
    AxisPlacement left, right;
    left.Axis = right.Axis = 2;
    left.AtMax[0] = far[0], left.AtMax[1] = !far[1];
    right.AtMax[0] = !far[0], right.AtMax[1] = far[1];
    Ends(left, corners);
    Ends(right, corners);
    // z takes whichever of its two candidate edges lies further left by mean x; a tie goes to
    // left.
    placed[2] = left.From.X + left.To.X <= right.From.X + right.To.X ? left : right;
    for (AxisPlacement& axis : placed) {
      Ends(axis, corners);
      if (std::hypot(axis.To.X - axis.From.X, axis.To.Y - axis.From.Y) < 1) continue;  // seen end on
      // In the box style the axis edges are already among the box's edges; otherwise each axis
      // gets its own solid line.
      if (!boxed) AddLine(frame_.Back, axis.From, axis.To, space_.Line);
      Ticks(axis, box);
      frame_.Axes.push_back(axis);
    }
  }

 private:
  // Bit n of a corner index is set when the corner is at the high end of axis n. Axis 0 with b = 1
  // high, c = 2 low and upper set gives 1 | 2 = 3.
  static int CornerOf(int axis, int b, bool atMaxB, int c, bool atMaxC, bool upper) {
    return (upper ? 1 << axis : 0) | (atMaxB ? 1 << b : 0) | (atMaxC ? 1 << c : 0);
  }

  // From takes the placement's low or high side on the other two axes and the low end of this
  // axis; To sets only this axis's bit. Outward becomes the unit normal turned away from centre_.
  void Ends(AxisPlacement& axis, const std::array<PathPoint, 8>& corners) const {
    int lower = 0;
    for (int c = 0; c < 3; ++c) {
      if (c != axis.Axis && axis.AtMax[c]) lower |= 1 << c;
    }
    axis.From = corners[lower];
    axis.To = corners[lower | 1 << axis.Axis];
    const double length = std::hypot(axis.To.X - axis.From.X, axis.To.Y - axis.From.Y);
    if (!(length > 0)) return;
    PathPoint n{-(axis.To.Y - axis.From.Y) / length, (axis.To.X - axis.From.X) / length};
    const PathPoint mid{(axis.From.X + axis.To.X) / 2, (axis.From.Y + axis.To.Y) / 2};
    const double side = (mid.X - centre_.X) * n.X + (mid.Y - centre_.Y) * n.Y;
    // The tolerance grows with the edge's length, so a long edge through the centre is still
    // treated as through it.
    if (std::fabs(side) < 1e-9 * (1 + length)) {
      // An edge through the middle of the picture of the box: its labels go below it, or left.
      if (n.Y < 0 || (n.Y == 0 && n.X > 0)) n = {-n.X, -n.Y};
    } else if (side < 0) {
      n = {-n.X, -n.Y};
    }
    axis.Outward = n;
  }

  // The tick marks and labels of an axis, pushed out until they clear the box, then its name
  // beyond them.
  void Ticks(const AxisPlacement& axis, const SpaceBox& box) {
    const double lo = box.Min[axis.Axis], hi = box.Max[axis.Axis];
    const AxisTicks ticks = TicksOf(options_, lo, hi);
    const TextStyle style = StyleFacing(axis.Outward, space_.Text);
    std::vector<PathPoint> at;
    for (const double value : ticks.Values) {
      // Each tick sits at its value's clamped fraction from From to To; an axis with no range puts
      // all of them at the middle.
      const double t = hi > lo ? std::clamp((value - lo) / (hi - lo), 0.0, 1.0) : 0.5;
      at.push_back(Plus(axis.From, {axis.To.X - axis.From.X, axis.To.Y - axis.From.Y}, t));
      AddLine(frame_.Front, at.back(), Plus(at.back(), axis.Outward, space_.Tick), space_.Line);
    }
    std::vector<LaidOutText> labels;
    // Each step moves all labels together a quarter text size further out, and the first distance
    // at which none meets the hull is kept. If all 161 distances fail, labels stay empty and none
    // is placed.
    for (int step = 0; step <= kPushSteps && !at.empty(); ++step) {
      const double distance = space_.Tick + space_.Gap + step * space_.Text / 4;
      labels.clear();
      bool clear = true;
      for (size_t k = 0; k < at.size(); ++k) {
        labels.push_back(LayOutText(font_, ticks.Labels[k], style, Plus(at[k], axis.Outward, distance)));
        // Only the hull is checked here; texts taken before are checked afterwards by Take, label
        // by label.
        clear = clear && !Overlap(RectOf(labels.back(), 0), hull_);
      }
      if (clear) break;
      labels.clear();
    }
    for (LaidOutText& label : Thinned(std::move(labels), space_.Gap / 4)) Take(std::move(label));

    const PathPoint mid{(axis.From.X + axis.To.X) / 2, (axis.From.Y + axis.To.Y) / 2};
    for (int step = 0; step <= kPushSteps; ++step) {
      const double distance = space_.Tick + space_.Gap + step * space_.Text / 4;
      LaidOutText name =
          LayOutText(font_, NameOf(options_, axis.Axis), style, Plus(mid, axis.Outward, distance));
      // A name without ink ends the search at once, leaving the axis unnamed.
      if (!name.HasInk) return;
      // A name keeps a wider gap, so that it does not read as part of a label.
      if (!Blocked(name, hull_, space_.Gap)) {
        // Already checked against the hull and the other texts with a whole gap, so it goes in
        // without Take.
        frame_.Texts.push_back(std::move(name));
        return;
      }
    }
  }

  const SceneOptions& options_;
  const Font& font_;
  FigureFrame& frame_;
  Spacing space_;
  std::vector<PathPoint> hull_;
  PathPoint centre_{0, 0};
};

void Fill(TDraw3D& draw, const TextPath& path, const Rgb& c) {
  // An empty path is skipped instead of being passed to FillPath.
  if (!path.Verbs.empty()) FillPath(RasterOf(draw), path, c.R, c.G, c.B);
}

}  // namespace

bool HasFigure(const SceneOptions& options) {
  return options.Axes != static_cast<int>(AxesStyle::None) || !options.Title.empty() || options.Colorbar;
}

FontLoad FigureFont(const SceneOptions& options) {
  return SharedFont(options.Font);
}

void SpaceBox::Add(const TPoint3D& p) {
  // A sample with any coordinate that is not finite is left out, and the first finite sample sets
  // Min and Max outright.
  if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) return;
  const std::array<double, 3> q{p.X, p.Y, p.Z};
  for (int c = 0; c < 3; ++c) {
    Min[c] = Empty ? q[c] : std::min(Min[c], q[c]);
    Max[c] = Empty ? q[c] : std::max(Max[c], q[c]);
  }
  Empty = false;
}

SpaceBox SurfacesBox(std::span<const SurfaceGrid* const> grids) {
  SpaceBox box;
  for (const SurfaceGrid* grid : grids) {
    // Both the grid's points and the second sweep's extra columns count.
    for (const TPoint3D& p : grid->Points) box.Add(p);
    for (const TPoint3D& p : grid->MorePoints) box.Add(p);
  }
  return box;
}

std::optional<ColourBarSource> ColourBarOf(const SurfaceFill& fill, Colormap map, const SurfaceGrid& grid,
                                           const std::string& name) {
  using Kind = SurfaceFill::Kind;
  // Only a fill by z, r or s gives a bar.
  if (fill.What != Kind::Z && fill.What != Kind::R && fill.What != Kind::S) return std::nullopt;
  std::optional<ColourBarSource> bar;
  // Only the CountR by CountS samples of the grid count, so points past a stop and MorePoints do
  // not widen the range. With no finite value there is no bar.
  for (int i = 0; i < grid.CountR; ++i) {
    for (int j = 0; j < grid.CountS; ++j) {
      const double v = fill.What == Kind::R   ? grid.R[static_cast<size_t>(i)]
                       : fill.What == Kind::S ? grid.S[static_cast<size_t>(j)]
                                              : grid.At(i, j).Z;
      if (!std::isfinite(v)) continue;
      if (!bar) bar = ColourBarSource{map, v, v, name};
      bar->Low = std::min(bar->Low, v);
      bar->High = std::max(bar->High, v);
    }
  }
  return bar;
}

// What the figure's frame is drawn around: the box of every sample, and the colour map of the
// first surface filled by one, over the range its fill maps.
FigureInput FigureInputOf(const Settings& picture,
                          std::span<const std::shared_ptr<const SurfaceGrid>> grids) {
  FigureInput input;
  std::vector<const SurfaceGrid*> all;
  for (const auto& grid : grids) all.push_back(grid.get());
  input.Box = SurfacesBox(all);
  // Stops at the first surface that yields a bar, so later surfaces never set it.
  for (size_t k = 0; k < grids.size() && !input.Bar; ++k) {
    const SceneOptions surface = SurfaceSettings(picture, k).Options;
    // A z fill is named by the picture's z label and an r fill by "r"; "s" covers every other
    // fill, but ColourBarOf gives a bar only to an s fill among them.
    const std::string name = surface.Fill.What == SurfaceFill::Kind::Z   ? picture.Options.ZLabel
                             : surface.Fill.What == SurfaceFill::Kind::R ? "r"
                                                                         : "s";
    input.Bar = ColourBarOf(surface.Fill, static_cast<Colormap>(surface.Colormap), *grids[k], name);
  }
  return input;
}

void AddFigureBox(const TDraw3D& draw, const SceneOptions& options, const FigureInput& input,
                  ProjectedBox& box) {
  // The eight corners of the sample box are added in the projection's plane coordinates, so the
  // box of the frame is measured with the surfaces.
  if (options.Axes == static_cast<int>(AxesStyle::None) || input.Box.Empty) return;
  for (int k = 0; k < 8; ++k) {
    TPoint3D corner{};
    corner.X = input.Box.At(k, 0), corner.Y = input.Box.At(k, 1), corner.Z = input.Box.At(k, 2);
    const TExtendedPlanePoint e = draw.ProjectExtended(corner);
    box.Add(e.U, e.V);
  }
}

double FigureTextPixels(const SceneOptions& options) {
  if (options.FontSize > 0) return options.FontSize;
  // Without a set size, one fortieth of the height kept within 8 to 48: a picture 600 pixels high
  // gives 15.
  return std::clamp(options.Height / 40.0, 8.0, 48.0);
}

PictureMargins FigureRoom(const SceneOptions& options, const Font& font, const FigureInput& input) {
  const Spacing space(FigureTextPixels(options));
  const TextExtent line = MeasureText(font, "0", space.Text);
  const double lineHeight = line.Ascent + line.Descent;
  PictureMargins room;
  // The first two margins hold a tick, the widest tick label, the widest name and three gaps; the
  // last two hold a tick, two lines and three gaps.
  if (options.Axes != static_cast<int>(AxesStyle::None) && !input.Box.Empty) {
    double labelWidth = 0, nameWidth = 0;
    for (int axis = 0; axis < 3; ++axis) {
      for (const std::string& label : TicksOf(options, input.Box.Min[axis], input.Box.Max[axis]).Labels)
        labelWidth = std::max(labelWidth, MeasureText(font, label, space.Text).Advance);
      nameWidth = std::max(nameWidth, MeasureText(font, NameOf(options, axis), space.Text).Advance);
    }
    const double side = space.Tick + labelWidth + nameWidth + 3 * space.Gap;
    const double across = space.Tick + 2 * lineHeight + 3 * space.Gap;
    room = {side, side, across, across};
  }
  // The title's line, scaled by 1.25, plus a gap above and below.
  if (!options.Title.empty()) room.Top += lineHeight * space.Title / space.Text + 2 * space.Gap;
  if (options.Colorbar && input.Bar) {
    double labelWidth = MeasureText(font, input.Bar->Name, space.Text).Advance / 2;
    for (const std::string& label : TicksOf(options, input.Bar->Low, input.Bar->High).Labels)
      labelWidth = std::max(labelWidth, MeasureText(font, label, space.Text).Advance);
    // Covers at least what Bar uses on the right: 1.5 text sizes, the widest label or half the
    // name, a tick and a gap.
    room.Right += 2 * space.Text + labelWidth + space.Tick + 2 * space.Gap;
  }
  return room;
}

FigureFrame LayOutFigure(const TDraw3D& draw, const SceneOptions& options, const Font& font,
                         const FigureInput& input) {
  FigureFrame frame;
  const Rgb& b = options.Background;
  // Luma weights times 1000: a background below 128 in luma counts as dark and gets white ink, any
  // other gets black.
  const bool dark = 299 * b.R + 587 * b.G + 114 * b.B < 128000;
  frame.Ink = dark ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  const auto half = [](uint8_t p, uint8_t q) { return static_cast<uint8_t>((p + q) / 2); };
  // Faint is the midpoint of ink and background in each channel: black ink on white gives 127.
  frame.Faint = {half(frame.Ink.R, b.R), half(frame.Ink.G, b.G), half(frame.Ink.B, b.B)};
  Layout layout(options, font, frame);
  // Title, bar, axes: each Take checks against texts placed earlier, so the title wins over bar
  // texts, and both over axis texts.
  layout.Title(draw.ImageWidth());
  if (options.Colorbar && input.Bar) layout.Bar(*input.Bar, draw.ImageWidth(), draw.ImageHeight());
  if (options.Axes != static_cast<int>(AxesStyle::None) && !input.Box.Empty) layout.Axes(draw, input.Box);
  return frame;
}

void DrawFigureBack(TDraw3D& draw, const FigureFrame& frame) {
  Fill(draw, frame.Back, frame.Ink);
}

void DrawFigureFront(TDraw3D& draw, const FigureFrame& frame) {
  Fill(draw, frame.FrontEdges, frame.Faint);
  for (const ColourStrip& strip : frame.Strips) {
    // Strips are clipped to the image and written straight into it, three bytes per pixel in blue,
    // green, red order.
    for (int32_t y = std::max(strip.Y0, 0); y < std::min(strip.Y1, draw.ImageHeight()); ++y) {
      uint8_t* row = draw.ScanLine(y);
      for (int32_t x = std::max(strip.X0, 0); x < std::min(strip.X1, draw.ImageWidth()); ++x) {
        uint8_t* p = row + static_cast<size_t>(x) * 3;
        p[0] = strip.Color.B, p[1] = strip.Color.G, p[2] = strip.Color.R;
      }
    }
  }
  // Front comes after the strips, so the bar's outline and ticks lie on top of its colours, and
  // the texts come last.
  Fill(draw, frame.Front, frame.Ink);
  const RasterTarget target = RasterOf(draw);
  for (const LaidOutText& text : frame.Texts) FillText(target, text, frame.Ink.R, frame.Ink.G, frame.Ink.B);
}

}  // namespace axo
