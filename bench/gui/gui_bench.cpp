// The default drawing in the desktop program: from the Start click to the finished picture, and
// its split into the sweep itself, repainting the picture and handling events between curves.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "desktop/control_panel.h"
#include "desktop/window_sweep_host.h"
#include "platform/application.h"
#include "runtime/heap_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
using axo::desktop::TControl_Panel;

TControl_Panel& Panel() {
  static const auto panel = [] {
    auto created = axo::platform::CreateForm<TControl_Panel>(true);
    QCoreApplication::processEvents();
    return created;
  }();
  return *panel;
}

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The window's host, timing what it does between curves.
class TimedHost : public axo::desktop::WindowSweepHost {
 public:
  using WindowSweepHost::WindowSweepHost;

  void RepaintImage() override {
    const Clock::time_point start = Clock::now();
    WindowSweepHost::RepaintImage();
    repaint += Clock::now() - start;
  }
  void ProcessMessages() override {
    const Clock::time_point start = Clock::now();
    if (lastEvents != Clock::time_point{}) longestGap = std::max(longestGap, start - lastEvents);
    WindowSweepHost::ProcessMessages();
    lastEvents = Clock::now();
    events += lastEvents - start;
    ++curves;
  }

  Clock::duration repaint{}, events{}, longestGap{};
  Clock::time_point lastEvents{};
  int curves = 0;
};

// What the user waits for: the click on Start until the last curve is shown.
void BM_DefaultDrawingFromStartClick(benchmark::State& state) {
  TControl_Panel& panel = Panel();
  for (auto _ : state) {
    panel.Start_Button->click();
  }
}
BENCHMARK(BM_DefaultDrawingFromStartClick)->Unit(benchmark::kMillisecond);

// The same drawing through the window's host, split into its parts (milliseconds per drawing).
void BM_DefaultDrawingSplit(benchmark::State& state) {
  TControl_Panel& panel = Panel();
  Clock::duration total{}, repaint{}, events{}, longestGap{};
  int curves = 0;
  axo::desktop::DrawingWatchdog watchdog([] {});
  for (auto _ : state) {
    TimedHost host(*panel.Draw3D, watchdog);
    const Clock::time_point start = Clock::now();
    axo::Plocha(panel.Draw3D->Draw, panel.Fields(), host);
    total += Clock::now() - start;
    repaint += host.repaint;
    events += host.events;
    longestGap = std::max(longestGap, host.longestGap);
    curves = host.curves;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["curves"] = curves;
  state.counters["total_ms"] = Milliseconds(total) / n;
  state.counters["repaint_ms"] = Milliseconds(repaint) / n;
  state.counters["events_ms"] = Milliseconds(events) / n;
  state.counters["sweep_ms"] = Milliseconds(total - repaint - events) / n;
  // How long the interface waits for its events between curves: on average, and at the longest
  // (on a busy machine the longest is mostly the scheduler's doing).
  state.counters["mean_gap_ms"] = Milliseconds(total) / n / curves;
  state.counters["max_gap_ms"] = Milliseconds(longestGap);
}
BENCHMARK(BM_DefaultDrawingSplit)->Unit(benchmark::kMillisecond);

// A drag in the picture, one frame per iteration: from the mouse event to the new picture on the
// screen (the frame is drawn once control is back in the event loop, as in the program).
// Arguments: hidden lines (0 or 1), the curves across each parameter, and the style of a filled
// surface (0: none, a wireframe; 1: shaded by height; 2: shaded with its curves over the fill),
// and the surfaces (2: a plane through the torus, in the same style).
void BM_DragFrame(benchmark::State& state) {
  TControl_Panel& panel = Panel();
  axo::SceneOptions options = panel.Choices->Options();
  options.Hidden = state.range(0) != 0;
  options.CurvesR = options.CurvesS = static_cast<int>(state.range(1));
  if (state.range(2) != 0) {
    options.Fill = axo::SurfaceFill{axo::SurfaceFill::Kind::Z, {}};
    options.Lines = state.range(2) == 2;
  }
  if (state.range(3) == 2) {
    axo::Settings plane;
    plane.Fields.RovX = "r", plane.Fields.RovY = "s", plane.Fields.RovZ = "0";
    plane.Fields.R1 = plane.Fields.S1 = "-5";
    plane.Fields.R2 = plane.Fields.S2 = "5";
    plane.Options = options;
    panel.Model.SetMore({plane});
  }
  panel.Choices->SetOptions(options, false);
  QWidget* image = panel.Draw3D->Image;
  const auto send = [image](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, image->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(image, &event);
  };
  send(QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    // To and fro by ten degrees, so every frame turns the view.
    send(QEvent::MouseMove, QPoint(300 + (++step % 2 == 0 ? 0 : 21), 200), Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  send(QEvent::MouseButtonRelease, QPoint(300, 200), Qt::NoButton);
  panel.Model.SetMore({});
  panel.Choices->SetOptions(axo::SceneOptions{}, false);
}
BENCHMARK(BM_DragFrame)
    ->ArgNames({"hidden", "curves", "shaded", "surfaces"})
    ->Args({0, 50, 0, 1})
    ->Args({1, 50, 0, 1})
    ->Args({1, 200, 0, 1})
    ->Args({0, 50, 1, 1})
    ->Args({0, 50, 2, 1})
    ->Args({0, 200, 2, 1})
    ->Args({0, 50, 2, 2})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// One repaint of the whole picture.
void BM_RepaintPicture(benchmark::State& state) {
  TControl_Panel& panel = Panel();
  for (auto _ : state) panel.Draw3D->Image->Repaint();
}
BENCHMARK(BM_RepaintPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char* argv[]) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  axo::KeepFreedMemory();  // as the program does
  const QApplication application(argc, argv);
  axo::platform::InitializeApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
