/*
 * Carries out every drawing the desktop program asks for: the window's picture, and drawings made
 * off the screen for vector files, turntables and meshes. The off-screen drawings copy the
 * settings and run inside RunDrawing with a FileDrawingHost. On a SurfaceFault they store the
 * faulting surface in the host before rethrowing, so the host's Surface() names where the drawing
 * ended. SurfaceLabel adds a surface name to messages and faults only when the picture has more
 * than one surface.
 */
#include "desktop/surface_drawing.h"

#include <cctype>

#include "runtime/fp_fault.h"

namespace axo::desktop {

SweepOutcome DrawWindowPicture(TDraw3D& draw, Settings& picture, SweepHost& host, SampleCache* samples) {
  FieldTexts& fields = picture.Fields;
  const SceneOptions& options = picture.Options;
  if (DrawsSurfaces(picture)) {
    RenderRequest request;
    request.Cache = samples;
    // Samples are reported only when no cache is passed in.
    request.ReportSamples = samples == nullptr;
    try {
      return RenderPicture(draw, picture, host, request).Sweep;
    } catch (const SurfaceFault& fault) {
      // Only a picture of several surfaces rewraps the fault with a label; with one surface the
      // original fault is rethrown unchanged.
      if (SurfaceCount(picture) > 1) throw LabelledFault(fault, picture);
      throw;
    }
  }
  // With default options and no cache, the fields are drawn by Plocha.
  if (options.IsDefault() && samples == nullptr) return Plocha(draw, fields, host);
  // Start draws as it goes; a frame of a drag or zoom draws from the kept samples.
  if (samples == nullptr) return StartScene(draw, fields, true, options, host).Sweep;
  RenderRequest request;
  request.Cache = samples;
  request.ReportSamples = false;
  return RenderScene(draw, fields, true, options, host, request).Sweep;
}

std::string SurfaceLabel(const Settings& picture, int surface) {
  // Surfaces count from 0 and labels from 1: index 1 of a three-surface picture gives "surface 2:
  // ".
  return SurfaceCount(picture) > 1 ? "surface " + std::to_string(surface + 1) + ": " : std::string();
}

int PictureCurves(const Settings& picture) {
  int curves = 0;
  for (size_t k = 0; k < SurfaceCount(picture); ++k) {
    const SceneOptions& options = k == 0 ? picture.Options : picture.More[k - 1].Options;
    // Each surface adds its r and s counts plus 2; for example, CurvesR 10 and CurvesS 8 add 20.
    curves += options.CurvesR + options.CurvesS + 2;
  }
  return curves;
}

void LabellingHost::ShowMessage(const std::string& message) {
  host_.ShowMessage(SurfaceLabel(picture_, surface_) + message);
}

void LabellingHost::SurfaceStarted(int surface) {
  surface_ = surface;
  host_.SurfaceStarted(surface);
}

DrawingOutcome FileDrawingHost::Outcome(SweepOutcome result, const TDraw3D& draw) const {
  return OutcomeOfSweep(result, message_, draw, lastSweep_);
}

std::string WhyNoFile(const DrawingOutcome& outcome, const Settings& picture, int surface) {
  const std::string why = axo::WhyNoFile(outcome);
  // Empty reasons and cancelled drawings are returned without a label.
  if (why.empty() || outcome.End == DrawingEnd::Cancelled) return why;
  std::string label = SurfaceLabel(picture, surface);
  // A sentence: the label starts it.
  if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  return label + why;
}

DrawingOutcome DrawLines(const Settings& settings, FileDrawingHost& host, VectorPicture& picture) {
  return RunDrawing([&] {
    TDraw3D draw;
    Settings drawn = settings;
    PolylineCollector lines(picture);
    RenderRequest request;
    request.Lines = &lines;
    request.Polygons = &picture.Fills;
    request.Figure = &picture.Figure;
    try {
      // Without several or filled surfaces, exactly the scene's drawing of the one surface.
      return host.Outcome(RenderPicture(draw, drawn, host, request).Sweep, draw);
    } catch (const SurfaceFault& fault) {
      // Recording the surface before rethrowing keeps host.Surface() at the surface that faulted.
      host.FaultAt(fault.Surface());
      throw;
    }
  });
}

DrawingOutcome DrawTurn(const Settings& settings, int frames, FileDrawingHost& host,
                        FrameConsumer& consumer) {
  const TurntableOutcome turned = DrawTurntable(settings, frames, host, false, consumer);
  host.FaultAt(turned.Surface);
  if (turned.Cancelled) return {DrawingEnd::Cancelled, {}};
  // A negative FailedFrame gives the default outcome.
  if (turned.FailedFrame < 0) return {};
  if (turned.Faulted) return {DrawingEnd::Fault, FpFault(turned.Fault).what()};
  if (turned.Sweep == SweepOutcome::StoppedEndless) {
    // Stalled sweep 2 is reported as 's'; any other value is reported as 'r'.
    const bool rHeld = turned.StalledSweep != 2;
    return {DrawingEnd::Endless, {}, rHeld ? 'r' : 's', turned.StalledValue};
  }
  return {DrawingEnd::Message, turned.Message};
}

DrawingOutcome EvaluateGrids(const Settings& settings, FileDrawingHost& host,
                             std::vector<std::shared_ptr<const SurfaceGrid>>& grids) {
  return RunDrawing([&] {
    TDraw3D draw;
    Settings picture = settings;
    try {
      // Several surfaces are evaluated as their picture is, as the renderer does; one alone
      // without drawing.
      const SceneOutcome evaluated =
          DrawsSurfaces(picture)
              ? RenderPicture(draw, picture, host)
              : EvaluateSurface(draw, picture.Fields, picture.Y2Given, picture.Options, host);
      // One surface fills Grid and leaves Grids empty, so grids always ends with at least one
      // entry.
      grids = evaluated.Grids.empty() ? std::vector{evaluated.Grid} : evaluated.Grids;
      return host.Outcome(evaluated.Sweep, draw);
    } catch (const SurfaceFault& fault) {
      host.FaultAt(fault.Surface());
      throw;
    }
  });
}

}  // namespace axo::desktop
