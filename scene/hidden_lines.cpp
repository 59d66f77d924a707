// The surface is rasterised once into a depth buffer and a buffer of cell numbers, in integer
// arithmetic on corners rounded to 1/16 pixel, so the result does not depend on the compiler.
// Each segment is then walked exactly as the plain drawing walks it; a pixel is seen when the
// front-most cell there is one of the cells the segment borders, or lies within a small bias
// in front of the segment (the depth its plane gains over a pixel and a half).
#include "scene/hidden_lines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "view/line_raster.h"

namespace axo {
namespace {

constexpr int64_t kSubpixel = 16;                   // fixed point: 1/16 pixel
constexpr int64_t kDepthLevels = int64_t{1} << 24;  // the surface's depth range in these steps
// Corners within this many fixed-point units beyond the picture are rasterised directly: the
// edge functions times a depth stay within 64 bits. A cell reaching further is clipped first.
constexpr int64_t kGuard = int64_t{1} << 16;
constexpr int64_t kFixedLimit = int64_t{1} << 40;  // far beyond any picture, far within int64

struct Vertex {
  int64_t X, Y;       // fixed point; pixel centres at multiples of kSubpixel
  int64_t Depth;      // 1 .. kDepthLevels + 1, larger toward the viewer; 0 is no surface
  TPixelPoint Pixel;  // where the plain drawing puts the sample; (-1, -1) when it cannot
};

struct Corner {
  int64_t X, Y, Depth;
};

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The vertices: the plain drawing's pixels, fixed-point positions and integer depths along
// the cross product of the projection's two rows, the direction that maps to no picture
// point; the picture's right, up and that direction form a right-handed frame, so larger is
// nearer, whatever the angles.
std::vector<Vertex> ProjectGrid(const TDraw3D& draw, const SurfaceGrid& grid) {
  const long double ux = draw.AxisXu, uy = draw.AxisYu, uz = draw.AxisZu;
  const long double vx = draw.AxisXv, vy = draw.AxisYv, vz = draw.AxisZv;
  const long double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const auto depthOf = [&](const TPoint3D& p) { return nx * p.X + ny * p.Y + nz * p.Z; };
  long double low = depthOf(grid.Points.front()), high = low;
  for (const TPoint3D& p : grid.Points) {
    const long double d = depthOf(p);
    low = std::min(low, d);
    high = std::max(high, d);
  }
  const long double scale = high > low ? kDepthLevels / (high - low) : 0;

  std::vector<Vertex> vertices(grid.Points.size());
  for (size_t k = 0; k < grid.Points.size(); ++k) {
    const TPoint3D& p = grid.Points[k];
    // As Project and PixelX/PixelY form them, but without their faults: a sample that the
    // drawing could not place is in no drawn curve, and its cells are only clipped away.
    const double u = static_cast<double>(ux * p.X + uy * p.Y + uz * p.Z);
    const double v = static_cast<double>(vx * p.X + vy * p.Y + vz * p.Z);
    const long double px = static_cast<long double>(draw.ScaleX) * u + draw.OffsetX;
    const long double py = draw.OffsetY - static_cast<long double>(draw.ScaleY) * v;
    Vertex& vertex = vertices[k];
    const long double limit = static_cast<long double>(kFixedLimit);
    vertex.X = std::llrint(std::clamp(px * kSubpixel, -limit, limit));
    vertex.Y = std::llrint(std::clamp(py * kSubpixel, -limit, limit));
    vertex.Depth = 1 + std::llrint((depthOf(p) - low) * scale);
    const bool placed = std::fabs(px) < 2147483647.0L && std::fabs(py) < 2147483647.0L;
    vertex.Pixel = placed
                       ? TPixelPoint{static_cast<int32_t>(std::rint(px)), static_cast<int32_t>(std::rint(py))}
                       : TPixelPoint{-1, -1};
  }
  return vertices;
}

// A pixel of the surface raster; zero in both is no surface.
struct Texel {
  int32_t Depth;
  int32_t Front;  // the cell's number + 1
};

// The texels of a picture, all zero. A thread keeps the buffer of its last picture (up to
// kKeptTexels) for the next one, clearing only where the last one wrote: pictures come again
// and again at one size (a drag, a turntable), and fresh memory costs more than the pass.
class TexelBuffer {
 public:
  static constexpr size_t kKeptTexels = size_t{1} << 21;

  explicit TexelBuffer(size_t count) : count_(count) {
    // calloc: fresh pages come zeroed and cost nothing until a cell touches them.
    if (count <= kKeptTexels && !ThreadBuffer().inUse) {
      Kept& kept = ThreadBuffer();
      if (kept.size < count) {
        kept.texels.reset();
        kept.size = 0;
        kept.dirtyFrom = kept.dirtyTo = 0;
        kept.texels.reset(Zeroed(count));
        kept.size = count;
      } else if (kept.dirtyFrom < kept.dirtyTo) {
        // Cleared when used again, not when left: a process drawing one picture never pays.
        std::memset(kept.texels.get() + kept.dirtyFrom, 0, (kept.dirtyTo - kept.dirtyFrom) * sizeof(Texel));
      }
      kept.dirtyFrom = kept.dirtyTo = 0;
      kept.inUse = true;
      kept_ = &kept;
      data_ = kept.texels.get();
    } else {
      own_.reset(Zeroed(count));
      data_ = own_.get();
    }
  }
  ~TexelBuffer() {
    if (kept_ == nullptr) return;
    kept_->dirtyFrom = usedFrom_;
    kept_->dirtyTo = usedTo_;
    kept_->inUse = false;
  }
  TexelBuffer(const TexelBuffer&) = delete;
  TexelBuffer& operator=(const TexelBuffer&) = delete;

  Texel* Data() { return data_; }
  const Texel* Data() const { return data_; }
  // Texels from..to (exclusive) may have been written.
  void Used(size_t from, size_t to) {
    usedFrom_ = std::min(usedFrom_, from);
    usedTo_ = std::max(usedTo_, std::min(to, count_));
  }

 private:
  struct Free {
    void operator()(Texel* p) const { std::free(p); }
  };
  struct Kept {
    std::unique_ptr<Texel[], Free> texels;  // zero but from dirtyFrom to dirtyTo
    size_t size = 0;
    size_t dirtyFrom = 0, dirtyTo = 0;
    bool inUse = false;
  };
  static Kept& ThreadBuffer() {
    thread_local Kept kept;
    return kept;
  }
  static Texel* Zeroed(size_t count) {
    auto* p = static_cast<Texel*>(std::calloc(count, sizeof(Texel)));
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }

  size_t count_;
  Texel* data_ = nullptr;
  Kept* kept_ = nullptr;
  std::unique_ptr<Texel[], Free> own_;
  size_t usedFrom_ = SIZE_MAX, usedTo_ = 0;
};

// The depth buffer, the cell in front at each pixel and each cell's depth slope.
class SurfaceRaster {
 public:
  SurfaceRaster(int32_t width, int32_t height, size_t cells)
      : width_(width), height_(height), texels_(static_cast<size_t>(width) * height), slope_(cells, 0) {}

  void Triangle(const Corner& a, const Corner& b, const Corner& c, int32_t cell) {
    const int64_t lowX = -kGuard, highX = kSubpixel * width_ + kGuard;
    const int64_t lowY = -kGuard, highY = kSubpixel * height_ + kGuard;
    const auto within = [&](const Corner& p) {
      return p.X >= lowX && p.X <= highX && p.Y >= lowY && p.Y <= highY;
    };
    if (within(a) && within(b) && within(c)) {
      Fill(a, b, c, cell);
    } else {
      Clipped(a, b, c, cell);
    }
  }

  int64_t Depth(size_t at) const { return texels_.Data()[at].Depth; }
  int32_t Front(size_t at) const { return texels_.Data()[at].Front - 1; }
  // How far a segment may lie behind the front cell's depth and still be seen on it.
  int64_t Bias(int32_t cell) const { return slope_[cell] + slope_[cell] / 2 + 4; }

 private:
  // A triangle with every corner inside the guard band.
  void Fill(Corner a, Corner b, Corner c, int32_t cell) {
    int64_t area = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    if (area == 0) return;  // seen edge on: it covers no pixel centre
    if (area < 0) {
      std::swap(b, c);
      area = -area;
    }
    // Depth change per pixel across the triangle, for the bias.
    const int64_t gx = (b.Y - c.Y) * a.Depth + (c.Y - a.Y) * b.Depth + (a.Y - b.Y) * c.Depth;
    const int64_t gy = (c.X - b.X) * a.Depth + (a.X - c.X) * b.Depth + (b.X - a.X) * c.Depth;
    const int64_t slope = std::min<int64_t>(kSubpixel * (std::abs(gx) + std::abs(gy)) / area, INT32_MAX);
    slope_[cell] = std::max(slope_[cell], slope);

    const int64_t minX = std::min({a.X, b.X, c.X}), maxX = std::max({a.X, b.X, c.X});
    const int64_t minY = std::min({a.Y, b.Y, c.Y}), maxY = std::max({a.Y, b.Y, c.Y});
    const int64_t x0 = std::max<int64_t>(0, -FloorDiv(-minX, kSubpixel));
    const int64_t x1 = std::min<int64_t>(width_ - 1, FloorDiv(maxX, kSubpixel));
    const int64_t y0 = std::max<int64_t>(0, -FloorDiv(-minY, kSubpixel));
    const int64_t y1 = std::min<int64_t>(height_ - 1, FloorDiv(maxY, kSubpixel));
    if (x0 > x1 || y0 > y1) return;
    Texel* const texels = texels_.Data();
    texels_.Used(static_cast<size_t>(y0) * width_, static_cast<size_t>(y1 + 1) * width_);
    // Edge functions: each is the doubled area that a pixel centre makes with one edge,
    // non-negative inside; their sum is the doubled area.
    const auto edge = [](const Corner& p, const Corner& q, int64_t x, int64_t y) {
      return (q.X - p.X) * (y - p.Y) - (q.Y - p.Y) * (x - p.X);
    };
    const int64_t stepA = -(c.Y - b.Y) * kSubpixel, stepB = -(a.Y - c.Y) * kSubpixel,
                  stepC = -(b.Y - a.Y) * kSubpixel;
    // The depth times the doubled area, stepped along a row like the edge functions: a pixel
    // is compared by a product, and only a nearer one pays for a division.
    const int64_t stepDepth = stepA * a.Depth + stepB * b.Depth + stepC * c.Depth;
    for (int64_t y = y0; y <= y1; ++y) {
      const int64_t sx = x0 * kSubpixel, sy = y * kSubpixel;
      const int64_t wa = edge(b, c, sx, sy), wb = edge(c, a, sx, sy), wc = edge(a, b, sx, sy);
      // The row's span inside all three edges, found from where each edge function changes sign.
      int64_t first = 0, last = x1 - x0;
      for (const auto& [w, step] : {std::pair{wa, stepA}, std::pair{wb, stepB}, std::pair{wc, stepC}}) {
        if (step > 0) {
          if (w < 0) first = std::max(first, (-w + step - 1) / step);
        } else if (step < 0) {
          last = w < 0 ? -1 : std::min(last, w / -step);
        } else if (w < 0) {
          last = -1;
        }
      }
      if (first > last) continue;
      int64_t scaled = wa * a.Depth + wb * b.Depth + wc * c.Depth + first * stepDepth;
      const size_t row = static_cast<size_t>(y) * width_ + static_cast<size_t>(x0);
      for (int64_t k = first; k <= last; ++k, scaled += stepDepth) {
        const size_t at = row + static_cast<size_t>(k);
        Texel& texel = texels[at];
        if (scaled > texel.Depth * area) {
          texel.Depth = static_cast<int32_t>(scaled / area);
          texel.Front = cell + 1;
        }
      }
    }
  }

  // A triangle reaching far beyond the picture: cut to a pixel beyond the picture's edges,
  // then filled as a fan. The cut corners are found in 128-bit integers.
  void Clipped(const Corner& a, const Corner& b, const Corner& c, int32_t cell) {
    std::vector<Corner>& polygon = polygon_;
    std::vector<Corner>& next = next_;
    polygon.assign({a, b, c});
    const int64_t limits[4] = {-kSubpixel, kSubpixel * width_, -kSubpixel, kSubpixel * height_};
    for (int side = 0; side < 4 && !polygon.empty(); ++side) {
      const bool alongX = side < 2;
      const bool keepAbove = side % 2 == 0;
      const int64_t limit = limits[side];
      const auto coord = [&](const Corner& p) { return alongX ? p.X : p.Y; };
      const auto inside = [&](const Corner& p) { return keepAbove ? coord(p) >= limit : coord(p) <= limit; };
      next.clear();
      for (size_t k = 0; k < polygon.size(); ++k) {
        const Corner& p = polygon[k];
        const Corner& q = polygon[(k + 1) % polygon.size()];
        if (inside(p)) next.push_back(p);
        if (inside(p) != inside(q)) {
          const __int128 num = static_cast<__int128>(limit) - coord(p);
          const __int128 den = static_cast<__int128>(coord(q)) - coord(p);
          const auto at = [&](int64_t from, int64_t to) {
            return static_cast<int64_t>(from + (static_cast<__int128>(to) - from) * num / den);
          };
          Corner cut;
          cut.X = alongX ? limit : at(p.X, q.X);
          cut.Y = alongX ? at(p.Y, q.Y) : limit;
          cut.Depth = at(p.Depth, q.Depth);
          next.push_back(cut);
        }
      }
      std::swap(polygon, next);
    }
    for (size_t k = 1; k + 1 < polygon.size(); ++k) {
      // Copies: Fill may not see the vector it came from change under it.
      const Corner first = polygon[0], second = polygon[k], third = polygon[k + 1];
      Fill(first, second, third, cell);
    }
  }

  int32_t width_, height_;
  TexelBuffer texels_;
  std::vector<int64_t> slope_;
  std::vector<Corner> polygon_, next_;
};

// Which pixels of a segment a pass draws, and the runs of them for the line sink.
class SegmentPlotter {
 public:
  SegmentPlotter(TDraw3D& draw, const SurfaceRaster& surface, const Rgb& color, bool seen,
                 std::vector<std::pair<TPixelPoint, TPixelPoint>>* runs)
      : draw_(draw), surface_(surface), color_(color), seen_(seen), runs_(runs) {}

  void Start(const TPixelPoint& a, int64_t depthA, const TPixelPoint& b, int64_t depthB, int32_t cell1,
             int32_t cell2) {
    a_ = a;
    depthA_ = depthA;
    depthB_ = depthB;
    const int64_t dx = int64_t{b.X} - a.X, dy = int64_t{b.Y} - a.Y;
    byX_ = std::abs(dx) >= std::abs(dy);
    span_ = byX_ ? dx : dy;
    cell1_ = cell1;
    cell2_ = cell2;
    inRun_ = false;
    if (runs_ != nullptr) runs_->clear();
  }

  void Row(int32_t y) {
    y_ = y;
    row_ = draw_.ScanLine(y);
  }

  void Pixel(int32_t x) {
    const size_t at = static_cast<size_t>(y_) * draw_.ImageWidth() + static_cast<size_t>(x);
    if (Seen(x, at) != seen_) {
      inRun_ = false;
      return;
    }
    uint8_t* p = row_ + static_cast<size_t>(x) * 3;
    p[0] = color_.B;
    p[1] = color_.G;
    p[2] = color_.R;
    if (runs_ == nullptr) return;
    if (inRun_) {
      runs_->back().second = {x, y_};
    } else {
      runs_->push_back({{x, y_}, {x, y_}});
      inRun_ = true;
    }
  }

 private:
  bool Seen(int32_t x, size_t at) const {
    const int32_t front = surface_.Front(at);
    if (front < 0 || front == cell1_ || front == cell2_) return true;
    int64_t depth = depthA_;
    if (span_ != 0) {
      const int64_t along = byX_ ? int64_t{x} - a_.X : int64_t{y_} - a_.Y;
      depth += (depthB_ - depthA_) * along / span_;
    }
    return depth + surface_.Bias(front) >= surface_.Depth(at);
  }

  TDraw3D& draw_;
  const SurfaceRaster& surface_;
  Rgb color_;
  bool seen_;
  std::vector<std::pair<TPixelPoint, TPixelPoint>>* runs_;
  TPixelPoint a_{};
  int64_t depthA_ = 0, depthB_ = 0, span_ = 0;
  bool byX_ = true;
  int32_t cell1_ = -1, cell2_ = -1;
  int32_t y_ = 0;
  uint8_t* row_ = nullptr;
  bool inRun_ = false;
};

bool InRaster(const TDraw3D& draw, const TPixelPoint& p) {
  return p.X >= 0 && p.X < draw.ImageWidth() && p.Y >= 0 && p.Y < draw.ImageHeight();
}

// One pass over every curve of the grid in the drawing's order, drawing the seen (or the
// hidden) pixels and telling the sink their runs.
void DrawPass(TDraw3D& draw, const SurfaceGrid& grid, const std::vector<Vertex>& vertices,
              const SurfaceRaster& surface, const Rgb& color, bool seen, LineSink* lines) {
  std::vector<std::pair<TPixelPoint, TPixelPoint>> runs;
  SegmentPlotter plot(draw, surface, color, seen, lines != nullptr ? &runs : nullptr);
  const int cellsS = grid.CountS - 1;
  const auto cellId = [&](int i, int j) { return i * cellsS + j; };
  bool joined = false;  // the last piece ended where the next segment of the curve begins

  const auto segment = [&](int from, int to, int32_t cell1, int32_t cell2) {
    const Vertex& a = vertices[from];
    const Vertex& b = vertices[to];
    if (!InRaster(draw, a.Pixel) || !InRaster(draw, b.Pixel)) {  // all or nothing, as drawn plainly
      joined = false;
      return;
    }
    plot.Start(a.Pixel, a.Depth, b.Pixel, b.Depth, cell1, cell2);
    WalkLine(a.Pixel.X, a.Pixel.Y, b.Pixel.X, b.Pixel.Y, plot);
    if (lines == nullptr) return;
    if (b.Pixel.X < a.Pixel.X) {  // the walk went from b to a
      std::reverse(runs.begin(), runs.end());
      for (auto& run : runs) std::swap(run.first, run.second);
    }
    for (const auto& run : runs) {
      const bool fromStart = run.first.X == a.Pixel.X && run.first.Y == a.Pixel.Y;
      lines->Piece(run.first, run.second, color, joined && fromStart);
      joined = false;
    }
    joined = !runs.empty() && runs.back().second.X == b.Pixel.X && runs.back().second.Y == b.Pixel.Y;
  };

  // Curves of constant r: the rows. A segment borders the cells above and below it.
  for (int i = 0; i < grid.CountR; ++i) {
    joined = false;
    for (int j = 0; j + 1 < grid.CountS; ++j) {
      const int32_t above = i > 0 ? cellId(i - 1, j) : -1;
      const int32_t below = i + 1 < grid.CountR ? cellId(i, j) : -1;
      segment(i * grid.CountS + j, i * grid.CountS + j + 1, above, below);
    }
  }
  // Curves of constant s: the columns, as long as the second sweep's curves can be.
  const int rows = std::min(grid.CountR, kMaxCurveSamples);
  for (int j = 0; j < grid.CountS; ++j) {
    joined = false;
    for (int i = 0; i + 1 < rows; ++i) {
      const int32_t left = j > 0 ? cellId(i, j - 1) : -1;
      const int32_t right = j + 1 < grid.CountS ? cellId(i, j) : -1;
      segment(i * grid.CountS + j, (i + 1) * grid.CountS + j, left, right);
    }
  }
}

}  // namespace

void DrawHiddenLines(TDraw3D& draw, const SurfaceGrid& grid, const Rgb& color,
                     const std::optional<Rgb>& hiddenColor, LineSink* lines) {
  if (grid.CountR < 1 || grid.CountS < 1 || grid.Points.empty()) return;
  if (draw.ImageWidth() <= 0 || draw.ImageHeight() <= 0) return;
  const std::vector<Vertex> vertices = ProjectGrid(draw, grid);

  const int cellsR = grid.CountR - 1, cellsS = grid.CountS - 1;
  SurfaceRaster surface(draw.ImageWidth(), draw.ImageHeight(), static_cast<size_t>(cellsR) * cellsS);
  const auto corner = [&](int i, int j) {
    const Vertex& v = vertices[static_cast<size_t>(i) * grid.CountS + j];
    return Corner{v.X, v.Y, v.Depth};
  };
  for (int i = 0; i < cellsR; ++i) {
    for (int j = 0; j < cellsS; ++j) {
      const int32_t cell = i * cellsS + j;
      const Corner c00 = corner(i, j), c10 = corner(i + 1, j), c11 = corner(i + 1, j + 1),
                   c01 = corner(i, j + 1);
      surface.Triangle(c00, c10, c11, cell);
      surface.Triangle(c00, c11, c01, cell);
    }
  }

  if (hiddenColor) DrawPass(draw, grid, vertices, surface, *hiddenColor, false, lines);
  DrawPass(draw, grid, vertices, surface, color, true, lines);
}

}  // namespace axo
