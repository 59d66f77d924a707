// The surface is rasterised into a depth buffer and a buffer of cell numbers, a band of rows
// at a time, in integer arithmetic on corners rounded to 1/16 pixel, so the result does not
// depend on the compiler. Each segment is walked exactly as the plain drawing walks it; a
// pixel is seen when the front-most cell there is one of the cells the segment borders, or
// lies within a small bias in front of the segment (the depth its plane gains over a pixel
// and a half).
#include "scene/hidden_lines.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/cancel.h"
#include "runtime/parallel.h"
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
    if (k % 4096 == 0) CancellationPoint();
    const TPoint3D& p = grid.Points[k];
    // As Project and PixelX/PixelY form them, but without their faults: a sample that the
    // drawing could not place is in no drawn curve, and its cells are only clipped away.
    const TExtendedPlanePoint plane = draw.ProjectExtended(p);
    const long double px = draw.ExactPixelX(static_cast<double>(plane.U));
    const long double py = draw.ExactPixelY(static_cast<double>(plane.V));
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

// The texels of one band of rows, all zero when handed out and when given back. A thread
// keeps its buffer (up to kKeptTexels) for the next picture: pictures come again and again
// (a drag, a turntable), and fresh memory costs more than the pass.
class BandBuffer {
 public:
  static constexpr size_t kKeptTexels = size_t{1} << 21;

  explicit BandBuffer(size_t count) {
    // Taken out of the thread's slot while in use, so a nested pass gets one of its own.
    texels_.swap(Kept());
    if (texels_.size() < count) {
      texels_.clear();
      texels_.shrink_to_fit();
      texels_.resize(count);
    }
  }
  ~BandBuffer() {
    if (Kept().empty() && texels_.size() <= kKeptTexels) Kept().swap(texels_);
  }
  BandBuffer(const BandBuffer&) = delete;
  BandBuffer& operator=(const BandBuffer&) = delete;

  Texel* Data() { return texels_.data(); }
  const Texel* Data() const { return texels_.data(); }

 private:
  static std::vector<Texel>& Kept() {
    thread_local std::vector<Texel> kept;
    return kept;
  }
  std::vector<Texel> texels_;
};

// The depth buffer and the cell in front at each pixel, for one band of rows at a time.
class SurfaceRaster {
 public:
  // slopes: each cell's tolerated depth slope (CellSlopes).
  SurfaceRaster(int32_t width, int32_t height, int32_t bandRows, const std::vector<int32_t>& slopes)
      : width_(width),
        height_(height),
        band_(static_cast<size_t>(width) * static_cast<size_t>(bandRows)),
        slopes_(slopes) {}
  ~SurfaceRaster() { Clear(); }
  SurfaceRaster(const SurfaceRaster&) = delete;
  SurfaceRaster& operator=(const SurfaceRaster&) = delete;

  // Rows top .. top + rows - 1 become the band, with no surface yet.
  void StartBand(int32_t top, int32_t rows) {
    Clear();
    top_ = top;
    bottom_ = top + rows - 1;
  }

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

  // At a pixel of the band.
  int64_t Depth(int32_t x, int32_t y) const { return At(x, y).Depth; }
  int32_t Front(int32_t x, int32_t y) const { return At(x, y).Front - 1; }
  // How far a segment may lie behind the front cell's depth and still be seen on it: the depth
  // the cell gains over a pixel and a half.
  int64_t Bias(int32_t cell) const {
    const int64_t slope = slopes_[static_cast<size_t>(cell)];
    return slope + slope / 2 + 4;
  }

 private:
  // Only the rows that a cell reached were written.
  void Clear() {
    if (dirtyFrom_ < dirtyTo_) {
      std::memset(band_.Data() + static_cast<size_t>(dirtyFrom_) * width_, 0,
                  static_cast<size_t>(dirtyTo_ - dirtyFrom_) * width_ * sizeof(Texel));
    }
    dirtyFrom_ = INT32_MAX, dirtyTo_ = 0;
  }

  const Texel& At(int32_t x, int32_t y) const {
    return band_.Data()[static_cast<size_t>(y - top_) * width_ + static_cast<size_t>(x)];
  }

  // The part within the band of a triangle with every corner inside the guard band.
  void Fill(Corner a, Corner b, Corner c, int32_t cell) {
    int64_t area = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    if (area == 0) return;  // seen edge on: it covers no pixel centre
    if (area < 0) {
      std::swap(b, c);
      area = -area;
    }
    const int64_t minX = std::min({a.X, b.X, c.X}), maxX = std::max({a.X, b.X, c.X});
    const int64_t minY = std::min({a.Y, b.Y, c.Y}), maxY = std::max({a.Y, b.Y, c.Y});
    const int64_t x0 = std::max<int64_t>(0, -FloorDiv(-minX, kSubpixel));
    const int64_t x1 = std::min<int64_t>(width_ - 1, FloorDiv(maxX, kSubpixel));
    const int64_t y0 = std::max<int64_t>(top_, -FloorDiv(-minY, kSubpixel));
    const int64_t y1 = std::min<int64_t>(bottom_, FloorDiv(maxY, kSubpixel));
    if (x0 > x1 || y0 > y1) return;
    Texel* const texels = band_.Data();
    dirtyFrom_ = std::min(dirtyFrom_, static_cast<int32_t>(y0 - top_));
    dirtyTo_ = std::max(dirtyTo_, static_cast<int32_t>(y1 + 1 - top_));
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
      CancellationPoint();  // a cell seen from far may cover the whole picture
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
      const size_t row = static_cast<size_t>(y - top_) * width_ + static_cast<size_t>(x0);
      for (int64_t k = first; k <= last; ++k, scaled += stepDepth) {
        Texel& texel = texels[row + static_cast<size_t>(k)];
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
  int32_t top_ = 0, bottom_ = -1;
  int32_t dirtyFrom_ = INT32_MAX, dirtyTo_ = 0;  // band rows that may hold surface
  BandBuffer band_;
  const std::vector<int32_t>& slopes_;
  std::vector<Corner> polygon_, next_;
};

// Corners within this many fixed-point units of the origin keep the sums of products of a
// triangle's slope within 64 bits, and the comparisons of CellSlopes within 128.
constexpr int64_t kNearLimit = int64_t{1} << 20;

// The depth slope of a triangle: its change per pixel along x plus along y.
struct TriangleSlope {
  int64_t Slope = 0;    // capped at INT32_MAX; 0 when seen edge on
  __int128 Change = 0;  // |gx| + |gy|: Slope = kSubpixel * Change / DoubledArea
  __int128 DoubledArea = 0;
};

// Int: int64_t when every corner is within kNearLimit, otherwise __int128.
template <typename Int>
TriangleSlope SlopeOf(const Vertex& a, const Vertex& b, const Vertex& c) {
  const Int gx = Int{b.Y - c.Y} * a.Depth + Int{c.Y - a.Y} * b.Depth + Int{a.Y - b.Y} * c.Depth;
  const Int gy = Int{c.X - b.X} * a.Depth + Int{a.X - c.X} * b.Depth + Int{b.X - a.X} * c.Depth;
  const Int area = Int{b.X - a.X} * (c.Y - a.Y) - Int{b.Y - a.Y} * (c.X - a.X);
  TriangleSlope t;
  if (area == 0) return t;
  const Int change = (gx < 0 ? -gx : gx) + (gy < 0 ? -gy : gy);
  t.Change = change;
  t.DoubledArea = area < 0 ? -area : area;
  t.Slope = static_cast<int64_t>(std::min<Int>(kSubpixel * change / (area < 0 ? -area : area), INT32_MAX));
  return t;
}

// The depth slope that each cell tolerates (see SurfaceRaster::Bias): the steeper of its two
// triangles', but no more than a plane through the whole cell could have. A triangle whose
// corners nearly fall in line on the picture at different depths has a slope without bound;
// taken as it is, it would let lines far behind the cell's other triangle show through. A cell
// that spans a depth D, a diameter L and an area A is at least A / L wide, so a plane through
// it changes by at most D / (A / L) across it; the bound allows for that several times over.
std::vector<int32_t> CellSlopes(const SurfaceGrid& grid, const std::vector<Vertex>& vertices, int threads) {
  using Wide = __int128;
  const size_t countS = static_cast<size_t>(grid.CountS);
  const size_t cellsS = countS - 1;
  std::vector<int32_t> slopes(static_cast<size_t>(grid.CountR - 1) * cellsS);
  const auto row = [&](int i) {
    CancellationPoint();
    for (size_t j = 0; j < cellsS; ++j) {
      const size_t at = static_cast<size_t>(i) * countS + j;
      // As the cell is rasterised: (c00, c10, c11) and (c00, c11, c01).
      const Vertex& c00 = vertices[at];
      const Vertex& c10 = vertices[at + countS];
      const Vertex& c11 = vertices[at + countS + 1];
      const Vertex& c01 = vertices[at + 1];
      const int64_t lowX = std::min({c00.X, c10.X, c11.X, c01.X}),
                    highX = std::max({c00.X, c10.X, c11.X, c01.X});
      const int64_t lowY = std::min({c00.Y, c10.Y, c11.Y, c01.Y}),
                    highY = std::max({c00.Y, c10.Y, c11.Y, c01.Y});
      const bool near =
          lowX >= -kNearLimit && highX <= kNearLimit && lowY >= -kNearLimit && highY <= kNearLimit;
      const TriangleSlope first = near ? SlopeOf<int64_t>(c00, c10, c11) : SlopeOf<Wide>(c00, c10, c11);
      const TriangleSlope second = near ? SlopeOf<int64_t>(c00, c11, c01) : SlopeOf<Wide>(c00, c11, c01);
      const TriangleSlope& steeper = first.Slope >= second.Slope ? first : second;
      int64_t slope = steeper.Slope;
      if (slope > 0) {
        const int64_t depth = std::max({c00.Depth, c10.Depth, c11.Depth, c01.Depth}) -
                              std::min({c00.Depth, c10.Depth, c11.Depth, c01.Depth});
        // The box's width plus height: never less than the diameter.
        const int64_t diameter = (highX - lowX) + (highY - lowY);
        // The areas are doubled; kSubpixel units to a pixel; the width at least half the sum of
        // the areas over the diameter; twice over; along x plus along y.
        const Wide area = first.DoubledArea + second.DoubledArea;
        const Wide bound = Wide{depth} * diameter * (2 * kSubpixel * 2 * 2 * 2);
        // Only a triangle steeper than its cell allows pays for a division.
        if (!near || steeper.Change * area * kSubpixel > bound * steeper.DoubledArea)
          slope = static_cast<int64_t>(std::min<Wide>(slope, bound / area));
      }
      slopes[static_cast<size_t>(i) * cellsS + j] = static_cast<int32_t>(slope);
    }
  };
  // A few thousand cells take less time than starting a thread.
  constexpr size_t kCellsForThreads = size_t{1} << 14;
  ParallelFor(grid.CountR - 1, row, slopes.size() < kCellsForThreads ? 1 : threads);
  return slopes;
}

bool InRaster(const TDraw3D& draw, const TPixelPoint& p) {
  return p.X >= 0 && p.X < draw.ImageWidth() && p.Y >= 0 && p.Y < draw.ImageHeight();
}

// The segments of the grid's curves in drawing order: the rows (curves of constant r), then
// the columns (curves of constant s), as long as the second sweep's curves can be. A segment
// borders the cells on either side of it (-1 where there is none).
class GridSegments {
 public:
  struct Segment {
    size_t From, To;  // vertices
    int32_t Cell1, Cell2;
  };

  explicit GridSegments(const SurfaceGrid& grid)
      : countR_(grid.CountR),
        countS_(grid.CountS),
        columnRows_(std::min(grid.CountR, kMaxCurveSamples)),
        rowSegments_(static_cast<size_t>(grid.CountR) * (grid.CountS - 1)) {}

  size_t Count() const { return rowSegments_ + static_cast<size_t>(countS_) * (columnRows_ - 1); }

  // visit(k, segment, startsCurve) for every segment in order.
  template <typename Visit>
  void ForEach(const Visit& visit) const {
    size_t k = 0;
    for (int i = 0; i < countR_; ++i) {
      for (int j = 0; j + 1 < countS_; ++j, ++k) visit(k, RowSegment(i, j), j == 0);
    }
    for (int j = 0; j < countS_; ++j) {
      for (int i = 0; i + 1 < columnRows_; ++i, ++k) visit(k, ColumnSegment(i, j), i == 0);
    }
  }

  // Segment k, found with 32-bit divisions: a grid has fewer than 2^32 segments.
  Segment At(size_t k) const {
    if (k < rowSegments_) {
      const auto at = static_cast<uint32_t>(k), cellsS = static_cast<uint32_t>(countS_ - 1);
      const uint32_t i = at / cellsS;
      return RowSegment(static_cast<int>(i), static_cast<int>(at - i * cellsS));
    }
    const auto at = static_cast<uint32_t>(k - rowSegments_), steps = static_cast<uint32_t>(columnRows_ - 1);
    const uint32_t j = at / steps;
    return ColumnSegment(static_cast<int>(at - j * steps), static_cast<int>(j));
  }

 private:
  size_t Vertex(int i, int j) const { return static_cast<size_t>(i) * countS_ + j; }
  int32_t Cell(int i, int j) const { return i * (countS_ - 1) + j; }
  // From (i, j) to (i, j + 1), between the cells above and below.
  Segment RowSegment(int i, int j) const {
    return {Vertex(i, j), Vertex(i, j + 1), i > 0 ? Cell(i - 1, j) : -1, i + 1 < countR_ ? Cell(i, j) : -1};
  }
  // From (i, j) to (i + 1, j), between the cells left and right of it.
  Segment ColumnSegment(int i, int j) const {
    return {Vertex(i, j), Vertex(i + 1, j), j > 0 ? Cell(i, j - 1) : -1, j + 1 < countS_ ? Cell(i, j) : -1};
  }

  int countR_, countS_, columnRows_;
  size_t rowSegments_;
};

// One bit for every pixel that the plain drawing puts down for the grid's curves, in drawing
// order: set where the pixel is seen.
class SeenBits {
 public:
  void Resize(uint64_t bits) { words_.assign((bits + 63) / 64, 0); }
  // Bands are decided side by side, and a word may hold pixels of two bands.
  void Set(uint64_t at) {
    std::atomic_ref<uint64_t>(words_[at / 64]).fetch_or(uint64_t{1} << (at % 64), std::memory_order_relaxed);
  }
  bool Get(uint64_t at) const { return (words_[at / 64] >> (at % 64)) & 1; }

 private:
  std::vector<uint64_t> words_;
};

// The first and last row of the picture that a cell or a segment may reach; first > last
// when it reaches none.
struct RowSpan {
  int32_t First, Last;
};

// The grid's cells and segments as the passes need them: the rows they reach, and the pixels
// a segment's walk puts down.
class GridLayout {
 public:
  GridLayout(const TDraw3D& draw, const SurfaceGrid& grid, const std::vector<Vertex>& vertices)
      : draw_(draw), grid_(grid), vertices_(vertices), segments_(grid) {}

  const GridSegments& Segments() const { return segments_; }
  size_t Cells() const { return static_cast<size_t>(grid_.CountR - 1) * (grid_.CountS - 1); }

  // The vertex at the cell's corner (i, j); the others follow at + 1, at + CountS and
  // at + CountS + 1.
  size_t CellCorner(size_t cell) const {
    const auto at = static_cast<uint32_t>(cell), cellsS = static_cast<uint32_t>(grid_.CountS - 1);
    const uint32_t i = at / cellsS;
    return static_cast<size_t>(i) * grid_.CountS + (at - i * cellsS);
  }
  // visit(cell, corner) for every cell in order, corner as CellCorner gives it.
  template <typename Visit>
  void ForEachCell(const Visit& visit) const {
    size_t cell = 0;
    for (int i = 0; i + 1 < grid_.CountR; ++i) {
      for (int j = 0; j + 1 < grid_.CountS; ++j, ++cell)
        visit(cell, static_cast<size_t>(i) * grid_.CountS + j);
    }
  }

  // visit(cell, rows) for every cell in order: the rows within the picture that its corners
  // span.
  template <typename Visit>
  void ForEachCellRows(const Visit& visit) const {
    const int32_t height = draw_.ImageHeight();
    size_t cell = 0;
    for (int i = 0; i + 1 < grid_.CountR; ++i) {
      const Vertex* upper = &vertices_[static_cast<size_t>(i) * grid_.CountS];
      const Vertex* lower = upper + grid_.CountS;
      for (int j = 0; j + 1 < grid_.CountS; ++j, ++cell) {
        const int64_t low = std::min({upper[j].Y, upper[j + 1].Y, lower[j].Y, lower[j + 1].Y});
        const int64_t high = std::max({upper[j].Y, upper[j + 1].Y, lower[j].Y, lower[j + 1].Y});
        visit(cell,
              RowSpan{static_cast<int32_t>(std::clamp<int64_t>(-FloorDiv(-low, kSubpixel), 0, height)),
                      static_cast<int32_t>(std::clamp<int64_t>(FloorDiv(high, kSubpixel), -1, height - 1))});
      }
    }
  }

  // The plain drawing leaves out a segment with an end outside the picture.
  bool Drawn(const GridSegments::Segment& segment) const {
    return InRaster(draw_, vertices_[segment.From].Pixel) && InRaster(draw_, vertices_[segment.To].Pixel);
  }
  // visit(k, rows, pixels) for every segment in order: the rows it reaches and the pixels its
  // walk puts down, one per step along its longer direction (none when it is left out).
  template <typename Visit>
  void ForEachSegmentRows(const Visit& visit) const {
    segments_.ForEach([&](size_t k, const GridSegments::Segment& segment, bool) {
      if (!Drawn(segment)) {
        visit(k, RowSpan{1, 0}, uint64_t{0});
        return;
      }
      const TPixelPoint a = vertices_[segment.From].Pixel, b = vertices_[segment.To].Pixel;
      visit(k, RowSpan{std::min(a.Y, b.Y), std::max(a.Y, b.Y)},
            static_cast<uint64_t>(std::max(std::abs(a.X - b.X), std::abs(a.Y - b.Y))) + 1);
    });
  }

 private:
  const TDraw3D& draw_;
  const SurfaceGrid& grid_;
  const std::vector<Vertex>& vertices_;
  GridSegments segments_;
};

// How the picture is cut into bands of rows, and how a band finds the cells and segments that
// reach it.
struct BandPlan {
  enum class Kind {
    Whole,   // one band: everything reaches it
    Listed,  // a list of the items of each band
    Marked,  // a byte for each item, a bit for each band it reaches (up to kMarkedBands bands)
  };
  static constexpr int32_t kMarkedBands = 8;
  int32_t Rows;  // of each band but perhaps the last
  Kind How;
};

// The picture is rasterised a band of rows at a time, so that a small buffer serves a picture
// of any size: fresh memory costs more than the pass. A band holds as many rows as keep its
// buffer small, and at least twice what a cell or a segment spans on average, so that the
// walks repeated for a segment in several bands stay within about one more pass. No lists are
// kept when they would take more memory than they save (a grid denser than the picture's
// pixels): then the picture is one band, or, for several threads, a few bands each, whose
// items are marked in a byte each.
BandPlan PlanBands(const TDraw3D& draw, const GridLayout& layout, int threads) {
  constexpr int64_t kBandTexels = int64_t{1} << 15;
  const int64_t width = draw.ImageWidth(), height = draw.ImageHeight();
  const size_t cells = layout.Cells(), segments = layout.Segments().Count();
  const uint64_t listBytes = 2 * sizeof(uint32_t) * (cells + segments);
  if (listBytes >= sizeof(Texel) * static_cast<uint64_t>(width * height)) {
    if (threads <= 1 || height < 16) return {static_cast<int32_t>(height), BandPlan::Kind::Whole};
    const int64_t bands = std::min<int64_t>(BandPlan::kMarkedBands, 2 * int64_t{threads});
    return {static_cast<int32_t>(std::max<int64_t>(8, (height + bands - 1) / bands)), BandPlan::Kind::Marked};
  }
  uint64_t cellRows = 0, walkRows = 0, pixels = 0;
  layout.ForEachCellRows([&](size_t, const RowSpan& rows) {
    if (rows.First <= rows.Last) cellRows += static_cast<uint64_t>(rows.Last - rows.First) + 1;
  });
  layout.ForEachSegmentRows([&](size_t, const RowSpan& rows, uint64_t count) {
    if (count > 0) walkRows += (static_cast<uint64_t>(rows.Last - rows.First) + 1) * count;
    pixels += count;
  });
  int64_t rows = std::max<int64_t>(kBandTexels / width, 8);
  if (cells > 0) rows = std::max<int64_t>(rows, static_cast<int64_t>(2 * cellRows / cells));
  if (pixels > 0) rows = std::max<int64_t>(rows, static_cast<int64_t>(2 * walkRows / pixels));
  rows = std::min(rows, height);
  return {static_cast<int32_t>(rows), rows < height ? BandPlan::Kind::Listed : BandPlan::Kind::Whole};
}

// The cells or segments that reach each band, in ascending order within a band, as the plan
// finds them.
class BandLists {
 public:
  // forEach(visit) calls visit(k, rows, ...) for every item k in order.
  template <typename ForEach>
  BandLists(int32_t height, const BandPlan& plan, const ForEach& forEach) : how_(plan.How) {
    const int32_t bandRows = plan.Rows;
    if (how_ == BandPlan::Kind::Marked) {
      forEach([&](size_t, const RowSpan& rows, auto...) {
        unsigned marks = 0;
        if (rows.First <= rows.Last) {
          for (int32_t band = rows.First / bandRows; band <= rows.Last / bandRows; ++band)
            marks |= 1u << band;
        }
        marks_.push_back(static_cast<uint8_t>(marks));
      });
      return;
    }
    if (how_ != BandPlan::Kind::Listed) return;
    std::vector<int32_t> bandOf(static_cast<size_t>(height));  // of each row
    for (int32_t y = 0; y < height; ++y) bandOf[static_cast<size_t>(y)] = y / bandRows;
    start_.assign(static_cast<size_t>(bandOf.back()) + 2, 0);
    forEach([&](size_t, const RowSpan& rows, auto...) {
      if (rows.First > rows.Last) return;
      for (int32_t band = bandOf[rows.First]; band <= bandOf[rows.Last]; ++band) ++start_[band + 1];
    });
    for (size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
    items_.resize(start_.back());
    std::vector<size_t> next(start_.begin(), start_.end() - 1);
    forEach([&](size_t k, const RowSpan& rows, auto...) {
      if (rows.First > rows.Last) return;
      for (int32_t band = bandOf[rows.First]; band <= bandOf[rows.Last]; ++band) {
        items_[next[band]++] = static_cast<uint32_t>(k);
      }
    });
  }

  // False with one band: then every item reaches it.
  bool Found() const { return how_ != BandPlan::Kind::Whole; }
  // visit(k) for every item that reaches the band, in order.
  template <typename Visit>
  void ForEach(int32_t band, const Visit& visit) const {
    if (how_ == BandPlan::Kind::Marked) {
      const unsigned mark = 1u << band;
      for (size_t k = 0; k < marks_.size(); ++k) {
        if (marks_[k] & mark) visit(k);
      }
      return;
    }
    for (size_t at = start_[band]; at < start_[band + 1]; ++at) visit(items_[at]);
  }

 private:
  BandPlan::Kind how_;
  std::vector<uint8_t> marks_;
  std::vector<size_t> start_;  // of each band's list in items_, and the end
  std::vector<uint32_t> items_;
};

// Decides, within one band, which pixels of a segment are seen: the front-most cell there is
// one the segment borders, or the segment lies within that cell's bias of its depth. It
// either draws the pixels of one kind (seen or hidden) or, for a pass in drawing order
// afterwards, records the decision of each pixel.
class BandPlotter {
 public:
  // Drawing the pixels that are (or are not) seen in color.
  BandPlotter(TDraw3D& draw, const SurfaceRaster& surface, const Rgb& color, bool seen)
      : draw_(draw), surface_(surface), color_(color), seen_(seen) {}
  // Recording every pixel's decision.
  BandPlotter(TDraw3D& draw, const SurfaceRaster& surface, SeenBits& bits)
      : draw_(draw), surface_(surface), bits_(&bits) {}

  void Start(int32_t top, int32_t bottom, const Vertex& a, const Vertex& b, int32_t cell1, int32_t cell2,
             uint64_t firstBit) {
    top_ = top;
    bottom_ = bottom;
    a_ = a.Pixel;
    depthA_ = a.Depth;
    depthB_ = b.Depth;
    const int64_t dx = int64_t{b.Pixel.X} - a.Pixel.X, dy = int64_t{b.Pixel.Y} - a.Pixel.Y;
    byX_ = std::abs(dx) >= std::abs(dy);
    span_ = byX_ ? dx : dy;
    cell1_ = cell1;
    cell2_ = cell2;
    bit_ = firstBit;
  }

  void Row(int32_t y) {
    y_ = y;
    inBand_ = y >= top_ && y <= bottom_;
    if (inBand_ && bits_ == nullptr) row_ = draw_.ScanLine(y);
  }

  void Pixel(int32_t x) {
    if (inBand_) {
      const bool seen = Seen(x);
      if (bits_ != nullptr) {
        if (seen) bits_->Set(bit_);
      } else if (seen == seen_) {
        uint8_t* p = row_ + static_cast<size_t>(x) * 3;
        p[0] = color_.B;
        p[1] = color_.G;
        p[2] = color_.R;
      }
    }
    ++bit_;
  }

 private:
  bool Seen(int32_t x) const {
    const int32_t front = surface_.Front(x, y_);
    if (front < 0 || front == cell1_ || front == cell2_) return true;
    int64_t depth = depthA_;
    if (span_ != 0) {
      const int64_t along = byX_ ? int64_t{x} - a_.X : int64_t{y_} - a_.Y;
      depth += (depthB_ - depthA_) * along / span_;
    }
    return depth + surface_.Bias(front) >= surface_.Depth(x, y_);
  }

  TDraw3D& draw_;
  const SurfaceRaster& surface_;
  Rgb color_{};
  bool seen_ = true;
  SeenBits* bits_ = nullptr;
  int32_t top_ = 0, bottom_ = -1;
  TPixelPoint a_{};
  int64_t depthA_ = 0, depthB_ = 0, span_ = 0;
  bool byX_ = true;
  int32_t cell1_ = -1, cell2_ = -1;
  uint64_t bit_ = 0;
  int32_t y_ = 0;
  uint8_t* row_ = nullptr;
  bool inBand_ = false;
};

// Draws the recorded pixels of a segment that a pass draws (the seen, or the hidden ones).
class PassPlotter {
 public:
  PassPlotter(SegmentRuns& runs, const SeenBits& seenBits, bool seen)
      : runs_(runs), seenBits_(seenBits), seen_(seen) {}

  void Start(uint64_t firstBit) {
    bit_ = firstBit;
    runs_.Start();
  }
  void Row(int32_t y) { runs_.Row(y); }
  void Pixel(int32_t x) {
    if (seenBits_.Get(bit_++) == seen_) {
      runs_.Draw(x);
    } else {
      runs_.Pass();
    }
  }

 private:
  SegmentRuns& runs_;
  const SeenBits& seenBits_;
  bool seen_;
  uint64_t bit_ = 0;
};

// One pass over every curve of the grid in the drawing's order, drawing the recorded seen (or
// hidden) pixels and telling the sink their runs.
void DrawPass(TDraw3D& draw, const GridSegments& segments, const std::vector<Vertex>& vertices,
              const std::vector<uint64_t>& firstBits, const SeenBits& seenBits, const Rgb& color, bool seen,
              LineSink& lines) {
  SegmentRuns runs(draw, color);
  PassPlotter plot(runs, seenBits, seen);
  bool joined = false;  // the last piece ended where the next segment of the curve begins
  segments.ForEach([&](size_t k, const GridSegments::Segment& segment, bool startsCurve) {
    if (startsCurve) {
      joined = false;
      CancellationPoint();
    }
    if (firstBits[k] == firstBits[k + 1]) {  // left out, as drawn plainly
      joined = false;
      return;
    }
    const TPixelPoint a = vertices[segment.From].Pixel, b = vertices[segment.To].Pixel;
    plot.Start(firstBits[k]);
    WalkLine(a.X, a.Y, b.X, b.Y, plot);
    runs.Tell(lines, a, b, joined);
  });
}

}  // namespace

void DrawHiddenLines(TDraw3D& draw, const SurfaceGrid& grid, const Rgb& color,
                     const std::optional<Rgb>& hiddenColor, LineSink* lines, int threads) {
  if (grid.CountR < 1 || grid.CountS < 1 || grid.Points.empty()) return;
  const int32_t width = draw.ImageWidth(), height = draw.ImageHeight();
  if (width <= 0 || height <= 0) return;
  if (threads <= 0) threads = WorkerCount();
  const std::vector<Vertex> vertices = ProjectGrid(draw, grid);
  const GridLayout layout(draw, grid, vertices);
  const GridSegments& segments = layout.Segments();
  const std::vector<int32_t> slopes = CellSlopes(grid, vertices, threads);

  // For the line sink the pixels are decided first and drawn afterwards, curve by curve in
  // drawing order: each segment's decisions are bits from firstBits[k] on.
  std::vector<uint64_t> firstBits;
  SeenBits seenBits;
  if (lines != nullptr) {
    firstBits.assign(segments.Count() + 1, 0);
    layout.ForEachSegmentRows(
        [&](size_t k, const RowSpan&, uint64_t pixels) { firstBits[k + 1] = firstBits[k] + pixels; });
    seenBits.Resize(firstBits.back());
  }

  const BandPlan plan = PlanBands(draw, layout, threads);
  const int32_t bandRows = plan.Rows;
  const int32_t bands = (height + bandRows - 1) / bandRows;
  const BandLists cellBands(height, plan, [&](const auto& visit) { layout.ForEachCellRows(visit); });
  const BandLists segmentBands(height, plan, [&](const auto& visit) { layout.ForEachSegmentRows(visit); });

  // Band by band, side by side: the cells that reach it rasterised in order, then the pixels of
  // the segments that reach it decided: the hidden ones drawn first, then the seen ones on top.
  // Each band writes its own rows of the picture, so the picture does not depend on the order
  // in which bands are done.
  const size_t countS = static_cast<size_t>(grid.CountS);
  ParallelFor(
      bands,
      [&](int band) {
        const int32_t top = band * bandRows, bottom = std::min(height, top + bandRows) - 1;
        SurfaceRaster surface(width, height, bandRows, slopes);
        surface.StartBand(top, bottom - top + 1);
        const auto fill = [&](size_t cell, size_t at) {
          const auto corner = [&](size_t k) {
            return Corner{vertices[k].X, vertices[k].Y, vertices[k].Depth};
          };
          const Corner c00 = corner(at), c10 = corner(at + countS), c11 = corner(at + countS + 1),
                       c01 = corner(at + 1);
          CancellationPoint();
          surface.Triangle(c00, c10, c11, static_cast<int32_t>(cell));
          surface.Triangle(c00, c11, c01, static_cast<int32_t>(cell));
        };
        if (cellBands.Found()) {
          cellBands.ForEach(band, [&](size_t cell) { fill(cell, layout.CellCorner(cell)); });
        } else {
          layout.ForEachCell(fill);
        }
        const auto walk = [&](BandPlotter& plot) {
          const auto segment = [&](size_t k, const GridSegments::Segment& s) {
            if (!layout.Drawn(s)) return;
            CancellationPoint();
            const Vertex& a = vertices[s.From];
            const Vertex& b = vertices[s.To];
            plot.Start(top, bottom, a, b, s.Cell1, s.Cell2, firstBits.empty() ? 0 : firstBits[k]);
            WalkLine(a.Pixel.X, a.Pixel.Y, b.Pixel.X, b.Pixel.Y, plot);
          };
          if (segmentBands.Found()) {
            segmentBands.ForEach(band, [&](size_t k) { segment(k, segments.At(k)); });
          } else {
            segments.ForEach([&](size_t k, const GridSegments::Segment& s, bool) { segment(k, s); });
          }
        };
        if (lines != nullptr) {
          BandPlotter record(draw, surface, seenBits);
          walk(record);
          return;
        }
        if (hiddenColor) {
          BandPlotter hidden(draw, surface, *hiddenColor, false);
          walk(hidden);
        }
        BandPlotter seen(draw, surface, color, true);
        walk(seen);
      },
      threads);

  if (lines == nullptr) return;
  if (hiddenColor) DrawPass(draw, segments, vertices, firstBits, seenBits, *hiddenColor, false, *lines);
  DrawPass(draw, segments, vertices, firstBits, seenBits, color, true, *lines);
}

}  // namespace axo
