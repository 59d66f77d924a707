// The renderer's host for the sweep: nothing to show or repaint, messages are kept for the
// exit status, samples go to the points file, and an endless drawing is stopped.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "sweep/sweep.h"

namespace axo::cli {

class RenderHost : public SweepHost {
 public:
  // points: an open CSV file whose header is written, or null for none.
  explicit RenderHost(std::FILE* points) : points_(points) {}

  void ShowMessage(const std::string& message) override { Message = message; }
  void SampleTaken(const SampleInfo& sample) override;
  void CurveDrawn(int sweep, int /*curve*/) override {
    ++Curves[sweep - 1];
    LastSweep = sweep;
  }
  bool ContinueEndless() override { return false; }

  std::string Message;          // the message the sweep showed, "" for none
  std::array<int, 2> Curves{};  // polylines drawn by each sweep
  int LastSweep = 0;            // the sweep of the last curve drawn

 private:
  std::FILE* points_;
  std::string line_;
};

// The header line of the points file.
inline constexpr const char* kPointsHeader = "sweep,curve,index,r,s,x,y,z\n";

}  // namespace axo::cli
