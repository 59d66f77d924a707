#include "sweep/sweep.h"

#include <algorithm>
#include <climits>

#include "runtime/numbers.h"
#include "runtime/parse_real.h"

namespace axo {
namespace {

// The run's own data; the view state it works on is shared with any nested run.
struct Run {
  Run(TDraw3D& draw, SweepHost& host, const SweepParams& params) : Draw(draw), Host(host), Params(params) {}
  TDraw3D& Draw;
  SweepHost& Host;
  const SweepParams& Params;
  TPostfixProgram ProgramX{}, ProgramY{}, ProgramZ{};
  std::string Msg;
};

// Evaluates the three formulas for the current VarR, VarS into CurvePoints[n], each value
// checked as soon as it is stored. False when a message was shown.
bool TakeSample(Run& run, int n) {
  TDraw3D& draw = run.Draw;
  draw.CurvePoints[n].X = draw.EvaluatePostfix(run.ProgramX, run.Msg);
  if (!run.Msg.empty()) return false;
  draw.CurvePoints[n].Y = draw.EvaluatePostfix(run.ProgramY, run.Msg);
  if (!run.Msg.empty()) return false;
  draw.CurvePoints[n].Z = draw.EvaluatePostfix(run.ProgramZ, run.Msg);
  return run.Msg.empty();
}

// The parameter after one step: the extended sum, stored as a double.
double Advance(double value, double step) {
  return StoreDouble(static_cast<long double>(value) + step);
}

// A parameter's loop variable, limits and step in the shared view state. The sweep reads
// them afresh at every test: a nested run may have changed them.
struct Axis {
  double TDraw3D::*Var;
  double TDraw3D::*Low;
  double TDraw3D::*High;
  double TDraw3D::*Step;
  int SweepParams::*Steps;
};

constexpr Axis kAxisR{&TDraw3D::VarR, &TDraw3D::R1, &TDraw3D::R2, &TDraw3D::DR, &SweepParams::StepsR};
constexpr Axis kAxisS{&TDraw3D::VarS, &TDraw3D::S1, &TDraw3D::S2, &TDraw3D::DS, &SweepParams::StepsS};

// The most steps a counted parameter may take: its N + 1 values fill CurvePoints.
constexpr int kMaxSteps = kMaxCurveSamples - 1;

int StepsOf(const SweepParams& params, const Axis& axis) {
  return std::clamp(params.*axis.Steps, 1, kMaxSteps);
}

// The k-th of a counted parameter's values: lower + k (upper - lower) / N, formed in extended
// from k and stored, never accumulated; the N-th is the upper limit itself. It lies between
// the limits, so storing it cannot overflow.
double CountedValue(const TDraw3D& draw, const Axis& axis, int k, int steps) {
  const double low = draw.*axis.Low;
  const double high = draw.*axis.High;
  if (k >= steps) return high;
  return StoreDouble(low + static_cast<long double>(k) * (static_cast<long double>(high) - low) / steps);
}

// Runs one sweep; returns Completed, EvalMessage or StoppedEndless.
SweepOutcome RunSweep(Run& run, int sweep, const Axis& outer, const Axis& inner) {
  TDraw3D& draw = run.Draw;
  const bool counted = run.Params.BothEnds;
  const int outerSteps = StepsOf(run.Params, outer);
  const int innerSteps = StepsOf(run.Params, inner);
  int curve = 0;
  int k = 0;  // the number of the outer parameter's value, when counted
  draw.*outer.Var = draw.*outer.Low;
  do {
    draw.*inner.Var = draw.*inner.Low;
    int n = 0;
    // A step that no longer moves the inner parameter would need endless samples: the curve
    // ends when CurvePoints is full.
    do {
      if (!TakeSample(run, n)) {
        run.Host.ShowMessage(run.Msg);
        return SweepOutcome::EvalMessage;
      }
      const TPoint3D& p = draw.CurvePoints[n];
      run.Host.SampleTaken({sweep, curve, n, draw.VarR, draw.VarS, p.X, p.Y, p.Z});
      if (counted) {
        ++n;
        draw.*inner.Var = CountedValue(draw, inner, n, innerSteps);
      } else {
        draw.*inner.Var = Advance(draw.*inner.Var, draw.*inner.Step);
        ++n;
      }
    } while (n < kMaxCurveSamples && (counted ? n <= innerSteps : draw.*inner.Var <= draw.*inner.High));
    if (run.Params.RasterCurves) {
      draw.DrawPolyline3D(draw.CurvePoints, static_cast<uint16_t>(n), draw.ColorR, draw.ColorG, draw.ColorB);
    }
    run.Host.CurveDrawn(sweep, curve);
    if (curve < INT_MAX) ++curve;  // an endless drawing may run for weeks
    if (counted) {
      ++k;
      draw.*outer.Var = CountedValue(draw, outer, k, outerSteps);
      run.Host.RepaintImage();
      run.Host.ProcessMessages();
      continue;  // a counted course always ends
    }
    const double before = draw.*outer.Var;
    const double after = Advance(before, draw.*outer.Step);
    draw.*outer.Var = after;
    run.Host.RepaintImage();
    run.Host.ProcessMessages();
    // The step did not take the outer parameter forward, and no nested run moved it: within
    // the limit, the same curve would come again for ever (a zero step), or the parameter
    // would fall away from the limit for ever (a reversed range in a single step). A fiftieth
    // of a reversed range always leaves the parameter above its limit or where it was.
    const bool stalled = after <= before && draw.*outer.Var == after;
    if (stalled && draw.*outer.Var <= draw.*outer.High && !run.Host.ContinueEndless()) {
      return SweepOutcome::StoppedEndless;
    }
  } while (counted ? k <= outerSteps : draw.*outer.Var <= draw.*outer.High);
  return SweepOutcome::Completed;
}

}  // namespace

SweepOutcome Plocha(TDraw3D& draw, const FieldTexts& fields, SweepHost& host, const SweepParams& params) {
  // ReadControls: each value goes straight into the view state, so a fault leaves the
  // fields read before it stored.
  draw.WinX1 = FieldValue(fields.X1);
  draw.WinX2 = FieldValue(fields.X2);
  draw.WinY1 = FieldValue(fields.Y1);
  draw.WinY2 = FieldValue(fields.Y2);
  draw.R1 = FieldValue(fields.R1);
  draw.R2 = FieldValue(fields.R2);
  draw.S1 = FieldValue(fields.S1);
  draw.S2 = FieldValue(fields.S2);
  // The host may change its field texts while the run yields; the run keeps what it read.
  const std::string formulaX = fields.RovX;
  const std::string formulaY = fields.RovY;
  const std::string formulaZ = fields.RovZ;
  const double alfa = FieldValue(fields.Alfa);
  const double beta = FieldValue(fields.Beta);

  host.ShowView();
  draw.ClearImage(params.Background[0], params.Background[1], params.Background[2]);
  draw.SetWindow(draw.WinX1, draw.WinX2, draw.WinY1, draw.WinY2);
  draw.SetAxonometry(alfa, beta);
  draw.ColorR = params.Line[0];
  draw.ColorG = params.Line[1];
  draw.ColorB = params.Line[2];
  // The range times the extended 1/N; for fifty steps that is kStepFraction, as Start has it.
  draw.DR = StoreDouble((static_cast<long double>(draw.R2) - draw.R1) * (1.0L / StepsOf(params, kAxisR)));
  draw.DS = StoreDouble((static_cast<long double>(draw.S2) - draw.S1) * (1.0L / StepsOf(params, kAxisS)));

  Run run(draw, host, params);
  run.Msg.reserve(64);  // the longest message fits: no allocation per sample
  std::string failed;   // the message of the last compilation that reported one
  draw.CompilePostfix(formulaX, run.Msg, run.ProgramX);
  if (!run.Msg.empty()) failed = run.Msg;
  draw.CompilePostfix(formulaY, run.Msg, run.ProgramY);
  if (!run.Msg.empty()) failed = run.Msg;
  draw.CompilePostfix(formulaZ, run.Msg, run.ProgramZ);
  if (!run.Msg.empty()) failed = run.Msg;
  if (!failed.empty()) {
    host.ShowMessage(failed);
    return SweepOutcome::CompileMessage;
  }
  if (params.SetUpOnly) return SweepOutcome::Completed;

  const SweepOutcome first = RunSweep(run, 1, kAxisR, kAxisS);
  if (first != SweepOutcome::Completed || params.FirstSweepOnly) return first;
  return RunSweep(run, 2, kAxisS, kAxisR);
}

}  // namespace axo
