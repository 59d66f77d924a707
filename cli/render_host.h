// The renderer's host for the sweep: nothing to show or repaint, messages are kept for the
// exit status, samples go to the points file, an endless drawing is stopped, and so is one
// whose time is up, at a curve's end.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "runtime/cancel.h"
#include "sweep/sweep.h"

namespace axo::cli {

class RenderHost : public SweepHost {
 public:
  // points: an open CSV file whose header is written, or null for none.
  explicit RenderHost(std::FILE* points) : points_(points) {}

  void ShowMessage(const std::string& message) override { Message = message; }
  // A curve's end is where a drawing whose time is up stops.
  void ProcessMessages() override { CancellationPoint(); }
  void SampleTaken(const SampleInfo& sample) override;
  void CurveDrawn(int sweep, int /*curve*/) override {
    ++Curves[sweep - 1];
    LastSweep = sweep;
  }
  bool ContinueEndless() override { return false; }
  // Rows of the points file name the surface when the picture has several.
  void SurfaceStarted(int surface) override { Surface = surface + 1; }

  std::string Message;          // the message the sweep showed, "" for none
  std::array<int, 2> Curves{};  // polylines drawn by each sweep
  int LastSweep = 0;            // the sweep of the last curve drawn
  int Surface = 0;              // in a picture of several surfaces: the one sampled (from 1), else 0

 private:
  std::FILE* points_;
  std::string line_;
};

// The header line of the points file.
inline constexpr const char* kPointsHeader = "sweep,curve,index,r,s,x,y,z\n";

}  // namespace axo::cli
