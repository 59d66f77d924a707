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
#include "export/file_output.h"
#include "export/gif_file.h"
#include "export/mesh_file.h"
#include "export/picture_file.h"
#include "export/scene_io.h"
#include "export/vector_picture.h"
#include "runtime/cancel.h"
#include "runtime/fp_fault.h"
#include "runtime/numbers.h"
#include "runtime/parallel.h"
#include "runtime/parse_real.h"
#include "runtime/sin_cos.h"
#include "scene/fit.h"
#include "scene/render_scene.h"
#include "scene/turntable.h"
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
    // The rows of several surfaces say whose they are.
    if (SurfaceCount(options.Scene) > 1) std::fputs("surface,", file_->Stream());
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

// The line that explains why an endless drawing was stopped: the parameter that stalled (r in
// the first sweep, s in the second) and its value; label names the surface when there are several.
std::string EndlessText(const std::string& label, int sweep, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return "axosurf-render: " + label + "the drawing would never end: adding the step leaves " +
         (sweep == 1 ? "r" : "s") + " at " + text +
         ", within its limit; stopped after drawing that curve once";
}

std::string StoppedText(const RenderOptions& options) {
  return "axosurf-render: stopped after " + options.Timeout + " s";
}

// What names the surface a problem comes from in a picture of several: "surface 2: ".
std::string SurfaceLabel(const Settings& scene, int surface) {
  return SurfaceCount(scene) > 1 ? "surface " + std::to_string(surface + 1) + ": " : std::string();
}

// A drawing's outcome as the exit status and its line.
Outcome OutcomeOf(const SceneOutcome& scene, const TDraw3D& draw, const RenderHost& host,
                  const Settings& settings) {
  const std::string label = SurfaceLabel(settings, scene.Surface);
  switch (scene.Sweep) {
    case SweepOutcome::Completed:
      return {};
    case SweepOutcome::CompileMessage:
    case SweepOutcome::EvalMessage:
      return {kExitMessage, label + host.Message};
    case SweepOutcome::StoppedEndless:
      return {kExitEndless, EndlessText(label, scene.EndSweep, scene.EndSweep == 1 ? draw.VarR : draw.VarS)};
  }
  return {};
}

// The line of a fault, with its surface when the picture has several.
Outcome FaultOutcome(const FpFault& fault, const Settings& scene) {
  const auto* surface = dynamic_cast<const SurfaceFault*>(&fault);
  return {kExitFault, SurfaceLabel(scene, surface != nullptr ? surface->Surface() : 0) + fault.what() + "."};
}

// What a drawing left: how it ended and, when it was drawn whole from grids, the samples of each
// surface.
struct Drawn {
  Outcome Result;
  std::vector<std::shared_ptr<const SurfaceGrid>> Grids;
};

// Sizes the picture, fits the window or derives the upper edge when it was not given, then
// draws (without picture options exactly as Start does), within the time limit if one was
// given. vector, when given, receives the drawn lines, the fills and the figure's frame.
Drawn Draw(TDraw3D& draw, Settings& scene, const RenderOptions& options, RenderHost& host,
           const TimeLimit& limit, VectorPicture* vector) {
  const InterruptionScope stopWhenTimeIsUp(limit.Signal());
  RenderRequest request;
  std::optional<PolylineCollector> collect;
  if (vector != nullptr) {
    request.Lines = &collect.emplace(*vector);
    request.Polygons = &vector->Fills;
    request.Figure = &vector->Figure;
  }
  request.ReportSamples = options.PointsGiven || options.Summary;
  try {
    const SceneOutcome drawn = RenderPicture(draw, scene, host, request);
    return {OutcomeOf(drawn, draw, host, scene), drawn.Grids};
  } catch (const FpFault& fault) {
    return {FaultOutcome(fault, scene), {}};
  } catch (const Cancelled&) {
    return {{kExitTimeUp, StoppedText(options)}, {}};
  }
}

// Writes the surfaces' grids as a mesh when they are whole, evaluating them quietly unless the
// drawing left them. The outcome is that of the evaluation; writeError gets the stderr line of a
// failed write.
Outcome WriteMesh(const RenderOptions& options, const TimeLimit& limit,
                  std::vector<std::shared_ptr<const SurfaceGrid>> grids, std::string& writeError) {
  if (grids.empty()) {
    const InterruptionScope stopWhenTimeIsUp(limit.Signal());
    auto draw = std::make_unique<TDraw3D>();
    Settings scene = options.Scene;
    RenderHost host(nullptr);
    try {
      const SceneOutcome evaluated = EvaluateMeshSurfaces(*draw, scene, host);
      if (const Outcome outcome = OutcomeOf(evaluated, *draw, host, scene); outcome.Status != kExitComplete)
        return outcome;
      grids = evaluated.Grids;
    } catch (const FpFault& fault) {
      return FaultOutcome(fault, scene);
    } catch (const Cancelled&) {
      return {kExitTimeUp, StoppedText(options)};
    }
  }
  if (std::string error = WriteMeshFile(MeshSurfacesOf(options.Scene, grids), options.Mesh); !error.empty())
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
bool PrintSummary(const FieldTexts& fields, bool fit, double dr, double ds, const RenderHost& host) {
  if (fit) {
    std::printf("window=%s,%s,%s,%s\n", fields.X1.c_str(), fields.X2.c_str(), fields.Y1.c_str(),
                fields.Y2.c_str());
  }
  std::printf("y2=%s\ndr=%.17g\nds=%.17g\ncurves=%d,%d\n", fields.Y2.c_str(), dr, ds, host.Curves[0],
              host.Curves[1]);
  return StdoutWritten();
}

// Prints the problem and the write errors, then the summary; returns the exit status.
int Finish(const Outcome& outcome, const std::vector<std::string>& writeErrors, const RenderOptions& options,
           const FieldTexts& fields, double dr, double ds, const RenderHost& host) {
  if (!outcome.Problem.empty()) std::fprintf(stderr, "%s\n", outcome.Problem.c_str());
  for (const std::string& error : writeErrors) std::fprintf(stderr, "%s\n", error.c_str());
  if (options.Summary && !PrintSummary(fields, options.Scene.Options.Fit, dr, ds, host))
    return kExitCannotWrite;
  return writeErrors.empty() ? outcome.Status : kExitCannotWrite;
}

// What a picture of filled or hidden surfaces keeps besides the raster: a triangle number for
// each pixel, and for each sample its place in the picture and its two triangles' colours,
// biases and lists.
size_t ShadedBytes(const Settings& scene) {
  const SceneOptions& picture = scene.Options;
  if (!DrawsSurfaces(scene)) return 0;  // one surface's hidden lines keep their own, banded buffers
  size_t bytes = 4 * static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
  for (size_t k = 0; k < SurfaceCount(scene); ++k) {
    const SceneOptions& surface = k == 0 ? picture : scene.More[k - 1].Options;
    bytes += 96 * static_cast<size_t>(surface.CurvesR + 1) * static_cast<size_t>(surface.CurvesS + 1);
  }
  return bytes;
}

int Render(const RenderOptions& options) {
  // The raster (unless it is mapped on its own), the hidden-line or shading buffers, the grid
  // and the picture file's encoder.
  const SceneOptions& picture = options.Scene.Options;
  const size_t raster = 3 * static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
  WarmHeap((raster < kWarmBlockLimit ? raster : 0) + (size_t{2} << 20) + ShadedBytes(options.Scene));
  PrefaultSinCosCache();
  const TimeLimit limit(options.TimeoutGiven ? std::optional(options.TimeoutSeconds) : std::nullopt);
  TDraw3D draw;  // the scene makes the raster of the asked size
  PointsFile points(options);
  RenderHost host(points.Stream());
  Settings scene = options.Scene;
  VectorPicture lines;
  lines.Width = scene.Options.Width;
  lines.Height = scene.Options.Height;
  lines.Background = scene.Options.Background;
  const bool vector = options.OutputGiven && VectorFormatFor(options.Output);

  // A mesh alone needs no picture: its evaluation meets every message and fault the drawing
  // would, at the same sample.
  const bool meshOnly = options.MeshGiven && !options.OutputGiven && !options.PointsGiven && !options.Summary;
  Drawn drawn;
  if (!meshOnly) drawn = Draw(draw, scene, options, host, limit, vector ? &lines : nullptr);
  Outcome outcome = drawn.Result;

  std::vector<std::string> writeErrors;
  for (std::string error : {WritePicture(draw, lines, options), points.Finish()}) {
    if (!error.empty()) writeErrors.push_back(std::move(error));
  }
  if (options.MeshGiven && outcome.Status == kExitComplete) {
    std::string meshError;
    outcome = WriteMesh(options, limit, drawn.Grids, meshError);
    if (!meshError.empty()) writeErrors.push_back(std::move(meshError));
  }
  return Finish(outcome, writeErrors, options, scene.Fields, draw.DR, draw.DS, host);
}

// ---------------------------------------------------------------- turntable

// Takes each frame into the animation as it comes, so that only a few frames are held at once.
class AnimationFrames final : public FrameConsumer {
 public:
  void Frame(int, const TDraw3D& picture) override {
    if (Error.empty()) Error = Animation.Add(picture);
  }
  GifAnimation Animation{true};  // shaded frames brought down to one palette
  std::string Error;
};

// The frames of the animation are drawn on every core; frame 0 reports to the points file and
// the summary. The lowest frame that does not complete decides the run: the animation and the
// mesh are then not written, the points as far as frame 0 got.
int RenderTurntable(const RenderOptions& options) {
  const int frames = options.TurntableFrames;
  const TimeLimit limit(options.TimeoutGiven ? std::optional(options.TimeoutSeconds) : std::nullopt);
  PointsFile points(options);
  RenderHost firstHost(points.Stream());
  AnimationFrames animation;
  TurntableOutcome turned;
  {
    const InterruptionScope stopWhenTimeIsUp(limit.Signal());
    turned =
        DrawTurntable(options.Scene, frames, firstHost, options.PointsGiven || options.Summary, animation);
  }
  Outcome outcome;
  std::vector<std::string> writeErrors;
  if (turned.Cancelled) {
    outcome = {kExitTimeUp, StoppedText(options)};
  } else if (turned.FailedFrame >= 0) {
    if (turned.Faulted) {
      outcome = FaultOutcome(SurfaceFault(turned.Fault, turned.Surface), options.Scene);
    } else if (turned.Sweep == SweepOutcome::StoppedEndless) {
      outcome = {kExitEndless, EndlessText(SurfaceLabel(options.Scene, turned.Surface), turned.StalledSweep,
                                           turned.StalledValue)};
    } else {
      outcome = {kExitMessage, SurfaceLabel(options.Scene, turned.Surface) + turned.Message};
    }
  }
  if (outcome.Status == kExitComplete) {
    std::string error = animation.Error.empty()
                            ? animation.Animation.Write(options.DelayMs, options.Output, WorkerCount())
                            : WriteFailure("GIF", options.Output, animation.Error, 0);
    if (!error.empty()) writeErrors.push_back("axosurf-render: " + error);
  }
  if (std::string error = points.Finish(); !error.empty()) writeErrors.push_back(std::move(error));
  if (options.MeshGiven && outcome.Status == kExitComplete) {
    std::string meshError;
    outcome = WriteMesh(options, limit, {}, meshError);
    if (!meshError.empty()) writeErrors.push_back(std::move(meshError));
  }
  return Finish(outcome, writeErrors, options, turned.FirstFields, turned.FirstDR, turned.FirstDS, firstHost);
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
  if (const std::string error = CompleteOptions(options); !error.empty()) {
    std::fprintf(stderr, "axosurf-render: %s\n", error.c_str());
    return kExitUsage;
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
  // Ctrl-C, kill or a closed terminal leave no temporary file of a half-written output behind.
  RemoveTemporaryFilesOnSignals();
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
