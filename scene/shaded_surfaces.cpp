// The fills go into a depth buffer of the whole picture (depths scaled to the scene's range and
// kept as doubles, with the triangle in front at each pixel), band by band on every core; every
// band takes the triangles in one order, so the picture does not depend on the threads. A curve
// is walked exactly as the plain drawing walks it, and a pixel of it is seen where no triangle
// lies in front, where the front one belongs to a cell the curve borders, or where the curve
// lies within that triangle's bias behind it.
#include "scene/shaded_surfaces.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "runtime/cancel.h"
#include "runtime/parallel.h"
#include "scene/depth_order.h"
#include "view/line_raster.h"

namespace axo {
namespace {

using Corner = std::array<double, 3>;  // picture x, picture y, depth (larger is farther)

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

// Where a sample lies in the picture: a corner of its triangles (pixel k's centre at k + 1/2,
// depth scaled to [0, 1]) and the pixel the plain drawing rounds it to, for its curves.
struct SamplePlace {
  Corner At;
  TPixelPoint Pixel;  // -1, -1 when the sample lies too far out to be placed
};

// A surface of the picture with its samples placed. Its triangles, when it hides what lies
// behind it, are numbered from First: the cell (i, j) gives First + 2 * (i * (CountS - 1) + j)
// and the one after it, in the halves that GridTriangles makes.
struct PlacedSurface {
  const SurfaceLook* Look = nullptr;
  const SurfaceGrid* Grid = nullptr;
  std::unique_ptr<SamplePlace[]> Places;  // row by row, as the grid's points
  bool Hides = false;
  uint32_t First = 0, Count = 0;

  const Corner& At(int i, int j) const {
    return Places[static_cast<size_t>(i) * static_cast<size_t>(Grid->CountS) + static_cast<size_t>(j)].At;
  }
  // The samples (i, j) at the corners of triangle number local of this surface.
  std::array<std::pair<int, int>, 3> CornersOf(uint32_t local) const {
    const int cellsS = Grid->CountS - 1;
    const int cell = static_cast<int>(local / 2), i = cell / cellsS, j = cell % cellsS;
    if (local % 2 == 0) return {{{i, j}, {i + 1, j}, {i + 1, j + 1}}};
    return {{{i, j}, {i + 1, j + 1}, {i, j + 1}}};
  }
};

// Every triangle of the picture by its number: which surface, where its corners are.
class Triangles {
 public:
  explicit Triangles(std::vector<PlacedSurface>& surfaces) : surfaces_(surfaces) {
    for (PlacedSurface& s : surfaces_) {
      s.First = count_;
      if (s.Hides && s.Grid->CountR >= 2 && s.Grid->CountS >= 2)
        s.Count = 2 * static_cast<uint32_t>(s.Grid->CountR - 1) * static_cast<uint32_t>(s.Grid->CountS - 1);
      count_ += s.Count;
    }
  }

  uint32_t Count() const { return count_; }
  uint32_t Surfaces() const { return static_cast<uint32_t>(surfaces_.size()); }
  uint32_t SurfaceOf(uint32_t id) const {
    uint32_t s = 0;
    while (id >= surfaces_[s].First + surfaces_[s].Count) ++s;
    return s;
  }
  const PlacedSurface& Surface(uint32_t s) const { return surfaces_[s]; }
  std::array<const Corner*, 3> Corners(uint32_t id) const { return Corners(surfaces_[SurfaceOf(id)], id); }
  static std::array<const Corner*, 3> Corners(const PlacedSurface& s, uint32_t id) {
    const auto at = s.CornersOf(id - s.First);
    return {&s.At(at[0].first, at[0].second), &s.At(at[1].first, at[1].second),
            &s.At(at[2].first, at[2].second)};
  }
  // Calls visit(id, corners) for the triangles begin to end - 1, in order, stepping through the
  // cells rather than working out each number's cell.
  template <typename Visit>
  void ForEach(uint32_t begin, uint32_t end, Visit&& visit) const {
    if (begin >= end) return;
    uint32_t s = SurfaceOf(begin);
    const PlacedSurface* surface = &surfaces_[s];
    int cellsS = surface->Grid->CountS - 1;
    const uint32_t local = begin - surface->First;
    int i = static_cast<int>(local / 2) / cellsS, j = static_cast<int>(local / 2) % cellsS;
    for (uint32_t id = begin; id < end; ++id) {
      while (id >= surface->First + surface->Count) {  // the next surface with triangles
        surface = &surfaces_[++s];
        cellsS = surface->Grid->CountS - 1;
        i = j = 0;
      }
      const Corner &p00 = surface->At(i, j), &p11 = surface->At(i + 1, j + 1);
      if ((id - surface->First) % 2 == 0) {
        visit(id, std::array<const Corner*, 3>{&p00, &surface->At(i + 1, j), &p11});
      } else {
        visit(id, std::array<const Corner*, 3>{&p00, &p11, &surface->At(i, j + 1)});
        if (++j == cellsS) {
          j = 0;
          ++i;
        }
      }
    }
  }

  // Whether the triangle can cover a pixel centre: finite corners, not seen edge on.
  static bool Drawable(const std::array<const Corner*, 3>& c) {
    if (!Finite(*c[0]) || !Finite(*c[1]) || !Finite(*c[2])) return false;
    return std::fabs(DoubledArea(c)) > 0;
  }
  static double DoubledArea(const std::array<const Corner*, 3>& c) {
    const Corner &a = *c[0], &b = *c[1], &d = *c[2];
    return (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
  }

 private:
  std::vector<PlacedSurface>& surfaces_;
  uint32_t count_ = 0;
};

// How far a curve may lie behind a triangle (scaled depth) and still be seen on it: the depth the
// plane gains over a pixel and a half, but never more than the triangle's own depth range, since
// a sliver seen nearly edge on would otherwise hide nothing.
double BiasOf(const std::array<const Corner*, 3>& c) {
  const Corner &p = *c[0], &q = *c[1], &r = *c[2];
  const double area = Triangles::DoubledArea(c);
  const double gx = ((q[2] - p[2]) * (r[1] - p[1]) - (r[2] - p[2]) * (q[1] - p[1])) / area;
  const double gy = ((r[2] - p[2]) * (q[0] - p[0]) - (q[2] - p[2]) * (r[0] - p[0])) / area;
  const double range = std::max({p[2], q[2], r[2]}) - std::min({p[2], q[2], r[2]});
  return std::min(1.5 * (std::fabs(gx) + std::fabs(gy)), range) + kDepthSlack;
}

// The three edge functions of a pixel centre (x, y), each the doubled area it makes with the
// edge opposite a corner, positive inside when the area is.
[[gnu::always_inline]] inline std::array<double, 3> EdgeWeights(const std::array<const Corner*, 3>& c,
                                                                double x, double y) {
  const auto edge = [&](const Corner& p, const Corner& q) {
    return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
  };
  return {edge(*c[1], *c[2]), edge(*c[2], *c[0]), edge(*c[0], *c[1])};
}

// The nearest triangle at each pixel centre of the picture. The depths are kept only while a
// band of rows is filled, in memory each thread reuses, and worked out again from the triangle
// in front where a curve needs them: fresh memory costs more than the arithmetic.
class DepthBuffer {
 public:
  DepthBuffer(int32_t width, int32_t height, const Triangles& triangles)
      : width_(width),
        triangles_(triangles),
        front_(std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(width) *
                                                          static_cast<size_t>(height))) {
    // Each band takes the triangles that reach its rows, in their order.
    const int bands = std::min<int>(height, 8 * WorkerCount());
    const auto bandOf = [&](double y) {
      const double row = std::clamp(std::floor(y - 0.5), 0.0, height - 1.0);
      return static_cast<int>(static_cast<int64_t>(row) * bands / height);
    };
    // Listed in chunks side by side; a band takes the chunks' lists in order.
    constexpr uint32_t kChunk = 16384;
    const int chunks = static_cast<int>((triangles.Count() + kChunk - 1) / kChunk);
    std::vector<std::vector<std::vector<uint32_t>>> reaching(static_cast<size_t>(chunks));
    ParallelFor(chunks, [&](int chunk) {
      std::vector<std::vector<uint32_t>>& lists = reaching[chunk];
      lists.resize(static_cast<size_t>(bands));
      const uint32_t begin = static_cast<uint32_t>(chunk) * kChunk;
      const uint32_t end = std::min(triangles.Count(), begin + kChunk);
      // A band of a surface that fills the picture takes its share and a little more; fresh
      // memory costs more than a count.
      for (std::vector<uint32_t>& list : lists)
        list.reserve((end - begin) / static_cast<uint32_t>(bands) * 5 / 4);
      triangles.ForEach(begin, end, [&](uint32_t id, const std::array<const Corner*, 3>& c) {
        if (!Triangles::Drawable(c)) return;
        const double low = std::min({(*c[0])[1], (*c[1])[1], (*c[2])[1]});
        const double high = std::max({(*c[0])[1], (*c[1])[1], (*c[2])[1]});
        if (!(high >= 0.5 && low <= height - 0.5)) return;  // no pixel centre's row
        for (int band = bandOf(low); band <= bandOf(high); ++band) lists[band].push_back(id);
      });
    });
    ParallelFor(bands, [&](int band) {
      // The rows whose band bandOf gives.
      const int32_t top = static_cast<int32_t>((int64_t{height} * band + bands - 1) / bands);
      const int32_t bottom = static_cast<int32_t>((int64_t{height} * (band + 1) + bands - 1) / bands) - 1;
      std::fill(front_.get() + Index(0, top), front_.get() + Index(0, bottom + 1), kNoFacet);
      thread_local std::vector<double> depths;
      depths.resize(std::max(depths.size(), Index(0, bottom + 1 - top)));
      size_t done = 0;
      for (const std::vector<std::vector<uint32_t>>& lists : reaching) {
        for (const uint32_t id : lists[band]) {
          if (++done % 4096 == 0) CancellationPoint();
          Fill(triangles.Corners(id), id, top, bottom, depths.data());
        }
      }
      // The band of a very large picture is not kept for the next picture.
      constexpr size_t kKeptDepths = size_t{1} << 19;
      if (depths.size() > kKeptDepths) std::vector<double>().swap(depths);
    });
  }

  uint32_t Front(int32_t x, int32_t y) const { return front_[Index(x, y)]; }
  // Only where Front is a triangle: its depth at the pixel's centre, as the fill found it.
  double Depth(int32_t x, int32_t y) const {
    const std::array<const Corner*, 3> c = triangles_.Corners(Front(x, y));
    const std::array<double, 3> w = EdgeWeights(c, x + 0.5, y + 0.5);
    return (w[0] * (*c[0])[2] + w[1] * (*c[1])[2] + w[2] * (*c[2])[2]) / Triangles::DoubledArea(c);
  }

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }

  // depths: those of the rows from top on.
  void Fill(const std::array<const Corner*, 3>& c, uint32_t id, int32_t top, int32_t bottom, double* depths) {
    const Corner &a = *c[0], &b = *c[1], &d = *c[2];
    const double minX = std::min({a[0], b[0], d[0]}), maxX = std::max({a[0], b[0], d[0]});
    const double minY = std::min({a[1], b[1], d[1]}), maxY = std::max({a[1], b[1], d[1]});
    // Pixel k's centre is k + 1/2.
    const double x0 = std::max(0.0, std::ceil(minX - 0.5)),
                 x1 = std::min<double>(width_ - 1, std::floor(maxX - 0.5));
    const double y0 = std::max<double>(top, std::ceil(minY - 0.5)),
                 y1 = std::min<double>(bottom, std::floor(maxY - 0.5));
    if (!(x0 <= x1 && y0 <= y1)) return;
    // EdgeWeights' terms, those of a row taken once for it, all negated for a triangle that
    // turns the other way: negation is exact, so the weights and the depth come out as they
    // would, and inside is where all three weights are not negative.
    double area = Triangles::DoubledArea(c);
    const double sign = area > 0 ? 1 : -1;
    area *= sign;
    const std::array<const Corner*, 3> from = {&b, &d, &a}, to = {&d, &a, &b};
    std::array<double, 3> along, across;
    for (int k = 0; k < 3; ++k) {
      along[k] = sign * ((*to[k])[0] - (*from[k])[0]);
      across[k] = sign * ((*to[k])[1] - (*from[k])[1]);
    }
    for (auto y = static_cast<int32_t>(y0); y <= static_cast<int32_t>(y1); ++y) {
      std::array<double, 3> rowTerm;
      for (int k = 0; k < 3; ++k) rowTerm[k] = along[k] * (y + 0.5 - (*from[k])[1]);
      // Pixel centres are halves of whole numbers: adding 1 keeps them exact.
      double centre = x0 + 0.5;
      for (auto x = static_cast<int32_t>(x0); x <= static_cast<int32_t>(x1); ++x, centre += 1) {
        const double w0 = rowTerm[0] - across[0] * (centre - b[0]);
        if (w0 < 0) continue;
        const double w1 = rowTerm[1] - across[1] * (centre - d[0]);
        if (w1 < 0) continue;
        const double w2 = rowTerm[2] - across[2] * (centre - a[0]);
        if (w2 < 0) continue;
        const double depth = (w0 * a[2] + w1 * b[2] + w2 * d[2]) / area;
        const size_t at = Index(x, y);
        double& near = depths[at - Index(0, top)];
        // An empty pixel takes any finite depth.
        if (front_[at] == kNoFacet ? depth < kFar : depth < near) {
          near = depth;
          front_[at] = id;
        }
      }
    }
  }

  static constexpr double kFar = std::numeric_limits<double>::infinity();
  int32_t width_;
  const Triangles& triangles_;
  std::unique_ptr<uint32_t[]> front_;
};

uint8_t Channel(double value) {
  return static_cast<uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

// The colour of a triangle at a pixel centre: its own, or blended from its corners' by the
// pixel's place in it.
Rgb ColourAt(const Rgb* colours, const std::array<const Corner*, 3>& corners, int32_t x, int32_t y) {
  const std::array<double, 3> w = EdgeWeights(corners, x + 0.5, y + 0.5);
  const double sum = w[0] + w[1] + w[2];
  const auto blend = [&](uint8_t Rgb::*channel) {
    return Channel(
        (w[0] * (colours[0].*channel) + w[1] * (colours[1].*channel) + w[2] * (colours[2].*channel)) / sum);
  };
  return {blend(&Rgb::R), blend(&Rgb::G), blend(&Rgb::B)};
}

// Places every sample of the surfaces once, for their triangles and their curves, with depths
// scaled to [0, 1] over all of them so that one slack serves every scene.
std::vector<PlacedSurface> PlaceSurfaces(const TDraw3D& draw, std::span<const SurfaceLook> surfaces,
                                         const PictureLook& picture, const Vector3& toward) {
  std::vector<PlacedSurface> placed(surfaces.size());
  for (size_t s = 0; s < surfaces.size(); ++s) {
    PlacedSurface& p = placed[s];
    p.Look = &surfaces[s];
    p.Grid = surfaces[s].Grid;
    p.Hides = surfaces[s].Fill.What != SurfaceFill::Kind::None || picture.Hidden;
    p.Places = std::make_unique_for_overwrite<SamplePlace[]>(static_cast<size_t>(p.Grid->CountR) *
                                                             static_cast<size_t>(p.Grid->CountS));
  }
  std::vector<std::pair<uint32_t, int>> rows;  // surface, row
  for (size_t s = 0; s < placed.size(); ++s) {
    for (int i = 0; i < placed[s].Grid->CountR; ++i) rows.emplace_back(static_cast<uint32_t>(s), i);
  }
  ParallelFor(static_cast<int>(rows.size()), [&](int k) {
    PlacedSurface& p = placed[rows[k].first];
    const size_t first = static_cast<size_t>(rows[k].second) * static_cast<size_t>(p.Grid->CountS);
    for (size_t at = first; at < first + static_cast<size_t>(p.Grid->CountS); ++at) {
      const TPoint3D& point = p.Grid->Points[at];
      SamplePlace& place = p.Places[at];
      // As the drawing places the sample, before and after rounding it to a pixel.
      const TExtendedPlanePoint plane = draw.ProjectExtended(point);
      const long double px = draw.ExactPixelX(static_cast<double>(plane.U));
      const long double py = draw.ExactPixelY(static_cast<double>(plane.V));
      place.At = {static_cast<double>(px + 0.5L), static_cast<double>(py + 0.5L),
                  static_cast<double>(-(toward[0] * point.X + toward[1] * point.Y + toward[2] * point.Z))};
      // Whole numbers below 2^31 convert exactly through a double, without the x87 mode switch.
      const bool placeable = std::fabs(px) < 2147483647.0L && std::fabs(py) < 2147483647.0L;
      place.Pixel = placeable ? TPixelPoint{static_cast<int32_t>(static_cast<double>(std::rint(px))),
                                            static_cast<int32_t>(static_cast<double>(std::rint(py)))}
                              : TPixelPoint{-1, -1};
    }
  });
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (const PlacedSurface& p : placed) {
    const size_t count = static_cast<size_t>(p.Grid->CountR) * static_cast<size_t>(p.Grid->CountS);
    for (const SamplePlace& place : std::span(p.Places.get(), count)) {
      if (!std::isfinite(place.At[2])) continue;
      low = std::min(low, place.At[2]);
      high = std::max(high, place.At[2]);
    }
  }
  if (!(low <= high)) low = high = 0;
  const double scale = high > low && std::isfinite(1 / (high - low)) ? 1 / (high - low) : 1;
  ParallelFor(static_cast<int>(rows.size()), [&](int k) {
    PlacedSurface& p = placed[rows[k].first];
    const size_t first = static_cast<size_t>(rows[k].second) * static_cast<size_t>(p.Grid->CountS);
    for (size_t at = first; at < first + static_cast<size_t>(p.Grid->CountS); ++at) {
      double& depth = p.Places[at].At[2];
      depth = (depth - low) * scale;
    }
  });
  return placed;
}

// What the shown triangles need beyond their corners.
struct TriangleLooks {
  // One for each triangle when shading is flat, otherwise one for each corner.
  std::vector<Rgb> Colours;
  std::unique_ptr<double[]> Bias;
};

// The colours and biases of the triangles that wanted says; the others are left unset.
TriangleLooks LooksOf(const TDraw3D& draw, const Triangles& triangles, const PictureLook& picture,
                      const std::vector<uint8_t>& wanted) {
  TriangleLooks looks{std::vector<Rgb>((picture.Smooth ? 3 : 1) * size_t{triangles.Count()}),
                      std::make_unique_for_overwrite<double[]>(triangles.Count())};
  std::vector<Rgb>& colours = looks.Colours;
  const std::optional<Vector3> light = LightDirection(draw, picture.Light);
  // A window that mirrors one axis turns the picture's orientation of a side around.
  const bool mirrored = (draw.ScaleX < 0) != (draw.ScaleY < 0);
  for (uint32_t s = 0; s < triangles.Surfaces(); ++s) {
    const PlacedSurface& surface = triangles.Surface(s);
    if (surface.Count == 0) continue;
    const SurfaceColours sides(*surface.Look, *surface.Grid, light, picture.Background);
    constexpr uint32_t kChunk = 4096;
    ParallelFor(static_cast<int>((surface.Count + kChunk - 1) / kChunk), [&](int chunk) {
      const uint32_t begin = surface.First + static_cast<uint32_t>(chunk) * kChunk;
      const uint32_t end = std::min(surface.First + surface.Count, begin + kChunk);
      for (uint32_t id = begin; id < end; ++id) {
        if (!wanted[id]) continue;
        const auto at = surface.CornersOf(id - surface.First);
        const auto c = Triangles::Corners(surface, id);
        // Both triangles of a cell turn as dP/dr x dP/ds does; with depth growing away from the
        // viewer and y down, that side faces the viewer when the screen shows them
        // counter-clockwise.
        const long double turn = (static_cast<long double>((*c[1])[0]) - (*c[0])[0]) *
                                     (static_cast<long double>((*c[2])[1]) - (*c[0])[1]) -
                                 (static_cast<long double>((*c[1])[1]) - (*c[0])[1]) *
                                     (static_cast<long double>((*c[2])[0]) - (*c[0])[0]);
        const bool front = (turn < 0) != mirrored;
        looks.Bias[id] = BiasOf(c);
        if (picture.Smooth) {
          for (size_t n = 0; n < 3; ++n)
            colours[3 * id + n] = sides.AtSample(at[n].first, at[n].second, front);
        } else {
          colours[id] = sides.Flat(at, front);
        }
      }
    });
  }
  return looks;
}

// Walks one segment of a curve, deciding each pixel and drawing those of the pass's kind: into
// runs when they are to be told, straight into the raster otherwise.
class CurvePlotter {
 public:
  CurvePlotter(TDraw3D& draw, const DepthBuffer& buffer, const double* bias, const Rgb& color, bool seen)
      : draw_(draw), buffer_(buffer), bias_(bias), color_(color), seen_(seen) {}

  // cell1 and cell2: the numbers of the first triangles of the cells the segment borders, or
  // kNoFacet.
  void Start(SegmentRuns* runs, const SamplePlace& a, const SamplePlace& b, uint32_t cell1, uint32_t cell2) {
    runs_ = runs;
    a_ = a.Pixel;
    depthA_ = a.At[2];
    depthB_ = b.At[2];
    const int64_t dx = int64_t{b.Pixel.X} - a.Pixel.X, dy = int64_t{b.Pixel.Y} - a.Pixel.Y;
    byX_ = std::abs(dx) >= std::abs(dy);
    span_ = static_cast<double>(byX_ ? dx : dy);
    cell1_ = cell1;
    cell2_ = cell2;
    if (runs != nullptr) runs->Start();
  }

  void Row(int32_t y) {
    y_ = y;
    if (runs_ != nullptr) {
      runs_->Row(y);
    } else {
      row_ = draw_.ScanLine(y);
    }
  }

  void Pixel(int32_t x) {
    const bool drawn = Seen(x) == seen_;
    if (runs_ != nullptr) {
      if (drawn) {
        runs_->Draw(x);
      } else {
        runs_->Pass();
      }
    } else if (drawn) {
      // Threads drawing the curves of one pass may meet at a pixel; they store the same colour.
      uint8_t* p = row_ + static_cast<size_t>(x) * 3;
      std::atomic_ref<uint8_t>(p[0]).store(color_.B, std::memory_order_relaxed);
      std::atomic_ref<uint8_t>(p[1]).store(color_.G, std::memory_order_relaxed);
      std::atomic_ref<uint8_t>(p[2]).store(color_.R, std::memory_order_relaxed);
    }
  }

 private:
  bool Seen(int32_t x) const {
    const uint32_t front = buffer_.Front(x, y_);
    if (front == kNoFacet) return true;
    const uint32_t cell = front & ~uint32_t{1};  // a surface's triangles start at an even number
    if (cell == cell1_ || cell == cell2_) return true;
    double depth = depthA_;
    if (span_ != 0) {
      const double along = byX_ ? x - a_.X : y_ - a_.Y;
      depth += (depthB_ - depthA_) * along / span_;
    }
    // A curve in front of the buffer's depth is seen whatever the bias: the bias is read only
    // where it decides.
    const double frontDepth = buffer_.Depth(x, y_);
    return depth <= frontDepth || depth <= frontDepth + bias_[front];
  }

  TDraw3D& draw_;
  const DepthBuffer& buffer_;
  const double* bias_;  // of each triangle in front somewhere
  Rgb color_;
  bool seen_;
  SegmentRuns* runs_ = nullptr;
  TPixelPoint a_{};
  double depthA_ = 0, depthB_ = 0, span_ = 0;
  bool byX_ = true;
  uint32_t cell1_ = kNoFacet, cell2_ = kNoFacet;
  int32_t y_ = 0;
  uint8_t* row_ = nullptr;
};

// The curves of a surface in the drawing's order: its rows, then its columns as long as the
// second sweep's curves can be.
int CurveCount(const SurfaceGrid& grid) {
  return grid.CountR + grid.CountS;
}

// The curves first to end - 1 of a surface, in that order, drawing the pixels of the plotter's
// kind and telling the sink, when there is one, of every segment.
void CurvePass(TDraw3D& draw, const PlacedSurface& surface, CurvePlotter& plot, int first, int end,
               SegmentRuns* runs, LineSink* lines) {
  const SurfaceGrid& grid = *surface.Grid;
  const int countR = grid.CountR, countS = grid.CountS, columnRows = grid.ColumnRows();
  const auto inRaster = [&](const SamplePlace& p) {
    return p.Pixel.X >= 0 && p.Pixel.X < draw.ImageWidth() && p.Pixel.Y >= 0 &&
           p.Pixel.Y < draw.ImageHeight();
  };
  // A curve's own cells never hide it.
  const auto cell = [&](int i, int j) -> uint32_t {
    if (surface.Count == 0 || i < 0 || j < 0 || i + 1 >= countR || j + 1 >= countS) return kNoFacet;
    return surface.First +
           2 * (static_cast<uint32_t>(i) * static_cast<uint32_t>(countS - 1) + static_cast<uint32_t>(j));
  };
  bool joined = false;
  int64_t walked = 0;
  const auto segment = [&](int i0, int j0, int i1, int j1, uint32_t cell1, uint32_t cell2) {
    if (++walked % 4096 == 0) CancellationPoint();
    const SamplePlace& a = surface.Places[static_cast<size_t>(i0) * countS + j0];
    const SamplePlace& b = surface.Places[static_cast<size_t>(i1) * countS + j1];
    if (!inRaster(a) || !inRaster(b)) {  // left out, as drawn plainly
      joined = false;
      return;
    }
    plot.Start(runs, a, b, cell1, cell2);
    WalkLine(a.Pixel.X, a.Pixel.Y, b.Pixel.X, b.Pixel.Y, plot);
    if (lines != nullptr) runs->Tell(*lines, a.Pixel, b.Pixel, joined);
  };
  for (int curve = first; curve < end; ++curve) {
    joined = false;
    if (curve < countR) {
      const int i = curve;
      for (int j = 0; j + 1 < countS; ++j) segment(i, j, i, j + 1, cell(i - 1, j), cell(i, j));
    } else {
      const int j = curve - countR;
      for (int i = 0; i + 1 < columnRows; ++i) segment(i, j, i + 1, j, cell(i, j - 1), cell(i, j));
    }
  }
}

}  // namespace

void DrawShadedSurfaces(TDraw3D& draw, std::span<const SurfaceLook> surfaces, const PictureLook& picture,
                        LineSink* lines, std::vector<FilledPolygon>* polygons) {
  const int32_t width = draw.ImageWidth(), height = draw.ImageHeight();
  if (width <= 0 || height <= 0) return;
  std::vector<PlacedSurface> placed = PlaceSurfaces(draw, surfaces, picture, TowardViewer(draw));
  const Triangles triangles(placed);
  const DepthBuffer buffer(width, height, triangles);

  // Colours for the triangles the picture shows, and for every drawable one of a vector picture.
  std::vector<uint8_t> wanted(triangles.Count(), 0);
  if (polygons != nullptr) {
    triangles.ForEach(0, triangles.Count(), [&](uint32_t id, const std::array<const Corner*, 3>& c) {
      wanted[id] = Triangles::Drawable(c);
    });
  } else {
    ParallelFor(height, [&](int y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t front = buffer.Front(x, y);
        if (front != kNoFacet) std::atomic_ref<uint8_t>(wanted[front]).store(1, std::memory_order_relaxed);
      }
    });
  }
  const TriangleLooks looks = LooksOf(draw, triangles, picture, wanted);
  const std::vector<Rgb>& colours = looks.Colours;

  ParallelFor(height, [&](int y) {
    uint8_t* row = draw.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t front = buffer.Front(x, y);
      if (front == kNoFacet) continue;
      const Rgb c = picture.Smooth ? ColourAt(&colours[3 * size_t{front}], triangles.Corners(front), x, y)
                                   : colours[front];
      uint8_t* p = row + static_cast<size_t>(x) * 3;
      p[0] = c.B;
      p[1] = c.G;
      p[2] = c.R;
    }
  });

  if (polygons != nullptr) {
    std::vector<DepthTriangle> fills;
    triangles.ForEach(0, triangles.Count(), [&](uint32_t id, const std::array<const Corner*, 3>& c) {
      if (wanted[id]) fills.push_back({{*c[0], *c[1], *c[2]}, 0, id});
    });
    DepthOrderOptions order;
    order.Clip = PictureBox{0, 0, static_cast<double>(width), static_cast<double>(height)};
    for (DepthPolygon& polygon : PaintersOrder(fills, order)) {
      Rgb colour;
      if (!picture.Smooth) {
        colour = colours[polygon.Source];
      } else {  // a polygon has one colour: the mean of its triangle's corners
        const Rgb* corners = &colours[3 * size_t{polygon.Source}];
        const auto mean = [&](uint8_t Rgb::*channel) {
          return Channel(((corners[0].*channel) + (corners[1].*channel) + (corners[2].*channel)) / 3.0);
        };
        colour = {mean(&Rgb::R), mean(&Rgb::G), mean(&Rgb::B)};
      }
      polygons->push_back({std::move(polygon.Corners), colour});
    }
  }

  // The curves: behind a surface first in the hidden colour, if asked for, then the seen parts.
  // A pixel's decision reads only the depth buffer, and a pass draws in one colour: without a
  // sink to tell in order, the curves of a pass go on every core.
  const bool showHidden = picture.Hidden && picture.HiddenColor;
  for (const bool seen : {false, true}) {
    if (!seen && !showHidden) continue;
    for (const PlacedSurface& surface : placed) {
      const SurfaceLook& look = *surface.Look;
      if (look.Fill.What != SurfaceFill::Kind::None && !look.Lines) continue;
      if (surface.Grid->CountR < 1 || surface.Grid->CountS < 1) continue;
      const Rgb& color = seen ? look.Color : *picture.HiddenColor;
      const int curves = CurveCount(*surface.Grid);
      if (lines != nullptr) {
        SegmentRuns runs(draw, color);
        CurvePlotter plot(draw, buffer, looks.Bias.get(), color, seen);
        CurvePass(draw, surface, plot, 0, curves, &runs, lines);
        continue;
      }
      constexpr int kChunk = 16;
      ParallelFor((curves + kChunk - 1) / kChunk, [&](int chunk) {
        CurvePlotter plot(draw, buffer, looks.Bias.get(), color, seen);
        CurvePass(draw, surface, plot, chunk * kChunk, std::min(curves, (chunk + 1) * kChunk), nullptr,
                  nullptr);
      });
    }
  }
}

}  // namespace axo
