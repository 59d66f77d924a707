#include "scene/grid_drawing.h"

#include <algorithm>
#include <cstring>

namespace axo {
namespace {

class GridDrawer {
 public:
  GridDrawer(TDraw3D& draw, SweepHost& host, const GridDrawing& how) : draw_(draw), host_(host), how_(how) {}

  // One curve: its samples (told to the host as taken), its action or polyline, its end, with
  // the loop variables as the sweep holds them there: the outer one at the curve's value, then
  // at the next; the inner one beyond the curve. valuesOf(k): r and s of sample k.
  template <typename ValuesOf>
  void Curve(int sweep, int curve, int n, ValuesOf valuesOf, double innerAfter, double outerNext) {
    double& outer = sweep == 1 ? draw_.VarR : draw_.VarS;
    double& inner = sweep == 1 ? draw_.VarS : draw_.VarR;
    const auto [r, s] = valuesOf(0);
    outer = sweep == 1 ? r : s;
    inner = innerAfter;
    if (how_.ReportSamples) {
      for (int k = 0; k < n; ++k) Report(sweep, curve, k, valuesOf(k));
    }
    if (how_.Action != nullptr) {
      how_.Action->CurveTaken(draw_, sweep, curve, n);
    } else {
      draw_.DrawPolyline3D(draw_.CurvePoints, static_cast<uint16_t>(n), draw_.ColorR, draw_.ColorG,
                           draw_.ColorB);
    }
    if (how_.ReportSamples) host_.CurveDrawn(sweep, curve);
    outer = outerNext;
    host_.RepaintImage();
    host_.ProcessMessages();
  }

  // The samples taken of a curve before its evaluation stopped, then the stop itself.
  template <typename ValuesOf>
  SweepOutcome Stop(const SweepStop& stop, int sweep, ValuesOf valuesOf) {
    if (how_.ReportSamples) {
      for (int k = 0; k < stop.Index; ++k) Report(sweep, stop.Curve, k, valuesOf(k));
    }
    const auto [r, s] = valuesOf(stop.Index);
    draw_.VarR = r;
    draw_.VarS = s;
    if (stop.What == SweepStop::Kind::Fault) throw FpFault(stop.Fault);
    host_.ShowMessage(stop.Message);
    return SweepOutcome::EvalMessage;
  }

 private:
  void Report(int sweep, int curve, int k, std::pair<double, double> rs) {
    const TPoint3D& p = draw_.CurvePoints[k];
    host_.SampleTaken({sweep, curve, k, rs.first, rs.second, p.X, p.Y, p.Z});
  }

  TDraw3D& draw_;
  SweepHost& host_;
  const GridDrawing& how_;
};

}  // namespace

SweepOutcome DrawGrid(TDraw3D& draw, const SurfaceGrid& grid, SweepHost& host, const GridDrawing& how) {
  GridDrawer drawer(draw, host, how);
  TPoint3D* curve = draw.CurvePoints.data();

  // The curves of constant r: the rows.
  for (int i = 0; i < grid.CountR; ++i) {
    std::memcpy(curve, &grid.At(i, 0), sizeof(TPoint3D) * grid.CountS);
    const double r = grid.R[i];
    const double next = i + 1 < static_cast<int>(grid.R.size()) ? grid.R[i + 1] : grid.AfterR;
    drawer.Curve(
        1, i, grid.CountS, [&](int k) { return std::pair(r, grid.S[k]); }, grid.AfterSInner, next);
  }
  const SweepStop& first = grid.Stop;
  if (first.What == SweepStop::Kind::Endless) {
    draw.VarR = grid.AfterR;
    draw.VarS = grid.AfterSInner;
    return SweepOutcome::StoppedEndless;
  }
  if (first.Stopped()) {
    const TPoint3D* taken = grid.Points.data() + static_cast<size_t>(grid.CountR) * grid.CountS;
    std::copy(taken, taken + first.Index, curve);
    const double r = grid.R[first.Curve];
    return drawer.Stop(first, 1, [&](int k) { return std::pair(r, grid.S[k]); });
  }

  // The curves of constant s: the grid's columns, then those beyond it.
  const int rows = grid.ColumnRows();
  const auto valuesAt = [&](double s) { return [&, s](int k) { return std::pair(grid.R[k], s); }; };
  const SweepStop& second = grid.SecondStop;
  const size_t moreWhole = grid.MoreS.size() - (second.Stopped() && !grid.MoreS.empty() ? 1 : 0);
  // The value of s of the second sweep's curve j, and the one after its last curve.
  const auto sOf = [&](size_t j) {
    if (j < static_cast<size_t>(grid.GridColumns)) return grid.S[j];
    return j - grid.GridColumns < grid.MoreS.size() ? grid.MoreS[j - grid.GridColumns] : grid.AfterS;
  };
  for (int j = 0; j < grid.GridColumns; ++j) {
    for (int i = 0; i < rows; ++i) curve[i] = grid.At(i, j);
    drawer.Curve(2, j, rows, valuesAt(grid.S[j]), grid.AfterRInner, sOf(j + 1));
  }
  for (size_t m = 0; m < moreWhole; ++m) {
    std::copy_n(grid.MorePoints.data() + m * rows, rows, curve);
    const size_t j = grid.GridColumns + m;
    drawer.Curve(2, static_cast<int>(j), rows, valuesAt(grid.MoreS[m]), grid.AfterRInner, sOf(j + 1));
  }
  if (second.What == SweepStop::Kind::Endless) {
    draw.VarS = grid.AfterS;
    draw.VarR = grid.AfterRInner;
    return SweepOutcome::StoppedEndless;
  }
  if (second.Stopped()) {
    const TPoint3D* taken = grid.MorePoints.data() + moreWhole * rows;
    std::copy(taken, taken + second.Index, curve);
    const double s = grid.MoreS.back();  // a message or fault stops only the columns beyond the grid
    return drawer.Stop(second, 2, [&](int k) { return std::pair(grid.R[k], s); });
  }
  draw.VarS = grid.AfterS;
  draw.VarR = grid.AfterRInner;
  return SweepOutcome::Completed;
}

}  // namespace axo
