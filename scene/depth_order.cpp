// A depth sort with cutting, on the pairs that overlap in the picture (found through a grid of
// cells): a grid surface of 80,000 triangles has few such pairs beyond each triangle's
// neighbours, while cutting planes through a whole scene (a BSP tree) would cut it to pieces.
// 1. Every pair that overlaps is decided on the part of the picture the two share: the
//    difference of their depths is linear there, so its values at that part's corners say
//    which one is behind, or that they cross; then the smaller one is cut along the other's
//    plane and its pieces are decided again.
// 2. The pairs give a graph (behind -> in front); a cycle of it (thin triangles overlapping
//    like a fan round a pole) is ordered by a BSP tree of its own few polygons, which cuts
//    only while a cycle is left.
// 3. The graph is walked back to front, farthest first where it leaves a choice.
// 4. A polygon that the ones painted after it cover completely is left out.
// Each polygon keeps the plane of its whole triangle, so cutting never changes a depth. The
// pairs of the triangles taken in and the covering are worked out on all threads, each item on
// its own, and gathered in a fixed order: the result does not depend on the threads.
#include "scene/depth_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <queue>
#include <utility>

#include "runtime/cancel.h"
#include "runtime/parallel.h"
#include "scene/shading.h"

namespace axo {
namespace {

// Decisions are taken to 2^-36 of the coordinates and depths they involve: the inputs are
// doubles with rounding of about 2^-53 of themselves, and the long double work adds less, so
// this stays a hundred thousand times above the noise; in the largest picture (8192 pixels) it
// is about 10^-7 pixel.
constexpr long double kRelative = 1.0L / 68719476736.0L;  // 2^-36
// Coordinates beyond this are cut off when no box is given: tolerances follow the coordinates,
// and a corner far out would make its triangle's decisions coarse (here at most 2^-12 pixel).
constexpr double kGuard = 16777216.0;  // 2^24
// Cuts of one triangle in a row before a crossing is decided by its larger part instead: a
// safety net for numbers so close to a tie that a cut cannot settle them.
constexpr uint32_t kMaxLevel = 40;
// Pieces that the covering test keeps apart before it calls a polygon visible.
constexpr size_t kMaxUncovered = 48;
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

struct Point {
  double X, Y;
};
using Ring = std::vector<Point>;

struct Box {
  double MinX, MinY, MaxX, MaxY;
};

struct Plane {
  long double X0, Y0, D0;  // a corner of the polygon and its depth
  long double Gx, Gy;      // the depth's change per pixel to the right and down
  long double Slope;       // |Gx| + |Gy|
  double Eps;              // distances below this are ties: 2^-36 of its largest coordinate (or of 1)
  long double DepthEps;    // depths closer than this are ties: 2^-36 of its depths

  long double At(const Point& p) const { return D0 + Gx * (p.X - X0) + Gy * (p.Y - Y0); }
};

// A convex polygon, its corners turning as Cross turns positive (clockwise on the screen).
struct Piece {
  uint32_t First = 0, Count = 0;  // its corners in the pool
  uint32_t Plane = 0;
  uint32_t Fill = 0, Source = 0;
  uint32_t Level = 0;  // cuts since the triangle
  bool Alive = true;
  Box Bounds{};
  double Area = 0;  // twice the area
};

// Twice the signed area of a, b, p: positive when a, b, p turn clockwise on the screen (y down).
double Cross(const Point& a, const Point& b, const Point& p) {
  return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
}

double TwiceArea(const Point* ring, size_t n) {
  double sum = 0;
  for (size_t k = 1; k + 1 < n; ++k) sum += Cross(ring[0], ring[k], ring[k + 1]);
  return sum;
}

double Length(const Point& a, const Point& b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// A ring that covers nothing a viewer could see: its width (twice the area over the perimeter
// is between half the width and the width) is below eps.
bool Thin(const Point* ring, size_t n, double eps) {
  if (n < 3) return true;
  double perimeter = 0;
  for (size_t k = 0; k < n; ++k) perimeter += Length(ring[k], ring[k + 1 == n ? 0 : k + 1]);
  return !(TwiceArea(ring, n) > eps * perimeter);
}

Box BoundsOf(const Point* ring, size_t n) {
  Box b{ring[0].X, ring[0].Y, ring[0].X, ring[0].Y};
  for (size_t k = 1; k < n; ++k) {
    b.MinX = std::min(b.MinX, ring[k].X), b.MaxX = std::max(b.MaxX, ring[k].X);
    b.MinY = std::min(b.MinY, ring[k].Y), b.MaxY = std::max(b.MaxY, ring[k].Y);
  }
  return b;
}

Box BoundsOf(const Ring& ring) {
  return BoundsOf(ring.data(), ring.size());
}

bool Overlap(const Box& a, const Box& b, double eps) {
  return a.MinX + eps < b.MaxX && b.MinX + eps < a.MaxX && a.MinY + eps < b.MaxY && b.MinY + eps < a.MaxY;
}

// Cuts a convex ring where values (one per corner, linear across the ring) change sign: low
// receives the part where they are at most tol, high where they are at least -tol; a corner
// within tol of zero goes to both.
void SplitRing(const Point* ring, size_t n, const long double* values, long double tol, Ring* low,
               Ring* high) {
  if (low != nullptr) low->clear();
  if (high != nullptr) high->clear();
  for (size_t k = 0; k < n; ++k) {
    const size_t m = k + 1 == n ? 0 : k + 1;
    const long double a = values[k], b = values[m];
    if (low != nullptr && a <= tol) low->push_back(ring[k]);
    if (high != nullptr && a >= -tol) high->push_back(ring[k]);
    if ((a < -tol && b > tol) || (a > tol && b < -tol)) {
      // Measured from the nearer corner, so that a far one (of a triangle cut to the box)
      // costs no precision; t lies in (0, 1/2] whatever the rounding.
      const bool fromP = std::fabs(a) <= std::fabs(b);
      const Point& p = fromP ? ring[k] : ring[m];
      const Point& q = fromP ? ring[m] : ring[k];
      const long double t = fromP ? a / (a - b) : b / (b - a);
      const Point cut{static_cast<double>(p.X + t * (static_cast<long double>(q.X) - p.X)),
                      static_cast<double>(p.Y + t * (static_cast<long double>(q.Y) - p.Y))};
      if (low != nullptr) low->push_back(cut);
      if (high != nullptr) high->push_back(cut);
    }
  }
}

// values receives, for each corner of the ring, twice the area it makes with the side from ->
// to (positive on the inner side of a polygon that turns as Cross does); returns 1 when some
// lie beyond tol inside, 2 when some lie beyond it outside, 3 for both.
int SideValues(const Ring& ring, const Point& from, const Point& to, double tol,
               std::vector<long double>& values) {
  values.clear();
  int where = 0;
  for (const Point& p : ring) {
    const double v = Cross(from, to, p);
    values.push_back(v);
    where |= v > tol ? 1 : v < -tol ? 2 : 0;
  }
  return where;
}

// The tolerances of a decision between two polygons: a point of their common part may lie eps
// outside either, where each plane is taken that far beyond its polygon.
struct Tolerance {
  double Eps;
  long double Depth;
};

Tolerance PairTolerance(const Plane& a, const Plane& b) {
  const double eps = std::max(a.Eps, b.Eps);
  return {eps, std::max(a.DepthEps, b.DepthEps) + (a.Slope + b.Slope) * eps};
}

// Polygon numbers in cells of the picture; a polygon is listed in every cell its box reaches.
// The polygons given at the start lie in one array, cell after cell; those added later are
// chained to their cells.
class CellGrid {
 public:
  explicit CellGrid(const std::vector<Box>& boxes) {
    Box bounds = boxes[0];
    double sides = 0;
    for (const Box& b : boxes) {
      bounds.MinX = std::min(bounds.MinX, b.MinX), bounds.MaxX = std::max(bounds.MaxX, b.MaxX);
      bounds.MinY = std::min(bounds.MinY, b.MinY), bounds.MaxY = std::max(bounds.MaxY, b.MaxY);
      sides += std::max(b.MaxX - b.MinX, b.MaxY - b.MinY);
    }
    const double width = std::max(bounds.MaxX - bounds.MinX, 1e-300);
    const double height = std::max(bounds.MaxY - bounds.MinY, 1e-300);
    // About one cell per polygon, none smaller than a polygon's typical box; larger while the
    // lists would grow beyond a few entries per polygon (many large polygons among small ones).
    const auto count = static_cast<double>(boxes.size());
    double side =
        std::max({sides / count, std::sqrt(width * height / count), std::max(width, height) / kMaxCells});
    x0_ = bounds.MinX, y0_ = bounds.MinY;
    for (;;) {
      scale_ = 1 / side;
      nx_ = static_cast<int32_t>(std::clamp(std::floor(width * scale_) + 1, 1.0, double{kMaxCells}));
      ny_ = static_cast<int32_t>(std::clamp(std::floor(height * scale_) + 1, 1.0, double{kMaxCells}));
      uint64_t entries = 0;
      for (const Box& b : boxes) {
        entries += static_cast<uint64_t>(Column(b.MaxX) - Column(b.MinX) + 1) *
                   static_cast<uint64_t>(Row(b.MaxY) - Row(b.MinY) + 1);
      }
      if (entries <= 16 * boxes.size() + (uint64_t{1} << 20) || (nx_ == 1 && ny_ == 1)) break;
      side *= 2;
    }
    const size_t cells = static_cast<size_t>(nx_) * ny_;
    start_.assign(cells + 1, 0);
    const auto forCells = [&](const Box& b, const auto& visit) {
      const int32_t x0 = Column(b.MinX), x1 = Column(b.MaxX), y0 = Row(b.MinY), y1 = Row(b.MaxY);
      for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) visit(static_cast<size_t>(y) * nx_ + x);
      }
    };
    for (const Box& b : boxes) forCells(b, [&](size_t cell) { ++start_[cell + 1]; });
    for (size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    std::vector<uint32_t> at(start_.begin(), start_.end() - 1);
    ids_.resize(start_.back());
    for (size_t k = 0; k < boxes.size(); ++k)
      forCells(boxes[k], [&](size_t cell) { ids_[at[cell]++] = static_cast<uint32_t>(k); });
    head_.assign(cells, kNone);
  }

  void Insert(uint32_t id, const Box& b) {
    const int32_t x0 = Column(b.MinX), x1 = Column(b.MaxX), y0 = Row(b.MinY), y1 = Row(b.MaxY);
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        uint32_t& head = head_[static_cast<size_t>(y) * nx_ + x];
        added_.push_back({id, head});
        head = static_cast<uint32_t>(added_.size() - 1);
      }
    }
  }

  // visit(id, column, row) for the polygons below limit given at the start that are listed in
  // the cells b reaches (a polygon in each cell where both are).
  template <typename Visit>
  void ForEachBelow(const Box& b, uint32_t limit, const Visit& visit) const {
    const int32_t x0 = Column(b.MinX), x1 = Column(b.MaxX), y0 = Row(b.MinY), y1 = Row(b.MaxY);
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        const size_t cell = static_cast<size_t>(y) * nx_ + x;
        for (uint32_t k = start_[cell]; k < start_[cell + 1] && ids_[k] < limit; ++k) visit(ids_[k], x, y);
      }
    }
  }

  // visit(id) for the polygons listed in the cells that b reaches (one may come more than
  // once) until it returns false. Insertions while it runs are safe.
  template <typename Visit>
  void ForEach(const Box& b, const Visit& visit) const {
    const int32_t x0 = Column(b.MinX), x1 = Column(b.MaxX), y0 = Row(b.MinY), y1 = Row(b.MaxY);
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) {
        const size_t cell = static_cast<size_t>(y) * nx_ + x;
        for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
          if (!visit(ids_[k])) return;
        }
        for (uint32_t e = head_[cell]; e != kNone; e = added_[e].Next) {
          if (!visit(added_[e].Id)) return;
        }
      }
    }
  }

  int32_t Column(double x) const { return Cell((x - x0_) * scale_, nx_); }
  int32_t Row(double y) const { return Cell((y - y0_) * scale_, ny_); }

 private:
  static constexpr int32_t kMaxCells = 2048;  // along each side

  static int32_t Cell(double at, int32_t count) {
    return static_cast<int32_t>(std::clamp(std::floor(at), 0.0, static_cast<double>(count - 1)));
  }

  struct Entry {
    uint32_t Id, Next;
  };
  double x0_ = 0, y0_ = 0, scale_ = 1;
  int32_t nx_ = 1, ny_ = 1;
  std::vector<uint32_t> start_, ids_;  // the first polygons, cell after cell
  std::vector<uint32_t> head_;         // of each cell's chain of added ones
  std::vector<Entry> added_;
};

// A graph's edges (from, to) as lists: the nodes after v are next[start[v]] .. next[start[v + 1] - 1].
void ListsOf(uint32_t count, const std::vector<std::pair<uint32_t, uint32_t>>& edges,
             std::vector<uint32_t>& start, std::vector<uint32_t>& next) {
  start.assign(count + 1, 0);
  for (const auto& e : edges) ++start[e.first + 1];
  for (uint32_t v = 0; v < count; ++v) start[v + 1] += start[v];
  std::vector<uint32_t> at(start.begin(), start.end() - 1);
  next.assign(edges.size(), 0);
  for (const auto& [from, to] : edges) next[at[from]++] = to;
}

// The strongly connected parts of a graph, in an order that every edge between two parts
// follows: part p holds Members[Start[p]] .. Members[Start[p + 1] - 1].
struct GraphParts {
  std::vector<uint32_t> Members, Start;
};

// The parts of the graph of the present nodes (Tarjan's, with a stack of its own), ordered by
// their edges; among the parts free to go, the one with the largest key (the largest of its
// nodes') goes first, then the one found first.
GraphParts OrderGraph(uint32_t count, const std::vector<uint32_t>& start, const std::vector<uint32_t>& next,
                      const std::vector<double>& key, const std::vector<bool>& present) {
  std::vector<uint32_t> part(count, kNone), index(count, kNone), low(count, 0);
  std::vector<uint32_t> stack, members, memberStart{0};
  std::vector<std::pair<uint32_t, uint32_t>> calls;  // node, its next edge
  uint32_t counter = 0, parts = 0;
  for (uint32_t root = 0; root < count; ++root) {
    if (!present[root] || index[root] != kNone) continue;
    calls.push_back({root, start[root]});
    index[root] = low[root] = counter++;
    stack.push_back(root);
    while (!calls.empty()) {
      const uint32_t v = calls.back().first;
      if (calls.back().second < start[v + 1]) {
        const uint32_t w = next[calls.back().second++];
        if (index[w] == kNone) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          calls.push_back({w, start[w]});
        } else if (part[w] == kNone) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      calls.pop_back();
      if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[v]);
      if (low[v] != index[v]) continue;
      uint32_t w;
      do {
        w = stack.back();
        stack.pop_back();
        part[w] = parts;
        members.push_back(w);
      } while (w != v);
      memberStart.push_back(static_cast<uint32_t>(members.size()));
      ++parts;
    }
  }

  std::vector<uint32_t> waiting(parts, 0);
  std::vector<double> partKey(parts, -std::numeric_limits<double>::infinity());
  for (uint32_t v = 0; v < count; ++v) {
    if (part[v] == kNone) continue;
    partKey[part[v]] = std::max(partKey[part[v]], key[v]);
    for (uint32_t e = start[v]; e < start[v + 1]; ++e) waiting[part[next[e]]] += part[next[e]] != part[v];
  }
  const auto later = [&](uint32_t a, uint32_t b) {
    return partKey[a] != partKey[b] ? partKey[a] < partKey[b] : a > b;
  };
  std::priority_queue<uint32_t, std::vector<uint32_t>, decltype(later)> ready(later);
  for (uint32_t c = 0; c < parts; ++c) {
    if (waiting[c] == 0) ready.push(c);
  }
  GraphParts out;
  out.Members.reserve(members.size());
  out.Start.reserve(parts + 1);
  out.Start.push_back(0);
  while (!ready.empty()) {
    const uint32_t c = ready.top();
    ready.pop();
    for (uint32_t m = memberStart[c]; m < memberStart[c + 1]; ++m) out.Members.push_back(members[m]);
    out.Start.push_back(static_cast<uint32_t>(out.Members.size()));
    for (uint32_t m = memberStart[c]; m < memberStart[c + 1]; ++m) {
      const uint32_t v = members[m];
      for (uint32_t e = start[v]; e < start[v + 1]; ++e) {
        const uint32_t w = part[next[e]];
        if (w != c && --waiting[w] == 0) ready.push(w);
      }
    }
  }
  return out;
}

enum class Relation { Apart, Tie, FirstBehind, SecondBehind, Cross };

// The work space of one thread.
struct Scratch {
  Ring Common, Cut, Low, High;
  std::vector<long double> Values;
  // The parts of a polygon not yet found covered, corner after corner, and where each begins.
  Ring Open, Next;
  std::vector<uint32_t> OpenStart, NextStart;
  std::vector<uint32_t> Near;  // polygons found in the grid
};

class Sorter {
 public:
  explicit Sorter(const DepthOrderOptions& options) : options_(options) {}

  std::vector<DepthPolygon> Run(std::span<const DepthTriangle> triangles) {
    CancellationPoint();
    Take(triangles);
    if (pieces_.empty()) return {};
    std::vector<Box> boxes(pieces_.size());
    for (size_t k = 0; k < pieces_.size(); ++k) boxes[k] = pieces_[k].Bounds;
    grid_.emplace(boxes);

    DecidePairs();
    const std::vector<uint32_t> order = Order();
    const std::vector<uint8_t> hidden =
        options_.LeaveOutHidden ? Hidden(order) : std::vector<uint8_t>(order.size(), 0);
    std::vector<DepthPolygon> out;
    out.reserve(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      if (hidden[k] != 0) continue;
      const Piece& piece = pieces_[order[k]];
      DepthPolygon& polygon = out.emplace_back();
      polygon.Fill = piece.Fill;
      polygon.Source = piece.Source;
      polygon.Corners.reserve(piece.Count);
      // A corner on a cut may fall on its neighbour once rounded: written once.
      for (uint32_t c = 0; c < piece.Count; ++c) {
        const Point& p = corners_[piece.First + c];
        if (!polygon.Corners.empty() && polygon.Corners.back()[0] == p.X && polygon.Corners.back()[1] == p.Y)
          continue;
        polygon.Corners.push_back({p.X, p.Y});
      }
      if (polygon.Corners.size() > 1 && polygon.Corners.back() == polygon.Corners.front())
        polygon.Corners.pop_back();
    }
    return out;
  }

 private:
  // ------------------------------------------------------------------ the triangles taken in

  // In an order of their own (so the result does not depend on the caller's), without those
  // that cannot be drawn, cut to the box and oriented alike.
  void Take(std::span<const DepthTriangle> triangles) {
    // By the first corner's x, then by everything. -0 and +0 sort alike, and become +0 below:
    // equal triangles give equal bytes.
    std::vector<std::pair<double, uint32_t>> sorted;
    sorted.reserve(triangles.size());
    for (size_t k = 0; k < triangles.size(); ++k) {
      bool finite = true;
      for (const auto& corner : triangles[k].Corners) {
        for (double v : corner) finite = finite && std::isfinite(v);
      }
      if (finite) sorted.push_back({triangles[k].Corners[0][0], static_cast<uint32_t>(k)});
    }
    std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      const DepthTriangle& s = triangles[a.second];
      const DepthTriangle& t = triangles[b.second];
      for (int c = 0; c < 3; ++c) {
        for (int m = 0; m < 3; ++m) {
          if (s.Corners[c][m] != t.Corners[c][m]) return s.Corners[c][m] < t.Corners[c][m];
        }
      }
      if (s.Fill != t.Fill) return s.Fill < t.Fill;
      return s.Source < t.Source;
    });

    Box box{-kGuard, -kGuard, kGuard, kGuard};
    if (options_.Clip) {
      const PictureBox& c = *options_.Clip;
      box = {std::max(c.Left, -kGuard), std::max(c.Top, -kGuard), std::min(c.Right, kGuard),
             std::min(c.Bottom, kGuard)};
      if (!(box.MinX < box.MaxX && box.MinY < box.MaxY)) return;  // also a NaN side
    }
    pieces_.reserve(sorted.size() + sorted.size() / 8);
    planes_.reserve(sorted.size());
    corners_.reserve(3 * sorted.size() + sorted.size() / 2);
    lengths_.reserve(corners_.capacity());
    Ring ring, cut;
    std::vector<long double> values;
    for (const auto& [x, index] : sorted) {
      const DepthTriangle& t = triangles[index];
      ring.clear();
      for (const auto& c : t.Corners) ring.push_back({c[0] + 0.0, c[1] + 0.0});
      const Box bounds = BoundsOf(ring);
      if (bounds.MinX < box.MinX || bounds.MaxX > box.MaxX || bounds.MinY < box.MinY ||
          bounds.MaxY > box.MaxY) {
        ClipToBox(ring, box, cut, values);
        if (ring.size() < 3) continue;
      }
      // Turned once the coordinates are within the box, where the products cannot overflow.
      if (TwiceArea(ring.data(), ring.size()) < 0) std::reverse(ring.begin(), ring.end());
      double magnitude = 1;
      for (const Point& p : ring) magnitude = std::max({magnitude, std::fabs(p.X), std::fabs(p.Y)});
      const auto eps = static_cast<double>(magnitude * kRelative);
      if (Thin(ring.data(), ring.size(), eps)) continue;

      const auto& c0 = t.Corners[0];
      const auto& c1 = t.Corners[1];
      const auto& c2 = t.Corners[2];
      const long double x1 = static_cast<long double>(c1[0]) - c0[0],
                        y1 = static_cast<long double>(c1[1]) - c0[1];
      const long double x2 = static_cast<long double>(c2[0]) - c0[0],
                        y2 = static_cast<long double>(c2[1]) - c0[1];
      const long double d1 = static_cast<long double>(c1[2]) - c0[2],
                        d2 = static_cast<long double>(c2[2]) - c0[2];
      const long double det = x1 * y2 - x2 * y1;
      if (det == 0) continue;
      Plane plane{};
      plane.Gx = (d1 * y2 - d2 * y1) / det;
      plane.Gy = (x1 * d2 - x2 * d1) / det;
      plane.X0 = ring[0].X, plane.Y0 = ring[0].Y;
      plane.D0 = c0[2] + plane.Gx * (plane.X0 - c0[0]) + plane.Gy * (plane.Y0 - c0[1]);
      plane.Slope = std::fabs(plane.Gx) + std::fabs(plane.Gy);
      plane.Eps = eps;
      long double depthMagnitude = 0;
      for (const Point& p : ring) depthMagnitude = std::max(depthMagnitude, std::fabs(plane.At(p)));
      plane.DepthEps = depthMagnitude * kRelative;
      if (!std::isfinite(plane.Slope) || !std::isfinite(depthMagnitude)) continue;
      planes_.push_back(plane);
      Add(ring, static_cast<uint32_t>(planes_.size() - 1), t.Fill, t.Source, 0);
    }
  }

  static void ClipToBox(Ring& ring, const Box& box, Ring& cut, std::vector<long double>& values) {
    const auto side = [&](auto distance) {
      values.clear();
      bool outside = false;
      for (const Point& p : ring) {
        values.push_back(distance(p));
        outside = outside || values.back() < 0;
      }
      if (!outside) return;
      SplitRing(ring.data(), ring.size(), values.data(), 0, nullptr, &cut);
      ring.swap(cut);
    };
    side([&](const Point& p) { return static_cast<long double>(p.X) - box.MinX; });
    side([&](const Point& p) { return box.MaxX - static_cast<long double>(p.X); });
    side([&](const Point& p) { return static_cast<long double>(p.Y) - box.MinY; });
    side([&](const Point& p) { return box.MaxY - static_cast<long double>(p.Y); });
    // A corner cut on a side lies on it, not a rounding beyond.
    for (Point& p : ring) p = {std::clamp(p.X, box.MinX, box.MaxX), std::clamp(p.Y, box.MinY, box.MaxY)};
  }

  uint32_t Add(const Ring& ring, uint32_t plane, uint32_t fill, uint32_t source, uint32_t level) {
    Piece piece;
    piece.First = static_cast<uint32_t>(corners_.size());
    piece.Count = static_cast<uint32_t>(ring.size());
    piece.Plane = plane;
    piece.Fill = fill;
    piece.Source = source;
    piece.Level = level;
    piece.Bounds = BoundsOf(ring);
    piece.Area = TwiceArea(ring.data(), ring.size());
    corners_.insert(corners_.end(), ring.begin(), ring.end());
    for (size_t k = 0; k < ring.size(); ++k)
      lengths_.push_back(Length(ring[k], ring[k + 1 == ring.size() ? 0 : k + 1]));
    pieces_.push_back(piece);
    const auto id = static_cast<uint32_t>(pieces_.size() - 1);
    if (grid_) grid_->Insert(id, piece.Bounds);
    return id;
  }

  const Point* CornersOf(const Piece& p) const { return corners_.data() + p.First; }

  // ------------------------------------------------------------------ pairs

  // How two polygons lie: apart in the picture (or only touching), the first behind the
  // second where both are, the other way round, crossing, or too close in depth to tell.
  Relation Relate(uint32_t first, uint32_t second, Scratch& scratch) const {
    const Piece& a = pieces_[first];
    const Piece& b = pieces_[second];
    const Plane& pa = planes_[a.Plane];
    const Plane& pb = planes_[b.Plane];
    const double eps = std::max(pa.Eps, pb.Eps);
    if (!Overlap(a.Bounds, b.Bounds, eps)) return Relation::Apart;
    if (Separates(a, b, eps) || Separates(b, a, eps)) return Relation::Apart;
    if (!CommonPart(a, b, eps, scratch)) return Relation::Apart;
    const long double tol = PairTolerance(pa, pb).Depth;
    bool behind = false, before = false;
    for (const Point& p : scratch.Common) {
      const long double f = pa.At(p) - pb.At(p);
      behind = behind || f > tol;
      before = before || f < -tol;
    }
    if (behind && before) return Relation::Cross;
    if (behind) return Relation::FirstBehind;
    if (before) return Relation::SecondBehind;
    return Relation::Tie;
  }

  // True when a side of a has all of b on its outer side (or on it).
  bool Separates(const Piece& a, const Piece& b, double eps) const {
    const Point* pa = CornersOf(a);
    const Point* pb = CornersOf(b);
    for (uint32_t k = 0; k < a.Count; ++k) {
      const Point& from = pa[k];
      const Point& to = pa[k + 1 == a.Count ? 0 : k + 1];
      const double tol = eps * lengths_[a.First + k];
      bool inside = false;
      for (uint32_t m = 0; m < b.Count && !inside; ++m) inside = Cross(from, to, pb[m]) > tol;
      if (!inside) return true;
    }
    return false;
  }

  // scratch.Common becomes the part of the picture that a and b share (a cut by b's sides);
  // false when that is too thin to be seen.
  bool CommonPart(const Piece& a, const Piece& b, double eps, Scratch& scratch) const {
    Ring& common = scratch.Common;
    common.assign(CornersOf(a), CornersOf(a) + a.Count);
    const Point* pb = CornersOf(b);
    for (uint32_t k = 0; k < b.Count; ++k) {
      const double tol = eps * lengths_[b.First + k];
      if ((SideValues(common, pb[k], pb[k + 1 == b.Count ? 0 : k + 1], tol, scratch.Values) & 2) == 0)
        continue;
      SplitRing(common.data(), common.size(), scratch.Values.data(), tol, nullptr, &scratch.Cut);
      common.swap(scratch.Cut);
      if (common.size() < 3) return false;
    }
    return !Thin(common.data(), common.size(), eps);
  }

  // values becomes the depth differences at the polygon's corners from another's plane
  // (positive: farther than the plane); returns the tolerance of the two.
  long double DepthsFrom(uint32_t id, uint32_t other, std::vector<long double>& values) const {
    const Piece& p = pieces_[id];
    const Plane& own = planes_[p.Plane];
    const Plane& plane = planes_[pieces_[other].Plane];
    values.clear();
    for (uint32_t k = 0; k < p.Count; ++k) {
      const Point& c = corners_[p.First + k];
      values.push_back(own.At(c) - plane.At(c));
    }
    return PairTolerance(own, plane).Depth;
  }

  // Where a polygon lies against another's plane: 0 within the tolerance, 1 behind, 2 in
  // front, 3 on both sides.
  int SideOf(uint32_t id, uint32_t other) {
    const long double tol = DepthsFrom(id, other, scratch_.Values);
    int side = 0;
    for (long double v : scratch_.Values) side |= v > tol ? 1 : v < -tol ? 2 : 0;
    return side;
  }

  // Cuts the polygon along the other's plane; the pieces that can be seen replace it. Returns
  // the part behind the plane and the part in front (kNone for one left out).
  std::pair<uint32_t, uint32_t> CutAlong(uint32_t id, uint32_t other) {
    const long double tol = DepthsFrom(id, other, scratch_.Values);
    const Piece p = pieces_[id];
    pieces_[id].Alive = false;
    Ring& back = scratch_.High;
    Ring& front = scratch_.Low;
    SplitRing(CornersOf(p), p.Count, scratch_.Values.data(), tol, &front, &back);
    const double eps = planes_[p.Plane].Eps;
    const uint32_t backId =
        Thin(back.data(), back.size(), eps) ? kNone : Add(back, p.Plane, p.Fill, p.Source, p.Level + 1);
    const uint32_t frontId =
        Thin(front.data(), front.size(), eps) ? kNone : Add(front, p.Plane, p.Fill, p.Source, p.Level + 1);
    return {backId, frontId};
  }

  // Every pair of polygons that overlap, decided once each in their final pieces. First the
  // triangles taken in, on all threads: each pair once, where their boxes' common corner
  // lies. Then, one after another, the triangles of crossing pairs and the pieces cut from
  // them: each such polygon meets every other again, and a crossing is cut at once.
  void DecidePairs() {
    const auto taken = static_cast<uint32_t>(pieces_.size());
    const uint32_t chunks = std::clamp<uint32_t>(taken / 1024, 1, 256);
    struct Found {
      std::vector<std::pair<uint32_t, uint32_t>> Links, Crossing;
    };
    std::vector<Found> found(chunks);
    // The cell of each box's top left corner.
    std::vector<std::pair<int32_t, int32_t>> corner(taken);
    for (uint32_t i = 0; i < taken; ++i)
      corner[i] = {grid_->Column(pieces_[i].Bounds.MinX), grid_->Row(pieces_[i].Bounds.MinY)};
    ParallelFor(
        static_cast<int>(chunks),
        [&](int chunk) {
          Scratch scratch;
          Found& mine = found[static_cast<size_t>(chunk)];
          StepCountdown steps;
          const uint32_t begin = static_cast<uint32_t>(uint64_t{taken} * chunk / chunks);
          const uint32_t end = static_cast<uint32_t>(uint64_t{taken} * (chunk + 1) / chunks);
          for (uint32_t i = begin; i < end; ++i) {
            const Box& box = pieces_[i].Bounds;
            grid_->ForEachBelow(box, i, [&](uint32_t j, int32_t column, int32_t row) {
              // Each pair in one cell only: the one that holds their boxes' common corner.
              if (std::max(corner[i].first, corner[j].first) != column ||
                  std::max(corner[i].second, corner[j].second) != row || !Overlap(box, pieces_[j].Bounds, 0))
                return;
              steps.Step();
              switch (Relate(i, j, scratch)) {
                case Relation::FirstBehind:
                  mine.Links.push_back({i, j});
                  break;
                case Relation::SecondBehind:
                  mine.Links.push_back({j, i});
                  break;
                case Relation::Cross:
                  mine.Crossing.push_back({i, j});
                  break;
                default:
                  break;
              }
            });
          }
        },
        options_.Threads);

    std::vector<uint8_t> again(taken, 0);
    for (const Found& f : found) {
      for (const auto& [i, j] : f.Crossing) again[i] = again[j] = 1;
    }
    for (Found& f : found) {
      for (const auto& link : f.Links) {
        if (again[link.first] == 0 && again[link.second] == 0) links_.push_back(link);
      }
      f = Found{};
    }

    std::vector<uint32_t> seen(pieces_.size(), kNone);
    StepCountdown steps;
    for (uint32_t i = 0; i < pieces_.size(); ++i) {
      const bool piece = i >= taken;
      if (!pieces_[i].Alive || !(piece || again[i] != 0)) continue;
      const Box box = pieces_[i].Bounds;
      grid_->ForEach(box, [&](uint32_t j) {
        // Polygons met again meet each other once, the others always.
        const bool other = j >= taken || again[j] != 0;
        if (j == i || (other && j > i) || seen[j] == i || !pieces_[j].Alive) return true;
        seen[j] = i;
        if (!Overlap(box, pieces_[j].Bounds, 0)) return true;
        steps.Step();
        const Relation relation = Relate(i, j, scratch_);
        if (relation == Relation::FirstBehind) links_.push_back({i, j});
        if (relation == Relation::SecondBehind) links_.push_back({j, i});
        if (relation != Relation::Cross) return true;
        // The smaller one is cut: a plane cut by many small triangles stays whole, and each
        // of them is cut once.
        const uint32_t victim = pieces_[j].Area < pieces_[i].Area ? j : i;
        const uint32_t by = victim == i ? j : i;
        if (pieces_[victim].Level >= kMaxLevel) {
          // Decided as a whole: behind when its corners lie behind the other's plane on the
          // whole.
          DepthsFrom(victim, by, scratch_.Values);
          long double sum = 0;
          for (long double v : scratch_.Values) sum += v;
          links_.push_back(sum > 0 ? std::pair{victim, by} : std::pair{by, victim});
          return true;
        }
        CutAlong(victim, by);
        seen.resize(pieces_.size(), kNone);
        return victim != i;
      });
    }
  }

  // ------------------------------------------------------------------ order

  // A polygon's place in the walk where the graph leaves a choice: its mean depth.
  double Key(uint32_t id) const {
    const Piece& p = pieces_[id];
    const Plane& plane = planes_[p.Plane];
    long double sum = 0;
    for (uint32_t k = 0; k < p.Count; ++k) sum += plane.At(corners_[p.First + k]);
    return static_cast<double>(sum / p.Count);
  }

  // The living polygons back to front.
  std::vector<uint32_t> Order() {
    CancellationPoint();
    const auto count = static_cast<uint32_t>(pieces_.size());
    std::vector<bool> alive(count);
    std::vector<double> key(count, 0);
    for (uint32_t v = 0; v < count; ++v) {
      alive[v] = pieces_[v].Alive;
      if (alive[v]) key[v] = Key(v);
    }
    std::erase_if(links_, [&](const auto& e) { return !alive[e.first] || !alive[e.second]; });
    ListsOf(count, links_, start_, front_);
    links_.clear();
    links_.shrink_to_fit();
    const GraphParts parts = OrderGraph(count, start_, front_, key, alive);

    // A polygon alone in its part keeps its list; a cycle's polygons may be cut.
    listed_.assign(count, false);
    std::vector<uint32_t> order;
    order.reserve(count);
    for (size_t c = 0; c + 1 < parts.Start.size(); ++c) {
      const auto first = parts.Members.begin() + parts.Start[c],
                 last = parts.Members.begin() + parts.Start[c + 1];
      if (last - first == 1) {
        listed_[*first] = true;
        order.push_back(*first);
        continue;
      }
      std::vector<uint32_t> cycle(first, last);
      std::sort(cycle.begin(), cycle.end());
      for (uint32_t id : OrderCycle(std::move(cycle))) order.push_back(id);
    }
    return order;
  }

  // Polygons that overlap in a cycle, back to front, by a BSP tree that cuts only where a cycle
  // is left: the polygons are parted by the plane of one of them into those behind it, in it
  // and in front (which is right for any two of different parts), and each part is ordered by
  // its own relations, its cycles parted again. A plane parts the polygons of its own part
  // only once, so the parting ends.
  std::vector<uint32_t> OrderCycle(std::vector<uint32_t> items) {
    enum class Kind { Emit, Order, Cut };
    struct Task {
      std::vector<uint32_t> Items;
      Kind What;
    };
    std::vector<uint32_t> out;
    std::vector<Task> tasks;
    tasks.push_back({std::move(items), Kind::Cut});
    // Cuts allowed before the rest is ordered by mean depth: a safety net no scene reaches.
    size_t budget = 64 * tasks.back().Items.size() + 1024;
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    std::vector<uint32_t> start, next;
    std::vector<double> key;
    while (!tasks.empty()) {
      CancellationPoint();
      Task task = std::move(tasks.back());
      tasks.pop_back();
      std::vector<uint32_t>& list = task.Items;
      if (task.What == Kind::Emit || list.size() <= 1) {
        out.insert(out.end(), list.begin(), list.end());
        continue;
      }
      if (budget == 0) {
        std::stable_sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) { return Key(a) > Key(b); });
        out.insert(out.end(), list.begin(), list.end());
        continue;
      }
      if (task.What == Kind::Cut) {
        std::vector<uint32_t> back, same, front;
        if (!PartByPlane(list, back, same, front, budget)) {
          // A cycle of polygons in one plane, within the tolerance: any order is right.
          std::stable_sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) { return Key(a) > Key(b); });
          out.insert(out.end(), list.begin(), list.end());
          continue;
        }
        tasks.push_back({std::move(front), Kind::Order});
        tasks.push_back({std::move(same), Kind::Order});
        tasks.push_back({std::move(back), Kind::Order});
        continue;
      }
      // Kind::Order: the relations among the part's polygons, and its cycles cut again.
      const auto k = static_cast<uint32_t>(list.size());
      edges.clear();
      bool crossed = false;
      StepCountdown steps;
      for (uint32_t a = 0; a < k && !crossed; ++a) {
        for (uint32_t b = a + 1; b < k && !crossed; ++b) {
          steps.Step();
          const Relation relation = Relate(list[a], list[b], scratch_);
          if (relation == Relation::FirstBehind) edges.push_back({a, b});
          if (relation == Relation::SecondBehind) edges.push_back({b, a});
          if (relation != Relation::Cross) continue;
          // Pieces of polygons that did not cross do not; rounding aside, this is never met.
          const uint32_t victim = pieces_[list[a]].Area < pieces_[list[b]].Area ? a : b;
          const auto [back, ahead] = CutAlong(list[victim], list[victim == a ? b : a]);
          list.erase(list.begin() + victim);
          if (back != kNone) list.push_back(back);
          if (ahead != kNone) list.push_back(ahead);
          budget = budget > 0 ? budget - 1 : 0;
          crossed = true;
        }
      }
      if (crossed) {
        tasks.push_back({std::move(list), Kind::Order});
        continue;
      }
      ListsOf(k, edges, start, next);
      key.resize(k);
      for (uint32_t a = 0; a < k; ++a) key[a] = Key(list[a]);
      const GraphParts parts = OrderGraph(k, start, next, key, std::vector<bool>(k, true));
      // Pushed last part first, so that the first comes out first.
      for (size_t c = parts.Start.size() - 1; c-- > 0;) {
        std::vector<uint32_t> members;
        for (uint32_t m = parts.Start[c]; m < parts.Start[c + 1]; ++m)
          members.push_back(list[parts.Members[m]]);
        std::sort(members.begin(), members.end());
        const Kind kind = members.size() == 1 ? Kind::Emit : Kind::Cut;
        tasks.push_back({std::move(members), kind});
      }
    }
    return out;
  }

  // Parts the polygons by the plane of the one that cuts fewest of the others (among a few
  // dozen, and then the one that parts them most evenly): those behind it, those in it, and
  // those in front, the ones on both sides cut in two. False when all lie in one plane.
  bool PartByPlane(const std::vector<uint32_t>& list, std::vector<uint32_t>& back,
                   std::vector<uint32_t>& same, std::vector<uint32_t>& front, size_t& budget) {
    const size_t stride = list.size() / 32 + 1;
    size_t best = 0, bestCuts = SIZE_MAX, bestImbalance = SIZE_MAX;
    for (size_t s = 0; s < list.size(); s += stride) {
      size_t counts[4] = {};
      for (uint32_t x : list) ++counts[x == list[s] ? 0 : SideOf(x, list[s])];
      const size_t imbalance = counts[1] > counts[2] ? counts[1] - counts[2] : counts[2] - counts[1];
      if (counts[3] < bestCuts || (counts[3] == bestCuts && imbalance < bestImbalance)) {
        best = s, bestCuts = counts[3], bestImbalance = imbalance;
      }
    }
    const uint32_t splitter = list[best];
    for (uint32_t x : list) {
      switch (x == splitter ? 0 : SideOf(x, splitter)) {
        case 0:
          same.push_back(x);
          break;
        case 1:
          back.push_back(x);
          break;
        case 2:
          front.push_back(x);
          break;
        default: {
          const auto [behind, ahead] = CutAlong(x, splitter);
          if (behind != kNone) back.push_back(behind);
          if (ahead != kNone) front.push_back(ahead);
          budget = budget > 0 ? budget - 1 : 0;
        }
      }
    }
    return !back.empty() || !front.empty();
  }

  // ------------------------------------------------------------------ covered polygons

  // For each polygon of the order: whether those painted after it cover it completely.
  std::vector<uint8_t> Hidden(const std::vector<uint32_t>& order) {
    CancellationPoint();
    std::vector<uint32_t> place(pieces_.size(), kNone);
    for (size_t k = 0; k < order.size(); ++k) place[order[k]] = static_cast<uint32_t>(k);
    std::vector<uint8_t> hidden(order.size(), 0);
    const auto count = static_cast<uint32_t>(order.size());
    const uint32_t chunks = std::clamp<uint32_t>(count / 1024, 1, 256);
    ParallelFor(
        static_cast<int>(chunks),
        [&](int chunk) {
          Scratch scratch;
          StepCountdown steps;
          const uint32_t begin = static_cast<uint32_t>(uint64_t{count} * chunk / chunks);
          const uint32_t end = static_cast<uint32_t>(uint64_t{count} * (chunk + 1) / chunks);
          for (uint32_t k = begin; k < end; ++k)
            hidden[k] = Covered(order[k], k, place, scratch, steps) ? 1 : 0;
        },
        options_.Threads);
    return hidden;
  }

  // Whether the polygons painted after the one at place k cover it: those in front of it in
  // the graph (one too close in depth to tell may cover it too, and is not taken), or for the
  // pieces of a cycle, all that the grid lists near it.
  bool Covered(uint32_t id, uint32_t k, const std::vector<uint32_t>& place, Scratch& s,
               StepCountdown& steps) const {
    const Piece& piece = pieces_[id];
    s.Open.assign(CornersOf(piece), CornersOf(piece) + piece.Count);
    s.OpenStart.assign({0, piece.Count});
    // False once nothing is left, or so many parts that it is taken as seen.
    const auto cover = [&](uint32_t j) {
      if (place[j] == kNone || place[j] <= k) return true;
      steps.Step();
      const Piece& over = pieces_[j];
      const double eps = std::max(planes_[piece.Plane].Eps, planes_[over.Plane].Eps);
      if (!Overlap(piece.Bounds, over.Bounds, eps)) return true;
      s.Next.clear();
      s.NextStart.assign(1, 0);
      for (size_t r = 0; r + 1 < s.OpenStart.size(); ++r) {
        const Point* ring = s.Open.data() + s.OpenStart[r];
        const uint32_t n = s.OpenStart[r + 1] - s.OpenStart[r];
        if (Overlap(BoundsOf(ring, n), over.Bounds, eps)) {
          Uncovered(ring, n, over, eps, s);
        } else {
          Keep(ring, n, s);
        }
      }
      s.Open.swap(s.Next);
      s.OpenStart.swap(s.NextStart);
      const size_t left = s.OpenStart.size() - 1;
      return left > 0 && left <= kMaxUncovered;
    };
    if (id < listed_.size() && listed_[id]) {
      for (uint32_t e = start_[id]; e < start_[id + 1] && cover(front_[e]);) ++e;
    } else {
      s.Near.clear();
      grid_->ForEach(piece.Bounds, [&](uint32_t j) {
        s.Near.push_back(j);
        return true;
      });
      std::sort(s.Near.begin(), s.Near.end());
      s.Near.erase(std::unique(s.Near.begin(), s.Near.end()), s.Near.end());
      for (size_t m = 0; m < s.Near.size() && cover(s.Near[m]);) ++m;
    }
    return s.OpenStart.size() == 1;
  }

  static void Keep(const Point* ring, uint32_t n, Scratch& s) {
    s.Next.insert(s.Next.end(), ring, ring + n);
    s.NextStart.push_back(static_cast<uint32_t>(s.Next.size()));
  }

  // Keeps the parts of the ring outside the convex polygon cover (one for each of its sides
  // that cuts something off).
  void Uncovered(const Point* ring, uint32_t n, const Piece& cover, double eps, Scratch& s) const {
    Ring& cur = s.Common;
    cur.assign(ring, ring + n);
    const Point* pc = CornersOf(cover);
    for (uint32_t k = 0; k < cover.Count; ++k) {
      const double tol = eps * lengths_[cover.First + k];
      const int where = SideValues(cur, pc[k], pc[k + 1 == cover.Count ? 0 : k + 1], tol, s.Values);
      if ((where & 2) == 0) continue;
      if ((where & 1) == 0) {  // wholly outside this side: nothing of it is covered
        Keep(cur.data(), static_cast<uint32_t>(cur.size()), s);
        return;
      }
      SplitRing(cur.data(), cur.size(), s.Values.data(), tol, &s.Low, &s.High);
      if (!Thin(s.Low.data(), s.Low.size(), eps)) Keep(s.Low.data(), static_cast<uint32_t>(s.Low.size()), s);
      cur.swap(s.High);
      if (Thin(cur.data(), cur.size(), eps)) return;
    }
  }

  const DepthOrderOptions& options_;
  std::vector<Point> corners_;
  std::vector<double> lengths_;  // of the side from each corner to the next
  std::vector<Plane> planes_;
  std::vector<Piece> pieces_;
  std::optional<CellGrid> grid_;
  std::vector<std::pair<uint32_t, uint32_t>> links_;  // behind, in front
  // The graph: front_[start_[v]] .. front_[start_[v + 1] - 1] are in front of v.
  std::vector<uint32_t> start_, front_;
  std::vector<bool> listed_;  // the polygon's list holds all that can cover it
  Scratch scratch_;           // of the calling thread
};

}  // namespace

std::vector<DepthPolygon> PaintersOrder(std::span<const DepthTriangle> triangles,
                                        const DepthOrderOptions& options) {
  Sorter sorter(options);
  return sorter.Run(triangles);
}

std::vector<DepthTriangle> GridTriangles(const TDraw3D& draw, const SurfaceGrid& grid, uint32_t firstSource) {
  std::vector<DepthTriangle> out;
  if (grid.CountR < 2 || grid.CountS < 2) return out;
  const Vector3 toward = TowardViewer(draw);  // depth grows the other way
  const size_t rows = static_cast<size_t>(grid.CountR), columns = static_cast<size_t>(grid.CountS);
  std::vector<std::array<double, 3>> at(rows * columns);
  for (size_t k = 0; k < at.size(); ++k) {
    const TPoint3D& p = grid.Points[k];
    // As the drawing places the sample, before rounding to a pixel; pixel k's centre is k + 1/2.
    const TExtendedPlanePoint plane = draw.ProjectExtended(p);
    at[k] = {static_cast<double>(draw.ExactPixelX(static_cast<double>(plane.U)) + 0.5L),
             static_cast<double>(draw.ExactPixelY(static_cast<double>(plane.V)) + 0.5L),
             static_cast<double>(-(toward[0] * p.X + toward[1] * p.Y + toward[2] * p.Z))};
  }
  // A window that mirrors one axis turns the picture's orientation of a side around.
  const bool mirrored = (draw.ScaleX < 0) != (draw.ScaleY < 0);
  out.reserve(2 * (rows - 1) * (columns - 1));
  uint32_t source = firstSource;
  for (size_t i = 0; i + 1 < rows; ++i) {
    for (size_t j = 0; j + 1 < columns; ++j) {
      const auto& c00 = at[i * columns + j];
      const auto& c10 = at[(i + 1) * columns + j];
      const auto& c11 = at[(i + 1) * columns + j + 1];
      const auto& c01 = at[i * columns + j + 1];
      for (const auto& [b, c] : {std::pair{&c10, &c11}, std::pair{&c11, &c01}}) {
        // Both triangles turn as dP/dr x dP/ds does; with depth growing away from the viewer and
        // y down, that side faces the viewer when the screen shows them counter-clockwise.
        const long double turn =
            (static_cast<long double>((*b)[0]) - c00[0]) * (static_cast<long double>((*c)[1]) - c00[1]) -
            (static_cast<long double>((*b)[1]) - c00[1]) * (static_cast<long double>((*c)[0]) - c00[0]);
        DepthTriangle& t = out.emplace_back();
        t.Corners = {c00, *b, *c};
        t.Fill = ((turn < 0) != mirrored) ? kFrontSide : kBackSide;
        t.Source = source++;
      }
    }
  }
  return out;
}

}  // namespace axo
