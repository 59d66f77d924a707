#include "scene/evaluate_surface.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <string>

#include "expr/split_program.h"
#include "runtime/cancel.h"
#include "runtime/parallel.h"

namespace axo {
namespace {

// Below this many samples (or parts) a grid is evaluated on the calling thread: starting threads
// would cost more than it saves.
constexpr size_t kSamplesPerThread = 8192;

// The three formulas in the split form, with the parts of every value of s computed once.
class SplitSurface {
 public:
  SplitSurface(const std::array<TPostfixProgram, 3>& programs, const std::vector<double>& sValues,
               int threads)
      : programs_{SplitProgram(programs[0]), SplitProgram(programs[1]), SplitProgram(programs[2])} {
    for (int k = 0; k < 3; ++k) {
      sCount_[k] = programs_[k].SPartCount();
      sParts_[k].resize(sValues.size() * sCount_[k]);
      sGood_[k].resize(sValues.size());
    }
    ParallelFor(
        static_cast<int>(sValues.size()),
        [&](int j) {
          for (int k = 0; k < 3; ++k) sGood_[k][j] = programs_[k].EvaluateSParts(sValues[j], SPart(k, j));
        },
        sValues.size() * (sCount_[0] + sCount_[1] + sCount_[2]) < kSamplesPerThread ? 1 : threads);
  }

  const SplitProgram& Program(int k) const { return programs_[k]; }
  // The s parts of formula k at column j; null when they failed.
  const double* SParts(int k, int j) const {
    return sGood_[k][j] ? sParts_[k].data() + static_cast<size_t>(j) * sCount_[k] : nullptr;
  }

 private:
  double* SPart(int k, int j) { return sParts_[k].data() + static_cast<size_t>(j) * sCount_[k]; }

  std::array<SplitProgram, 3> programs_;
  std::array<int, 3> sCount_{};
  std::array<std::vector<double>, 3> sParts_;
  std::array<std::vector<char>, 3> sGood_;
};

// Takes samples the way the sweep takes them: x, y, z, each checked before the next. A message
// or a fault is written into stop (its curve and index left to the caller); false then.
class SampleEvaluator {
 public:
  SampleEvaluator() { message_.reserve(64); }

  // The r parts of the row about to be taken.
  void StartRow(const SplitSurface& surface, double r) {
    for (int k = 0; k < 3; ++k) {
      const SplitProgram& program = surface.Program(k);
      rParts_[k].resize(program.RPartCount());
      rGood_[k] = program.EvaluateRParts(r, rParts_[k].data());
    }
  }

  bool Take(const SplitSurface& surface, int column, double r, double s, TPoint3D& point, SweepStop& stop) {
    try {
      double* const out[3] = {&point.X, &point.Y, &point.Z};
      for (int k = 0; k < 3; ++k) {
        *out[k] = surface.Program(k).Evaluate(r, s, rGood_[k] ? rParts_[k].data() : nullptr,
                                              surface.SParts(k, column), message_);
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

  // A sample off the grid's columns, evaluated plainly.
  bool TakePlainly(const std::array<TPostfixProgram, 3>& programs, double r, double s, TPoint3D& point,
                   SweepStop& stop) {
    r_ = r;
    s_ = s;
    try {
      double* const out[3] = {&point.X, &point.Y, &point.Z};
      for (int k = 0; k < 3; ++k) {
        *out[k] = EvaluatePostfix(programs[k], message_, slots_);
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
  std::string message_;
  std::array<std::vector<double>, 3> rParts_;
  std::array<bool, 3> rGood_{};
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
  const size_t samples = static_cast<size_t>(rows) * columns;
  if (samples < kSamplesPerThread) threads = 1;
  const SplitSurface surface(programs, grid.S, threads);
  grid.Points.resize(samples);
  std::vector<SweepStop> stops(rows);
  std::atomic<int> firstStopped{rows};
  const auto row = [&](int i) {
    if (i > firstStopped.load(std::memory_order_relaxed)) return;
    CancellationPoint();
    SampleEvaluator evaluate;
    evaluate.StartRow(surface, rValues[i]);
    TPoint3D* points = &grid.Points[static_cast<size_t>(i) * columns];
    for (int j = 0; j < columns; ++j) {
      if (evaluate.Take(surface, j, rValues[i], grid.S[j], points[j], stops[i])) continue;
      stops[i].Curve = i;
      stops[i].Index = j;
      for (int seen = firstStopped.load(); i < seen && !firstStopped.compare_exchange_weak(seen, i);) {
      }
      return;
    }
  };
  ParallelFor(rows, row, threads);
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
  SampleEvaluator evaluate;
  for (size_t j = grid.S.size(); j < sCourse.Values.size(); ++j) {
    const double s = sCourse.Values[j];
    CancellationPoint();
    grid.MoreS.push_back(s);
    for (int i = 0; i < rows; ++i) {
      TPoint3D point{};
      if (!evaluate.TakePlainly(programs, grid.R[i], s, point, grid.SecondStop)) {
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
