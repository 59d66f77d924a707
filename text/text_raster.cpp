#include "text/text_raster.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace axo {
namespace {

// Curves become chords that stray at most this far from them, in pixels: well below what an
// 8-bit coverage can show.
constexpr double kFlatness = 1.0 / 64;
constexpr int kMaxChords = 256;
// Rows accumulated at once: the buffer stays small however large the text.
constexpr int kBandRows = 64;
// Past this many edges (which only a hostile font's outlines reach) curves become chords.
constexpr size_t kMaxEdges = size_t{1} << 21;
// Points are held within this distance of the origin, which keeps every later step finite;
// an outline that far off draws nothing in any picture.
constexpr double kFarthest = 1e15;

PathPoint Bounded(PathPoint p) {
  return {std::clamp(p.X, -kFarthest, kFarthest), std::clamp(p.Y, -kFarthest, kFarthest)};
}

struct Edge {
  double X0, Y0, X1, Y1;
};

class Flattener {
 public:
  // Curves are followed closely only where they can reach the width x height raster.
  Flattener(std::vector<Edge>& edges, int32_t width, int32_t height)
      : edges_(edges), width_(width), height_(height) {}

  void MoveTo(PathPoint p) {
    Close();
    start_ = current_ = Bounded(p);
  }
  void LineTo(PathPoint p) {
    p = Bounded(p);
    if (p.Y != current_.Y && std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(current_.X) &&
        std::isfinite(current_.Y)) {
      edges_.push_back({current_.X, current_.Y, p.X, p.Y});
    }
    current_ = p;
  }
  void QuadTo(PathPoint c, PathPoint p) {
    // A chord over a parameter step h strays at most |p0 - 2c + p| h^2 / 4 from the curve.
    const PathPoint p0 = current_;
    c = Bounded(c);
    p = Bounded(p);
    const int n = Away({p0, c, p}) ? 1 : Chords(Length(p0.X - 2 * c.X + p.X, p0.Y - 2 * c.Y + p.Y) / 4);
    for (int i = 1; i < n; ++i) {
      const double t = static_cast<double>(i) / n, u = 1 - t;
      LineTo({u * u * p0.X + 2 * u * t * c.X + t * t * p.X, u * u * p0.Y + 2 * u * t * c.Y + t * t * p.Y});
    }
    LineTo(p);
  }
  void CubicTo(PathPoint c1, PathPoint c2, PathPoint p) {
    // ... and a cubic's at most 3/4 h^2 times the larger second difference of its points.
    const PathPoint p0 = current_;
    c1 = Bounded(c1);
    c2 = Bounded(c2);
    p = Bounded(p);
    const double d = std::max(Length(p0.X - 2 * c1.X + c2.X, p0.Y - 2 * c1.Y + c2.Y),
                              Length(c1.X - 2 * c2.X + p.X, c1.Y - 2 * c2.Y + p.Y));
    const int n = Away({p0, c1, c2, p}) ? 1 : Chords(d * 3 / 4);
    for (int i = 1; i < n; ++i) {
      const double t = static_cast<double>(i) / n, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, e = 3 * u * t * t, f = t * t * t;
      LineTo({a * p0.X + b * c1.X + e * c2.X + f * p.X, a * p0.Y + b * c1.Y + e * c2.Y + f * p.Y});
    }
    LineTo(p);
  }
  // Every contour is filled as if closed.
  void Close() { LineTo(start_); }

 private:
  static double Length(double x, double y) { return std::sqrt(x * x + y * y); }
  // True when the curve within these control points lies beside the raster. Right of it, above
  // or below it, it covers nothing; left of it, it covers each row as much as its chord does,
  // since a row's cover from an edge there is only how far the edge climbs within the row.
  bool Away(std::initializer_list<PathPoint> controls) const {
    bool left = true, right = true, above = true, below = true;
    for (const PathPoint& q : controls) {
      left = left && q.X <= 0, right = right && q.X >= width_;
      above = above && q.Y <= 0, below = below && q.Y >= height_;
    }
    return left || right || above || below;
  }
  // Chords for a curve whose chords of parameter step h stray by spread * h^2.
  int Chords(double spread) const {
    if (edges_.size() >= kMaxEdges) return 1;
    const double n = std::ceil(std::sqrt(spread / kFlatness));
    return n >= kMaxChords ? kMaxChords : n >= 1 ? static_cast<int>(n) : 1;  // NaN too gives 1
  }

  std::vector<Edge>& edges_;
  int32_t width_, height_;
  PathPoint start_{0, 0}, current_{0, 0};
};

std::vector<Edge> Flatten(const TextPath& path, int32_t width, int32_t height) {
  std::vector<Edge> edges;
  Flattener flat(edges, width, height);
  ForEachVerb(path, [&](PathVerb verb, const PathPoint* p) {
    switch (verb) {
      case PathVerb::Move:
        flat.MoveTo(p[0]);
        break;
      case PathVerb::Line:
        flat.LineTo(p[0]);
        break;
      case PathVerb::Quad:
        flat.QuadTo(p[0], p[1]);
        break;
      case PathVerb::Cubic:
        flat.CubicTo(p[0], p[1], p[2]);
        break;
      case PathVerb::Close:
        flat.Close();
        break;
    }
  });
  flat.Close();
  return edges;
}

// A pixel index from a coordinate, held within [0, limit].
int32_t Index(double v, int32_t limit) {
  return v <= 0 ? 0 : v >= limit ? limit : static_cast<int32_t>(v);
}

// Adds a straight piece of an edge that stays within one row, from x = xs to x = xe (relative
// to the box's left side, width columns), climbing h (signed) in that row. Each cell c it
// crosses gets the area between the piece and the cell's right side; the rest of the piece's
// height goes to cell c + 1, so that a running sum along the row gives every pixel its cover.
void AddPiece(double* row, int32_t width, double xs, double xe, double h) {
  const double lo = std::min(xs, xe), hi = std::max(xs, xe);
  if (hi <= 0) {  // wholly left of the box: it covers the whole row to its right
    row[0] += h;
    return;
  }
  if (lo >= width) return;
  if (hi == lo) {
    const int32_t k = static_cast<int32_t>(lo);
    const double inside = lo - k;
    row[k] += h * (1 - inside);
    row[k + 1] += h * inside;
    return;
  }
  const double span = hi - lo;
  double from = lo;
  if (lo < 0) {
    row[0] += h * (-lo / span);
    from = 0;
  }
  const int32_t last = std::min(Index(hi, width), width - 1);
  for (int32_t k = static_cast<int32_t>(from); k <= last; ++k) {
    const double a = std::max(from, static_cast<double>(k)), b = std::min(hi, k + 1.0);
    if (b <= a) continue;
    const double share = h * ((b - a) / span);
    const double middle = (a + b) / 2 - k;
    row[k] += share * (1 - middle);
    row[k + 1] += share * middle;
  }
}

uint8_t Blend(uint8_t under, uint8_t over, int alpha) {
  return static_cast<uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

}  // namespace

void FillPath(const RasterTarget& target, const TextPath& path, uint8_t r, uint8_t g, uint8_t b) {
  if (target.Bits == nullptr || target.Width <= 0 || target.Height <= 0) return;
  const std::vector<Edge> edges = Flatten(path, target.Width, target.Height);
  if (edges.empty()) return;
  double minX = edges[0].X0, maxX = minX, minY = edges[0].Y0, maxY = minY;
  for (const Edge& e : edges) {
    minX = std::min({minX, e.X0, e.X1}), maxX = std::max({maxX, e.X0, e.X1});
    minY = std::min({minY, e.Y0, e.Y1}), maxY = std::max({maxY, e.Y0, e.Y1});
  }
  // The pixels the outline can touch; whatever lies left of them still counts through column 0.
  const int32_t left = Index(std::floor(minX), target.Width), right = Index(std::ceil(maxX), target.Width);
  const int32_t top = Index(std::floor(minY), target.Height), bottom = Index(std::ceil(maxY), target.Height);
  if (left >= right || top >= bottom) return;
  const int32_t width = right - left;
  std::vector<double> cells(static_cast<size_t>(width + 1) * kBandRows);

  for (int32_t bandTop = top; bandTop < bottom; bandTop += kBandRows) {
    const int32_t bandRows = std::min(kBandRows, bottom - bandTop);
    std::fill(cells.begin(), cells.end(), 0.0);
    for (const Edge& e : edges) {
      const bool down = e.Y1 > e.Y0;
      const double x0 = down ? e.X0 : e.X1, y0 = down ? e.Y0 : e.Y1;
      const double x1 = down ? e.X1 : e.X0, y1 = down ? e.Y1 : e.Y0;
      if (y1 <= bandTop || y0 >= bandTop + bandRows) continue;
      const double sign = down ? 1.0 : -1.0;
      const double slope = (x1 - x0) / (y1 - y0);
      const int32_t first = std::max(bandTop, Index(std::floor(y0), bottom));
      const int32_t last = std::min(bandTop + bandRows, Index(std::ceil(y1), bottom));
      for (int32_t y = first; y < last; ++y) {
        const double ya = std::max(y0, static_cast<double>(y)), yb = std::min(y1, y + 1.0);
        if (yb <= ya) continue;
        // An edge too flat for a finite slope lies within one row: its ends are its piece.
        const bool exact = !std::isfinite(slope);
        const double xa = ya == y0 || exact ? x0 : x0 + (ya - y0) * slope;
        const double xb = yb == y1 || exact ? x1 : x0 + (yb - y0) * slope;
        AddPiece(&cells[static_cast<size_t>(y - bandTop) * (width + 1)], width, xa - left, xb - left,
                 sign * (yb - ya));
      }
    }
    for (int32_t row = 0; row < bandRows; ++row) {
      const double* cell = &cells[static_cast<size_t>(row) * (width + 1)];
      uint8_t* pixel = target.Bits + static_cast<size_t>(bandTop + row) * target.Stride + 3 * size_t(left);
      double cover = 0;
      for (int32_t x = 0; x < width; ++x, pixel += 3) {
        cover += cell[x];
        const double area = std::min(std::fabs(cover), 1.0);
        const int alpha = static_cast<int>(area * 255 + 0.5);
        if (alpha == 0) continue;
        pixel[0] = Blend(pixel[0], b, alpha);
        pixel[1] = Blend(pixel[1], g, alpha);
        pixel[2] = Blend(pixel[2], r, alpha);
      }
    }
  }
}

}  // namespace axo
