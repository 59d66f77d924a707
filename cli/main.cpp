// axosurf-render: draws the default or a given surface headless, exactly as Start does,
// and writes the picture, the sampled points and a summary.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/render_host.h"
#include "cli/time_limit.h"
#include "export/atomic_file.h"
#include "export/picture_file.h"
#include "runtime/cancel.h"
#include "runtime/fp_fault.h"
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
// draws (without picture options exactly as Start does), within the time limit if one was given.
Outcome Draw(TDraw3D& draw, Settings& scene, const RenderOptions& options, RenderHost& host) {
  const TimeLimit limit(options.TimeoutGiven ? std::optional(options.TimeoutSeconds) : std::nullopt);
  const InterruptionScope stopWhenTimeIsUp(limit.Signal());
  try {
    switch (RenderScene(draw, scene.Fields, scene.Y2Given, scene.Options, host).Sweep) {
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

// Writes the picture if one was asked for; "" or the stderr line.
std::string WritePicture(const TDraw3D& draw, const RenderOptions& options) {
  if (!options.OutputGiven) return {};
  const std::string error = WritePictureFile(draw, options.Output);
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

int Render(const RenderOptions& options) {
  TDraw3D draw;  // the scene makes the raster of the asked size
  PointsFile points(options);
  RenderHost host(points.Stream());
  Settings scene = options.Scene;

  const Outcome outcome = Draw(draw, scene, options, host);

  std::vector<std::string> writeErrors;
  for (std::string error : {WritePicture(draw, options), points.Finish()}) {
    if (!error.empty()) writeErrors.push_back(std::move(error));
  }
  if (!outcome.Problem.empty()) std::fprintf(stderr, "%s\n", outcome.Problem.c_str());
  for (const std::string& error : writeErrors) std::fprintf(stderr, "%s\n", error.c_str());
  if (options.Summary && !PrintSummary(draw, scene, host)) return kExitCannotWrite;
  return writeErrors.empty() ? outcome.Status : kExitCannotWrite;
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
  return Render(parsed.Options);
}

}  // namespace

int main(int argc, char** argv) {
  // Anything unforeseen (memory running out on a huge picture) ends with one clear line.
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "axosurf-render: %s\n", error.what());
    return kExitSoftware;
  }
}
