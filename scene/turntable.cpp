#include "scene/turntable.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "runtime/cancel.h"
#include "runtime/number_text.h"
#include "runtime/numbers.h"
#include "runtime/parallel.h"
#include "runtime/parse_real.h"
#include "scene/figure_frame.h"
#include "scene/fit.h"
#include "scene/render_scene.h"

namespace axo {

std::string FrameAlfa(const std::string& alfa, int k, int frames) {
  if (k == 0) return alfa;
  const long double turned = static_cast<long double>(FieldValue(alfa)) + 360.0L * k / frames;
  return ExactNumberText(StoreDouble(turned), kFittedDigits);
}

namespace {

// Hears nothing but the message, which it keeps; the host of every frame but the first.
class QuietHost final : public SweepHost {
 public:
  void ShowMessage(const std::string& message) override { Message = message; }
  std::string Message;
};

// Passes everything on to the first frame's host, and keeps the message.
class KeepingHost final : public SweepHost {
 public:
  explicit KeepingHost(SweepHost& host) : host_(host) {}
  void ShowView() override { host_.ShowView(); }
  void RepaintImage() override { host_.RepaintImage(); }
  void ProcessMessages() override { host_.ProcessMessages(); }
  void ShowMessage(const std::string& message) override {
    Message = message;
    host_.ShowMessage(message);
  }
  void SampleTaken(const SampleInfo& sample) override { host_.SampleTaken(sample); }
  void CurveDrawn(int sweep, int curve) override { host_.CurveDrawn(sweep, curve); }
  void SurfaceStarted(int surface) override { host_.SurfaceStarted(surface); }
  bool ContinueEndless() override { return false; }
  std::string Message;

 private:
  SweepHost& host_;
};

// The grid every frame shares, in cache; with a fit, the window that fits every frame, written
// into settings as given. A message or fault is left for the frames' drawings to meet.
void PrepareFrames(Settings& settings, int frames, SampleCache& cache) {
  // The grids of the surfaces, up to one that a message or fault stops.
  std::vector<std::shared_ptr<const SurfaceGrid>> grids;
  try {
    TDraw3D draw;
    for (size_t k = 0; k < SurfaceCount(settings); ++k) {
      const Settings surface = SurfaceSettings(settings, k);
      auto grid = SampleSurface(draw, surface.Fields, surface.Options, &cache);
      if (grid == nullptr) break;
      grids.push_back(std::move(grid));
      if (grids.back()->Stop.Stopped()) break;
    }
  } catch (const FpFault&) {
  }
  if (grids.empty() || !settings.Options.Fit) return;

  // A figure keeps its box and room for its texts in every frame; a font that cannot be used
  // ends each frame's drawing.
  std::optional<PictureMargins> margins;
  FigureInput figure;
  if (HasFigure(settings.Options)) {
    const FontLoad font = FigureFont(settings.Options);
    if (font.Loaded == nullptr) return;
    figure = FigureInputOf(settings, grids);
    margins = FigureRoom(settings.Options, *font.Loaded, figure);
  }
  // Every frame's box, side by side; a frame whose projection faults meets that in its drawing.
  std::vector<ProjectedBox> boxes(frames);
  const double beta = FieldValue(settings.Fields.Beta);
  ParallelFor(frames, [&](int k) {
    TDraw3D view;
    try {
      view.SetAxonometry(FieldValue(FrameAlfa(settings.Fields.Alfa, k, frames)), beta);
    } catch (const FpFault&) {
      return;
    }
    for (const auto& grid : grids) {
      const ProjectedBox part = GridBox(view, *grid);
      if (part.Empty) continue;
      boxes[k].Add(part.MinU, part.MinV);
      boxes[k].Add(part.MaxU, part.MaxV);
    }
    AddFigureBox(view, settings.Options, figure, boxes[k]);
  });
  ProjectedBox box;
  for (const ProjectedBox& b : boxes) {
    if (b.Empty) continue;
    box.Add(b.MinU, b.MinV);
    box.Add(b.MaxU, b.MaxV);
  }
  if (box.Empty) return;
  DrawingWindow window;
  try {
    window = margins ? FitWindow(box, settings.Options.Width, settings.Options.Height, *margins)
                     : FitWindow(box, settings.Options.Width, settings.Options.Height);
  } catch (const FpFault&) {
    return;  // each frame's own fit meets the same overflow
  }
  SetFittedWindow(settings.Fields, window);
  settings.Y2Given = true;
  settings.Options.Fit = false;
}

struct FrameResult {
  SweepOutcome Sweep = SweepOutcome::Completed;
  bool Faulted = false;
  FpFaultKind Fault = FpFaultKind::InvalidOperation;
  std::string Message;
  int EndSweep = 0;
  int Surface = 0;
  double VarR = 0, VarS = 0;
  bool Failed() const { return Faulted || Sweep != SweepOutcome::Completed; }
};

}  // namespace

namespace {

void DrawFrames(const Settings& settings, int frames, SweepHost& firstHost, bool reportFirst,
                FrameConsumer& consumer, TurntableOutcome& outcome) {
  Settings base = settings;
  SampleCache cache;
  PrepareFrames(base, frames, cache);

  // A batch of frames is drawn side by side, then handed on in order: a few rasters at a time.
  const int batch = std::min(frames, 2 * WorkerCount());
  std::vector<std::unique_ptr<TDraw3D>> pictures(batch);
  for (int first = 0; first < frames; first += batch) {
    const int count = std::min(batch, frames - first);
    std::vector<FrameResult> results(count);
    ParallelFor(count, [&](int slot) {
      const int k = first + slot;
      if (pictures[slot] == nullptr) pictures[slot] = std::make_unique<TDraw3D>();
      TDraw3D& draw = *pictures[slot];
      Settings scene = base;
      scene.Fields.Alfa = FrameAlfa(scene.Fields.Alfa, k, frames);
      RenderRequest request;
      request.Cache = &cache;
      request.ReportSamples = k == 0 && reportFirst;
      FrameResult& result = results[slot];
      std::optional<KeepingHost> keeping;
      QuietHost quiet;
      SweepHost& host = k == 0 ? static_cast<SweepHost&>(keeping.emplace(firstHost)) : quiet;
      // Frame 0's fields and steps are told as drawn, also when the drawing is stopped.
      const auto tellFirst = [&] {
        if (k != 0) return;
        outcome.FirstFields = scene.Fields;
        outcome.FirstDR = draw.DR, outcome.FirstDS = draw.DS;
      };
      try {
        const SceneOutcome drawn = RenderPicture(draw, scene, host, request);
        result.Sweep = drawn.Sweep;
        result.EndSweep = drawn.EndSweep;
        result.Surface = drawn.Surface;
      } catch (const FpFault& fault) {
        result.Faulted = true;
        result.Fault = fault.Kind();
        if (const auto* surface = dynamic_cast<const SurfaceFault*>(&fault))
          result.Surface = surface->Surface();
      } catch (const Cancelled&) {
        tellFirst();
        throw;
      }
      result.Message = k == 0 ? keeping->Message : quiet.Message;
      result.VarR = draw.VarR;
      result.VarS = draw.VarS;
      tellFirst();
    });
    for (int slot = 0; slot < count; ++slot) {
      const FrameResult& result = results[slot];
      if (result.Failed()) {
        outcome.FailedFrame = first + slot;
        outcome.Sweep = result.Sweep;
        outcome.Faulted = result.Faulted;
        outcome.Fault = result.Fault;
        outcome.Message = result.Message;
        outcome.StalledSweep = result.EndSweep;
        outcome.Surface = result.Surface;
        outcome.StalledValue = result.EndSweep == 1 ? result.VarR : result.VarS;
        return;
      }
      CancellationPoint();  // the consumer may take long over each frame (an encoder)
      consumer.Frame(first + slot, *pictures[slot]);
    }
  }
}

}  // namespace

TurntableOutcome DrawTurntable(const Settings& settings, int frames, SweepHost& firstHost, bool reportFirst,
                               FrameConsumer& consumer) {
  TurntableOutcome outcome;
  try {
    DrawFrames(settings, frames, firstHost, reportFirst, consumer, outcome);
  } catch (const Cancelled&) {
    outcome.Cancelled = true;
  }
  return outcome;
}

}  // namespace axo
