// axosurf-render: draws the default or a given surface headless, exactly as Start does,
// and writes the picture, the sampled points and a summary.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "cli/render_host.h"
#include "cli/time_limit.h"
#include "cli/warm_heap.h"
#include "export/atomic_file.h"
#include "export/gif_file.h"
#include "export/mesh_file.h"
#include "export/picture_file.h"
#include "export/scene_io.h"
#include "export/vector_picture.h"
#include "runtime/cancel.h"
#include "runtime/fp_fault.h"
#include "runtime/numbers.h"
#include "runtime/parse_real.h"
#include "scene/fit.h"
#include "scene/render_scene.h"
#include "sweep/sweep.h"

namespace {

using namespace axo;
using namespace axo::cli;

enum ExitStatus {
  kExitComplete = 0,
  kExitMessage = 1,
  kExitFault = 2,
  kExitEndless = 3,
  kExitTimeUp = 4,
  kExitUsage = 64,
  kExitSoftware = 70,
  kExitCannotWrite = 73,
};

// The most raster bytes that the frames of an animation may take together.
constexpr double kMaxTurntableBytes = 4.0 * (1 << 30);

std::string CannotWrite(const std::string& what, const std::string& path, int error) {
  std::string text = "axosurf-render: cannot write " + what + " \"" + path + "\"";
  if (error != 0) text += std::string(": ") + std::strerror(error);
  return text;
}

// Flushes standard output; false, with a line on stderr, when what was printed is lost
// (a full disk, a closed pipe).
bool StdoutWritten() {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
  const int error = errno;
  std::fprintf(stderr, "axosurf-render: cannot write to standard output%s%s\n", error != 0 ? ": " : "",
               error != 0 ? std::strerror(error) : "");
  return false;
}

// The points file, if one was asked for: its header is written at once, its rows by the
// host, and it replaces an existing file only when it is complete.
class PointsFile {
 public:
  explicit PointsFile(const RenderOptions& options) {
    if (!options.PointsGiven) return;
    file_.emplace(options.Points);
    if (!file_->IsOpen()) return;
    std::setvbuf(file_->Stream(), nullptr, _IOFBF, 1 << 16);
    std::fputs(kPointsHeader, file_->Stream());
  }
  // Where the host writes the rows; null when there is no file.
  std::FILE* Stream() const { return file_ ? file_->Stream() : nullptr; }
  // "" when there is no file or it was written whole, otherwise the stderr line.
  std::string Finish() {
    if (!file_) return {};
    if (!file_->IsOpen()) return CannotWrite("points file", file_->Path(), file_->OpenError());
    const int error = file_->Commit();
    return error == 0 ? std::string() : CannotWrite("points file", file_->Path(), error);
  }

 private:
  std::optional<AtomicFile> file_;
};

// How a drawing ended: the exit status and the stderr line of statuses 1, 2, 3 and 4.
struct Outcome {
  int Status = kExitComplete;
  std::string Problem;
};

// The line that explains why an endless drawing was stopped.
std::string EndlessText(const TDraw3D& draw, const RenderHost& host) {
  const bool firstSweep = host.LastSweep == 1;
  char value[32];
  std::snprintf(value, sizeof value, "%.17g", firstSweep ? draw.VarR : draw.VarS);
  return std::string("axosurf-render: the drawing would never end: adding the step leaves ") +
         (firstSweep ? "r" : "s") + " at " + value +
         ", within its limit; stopped after drawing that curve once";
}

// Sizes the picture, fits the window or derives the upper edge when it was not given, then
// draws (without picture options exactly as Start does), within the time limit if one was
// given. lines, when given, receives the drawn lines as pieces; samples, when given, keeps
// the samples for the next drawing, whose host need not hear of every sample.
Outcome Draw(TDraw3D& draw, Settings& scene, const RenderOptions& options, RenderHost& host,
             const TimeLimit& limit, LineSink* lines = nullptr, SampleCache* samples = nullptr) {
  const InterruptionScope stopWhenTimeIsUp(limit.Signal());
  try {
    switch (RenderScene(draw, scene.Fields, scene.Y2Given, scene.Options, host, lines, samples).Sweep) {
      case SweepOutcome::Completed:
        return {};
      case SweepOutcome::CompileMessage:
      case SweepOutcome::EvalMessage:
        return {kExitMessage, host.Message};
      case SweepOutcome::StoppedEndless:
        return {kExitEndless, EndlessText(draw, host)};
    }
  } catch (const FpFault& fault) {
    return {kExitFault, std::string(fault.what()) + "."};
  } catch (const Cancelled&) {
    return {kExitTimeUp, "axosurf-render: stopped after " + options.Timeout + " s"};
  }
  return {};
}

// Evaluates the first sweep's grid again, quietly, and writes it as a mesh when it is whole.
// The outcome is that of the evaluation; writeError gets the stderr line of a failed write.
Outcome WriteMesh(const RenderOptions& options, const TimeLimit& limit, std::string& writeError) {
  const InterruptionScope stopWhenTimeIsUp(limit.Signal());
  auto draw = std::make_unique<TDraw3D>();
  Settings scene = options.Scene;
  RenderHost host(nullptr);
  SurfaceGrid grid;
  try {
    switch (EvaluateSurface(*draw, scene.Fields, scene.Y2Given, scene.Options, host, grid)) {
      case SweepOutcome::Completed:
        break;
      case SweepOutcome::CompileMessage:
      case SweepOutcome::EvalMessage:
        return {kExitMessage, host.Message};
      case SweepOutcome::StoppedEndless:
        return {kExitEndless, EndlessText(*draw, host)};
    }
  } catch (const FpFault& fault) {
    return {kExitFault, std::string(fault.what()) + "."};
  } catch (const Cancelled&) {
    return {kExitTimeUp, "axosurf-render: stopped after " + options.Timeout + " s"};
  }
  if (std::string error = WriteMeshFile(grid, options.Mesh); !error.empty())
    writeError = "axosurf-render: " + error;
  return {};
}

// Writes the picture if one was asked for, the raster or the lines by the name's ending;
// "" or the stderr line.
std::string WritePicture(const TDraw3D& draw, const VectorPicture& lines, const RenderOptions& options) {
  if (!options.OutputGiven) return {};
  std::string error;
  if (const std::optional<VectorFormat> vector = VectorFormatFor(options.Output)) {
    error = *vector == VectorFormat::Svg ? WriteSvgFile(lines, options.Output)
                                         : WritePdfFile(lines, options.Output, options.PageWidthMm);
  } else {
    error = WritePictureFile(draw, options.Output);
  }
  return error.empty() ? error : "axosurf-render: " + error;
}

// The summary on standard output; false when it was lost.
bool PrintSummary(const TDraw3D& draw, const Settings& scene, const RenderHost& host) {
  const FieldTexts& fields = scene.Fields;
  if (scene.Options.Fit) {
    std::printf("window=%s,%s,%s,%s\n", fields.X1.c_str(), fields.X2.c_str(), fields.Y1.c_str(),
                fields.Y2.c_str());
  }
  std::printf("y2=%s\ndr=%.17g\nds=%.17g\ncurves=%d,%d\n", fields.Y2.c_str(), draw.DR, draw.DS,
              host.Curves[0], host.Curves[1]);
  return StdoutWritten();
}

// Prints the problem and the write errors, then the summary; returns the exit status.
int Finish(const Outcome& outcome, const std::vector<std::string>& writeErrors, const RenderOptions& options,
           const TDraw3D& draw, const Settings& scene, const RenderHost& host) {
  if (!outcome.Problem.empty()) std::fprintf(stderr, "%s\n", outcome.Problem.c_str());
  for (const std::string& error : writeErrors) std::fprintf(stderr, "%s\n", error.c_str());
  if (options.Summary && !PrintSummary(draw, scene, host)) return kExitCannotWrite;
  return writeErrors.empty() ? outcome.Status : kExitCannotWrite;
}

int Render(const RenderOptions& options) {
  // The raster (unless it is mapped on its own), the hidden-line buffers, the grid and the
  // picture file's encoder.
  const SceneOptions& picture = options.Scene.Options;
  const size_t raster = 3 * static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
  WarmHeap((raster < kWarmBlockLimit ? raster : 0) + (size_t{2} << 20));
  const TimeLimit limit(options.TimeoutGiven ? std::optional(options.TimeoutSeconds) : std::nullopt);
  TDraw3D draw;  // the scene makes the raster of the asked size
  PointsFile points(options);
  RenderHost host(points.Stream());
  Settings scene = options.Scene;
  VectorPicture lines;
  lines.Width = scene.Options.Width;
  lines.Height = scene.Options.Height;
  lines.Background = scene.Options.Background;
  PolylineCollector collect(lines);
  const bool vector = options.OutputGiven && VectorFormatFor(options.Output);

  // A mesh alone needs no picture: its evaluation meets every message and fault the drawing
  // would, at the same sample.
  const bool meshOnly = options.MeshGiven && !options.OutputGiven && !options.PointsGiven && !options.Summary;
  // Without points and summary nothing needs to hear of every sample.
  SampleCache samples;
  const bool quiet = !options.PointsGiven && !options.Summary;
  Outcome outcome;
  if (!meshOnly) {
    outcome =
        Draw(draw, scene, options, host, limit, vector ? &collect : nullptr, quiet ? &samples : nullptr);
  }

  std::vector<std::string> writeErrors;
  for (std::string error : {WritePicture(draw, lines, options), points.Finish()}) {
    if (!error.empty()) writeErrors.push_back(std::move(error));
  }
  if (options.MeshGiven && outcome.Status == kExitComplete) {
    std::string meshError;
    outcome = WriteMesh(options, limit, meshError);
    if (!meshError.empty()) writeErrors.push_back(std::move(meshError));
  }
  return Finish(outcome, writeErrors, options, draw, scene, host);
}

// ---------------------------------------------------------------- turntable

// The shortest text that the fields read back as exactly this double.
std::string ExactText(double value) {
  char text[64];
  for (int digits = 17; digits <= 40; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (FieldValue(text) == value) break;
  }
  return text;
}

// The alfa field of frame k: the field's value increased by k * 360 / frames degrees,
// computed in extended and stored as a double. Frame 0 keeps the text as it was given.
std::string FrameAlfa(const std::string& alfa, int k, int frames) {
  if (k == 0) return alfa;
  const long double turned = static_cast<long double>(FieldValue(alfa)) + 360.0L * k / frames;
  return ExactText(StoreDouble(turned));
}

// With --fit, the one window that fits the samples of every frame, so that the surface does
// not jump: scene's window fields become it, given, and the frames are drawn without fitting.
// A message or fault while sampling is left for the frame's drawing to meet and report.
void FitAllFrames(Settings& scene, int frames, const TimeLimit& limit) {
  const InterruptionScope stopWhenTimeIsUp(limit.Signal());
  ProjectedBox box;
  SceneOptions sampling = scene.Options;
  sampling.Fit = false;
  for (int k = 0; k < frames; ++k) {
    FieldTexts fields = scene.Fields;
    const FieldTexts defaults;
    // Any window will do for sampling; the given one may be one that cannot be drawn.
    fields.X1 = defaults.X1, fields.X2 = defaults.X2, fields.Y1 = defaults.Y1;
    auto draw = std::make_unique<TDraw3D>();
    ProjectingHost host(*draw);
    SurfaceGrid grid;
    try {
      fields.Alfa = FrameAlfa(fields.Alfa, k, frames);
      EvaluateSurface(*draw, fields, false, sampling, host, grid);
    } catch (const FpFault&) {
      return;
    }
    if (host.Box.Empty) return;
    box.Add(host.Box.MinU, host.Box.MinV);
    box.Add(host.Box.MaxU, host.Box.MaxV);
  }
  DrawingWindow window;
  try {
    window = FitWindow(box, scene.Options.Width, scene.Options.Height);
  } catch (const FpFault&) {
    return;  // each frame's own fit meets the same overflow
  }
  char text[32];
  for (auto [field, value] : {std::pair{&FieldTexts::X1, window.X1}, std::pair{&FieldTexts::X2, window.X2},
                              std::pair{&FieldTexts::Y1, window.Y1}, std::pair{&FieldTexts::Y2, window.Y2}}) {
    std::snprintf(text, sizeof text, "%.17g", value);
    scene.Fields.*field = text;
  }
  scene.Y2Given = true;
  scene.Options.Fit = false;
}

// The frames of the animation are drawn on every core; frame 0 reports to the points file and
// the summary. The lowest frame that does not complete decides the run, and nothing is written.
int RenderTurntable(const RenderOptions& options) {
  const int frames = options.TurntableFrames;
  const TimeLimit limit(options.TimeoutGiven ? std::optional(options.TimeoutSeconds) : std::nullopt);
  Settings base = options.Scene;
  if (base.Options.Fit) {
    try {
      FitAllFrames(base, frames, limit);
    } catch (const Cancelled&) {
      std::fprintf(stderr, "axosurf-render: stopped after %s s\n", options.Timeout.c_str());
      return kExitTimeUp;
    }
  }
  PointsFile points(options);
  RenderHost firstHost(points.Stream());
  std::vector<std::unique_ptr<TDraw3D>> draws(frames);
  std::vector<Settings> scenes(frames, base);
  std::vector<Outcome> outcomes(frames);
  std::vector<std::exception_ptr> failures(frames);
  std::atomic<int> next{0};
  std::atomic<int> firstFailed{frames};  // frames after it need not be drawn
  const auto work = [&] {
    // The frames differ only in their angle: each thread draws its frames from the samples of
    // its first, unless the first frame's samples are to be heard of.
    SampleCache samples;
    const bool unheard = !options.PointsGiven && !options.Summary;
    for (int k; (k = next.fetch_add(1)) < frames;) {
      if (k > firstFailed.load()) continue;
      try {
        draws[k] = std::make_unique<TDraw3D>();
        RenderHost quiet(nullptr);
        RenderHost& host = k == 0 ? firstHost : quiet;
        try {
          scenes[k].Fields.Alfa = FrameAlfa(scenes[k].Fields.Alfa, k, frames);
          outcomes[k] = Draw(*draws[k], scenes[k], options, host, limit, nullptr,
                             k > 0 || unheard ? &samples : nullptr);
        } catch (const FpFault& fault) {
          outcomes[k] = {kExitFault, std::string(fault.what()) + "."};
        }
      } catch (...) {
        failures[k] = std::current_exception();
      }
      if (outcomes[k].Status != kExitComplete || failures[k]) {
        for (int seen = firstFailed.load(); k < seen && !firstFailed.compare_exchange_weak(seen, k);) {
        }
      }
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::jthread> helpers;
  for (unsigned t = 1; t < std::min<unsigned>(cores, frames); ++t) helpers.emplace_back(work);
  work();
  helpers.clear();  // joins

  Outcome outcome;
  std::vector<std::string> writeErrors;
  const int failed = firstFailed.load();
  if (failed < frames) {
    if (failures[failed]) std::rethrow_exception(failures[failed]);
    outcome = outcomes[failed];
  } else {
    std::vector<const TDraw3D*> pictures;
    for (const auto& draw : draws) pictures.push_back(draw.get());
    if (std::string error = WriteGifFile(pictures, options.DelayMs, options.Output, static_cast<int>(cores));
        !error.empty()) {
      writeErrors.push_back("axosurf-render: " + error);
    }
    if (std::string error = points.Finish(); !error.empty()) writeErrors.push_back(std::move(error));
    if (options.MeshGiven) {
      std::string meshError;
      Outcome mesh = WriteMesh(options, limit, meshError);
      if (!meshError.empty()) writeErrors.push_back(std::move(meshError));
      outcome = mesh;
    }
  }
  Settings shown = scenes[0];
  shown.Options.Fit = options.Scene.Options.Fit;  // the summary names the shared window
  return Finish(outcome, writeErrors, options, *draws[0], shown, firstHost);
}

int Run(int argc, char** argv) {
  const ParseResult parsed = ParseOptions(argc, argv);
  if (!parsed.Error.empty()) {
    std::fprintf(stderr, "axosurf-render: %s\nTry 'axosurf-render --help'.\n", parsed.Error.c_str());
    return kExitUsage;
  }
  if (parsed.Options.Help) {
    std::fputs(HelpText(), stdout);
    return StdoutWritten() ? kExitComplete : kExitCannotWrite;
  }
  if (parsed.Options.Version) {
    std::printf("axosurf-render %s\n", AXOSURF_VERSION);
    return StdoutWritten() ? kExitComplete : kExitCannotWrite;
  }
  RenderOptions options = parsed.Options;
  if (options.SceneFileGiven) {
    // The scene first, then what the command line gave on top of it.
    Settings scene;
    if (const std::string error = LoadScene(options.SceneFile, scene); !error.empty()) {
      std::fprintf(stderr, "axosurf-render: %s\n", error.c_str());
      return kExitUsage;
    }
    for (const auto& [name, value] : options.SettingsGiven) SetSetting(scene, name, value);
    options.Scene = scene;
  }
  if (options.TurntableFrames > 0) {
    const SceneOptions& o = options.Scene.Options;
    const double bytes = 3.0 * o.Width * o.Height * options.TurntableFrames;
    if (bytes > kMaxTurntableBytes) {
      std::fprintf(
          stderr, "axosurf-render: %d frames of %d x %d pixels need more memory than an animation may have\n",
          options.TurntableFrames, o.Width, o.Height);
      return kExitUsage;
    }
  }
  if (options.SaveSceneGiven) {
    if (const std::string error = SaveScene(options.Scene, options.SaveScene); !error.empty()) {
      std::fprintf(stderr, "axosurf-render: %s\n", error.c_str());
      return kExitCannotWrite;
    }
    // Saving alone draws nothing.
    if (!options.OutputGiven && !options.PointsGiven && !options.MeshGiven && !options.Summary)
      return kExitComplete;
  }
  return options.TurntableFrames > 0 ? RenderTurntable(options) : Render(options);
}

}  // namespace

int main(int argc, char** argv) {
  // Anything unforeseen (memory running out on a huge picture) ends with one clear line.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "axosurf-render: out of memory\n");
    return kExitSoftware;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "axosurf-render: %s\n", error.what());
    return kExitSoftware;
  }
}
