/*
 * Runs the renderer's drawing, first-sweep sampling and mesh evaluation headless and turns their
 * failures into Problem values. QuietHost stands in for the user interface: it keeps the message
 * instead of showing it and makes message processing a cancellation point. ProblemOf maps a
 * SceneOutcome to a Problem. Message problems recompile the surface's formulas in FindFormula to
 * name the formula behind them, and FpFault exceptions become Fault problems labelled with their
 * surface.
 */
#include "python/drawing.h"

#include <array>
#include <utility>

#include "export/mesh_file.h"
#include "runtime/cancel.h"
#include "scene/drawing_outcome.h"
#include "scene/render_scene.h"

namespace axo::python {
namespace {

// Keeps the message the drawing showed; an endless drawing stops, and a request to stop is
// heeded at every curve's end as well as inside long evaluations.
class QuietHost final : public SweepHost {
 public:
  // Only the last message is kept; ProblemOf reads it once the drawing has returned.
  void ShowMessage(const std::string& message) override { Message = message; }
  void ProcessMessages() override { CancellationPoint(); }
  bool ContinueEndless() override { return false; }

  std::string Message;
};

// What names the surface a problem comes from in a picture of several: "surface 2: ".
std::string SurfaceLabel(const Settings& picture, int surface) {
  // A one-surface picture gets an empty label, so its Text is the message alone.
  return SurfaceCount(picture) > 1 ? "surface " + std::to_string(surface + 1) + ": " : std::string();
}

// Finds which formula gave the problem's message: at compilation the last one that fails (the
// one whose message the set-up shows), at evaluation the first whose value at (R, S) fails,
// as a sample evaluates x, y and z in turn.
void FindFormula(Problem& problem, const FieldTexts& fields) {
  const std::array<std::pair<char, const std::string*>, 3> formulas{
      {{'x', &fields.RovX}, {'y', &fields.RovY}, {'z', &fields.RovZ}}};
  // A fresh TDraw3D and program of its own, separate from the object that drew the picture.
  auto draw = std::make_unique<TDraw3D>();
  auto program = std::make_unique<TPostfixProgram>();
  const bool compiling = problem.What == Problem::Kind::CompileMessage;
  for (const auto& [name, text] : formulas) {
    std::string message;
    draw->CompilePostfix(*text, message, *program);
    if (compiling) {
      // Every formula is compiled and each failing one overwrites the result, and Message is
      // replaced by that formula's own text; this is how SampleFirstSweep's empty compilation
      // message gets filled.
      if (!message.empty()) {
        problem.Formula = name;
        problem.FormulaText = *text;
        problem.Message = message;
      }
      continue;
    }
    // At evaluation, a formula that does not compile ends the search and leaves Formula at 0.
    if (!message.empty()) return;
    draw->VarR = problem.R;
    draw->VarS = problem.S;
    try {
      draw->EvaluatePostfix(*program, message);
    } catch (const FpFault&) {
      continue;  // a fault is not the message looked for
    }
    // Formula and its text are set, but Message keeps the drawing's own text.
    if (!message.empty()) {
      problem.Formula = name;
      problem.FormulaText = *text;
      return;
    }
  }
}

// Text is the label, the fault's own description and a full stop; an FpFault is built only to read
// that description.
Problem FaultProblem(FpFaultKind kind, const Settings& picture, int surface) {
  Problem problem;
  problem.What = Problem::Kind::Fault;
  problem.Fault = kind;
  problem.Surface = surface;
  problem.Text = SurfaceLabel(picture, surface) + FpFault(kind).what() + ".";
  return problem;
}

Problem FaultProblem(const FpFault& fault, const Settings& picture) {
  const auto* surface = dynamic_cast<const SurfaceFault*>(&fault);
  // A fault that is no SurfaceFault carries no surface and is put on surface 0.
  return FaultProblem(fault.Kind(), picture, surface != nullptr ? surface->Surface() : 0);
}

// A message of surface k, found at (r, s) when it came from an evaluation.
Problem MessageProblem(Problem::Kind kind, const std::string& message, const Settings& picture, int surface,
                       double r, double s) {
  Problem problem;
  problem.What = kind;
  problem.Message = message;
  problem.Surface = surface;
  problem.R = r;
  problem.S = s;
  // Only surface k's fields are searched, as SurfaceSettings gives them for that index.
  FindFormula(problem, SurfaceSettings(picture, static_cast<size_t>(surface)).Fields);
  // Text is built after FindFormula, since a compilation message may be replaced there.
  problem.Text = SurfaceLabel(picture, surface) + problem.Message;
  return problem;
}

Problem ProblemOf(const SceneOutcome& drawn, const TDraw3D& draw, const std::string& message,
                  const Settings& picture) {
  switch (drawn.Sweep) {
    case SweepOutcome::Completed:
      // Completed gives a Problem of kind None, for which Failed is false.
      return {};
    case SweepOutcome::CompileMessage:
      // A compilation has no sample point, so R and S stay 0.
      return MessageProblem(Problem::Kind::CompileMessage, message, picture, drawn.Surface, 0, 0);
    case SweepOutcome::EvalMessage:
      // The draw's VarR and VarS are taken as the parameters of the sample whose evaluation gave
      // the message.
      return MessageProblem(Problem::Kind::EvalMessage, message, picture, drawn.Surface, draw.VarR,
                            draw.VarS);
    case SweepOutcome::StoppedEndless: {
      // OutcomeOfSweep gives the stalled parameter and its value; WhyNoFile gives the sentence
      // after the label.
      const DrawingOutcome endless = OutcomeOfSweep(drawn.Sweep, message, draw, drawn.EndSweep);
      Problem problem;
      problem.What = Problem::Kind::Endless;
      problem.Surface = drawn.Surface;
      problem.Parameter = endless.Parameter;
      problem.Value = endless.Value;
      problem.Text = SurfaceLabel(picture, drawn.Surface) + WhyNoFile(endless);
      return problem;
    }
  }
  // Reached only for a SweepOutcome value outside the cases above.
  return {};
}

}  // namespace

Picture DrawPicture(Settings settings, bool withLines) {
  Picture picture;
  // The raster lives on in Picture.Raster, so the caller can encode it after the drawing.
  picture.Raster = std::make_unique<TDraw3D>();
  // The vector picture takes the size and background even when no lines are collected.
  picture.Lines.Width = settings.Options.Width;
  picture.Lines.Height = settings.Options.Height;
  picture.Lines.Background = settings.Options.Background;
  PolylineCollector collect(picture.Lines);
  QuietHost host;
  RenderRequest request;
  request.ReportSamples = false;
  // Without withLines no collector is passed, and Lines keeps no lines, fills or figure.
  if (withLines) {
    request.Lines = &collect;
    request.Polygons = &picture.Lines.Fills;
    request.Figure = &picture.Lines.Figure;
  }
  try {
    const SceneOutcome drawn = RenderPicture(*picture.Raster, settings, host, request);
    picture.Failure = ProblemOf(drawn, *picture.Raster, host.Message, settings);
  } catch (const FpFault& fault) {
    picture.Failure = FaultProblem(fault, settings);
  }
  return picture;
}

Samples SampleFirstSweep(const Settings& picture, size_t k) {
  // Only surface k's settings are sampled, with a draw object of its own.
  const Settings surface = SurfaceSettings(picture, k);
  const int index = static_cast<int>(k);
  Samples samples;
  auto draw = std::make_unique<TDraw3D>();
  try {
    samples.Grid = SampleSurface(*draw, surface.Fields, surface.Options);
  } catch (const FpFault& fault) {
    samples.Failure = FaultProblem(fault.Kind(), picture, index);
    return samples;
  }
  // A null grid is read as a compilation failure; its message is left empty here, and FindFormula
  // supplies the failing formula's message.
  if (samples.Grid == nullptr) {
    samples.Failure = MessageProblem(Problem::Kind::CompileMessage, {}, picture, index, 0, 0);
    return samples;
  }
  const SurfaceGrid& grid = *samples.Grid;
  const SweepStop& stop = grid.Stop;
  if (stop.What == SweepStop::Kind::Message) {
    // The stop's Curve indexes the r values and its Index the s values, giving the sample where
    // evaluation failed.
    samples.Failure = MessageProblem(Problem::Kind::EvalMessage, stop.Message, picture, index,
                                     grid.R[stop.Curve], grid.S[stop.Index]);
  } else if (stop.What == SweepStop::Kind::Fault) {
    samples.Failure = FaultProblem(stop.Fault, picture, index);
  }
  // On any failure the grid is dropped, so Grid is null exactly when Failure is set.
  if (samples.Failure.Failed()) samples.Grid = nullptr;
  return samples;
}

MeshGrids EvaluateForMesh(Settings settings) {
  MeshGrids mesh;
  auto draw = std::make_unique<TDraw3D>();
  QuietHost host;
  try {
    const SceneOutcome evaluated = EvaluateMeshSurfaces(*draw, settings, host);
    mesh.Failure = ProblemOf(evaluated, *draw, host.Message, settings);
    // Grids are kept only when nothing failed, so a failed mesh has none.
    if (!mesh.Failure.Failed()) mesh.Grids = evaluated.Grids;
  } catch (const FpFault& fault) {
    mesh.Failure = FaultProblem(fault, settings);
  }
  return mesh;
}

}  // namespace axo::python
