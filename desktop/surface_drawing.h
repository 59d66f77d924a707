// Every drawing the desktop program asks of the scene's pipeline, in one place: the picture in
// the window, and the drawings made off the screen for files, whose outcome decides whether the
// file may be written.
#pragma once

#include <memory>
#include <string>

#include "export/vector_picture.h"
#include "scene/drawing_outcome.h"
#include "scene/render_scene.h"
#include "scene/settings.h"
#include "scene/turntable.h"

namespace axo::desktop {

// The window's picture: for the default options exactly Start's drawing of the fields, else the
// scene with the options (fitted into fields with options.Fit). samples: kept from one frame for
// the next.
SweepOutcome DrawWindowPicture(TDraw3D& draw, FieldTexts& fields, const SceneOptions& options,
                               SweepHost& host, SampleCache* samples);

// The host of a drawing made for a file: keeps the message it is shown and the sweep of its
// last curve, and ends a drawing that would repeat a curve forever, since no user can.
class FileDrawingHost : public SweepHost {
 public:
  void ShowMessage(const std::string& message) override { message_ = message; }
  void CurveDrawn(int sweep, int) override { lastSweep_ = sweep; }
  bool ContinueEndless() override { return false; }

  // How the drawing ended that returned this result.
  DrawingOutcome Outcome(SweepOutcome result, const TDraw3D& draw) const;

 private:
  std::string message_;
  int lastSweep_ = 0;
};

// The lines of the picture of these settings, as the writers of SVG and PDF take them.
DrawingOutcome DrawLines(const Settings& settings, FileDrawingHost& host, VectorPicture& picture);
// A whole turn of the picture of these settings, its frames handed to consumer as they are
// drawn (see DrawTurntable); the outcome is that of the first frame that failed.
DrawingOutcome DrawTurn(const Settings& settings, int frames, FileDrawingHost& host, FrameConsumer& consumer);
// The samples of the surface of these settings, as the mesh writers take them; whole when the
// drawing is complete.
DrawingOutcome EvaluateGrid(const Settings& settings, FileDrawingHost& host,
                            std::shared_ptr<const SurfaceGrid>& grid);

}  // namespace axo::desktop
