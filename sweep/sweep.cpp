#include "sweep/sweep.h"

#include <algorithm>
#include <climits>

#include "runtime/numbers.h"
#include "runtime/parse_real.h"

namespace axo {

int SweepSteps(int steps) {
  return std::clamp(steps, 1, kMaxSweepSteps);
}

double ParameterStep(double low, double high, int steps) {
  // For fifty steps the factor is kStepFraction, as Start has it.
  return StoreDouble((static_cast<long double>(high) - low) * (1.0L / SweepSteps(steps)));
}

double AdvanceParameter(double value, double step) {
  return StoreDouble(static_cast<long double>(value) + step);
}

double CountedParameter(double low, double high, int k, int steps) {
  // It lies between the limits, so storing it cannot overflow.
  if (k >= steps) return high;
  return StoreDouble(low + static_cast<long double>(k) * (static_cast<long double>(high) - low) / steps);
}

namespace {

// The step did not take the outer parameter forward (and no nested run moved it): within the
// limit, the same curve would come again for ever (a zero step), or the parameter would fall
// away from the limit for ever (a reversed range in a single step). A fiftieth of a reversed
// range always leaves the parameter above its limit or where it was.
bool Stalled(double before, double after, double now) {
  return after <= before && now == after;
}

}  // namespace

ParameterCourse InnerCourse(double low, double high, double step, bool counted, int steps) {
  steps = SweepSteps(steps);
  ParameterCourse course;
  double value = low;
  int n = 0;
  do {
    course.Values.push_back(value);
    ++n;
    value = counted ? CountedParameter(low, high, n, steps) : AdvanceParameter(value, step);
  } while (n < kMaxCurveSamples && (counted ? n <= steps : value <= high));
  course.After = value;
  course.Cut = !counted && n == kMaxCurveSamples && value <= high;
  return course;
}

ParameterCourse OuterCourse(double low, double high, double step, bool counted, int steps) {
  steps = SweepSteps(steps);
  ParameterCourse course;
  double value = low;
  int k = 0;
  for (;;) {
    course.Values.push_back(value);
    if (counted) {
      value = CountedParameter(low, high, ++k, steps);
      if (k > steps) break;
      continue;
    }
    const double before = value;
    value = AdvanceParameter(before, step);
    if (value > high) break;
    // Once rounding has taken hold, a step moves the parameter by at least half of itself, so
    // without a stall the loop ends after at most about 1.5 N + 2 values.
    if (Stalled(before, value, value)) {
      course.Endless = true;
      break;
    }
  }
  course.After = value;
  return course;
}

namespace {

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

}  // namespace

SweepRun::SweepRun(TDraw3D& draw, SweepHost& host, const SweepParams& params)
    : draw_(draw), host_(host), params_(params) {
  msg_.reserve(64);  // the longest message fits: no allocation per sample
}

// Evaluates the three formulas for the current VarR, VarS into CurvePoints[n], each value
// checked as soon as it is stored. False when a message was set.
bool SweepRun::TakeSample(int n) {
  draw_.CurvePoints[n].X = draw_.EvaluatePostfix(programs_[0], msg_);
  if (!msg_.empty()) return false;
  draw_.CurvePoints[n].Y = draw_.EvaluatePostfix(programs_[1], msg_);
  if (!msg_.empty()) return false;
  draw_.CurvePoints[n].Z = draw_.EvaluatePostfix(programs_[2], msg_);
  return msg_.empty();
}

SweepOutcome SweepRun::SetUp(const FieldTexts& fields) {
  TDraw3D& draw = draw_;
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

  host_.ShowView();
  draw.ClearImage(params_.Background[0], params_.Background[1], params_.Background[2]);
  draw.SetWindow(draw.WinX1, draw.WinX2, draw.WinY1, draw.WinY2);
  draw.SetAxonometry(alfa, beta);
  draw.ColorR = params_.Line[0];
  draw.ColorG = params_.Line[1];
  draw.ColorB = params_.Line[2];
  draw.DR = ParameterStep(draw.R1, draw.R2, params_.StepsR);
  draw.DS = ParameterStep(draw.S1, draw.S2, params_.StepsS);

  std::string failed;  // the message of the last compilation that reported one
  draw.CompilePostfix(formulaX, msg_, programs_[0]);
  if (!msg_.empty()) failed = msg_;
  draw.CompilePostfix(formulaY, msg_, programs_[1]);
  if (!msg_.empty()) failed = msg_;
  draw.CompilePostfix(formulaZ, msg_, programs_[2]);
  if (!msg_.empty()) failed = msg_;
  if (!failed.empty()) {
    host_.ShowMessage(failed);
    return SweepOutcome::CompileMessage;
  }
  return SweepOutcome::Completed;
}

SweepOutcome SweepRun::RunSweep(int sweep, CurveAction* action) {
  const Axis& outer = sweep == 1 ? kAxisR : kAxisS;
  const Axis& inner = sweep == 1 ? kAxisS : kAxisR;
  TDraw3D& draw = draw_;
  const bool counted = params_.BothEnds;
  const int outerSteps = SweepSteps(params_.*outer.Steps);
  const int innerSteps = SweepSteps(params_.*inner.Steps);
  int curve = 0;
  int k = 0;  // the number of the outer parameter's value, when counted
  draw.*outer.Var = draw.*outer.Low;
  do {
    draw.*inner.Var = draw.*inner.Low;
    int n = 0;
    // A step that no longer moves the inner parameter would need endless samples: the curve
    // ends when CurvePoints is full.
    do {
      if (!TakeSample(n)) {
        host_.ShowMessage(msg_);
        return SweepOutcome::EvalMessage;
      }
      const TPoint3D& p = draw.CurvePoints[n];
      host_.SampleTaken({sweep, curve, n, draw.VarR, draw.VarS, p.X, p.Y, p.Z});
      ++n;
      draw.*inner.Var = counted ? CountedParameter(draw.*inner.Low, draw.*inner.High, n, innerSteps)
                                : AdvanceParameter(draw.*inner.Var, draw.*inner.Step);
    } while (n < kMaxCurveSamples && (counted ? n <= innerSteps : draw.*inner.Var <= draw.*inner.High));
    if (action != nullptr) {
      action->CurveTaken(draw, sweep, curve, n);
    } else {
      draw.DrawPolyline3D(draw.CurvePoints, static_cast<uint16_t>(n), draw.ColorR, draw.ColorG, draw.ColorB);
    }
    host_.CurveDrawn(sweep, curve);
    if (curve < INT_MAX) ++curve;  // an endless drawing may run for weeks
    if (counted) {
      ++k;
      draw.*outer.Var = CountedParameter(draw.*outer.Low, draw.*outer.High, k, outerSteps);
      host_.RepaintImage();
      host_.ProcessMessages();
      continue;  // a counted course always ends
    }
    const double before = draw.*outer.Var;
    const double after = AdvanceParameter(before, draw.*outer.Step);
    draw.*outer.Var = after;
    host_.RepaintImage();
    host_.ProcessMessages();
    if (Stalled(before, after, draw.*outer.Var) && draw.*outer.Var <= draw.*outer.High &&
        !host_.ContinueEndless()) {
      return SweepOutcome::StoppedEndless;
    }
  } while (counted ? k <= outerSteps : draw.*outer.Var <= draw.*outer.High);
  return SweepOutcome::Completed;
}

SweepOutcome SweepRun::SweepR(CurveAction* action) {
  return RunSweep(1, action);
}

SweepOutcome SweepRun::SweepS(CurveAction* action) {
  return RunSweep(2, action);
}

SweepOutcome Plocha(TDraw3D& draw, const FieldTexts& fields, SweepHost& host, const SweepParams& params) {
  SweepRun run(draw, host, params);
  SweepOutcome outcome = run.SetUp(fields);
  if (outcome != SweepOutcome::Completed) return outcome;
  outcome = run.SweepR();
  if (outcome != SweepOutcome::Completed) return outcome;
  return run.SweepS();
}

}  // namespace axo
