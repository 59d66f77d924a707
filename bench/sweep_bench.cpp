// The whole default drawing headless, the picture encoders, and axosurf-render as a process
// (start-up alone and the whole default picture), so that the time of a render splits into
// start-up, sweep and encoding.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/picture_file.h"
#include "sweep/sweep.h"
#include "view/draw3d.h"

extern char** environ;

namespace axo {
namespace {

class QuietHost : public SweepHost {
 public:
  void ShowMessage(const std::string&) override {}
};

std::unique_ptr<TDraw3D> DefaultPicture() {
  auto view = std::make_unique<TDraw3D>();
  view->InitImage(kViewImageWidth, kViewImageHeight);
  view->ClearImage(255, 255, 255);
  QuietHost host;
  Plocha(*view, FieldTexts{}, host);
  return view;
}

void BM_DefaultDrawing(benchmark::State& state) {
  auto view = std::make_unique<TDraw3D>();
  view->InitImage(kViewImageWidth, kViewImageHeight);
  const FieldTexts fields;
  QuietHost host;
  for (auto _ : state) {
    if (Plocha(*view, fields, host) != SweepOutcome::Completed) state.SkipWithError("drawing incomplete");
    benchmark::DoNotOptimize(view->Bits());
  }
  state.SetItemsProcessed(state.iterations() * 5000);  // samples per drawing
}
BENCHMARK(BM_DefaultDrawing)->Unit(benchmark::kMillisecond);

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_axosurf_" + name)).string();
}

void BM_WritePicture(benchmark::State& state, const char* name) {
  const auto view = DefaultPicture();
  const std::string path = TempPath(name);
  for (auto _ : state) {
    // A fresh file each time: ext4 flushes a file that was truncated and rewritten at close.
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
    if (!WritePictureFile(*view, path).empty()) state.SkipWithError("write failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(BM_WritePicture, png, "bench.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePicture, bmp, "bench.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WritePicture, ppm, "bench.ppm")->Unit(benchmark::kMillisecond);

// The renderer lies beside this program's folder in the build tree: bench/../cli/.
std::string RendererPath() {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "cli" / "axosurf-render").string();
}

// Runs a program to its end; returns its exit status and adds its CPU time to cpuSeconds.
int RunProcess(std::vector<std::string> args, double& cpuSeconds) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  cpuSeconds += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Start-up and exit of the process alone: loading, option parsing, nothing drawn.
void BM_RendererStartUp(benchmark::State& state) {
  const std::string renderer = RendererPath();
  double cpu = 0;
  for (auto _ : state) {
    if (RunProcess({renderer, "--version"}, cpu) != 0) state.SkipWithError("axosurf-render --version failed");
  }
  state.counters["child_cpu_ms"] = 1e3 * cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RendererStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole renderer for the default picture, written as PNG (or another format).
void BM_RendererProcess(benchmark::State& state, const char* name) {
  const std::string renderer = RendererPath();
  const std::string path = TempPath(name);
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path);  // a fresh file each time, as above
    state.ResumeTiming();
    if (RunProcess({renderer, "-o", path}, cpu) != 0) state.SkipWithError("axosurf-render failed");
  }
  state.counters["child_cpu_ms"] = 1e3 * cpu / static_cast<double>(state.iterations());
  std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(BM_RendererProcess, png, "process.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RendererProcess, ppm, "process.ppm")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace axo
