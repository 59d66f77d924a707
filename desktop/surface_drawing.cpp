#include "desktop/surface_drawing.h"

#include "runtime/fp_fault.h"

namespace axo::desktop {

SweepOutcome DrawWindowPicture(TDraw3D& draw, FieldTexts& fields, const SceneOptions& options,
                               SweepHost& host, SampleCache* samples) {
  if (options.IsDefault() && samples == nullptr) return Plocha(draw, fields, host);
  // Start draws as it goes; a frame of a drag or zoom draws from the kept samples.
  if (samples == nullptr) return StartScene(draw, fields, true, options, host).Sweep;
  RenderRequest request;
  request.Cache = samples;
  request.ReportSamples = false;
  return RenderScene(draw, fields, true, options, host, request).Sweep;
}

DrawingOutcome FileDrawingHost::Outcome(SweepOutcome result, const TDraw3D& draw) const {
  return OutcomeOfSweep(result, message_, draw, lastSweep_);
}

DrawingOutcome DrawLines(const Settings& settings, FileDrawingHost& host, VectorPicture& picture) {
  return RunDrawing([&] {
    TDraw3D draw;
    FieldTexts fields = settings.Fields;
    PolylineCollector lines(picture);
    RenderRequest request;
    request.Lines = &lines;
    return host.Outcome(RenderScene(draw, fields, settings.Y2Given, settings.Options, host, request).Sweep,
                        draw);
  });
}

DrawingOutcome DrawTurn(const Settings& settings, int frames, FileDrawingHost& host,
                        FrameConsumer& consumer) {
  const TurntableOutcome turned = DrawTurntable(settings, frames, host, false, consumer);
  if (turned.Cancelled) return {DrawingEnd::Cancelled, {}};
  if (turned.FailedFrame < 0) return {};
  if (turned.Faulted) return {DrawingEnd::Fault, FpFault(turned.Fault).what()};
  if (turned.Sweep == SweepOutcome::StoppedEndless) {
    const bool rHeld = turned.StalledSweep != 2;
    return {DrawingEnd::Endless, {}, rHeld ? 'r' : 's', turned.StalledValue};
  }
  return {DrawingEnd::Message, turned.Message};
}

DrawingOutcome EvaluateGrid(const Settings& settings, FileDrawingHost& host,
                            std::shared_ptr<const SurfaceGrid>& grid) {
  return RunDrawing([&] {
    TDraw3D draw;
    FieldTexts fields = settings.Fields;
    const SceneOutcome evaluated = EvaluateSurface(draw, fields, settings.Y2Given, settings.Options, host);
    grid = evaluated.Grid;
    return host.Outcome(evaluated.Sweep, draw);
  });
}

}  // namespace axo::desktop
