#include "scene/evaluate_surface.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <string>

#include "runtime/cancel.h"
#include "runtime/parallel.h"

namespace axo {
namespace {

// Below this many samples a grid is evaluated on the calling thread: starting threads would
// cost more than it saves.
constexpr size_t kSamplesPerThread = 8192;

// Evaluates the three formulas at (r, s), the way the sweep takes a sample: x, y, z, each
// checked before the next. A message or a fault is written into stop (its curve and index
// left to the caller); false then.
class SampleEvaluator {
 public:
  explicit SampleEvaluator(const std::array<TPostfixProgram, 3>& programs) : programs_(programs) {
    message_.reserve(64);
  }

  bool Take(double r, double s, TPoint3D& point, SweepStop& stop) {
    r_ = r;
    s_ = s;
    try {
      double* const out[3] = {&point.X, &point.Y, &point.Z};
      for (int k = 0; k < 3; ++k) {
        *out[k] = EvaluatePostfix(programs_[k], message_, slots_);
        if (!message_.empty()) {
          stop.What = SweepStop::Kind::Message;
          stop.Message = message_;
          return false;
        }
      }
    } catch (const FpFault& fault) {
      stop.What = SweepStop::Kind::Fault;
      stop.Fault = fault.Kind();
      return false;
    }
    return true;
  }

 private:
  const std::array<TPostfixProgram, 3>& programs_;
  std::string message_;
  double r_ = 0, s_ = 0;
  const double zero_ = 0;
  const TVariableSlots slots_{&zero_, &zero_, &r_, &s_, &zero_, &zero_, &zero_, &zero_};
};

// Evaluates the first sweep's rows into the grid, on several threads when it is large; the
// row of the first message or fault in the sweep's order decides, and rows after it are left.
void EvaluateRows(SurfaceGrid& grid, const std::vector<double>& rValues,
                  const std::array<TPostfixProgram, 3>& programs, int threads) {
  const int rows = static_cast<int>(rValues.size());
  const int columns = grid.CountS;
  grid.Points.resize(static_cast<size_t>(rows) * columns);
  std::vector<SweepStop> stops(rows);
  std::atomic<int> firstStopped{rows};
  const auto row = [&](int i) {
    if (i > firstStopped.load(std::memory_order_relaxed)) return;
    CancellationPoint();
    SampleEvaluator evaluate(programs);
    TPoint3D* points = &grid.Points[static_cast<size_t>(i) * columns];
    for (int j = 0; j < columns; ++j) {
      if (evaluate.Take(rValues[i], grid.S[j], points[j], stops[i])) continue;
      stops[i].Curve = i;
      stops[i].Index = j;
      for (int seen = firstStopped.load(); i < seen && !firstStopped.compare_exchange_weak(seen, i);) {
      }
      return;
    }
  };
  const size_t samples = static_cast<size_t>(rows) * columns;
  ParallelFor(rows, row, samples < kSamplesPerThread ? 1 : threads);
  const int stopped = firstStopped.load();
  grid.R = rValues;
  if (stopped == rows) {
    grid.CountR = rows;
    return;
  }
  grid.CountR = stopped;
  grid.Stop = stops[stopped];
  grid.R.resize(stopped + 1);
  grid.Points.resize(static_cast<size_t>(stopped) * columns + grid.Stop.Index);
}

// The second sweep's curves beyond the grid's columns, evaluated in its order.
void EvaluateMoreColumns(SurfaceGrid& grid, const ParameterCourse& sCourse,
                         const std::array<TPostfixProgram, 3>& programs) {
  const int rows = grid.ColumnRows();
  SampleEvaluator evaluate(programs);
  for (size_t j = grid.S.size(); j < sCourse.Values.size(); ++j) {
    const double s = sCourse.Values[j];
    CancellationPoint();
    grid.MoreS.push_back(s);
    for (int i = 0; i < rows; ++i) {
      TPoint3D point{};
      if (!evaluate.Take(grid.R[i], s, point, grid.SecondStop)) {
        grid.SecondStop.Curve = static_cast<int>(j);
        grid.SecondStop.Index = i;
        return;
      }
      grid.MorePoints.push_back(point);
    }
  }
}

}  // namespace

SurfaceGrid EvaluateGrid(const TDraw3D& draw, const std::array<TPostfixProgram, 3>& programs,
                         const SweepParams& params, int threads) {
  // Samples depend on r and s alone only while the other variables read 0.
  assert(draw.VarK == 0 && draw.VarN == 0 && draw.VarT == 0 && draw.VarX == 0 && draw.VarY == 0 &&
         draw.VarZ == 0);
  const bool counted = params.BothEnds;
  SurfaceGrid grid;
  const ParameterCourse rCourse = OuterCourse(draw.R1, draw.R2, draw.DR, counted, params.StepsR);
  const ParameterCourse sCourse = InnerCourse(draw.S1, draw.S2, draw.DS, counted, params.StepsS);
  grid.S = sCourse.Values;
  grid.CountS = static_cast<int>(grid.S.size());
  EvaluateRows(grid, rCourse.Values, programs, threads);
  grid.AfterR = rCourse.After;
  grid.AfterSInner = sCourse.After;
  if (grid.Stop.Stopped()) return grid;
  if (rCourse.Endless) {
    grid.Stop.What = SweepStop::Kind::Endless;
    grid.Stop.Curve = grid.CountR - 1;
    return grid;
  }
  // The second sweep: s as the outer parameter, r as the inner one; its curves run through the
  // grid's values of r, and through its values of s unless the rows were cut.
  const ParameterCourse sOuter = OuterCourse(draw.S1, draw.S2, draw.DS, counted, params.StepsS);
  const ParameterCourse rInner = InnerCourse(draw.R1, draw.R2, draw.DR, counted, params.StepsR);
  assert(static_cast<int>(rInner.Values.size()) == grid.ColumnRows());
  grid.AfterRInner = rInner.After;
  grid.AfterS = sOuter.After;
  grid.GridColumns = static_cast<int>(std::min(sOuter.Values.size(), grid.S.size()));
  if (sOuter.Values.size() > grid.S.size()) EvaluateMoreColumns(grid, sOuter, programs);
  if (!grid.SecondStop.Stopped() && sOuter.Endless) {
    grid.SecondStop.What = SweepStop::Kind::Endless;
    grid.SecondStop.Curve = static_cast<int>(sOuter.Values.size()) - 1;
  }
  return grid;
}

}  // namespace axo
