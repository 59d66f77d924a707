// Draws the picture of the current settings into the view window: Start's drawing and the frames
// of turning and zooming. Each counts as a running drawing of the model, from which the window's
// shown settings are taken, and runs under the watchdog, so that Exit stays reachable.
#pragma once

#include "desktop/drawing_watchdog.h"
#include "desktop/picture_model.h"
#include "desktop/view_window.h"
#include "scene/render_scene.h"

namespace axo::desktop {

class PictureDrawing {
 public:
  PictureDrawing(PictureModel& model, ViewWindow& view, DrawingWatchdog& watchdog)
      : model_(model), view_(view), watchdog_(watchdog) {}

  // Draws the fields with the options as they stand, talking to host as Start does. fit: the
  // window is fitted to the surface first and the fields take the fitted edges. samples: kept
  // from one frame for the next (see RenderScene).
  SweepOutcome Draw(SweepHost& host, bool fit = false, SampleCache* samples = nullptr);

  DrawingWatchdog& Watchdog() { return watchdog_; }

 private:
  PictureModel& model_;
  ViewWindow& view_;
  DrawingWatchdog& watchdog_;
};

}  // namespace axo::desktop
