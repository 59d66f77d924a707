// The host of the surface sweep in the desktop program: shows the view window, repaints its
// picture and handles pending events once per curve (where it tells the watchdog that the
// drawing moves on), and shows messages in the modal box.
#pragma once

#include "desktop/drawing_watchdog.h"
#include "desktop/view_window.h"
#include "sweep/sweep.h"

namespace axo::desktop {

class WindowSweepHost : public SweepHost {
 public:
  WindowSweepHost(ViewWindow& view, DrawingWatchdog& watchdog) : view_(view), watchdog_(watchdog) {}

  void ShowView() override;
  void RepaintImage() override;
  void ProcessMessages() override;
  void ShowMessage(const std::string& message) override;
  // A drawing that repeats its curve forever stays live: Exit ends the program and a nested
  // Start that finishes moves the shared parameters past their limits.
  bool ContinueEndless() override { return true; }

 private:
  ViewWindow& view_;
  DrawingWatchdog& watchdog_;
};

}  // namespace axo::desktop
