// axosurf-render: draws the default or a given surface headless, exactly as Start does,
// and writes the picture, the sampled points and a summary.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export/picture_file.h"
#include "sweep/set_y2.h"
#include "sweep/sweep.h"
#include "cli/options.h"
#include "cli/render_host.h"
#include "runtime/fp_fault.h"

namespace {

using namespace axo;
using namespace axo::cli;

// The picture size of the view window.
constexpr int32_t kWidth = 750;
constexpr int32_t kHeight = 450;

enum ExitStatus {
  kExitComplete = 0,
  kExitMessage = 1,
  kExitFault = 2,
  kExitEndless = 3,
  kExitUsage = 64,
  kExitCannotWrite = 73,
};

std::string CannotWrite(const std::string& what, const std::string& path, int error) {
  std::string text = "axosurf-render: cannot write " + what + " \"" + path + "\"";
  if (error != 0) text += std::string(": ") + std::strerror(error);
  return text;
}

// Closes the points file; false when anything written to it was lost.
bool ClosePoints(std::FILE* file, int& error) {
  const bool failed = std::ferror(file) != 0;
  errno = 0;
  const bool closeFailed = std::fclose(file) != 0;
  error = errno;
  return !failed && !closeFailed;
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

int Render(const RenderOptions& options) {
  TDraw3D draw;
  draw.InitImage(kWidth, kHeight);
  draw.ClearImage(255, 255, 255);

  std::vector<std::string> writeErrors;
  std::FILE* points = nullptr;
  if (options.PointsGiven) {
    points = std::fopen(options.Points.c_str(), "wb");
    if (points == nullptr) {
      writeErrors.push_back(CannotWrite("points file", options.Points, errno));
    } else {
      std::setvbuf(points, nullptr, _IOFBF, 1 << 16);
      std::fputs(kPointsHeader, points);
    }
  }

  FieldTexts fields = options.Fields;
  RenderHost host(points);
  int status = kExitComplete;
  std::string problem;  // the stderr line of statuses 1, 2 and 3
  try {
    // Until the upper edge is derived it keeps the field's text.
    if (!options.Y2Given) fields.Y2 = SetY2(draw, fields.X1, fields.X2, fields.Y1, kWidth, kHeight);
    switch (Plocha(draw, fields, host)) {
      case SweepOutcome::Completed:
        break;
      case SweepOutcome::CompileMessage:
      case SweepOutcome::EvalMessage:
        status = kExitMessage;
        problem = host.Message;
        break;
      case SweepOutcome::StoppedEndless: {
        status = kExitEndless;
        const bool firstSweep = host.LastSweep == 1;
        char value[32];
        std::snprintf(value, sizeof value, "%.17g", firstSweep ? draw.VarR : draw.VarS);
        problem = std::string("axosurf-render: the drawing would never end: adding the step leaves ") +
                  (firstSweep ? "r" : "s") + " at " + value +
                  ", within its limit; stopped after drawing that curve once";
        break;
      }
    }
  } catch (const FpFault& fault) {
    status = kExitFault;
    problem = std::string(fault.what()) + ".";
  }

  if (options.OutputGiven) {
    if (std::string error = WritePictureFile(draw, options.Output); !error.empty()) {
      writeErrors.push_back("axosurf-render: " + error);
    }
  }
  if (points != nullptr) {
    int error = 0;
    if (!ClosePoints(points, error)) writeErrors.push_back(CannotWrite("points file", options.Points, error));
  }

  if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
  for (const std::string& error : writeErrors) std::fprintf(stderr, "%s\n", error.c_str());
  if (options.Summary) {
    std::printf("y2=%s\ndr=%.17g\nds=%.17g\ncurves=%d,%d\n", fields.Y2.c_str(), draw.DR, draw.DS,
                host.Curves[0], host.Curves[1]);
    if (!StdoutWritten()) return kExitCannotWrite;
  }
  if (!writeErrors.empty()) return kExitCannotWrite;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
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
