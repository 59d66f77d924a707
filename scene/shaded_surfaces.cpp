// The fills go into a depth buffer of the whole picture (depths scaled to the scene's range and
// kept as doubles, with the triangle in front at each pixel), band by band on every core; every
// band takes the triangles in one order, so the picture does not depend on the threads. A curve
// is walked exactly as the plain drawing walks it, and a pixel of it is seen where no triangle
// lies in front, where the front one belongs to a cell the curve borders, or where the curve
// lies within that triangle's bias behind it.
#include "scene/shaded_surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "runtime/cancel.h"
#include "runtime/parallel.h"
#include "scene/depth_order.h"
#include "view/line_raster.h"

namespace axo {
namespace {

using Corner = std::array<double, 3>;  // picture x, picture y, depth (larger is farther)

// A triangle of the picture with what its pixels need.
struct Facet {
  std::array<Corner, 3> Corners;
  std::array<Rgb, 3> Colours;  // at each corner; the three alike when shading is flat
  uint32_t Surface = 0;
  uint32_t Cell = 0;
  double Bias = 0;  // how far a curve may lie behind it (scaled depth) and still be seen on it
};

constexpr uint32_t kNoFacet = std::numeric_limits<uint32_t>::max();
// Depths are scaled to [0, 1]; a curve gets this much slack beyond a triangle's bias.
constexpr double kDepthSlack = 1.0 / (1 << 20);

Vector3 Difference(const TPoint3D& a, const TPoint3D& b) {
  return {static_cast<long double>(a.X) - b.X, static_cast<long double>(a.Y) - b.Y,
          static_cast<long double>(a.Z) - b.Z};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

bool Finite(const Corner& c) {
  return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]);
}

// The colours of one surface's sides at its samples and triangles.
class SurfaceColours {
 public:
  SurfaceColours(const SurfaceLook& look, const SurfaceGrid& grid, const std::optional<Vector3>& light,
                 const Rgb& background)
      : look_(look), grid_(grid), light_(light), background_(background) {
    if (Mapped()) {
      bool any = false;
      for (int i = 0; i < grid.CountR; ++i) {
        for (int j = 0; j < grid.CountS; ++j) {
          const long double v = Value(i, j);
          if (!std::isfinite(v)) continue;
          low_ = any ? std::min(low_, v) : v;
          high_ = any ? std::max(high_, v) : v;
          any = true;
        }
      }
    }
  }

  // The colour of a triangle with these corners (i, j) seen from this side, lit by its normal.
  Rgb Flat(const std::array<std::pair<int, int>, 3>& at, bool front) const {
    if (Unfilled()) return background_;
    long double t = 0;
    for (const auto& [i, j] : at) t += Level(i, j);
    const TPoint3D &a = Point(at[0]), &b = Point(at[1]), &c = Point(at[2]);
    return Shade(Base(t / 3, front), Brightness(Cross(Difference(b, a), Difference(c, a)), light_));
  }

  // The colour at sample (i, j), seen from this side, lit by the normal that its neighbours give.
  Rgb AtSample(int i, int j, bool front) const {
    if (Unfilled()) return background_;
    const int i0 = std::max(i - 1, 0), i1 = std::min(i + 1, grid_.CountR - 1);
    const int j0 = std::max(j - 1, 0), j1 = std::min(j + 1, grid_.CountS - 1);
    const Vector3 alongR = Difference(grid_.At(i1, j), grid_.At(i0, j));
    const Vector3 alongS = Difference(grid_.At(i, j1), grid_.At(i, j0));
    return Shade(Base(Level(i, j), front), Brightness(Cross(alongR, alongS), light_));
  }

 private:
  bool Unfilled() const { return look_.Fill.What == SurfaceFill::Kind::None; }
  bool Mapped() const {
    const SurfaceFill::Kind k = look_.Fill.What;
    return k == SurfaceFill::Kind::Z || k == SurfaceFill::Kind::R || k == SurfaceFill::Kind::S;
  }
  const TPoint3D& Point(const std::pair<int, int>& at) const { return grid_.At(at.first, at.second); }
  long double Value(int i, int j) const {
    switch (look_.Fill.What) {
      case SurfaceFill::Kind::R:
        return grid_.R[static_cast<size_t>(i)];
      case SurfaceFill::Kind::S:
        return grid_.S[static_cast<size_t>(j)];
      default:
        return grid_.At(i, j).Z;
    }
  }
  // Where the sample lies on the colour map, 0 to 1; a surface of one level sits in the middle.
  long double Level(int i, int j) const {
    if (!Mapped()) return 0;
    if (!(high_ > low_)) return 0.5L;
    return (Value(i, j) - low_) / (high_ - low_);
  }
  Rgb Base(long double level, bool front) const {
    if (!front && look_.Back) return *look_.Back;
    return Mapped() ? MapColour(look_.Map, level) : look_.Fill.Colour;
  }

  const SurfaceLook& look_;
  const SurfaceGrid& grid_;
  std::optional<Vector3> light_;
  Rgb background_;
  long double low_ = 0, high_ = 0;
};

// The triangles of the surfaces that hide what lies behind them, with scaled depths.
std::vector<Facet> Facets(const TDraw3D& draw, std::span<const SurfaceLook> surfaces,
                          const PictureLook& picture, double low, double scale) {
  std::vector<Facet> facets;
  const std::optional<Vector3> light = LightDirection(draw, picture.Light);
  for (size_t s = 0; s < surfaces.size(); ++s) {
    const SurfaceLook& look = surfaces[s];
    const SurfaceGrid& grid = *look.Grid;
    if (look.Fill.What == SurfaceFill::Kind::None && !picture.Hidden) continue;
    const SurfaceColours colours(look, grid, light, picture.Background);
    const int cellsS = grid.CountS - 1;
    const std::vector<DepthTriangle> triangles = GridTriangles(draw, grid);
    // Made side by side in chunks, then taken in their order.
    std::vector<Facet> made(triangles.size());
    std::vector<uint8_t> kept(triangles.size(), 0);
    constexpr size_t kChunk = 4096;
    ParallelFor(static_cast<int>((triangles.size() + kChunk - 1) / kChunk), [&](int chunk) {
      const size_t end = std::min(triangles.size(), (static_cast<size_t>(chunk) + 1) * kChunk);
      for (size_t k = static_cast<size_t>(chunk) * kChunk; k < end; ++k) {
        const DepthTriangle& t = triangles[k];
        Facet& f = made[k];
        f.Corners = t.Corners;
        if (!Finite(f.Corners[0]) || !Finite(f.Corners[1]) || !Finite(f.Corners[2])) continue;
        const auto& [a, b, c] = f.Corners;
        const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        if (!(std::fabs(area) > 0)) continue;  // seen edge on: it covers no pixel centre
        for (Corner& corner : f.Corners) corner[2] = (corner[2] - low) * scale;
        f.Surface = static_cast<uint32_t>(s);
        f.Cell = t.Source / 2;
        const int i = static_cast<int>(f.Cell) / cellsS, j = static_cast<int>(f.Cell) % cellsS;
        // The halves of a cell as GridTriangles makes them.
        const std::array<std::pair<int, int>, 3> at =
            t.Source % 2 == 0 ? std::array<std::pair<int, int>, 3>{{{i, j}, {i + 1, j}, {i + 1, j + 1}}}
                              : std::array<std::pair<int, int>, 3>{{{i, j}, {i + 1, j + 1}, {i, j + 1}}};
        const bool front = t.Fill == kFrontSide;
        if (picture.Smooth) {
          for (int n = 0; n < 3; ++n) f.Colours[n] = colours.AtSample(at[n].first, at[n].second, front);
        } else {
          f.Colours.fill(colours.Flat(at, front));
        }
        // The depth the plane gains over a pixel and a half, but never more than the triangle's
        // own depth range: a sliver seen nearly edge on would otherwise hide nothing.
        const Corner &p = f.Corners[0], &q = f.Corners[1], &r = f.Corners[2];
        const double gx = ((q[2] - p[2]) * (r[1] - p[1]) - (r[2] - p[2]) * (q[1] - p[1])) / area;
        const double gy = ((r[2] - p[2]) * (q[0] - p[0]) - (q[2] - p[2]) * (r[0] - p[0])) / area;
        const double range = std::max({p[2], q[2], r[2]}) - std::min({p[2], q[2], r[2]});
        f.Bias = std::min(1.5 * (std::fabs(gx) + std::fabs(gy)), range) + kDepthSlack;
        kept[k] = 1;
      }
    });
    size_t taken = 0;
    for (size_t k = 0; k < made.size(); ++k) {
      if (kept[k]) made[taken++] = made[k];
    }
    made.resize(taken);
    if (facets.empty()) {
      facets = std::move(made);
    } else {
      facets.insert(facets.end(), made.begin(), made.end());
    }
  }
  return facets;
}

// The three edge functions of a pixel centre (x, y), each the doubled area it makes with the
// edge opposite a corner, positive inside when the area is.
std::array<double, 3> EdgeWeights(const Facet& f, double x, double y) {
  const auto edge = [&](const Corner& p, const Corner& q) {
    return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
  };
  return {edge(f.Corners[1], f.Corners[2]), edge(f.Corners[2], f.Corners[0]),
          edge(f.Corners[0], f.Corners[1])};
}

// The depth buffer of the whole picture: the nearest facet at each pixel centre.
class DepthBuffer {
 public:
  DepthBuffer(int32_t width, int32_t height, const std::vector<Facet>& facets)
      : width_(width),
        depth_(static_cast<size_t>(width) * static_cast<size_t>(height),
               std::numeric_limits<double>::infinity()),
        front_(depth_.size(), kNoFacet) {
    if (facets.empty()) return;
    // Each band takes the facets that reach its rows, in their order.
    const int bands = std::min<int>(height, 8 * WorkerCount());
    const auto bandOf = [&](double y) {
      const double row = std::clamp(std::floor(y - 0.5), 0.0, height - 1.0);
      return static_cast<int>(static_cast<int64_t>(row) * bands / height);
    };
    std::vector<std::vector<uint32_t>> reaching(static_cast<size_t>(bands));
    for (size_t k = 0; k < facets.size(); ++k) {
      const auto& [a, b, c] = facets[k].Corners;
      const double low = std::min({a[1], b[1], c[1]}), high = std::max({a[1], b[1], c[1]});
      if (!(high >= 0.5 && low <= height - 0.5)) continue;  // no pixel centre's row
      for (int band = bandOf(low); band <= bandOf(high); ++band)
        reaching[band].push_back(static_cast<uint32_t>(k));
    }
    ParallelFor(bands, [&](int band) {
      // The rows whose band bandOf gives.
      const int32_t top = static_cast<int32_t>((int64_t{height} * band + bands - 1) / bands);
      const int32_t bottom = static_cast<int32_t>((int64_t{height} * (band + 1) + bands - 1) / bands) - 1;
      size_t done = 0;
      for (const uint32_t k : reaching[band]) {
        if (++done % 4096 == 0) CancellationPoint();
        Fill(facets[k], k, top, bottom);
      }
    });
  }

  uint32_t Front(int32_t x, int32_t y) const { return front_[Index(x, y)]; }
  double Depth(int32_t x, int32_t y) const { return depth_[Index(x, y)]; }

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  void Fill(const Facet& f, uint32_t id, int32_t top, int32_t bottom) {
    const auto& [a, b, c] = f.Corners;
    const double minX = std::min({a[0], b[0], c[0]}), maxX = std::max({a[0], b[0], c[0]});
    const double minY = std::min({a[1], b[1], c[1]}), maxY = std::max({a[1], b[1], c[1]});
    // Pixel k's centre is k + 1/2.
    const double x0 = std::max(0.0, std::ceil(minX - 0.5)),
                 x1 = std::min<double>(width_ - 1, std::floor(maxX - 0.5));
    const double y0 = std::max<double>(top, std::ceil(minY - 0.5)),
                 y1 = std::min<double>(bottom, std::floor(maxY - 0.5));
    if (!(x0 <= x1 && y0 <= y1)) return;
    const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    const double sign = area > 0 ? 1 : -1;
    for (auto y = static_cast<int32_t>(y0); y <= static_cast<int32_t>(y1); ++y) {
      for (auto x = static_cast<int32_t>(x0); x <= static_cast<int32_t>(x1); ++x) {
        const std::array<double, 3> w = EdgeWeights(f, x + 0.5, y + 0.5);
        if (sign * w[0] < 0 || sign * w[1] < 0 || sign * w[2] < 0) continue;
        const double depth = (w[0] * a[2] + w[1] * b[2] + w[2] * c[2]) / area;
        const size_t at = Index(x, y);
        if (depth < depth_[at]) {
          depth_[at] = depth;
          front_[at] = id;
        }
      }
    }
  }

  int32_t width_;
  std::vector<double> depth_;
  std::vector<uint32_t> front_;
};

uint8_t Channel(double value) {
  return static_cast<uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

// The colour of a facet at a pixel centre: its own, or blended from its corners' by the pixel's
// place in it.
Rgb ColourAt(const Facet& f, int32_t x, int32_t y, bool smooth) {
  if (!smooth) return f.Colours[0];
  const std::array<double, 3> w = EdgeWeights(f, x + 0.5, y + 0.5);
  const double sum = w[0] + w[1] + w[2];
  const auto blend = [&](uint8_t Rgb::*channel) {
    return Channel(
        (w[0] * (f.Colours[0].*channel) + w[1] * (f.Colours[1].*channel) + w[2] * (f.Colours[2].*channel)) /
        sum);
  };
  return {blend(&Rgb::R), blend(&Rgb::G), blend(&Rgb::B)};
}

// Where a sample of a curve goes: its pixel, as the plain drawing rounds it, and its scaled depth.
struct CurvePoint {
  TPixelPoint Pixel{-1, -1};
  bool Placed = false;
  double Depth = 0;
};

std::vector<CurvePoint> CurvePoints(const TDraw3D& draw, const SurfaceGrid& grid, const Vector3& toward,
                                    double low, double scale) {
  const size_t count = static_cast<size_t>(grid.CountR) * static_cast<size_t>(grid.CountS);
  std::vector<CurvePoint> points(count);
  for (size_t k = 0; k < count; ++k) {
    const TPoint3D& p = grid.Points[k];
    const TExtendedPlanePoint plane = draw.ProjectExtended(p);
    const long double px = draw.ExactPixelX(static_cast<double>(plane.U));
    const long double py = draw.ExactPixelY(static_cast<double>(plane.V));
    CurvePoint& point = points[k];
    point.Placed = std::fabs(px) < 2147483647.0L && std::fabs(py) < 2147483647.0L;
    if (point.Placed)
      point.Pixel = {static_cast<int32_t>(std::rint(px)), static_cast<int32_t>(std::rint(py))};
    const long double depth = -(toward[0] * p.X + toward[1] * p.Y + toward[2] * p.Z);
    point.Depth = (static_cast<double>(depth) - low) * scale;
  }
  return points;
}

// Walks one segment of a curve, deciding each pixel and drawing those of the pass's kind.
class CurvePlotter {
 public:
  CurvePlotter(const DepthBuffer& buffer, const std::vector<Facet>& facets)
      : buffer_(buffer), facets_(facets) {}

  void Start(SegmentRuns& runs, const CurvePoint& a, const CurvePoint& b, uint32_t surface, int64_t cell1,
             int64_t cell2, bool seen) {
    runs_ = &runs;
    a_ = a.Pixel;
    depthA_ = a.Depth;
    depthB_ = b.Depth;
    const int64_t dx = int64_t{b.Pixel.X} - a.Pixel.X, dy = int64_t{b.Pixel.Y} - a.Pixel.Y;
    byX_ = std::abs(dx) >= std::abs(dy);
    span_ = static_cast<double>(byX_ ? dx : dy);
    surface_ = surface;
    cell1_ = cell1;
    cell2_ = cell2;
    seen_ = seen;
    runs.Start();
  }

  void Row(int32_t y) {
    y_ = y;
    runs_->Row(y);
  }

  void Pixel(int32_t x) {
    if (Seen(x) == seen_) {
      runs_->Draw(x);
    } else {
      runs_->Pass();
    }
  }

 private:
  bool Seen(int32_t x) const {
    const uint32_t front = buffer_.Front(x, y_);
    if (front == kNoFacet) return true;
    const Facet& f = facets_[front];
    if (f.Surface == surface_ && (f.Cell == cell1_ || f.Cell == cell2_)) return true;
    double depth = depthA_;
    if (span_ != 0) {
      const double along = byX_ ? x - a_.X : y_ - a_.Y;
      depth += (depthB_ - depthA_) * along / span_;
    }
    return depth <= buffer_.Depth(x, y_) + f.Bias;
  }

  const DepthBuffer& buffer_;
  const std::vector<Facet>& facets_;
  SegmentRuns* runs_ = nullptr;
  TPixelPoint a_{};
  double depthA_ = 0, depthB_ = 0, span_ = 0;
  bool byX_ = true;
  uint32_t surface_ = 0;
  int64_t cell1_ = -1, cell2_ = -1;
  bool seen_ = true;
  int32_t y_ = 0;
};

// One pass over the curves of a surface in the drawing's order (rows, then columns as long as the
// second sweep's curves can be), drawing the pixels of the pass's kind and telling the sink.
void CurvePass(TDraw3D& draw, const SurfaceGrid& grid, const std::vector<CurvePoint>& points,
               uint32_t surface, CurvePlotter& plot, const Rgb& color, bool seen, LineSink* lines) {
  SegmentRuns runs(draw, color);
  const int countR = grid.CountR, countS = grid.CountS, columnRows = grid.ColumnRows();
  const auto inRaster = [&](const CurvePoint& p) {
    return p.Placed && p.Pixel.X >= 0 && p.Pixel.X < draw.ImageWidth() && p.Pixel.Y >= 0 &&
           p.Pixel.Y < draw.ImageHeight();
  };
  const auto cell = [&](int i, int j) -> int64_t {
    return i < 0 || j < 0 || i + 1 >= countR || j + 1 >= countS ? -1 : int64_t{i} * (countS - 1) + j;
  };
  bool joined = false;
  int64_t walked = 0;
  const auto segment = [&](int i0, int j0, int i1, int j1, int64_t cell1, int64_t cell2) {
    if (++walked % 4096 == 0) CancellationPoint();
    const CurvePoint& a = points[static_cast<size_t>(i0) * countS + j0];
    const CurvePoint& b = points[static_cast<size_t>(i1) * countS + j1];
    if (!inRaster(a) || !inRaster(b)) {  // left out, as drawn plainly
      joined = false;
      return;
    }
    plot.Start(runs, a, b, surface, cell1, cell2, seen);
    WalkLine(a.Pixel.X, a.Pixel.Y, b.Pixel.X, b.Pixel.Y, plot);
    if (lines != nullptr) runs.Tell(*lines, a.Pixel, b.Pixel, joined);
  };
  for (int i = 0; i < countR; ++i) {
    joined = false;
    for (int j = 0; j + 1 < countS; ++j) segment(i, j, i, j + 1, cell(i - 1, j), cell(i, j));
  }
  for (int j = 0; j < countS; ++j) {
    joined = false;
    for (int i = 0; i + 1 < columnRows; ++i) segment(i, j, i + 1, j, cell(i, j - 1), cell(i, j));
  }
}

}  // namespace

void DrawShadedSurfaces(TDraw3D& draw, std::span<const SurfaceLook> surfaces, const PictureLook& picture,
                        LineSink* lines, std::vector<FilledPolygon>* polygons) {
  const int32_t width = draw.ImageWidth(), height = draw.ImageHeight();
  if (width <= 0 || height <= 0) return;
  // The depths of every sample, scaled to [0, 1], so that one slack serves every scene.
  const Vector3 toward = TowardViewer(draw);
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (const SurfaceLook& look : surfaces) {
    const SurfaceGrid& grid = *look.Grid;
    const size_t count = static_cast<size_t>(grid.CountR) * static_cast<size_t>(grid.CountS);
    for (size_t k = 0; k < count; ++k) {
      const TPoint3D& p = grid.Points[k];
      const auto depth = static_cast<double>(-(toward[0] * p.X + toward[1] * p.Y + toward[2] * p.Z));
      if (!std::isfinite(depth)) continue;
      low = std::min(low, depth);
      high = std::max(high, depth);
    }
  }
  if (!(low <= high)) low = high = 0;
  const double scale = high > low && std::isfinite(1 / (high - low)) ? 1 / (high - low) : 1;

  const std::vector<Facet> facets = Facets(draw, surfaces, picture, low, scale);
  const DepthBuffer buffer(width, height, facets);
  ParallelFor(height, [&](int y) {
    uint8_t* row = draw.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t front = buffer.Front(x, y);
      if (front == kNoFacet) continue;
      const Rgb c = ColourAt(facets[front], x, y, picture.Smooth);
      uint8_t* p = row + static_cast<size_t>(x) * 3;
      p[0] = c.B;
      p[1] = c.G;
      p[2] = c.R;
    }
  });

  if (polygons != nullptr) {
    std::vector<DepthTriangle> triangles(facets.size());
    for (size_t k = 0; k < facets.size(); ++k) {
      triangles[k].Corners = facets[k].Corners;
      triangles[k].Source = static_cast<uint32_t>(k);
    }
    DepthOrderOptions order;
    order.Clip = PictureBox{0, 0, static_cast<double>(width), static_cast<double>(height)};
    for (DepthPolygon& polygon : PaintersOrder(triangles, order)) {
      const Facet& f = facets[polygon.Source];
      Rgb colour = f.Colours[0];
      if (picture.Smooth) {  // a polygon has one colour: the mean of its triangle's corners
        const auto mean = [&](uint8_t Rgb::*channel) {
          return Channel(((f.Colours[0].*channel) + (f.Colours[1].*channel) + (f.Colours[2].*channel)) / 3.0);
        };
        colour = {mean(&Rgb::R), mean(&Rgb::G), mean(&Rgb::B)};
      }
      polygons->push_back({std::move(polygon.Corners), colour});
    }
  }

  // The curves: behind a surface first in the hidden colour, if asked for, then the seen parts.
  CurvePlotter plot(buffer, facets);
  const bool showHidden = picture.Hidden && picture.HiddenColor;
  for (const bool seen : {false, true}) {
    if (!seen && !showHidden) continue;
    for (size_t s = 0; s < surfaces.size(); ++s) {
      const SurfaceLook& look = surfaces[s];
      if (look.Fill.What != SurfaceFill::Kind::None && !look.Lines) continue;
      const SurfaceGrid& grid = *look.Grid;
      if (grid.CountR < 1 || grid.CountS < 1) continue;
      const std::vector<CurvePoint> points = CurvePoints(draw, grid, toward, low, scale);
      CurvePass(draw, grid, points, static_cast<uint32_t>(s), plot, seen ? look.Color : *picture.HiddenColor,
                seen, lines);
    }
  }
}

}  // namespace axo
