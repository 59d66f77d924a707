#include "app/sweep.h"

#include "runtime/numbers.h"
#include "runtime/parse_real.h"

namespace axo {
namespace {

constexpr int kMaxSamples = 801;  // the size of CurvePoints

// The run's own data; the view state it works on is shared with any nested run.
struct Run {
  Run(TDraw3D& draw, SweepHost& host) : Draw(draw), Host(host) {}
  TDraw3D& Draw;
  SweepHost& Host;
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

// One sweep. Outer and inner name the loop variables and limits in the shared view state,
// which are read afresh at every test: a nested run may have changed them.
struct SweepAxes {
  int Sweep;
  double TDraw3D::*OuterVar;
  double TDraw3D::*OuterLow;
  double TDraw3D::*OuterHigh;
  double TDraw3D::*OuterStep;
  double TDraw3D::*InnerVar;
  double TDraw3D::*InnerLow;
  double TDraw3D::*InnerHigh;
  double TDraw3D::*InnerStep;
};

constexpr SweepAxes kFirstSweep{1,
                                &TDraw3D::VarR,
                                &TDraw3D::R1,
                                &TDraw3D::R2,
                                &TDraw3D::DR,
                                &TDraw3D::VarS,
                                &TDraw3D::S1,
                                &TDraw3D::S2,
                                &TDraw3D::DS};
constexpr SweepAxes kSecondSweep{2,
                                 &TDraw3D::VarS,
                                 &TDraw3D::S1,
                                 &TDraw3D::S2,
                                 &TDraw3D::DS,
                                 &TDraw3D::VarR,
                                 &TDraw3D::R1,
                                 &TDraw3D::R2,
                                 &TDraw3D::DR};

// Runs one sweep; returns Completed, EvalMessage or StoppedEndless.
SweepOutcome RunSweep(Run& run, const SweepAxes& axes) {
  TDraw3D& draw = run.Draw;
  int curve = 0;
  draw.*axes.OuterVar = draw.*axes.OuterLow;
  do {
    draw.*axes.InnerVar = draw.*axes.InnerLow;
    int n = 0;
    // A step that no longer moves the inner parameter would need endless samples: the curve
    // ends when CurvePoints is full.
    do {
      if (!TakeSample(run, n)) {
        run.Host.ShowMessage(run.Msg);
        return SweepOutcome::EvalMessage;
      }
      const TPoint3D& p = draw.CurvePoints[n];
      run.Host.SampleTaken({axes.Sweep, curve, n, draw.VarR, draw.VarS, p.X, p.Y, p.Z});
      draw.*axes.InnerVar = Advance(draw.*axes.InnerVar, draw.*axes.InnerStep);
      ++n;
    } while (draw.*axes.InnerVar <= draw.*axes.InnerHigh && n < kMaxSamples);
    draw.DrawPolyline3D(draw.CurvePoints, static_cast<uint16_t>(n), draw.ColorR, draw.ColorG, draw.ColorB);
    run.Host.CurveDrawn(axes.Sweep, curve);
    ++curve;
    const double before = draw.*axes.OuterVar;
    const double after = Advance(before, draw.*axes.OuterStep);
    draw.*axes.OuterVar = after;
    run.Host.RepaintImage();
    run.Host.ProcessMessages();
    const bool stalled = after == before && draw.*axes.OuterVar == after;
    if (stalled && draw.*axes.OuterVar <= draw.*axes.OuterHigh && !run.Host.ContinueEndless()) {
      return SweepOutcome::StoppedEndless;
    }
  } while (draw.*axes.OuterVar <= draw.*axes.OuterHigh);
  return SweepOutcome::Completed;
}

}  // namespace

SweepOutcome Plocha(TDraw3D& draw, const FieldTexts& fields, SweepHost& host) {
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
  draw.ClearImage(255, 255, 255);
  draw.SetWindow(draw.WinX1, draw.WinX2, draw.WinY1, draw.WinY2);
  draw.SetAxonometry(alfa, beta);
  draw.ColorR = 255;
  draw.ColorG = 0;
  draw.ColorB = 0;
  draw.DR = StoreDouble((static_cast<long double>(draw.R2) - draw.R1) * 0.02L);
  draw.DS = StoreDouble((static_cast<long double>(draw.S2) - draw.S1) * 0.02L);

  Run run(draw, host);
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

  const SweepOutcome first = RunSweep(run, kFirstSweep);
  if (first != SweepOutcome::Completed) return first;
  return RunSweep(run, kSecondSweep);
}

}  // namespace axo
