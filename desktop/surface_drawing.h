// Every drawing the desktop program asks of the scene's pipeline, in one place: the picture in
// the window, and the drawings made off the screen for files, whose outcome decides whether the
// file may be written.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/vector_picture.h"
#include "runtime/fp_fault.h"
#include "scene/drawing_outcome.h"
#include "scene/render_scene.h"
#include "scene/settings.h"
#include "scene/turntable.h"

namespace axo::desktop {

// The window's picture: for the default options exactly Start's drawing of the fields, else the
// scene with the options (fitted into the picture's fields with options.Fit); a picture of
// several or filled surfaces as the renderer draws it. samples: kept from one frame for the next.
SweepOutcome DrawWindowPicture(TDraw3D& draw, Settings& picture, SweepHost& host, SampleCache* samples);

// What names the surface a message or fault comes from in a picture of several, as the renderer
// names it: "surface 2: "; "" for a picture of one surface.
std::string SurfaceLabel(const Settings& picture, int surface);

// The curves that a drawing of the picture takes: the values of r, then those of s, of every
// surface.
int PictureCurves(const Settings& picture);

// Passes everything on to another host, the messages with the name of the surface they come
// from when the picture has several.
class LabellingHost final : public SweepHost {
 public:
  // The picture must outlive the host.
  LabellingHost(SweepHost& host, const Settings& picture) : host_(host), picture_(picture) {}
  void ShowView() override { host_.ShowView(); }
  void RepaintImage() override { host_.RepaintImage(); }
  void ProcessMessages() override { host_.ProcessMessages(); }
  void ShowMessage(const std::string& message) override;
  void SampleTaken(const SampleInfo& sample) override { host_.SampleTaken(sample); }
  void CurveDrawn(int sweep, int curve) override { host_.CurveDrawn(sweep, curve); }
  void SurfaceStarted(int surface) override;
  bool ContinueEndless() override { return host_.ContinueEndless(); }

 private:
  SweepHost& host_;
  const Settings& picture_;
  int surface_ = 0;
};

// A fault of one surface of a picture of several, its text naming the surface.
class LabelledFault final : public FpFault {
 public:
  LabelledFault(const SurfaceFault& fault, const Settings& picture)
      : FpFault(fault.Kind()), text_(SurfaceLabel(picture, fault.Surface()) + fault.what()) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// The host of a drawing made for a file: keeps the message it is shown, the sweep of its last
// curve and the surface it was at, and ends a drawing that would repeat a curve forever, since
// no user can.
class FileDrawingHost : public SweepHost {
 public:
  void ShowMessage(const std::string& message) override { message_ = message; }
  void CurveDrawn(int sweep, int) override { lastSweep_ = sweep; }
  void SurfaceStarted(int surface) override { surface_ = surface; }
  bool ContinueEndless() override { return false; }

  // How the drawing ended that returned this result.
  DrawingOutcome Outcome(SweepOutcome result, const TDraw3D& draw) const;
  // The surface (from 0) at which the drawing ended, also by a fault.
  int Surface() const { return surface_; }
  void FaultAt(int surface) { surface_ = surface; }

 private:
  std::string message_;
  int lastSweep_ = 0;
  int surface_ = 0;
};

// Why no file was made of the picture's drawing, as a sentence that names the surface when the
// picture has several; "" when the drawing is complete.
std::string WhyNoFile(const DrawingOutcome& outcome, const Settings& picture, int surface);

// The lines of the picture of these settings, and its fills, as the writers of SVG and PDF take
// them.
DrawingOutcome DrawLines(const Settings& settings, FileDrawingHost& host, VectorPicture& picture);
// A whole turn of the picture of these settings, its frames handed to consumer as they are
// drawn (see DrawTurntable); the outcome is that of the first frame that failed, the host's
// surface the one at which it failed.
DrawingOutcome DrawTurn(const Settings& settings, int frames, FileDrawingHost& host, FrameConsumer& consumer);
// The samples of every surface of these settings, as the mesh writers take them; whole when the
// drawing is complete.
DrawingOutcome EvaluateGrids(const Settings& settings, FileDrawingHost& host,
                             std::vector<std::shared_ptr<const SurfaceGrid>>& grids);

}  // namespace axo::desktop
