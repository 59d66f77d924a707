#include "cli/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "export/picture_file.h"

namespace axo::cli {
namespace {

// Where a value of the renderer's own options (outputs, time limit) goes; null for others.
std::string* OutputTarget(RenderOptions& options, std::string_view name) {
  if (name == "output") {
    options.OutputGiven = true;
    return &options.Output;
  }
  if (name == "points") {
    options.PointsGiven = true;
    return &options.Points;
  }
  if (name == "timeout") {
    options.TimeoutGiven = true;
    return &options.Timeout;
  }
  return nullptr;
}

bool IsSetting(std::string_view name) {
  for (const std::string_view setting : SettingNames()) {
    if (setting == name) return true;
  }
  return false;
}

bool* FlagTarget(RenderOptions& options, std::string_view name) {
  if (name == "summary") return &options.Summary;
  if (name == "help") return &options.Help;
  if (name == "version") return &options.Version;
  return nullptr;
}

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult result;
  RenderOptions& options = result.Options;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    std::string_view name;
    std::string_view inlineValue;
    bool hasInlineValue = false;
    if (arg.starts_with("--") && arg.size() > 2) {
      name = arg.substr(2);
      if (const size_t equals = name.find('='); equals != std::string_view::npos) {
        inlineValue = name.substr(equals + 1);
        name = name.substr(0, equals);
        hasInlineValue = true;
      }
    } else if (arg == "-h") {
      name = "help";
    } else if (arg == "-o") {
      name = "output";
    } else if (arg.starts_with("-o")) {
      name = "output";
      inlineValue = arg.substr(2);
      hasInlineValue = true;
    } else if (arg.starts_with("-")) {
      result.Error = "unknown option '" + std::string(arg) + "'";
      return result;
    } else {
      result.Error = "unexpected argument '" + std::string(arg) + "'";
      return result;
    }

    const bool flag = FlagTarget(options, name) != nullptr || (IsSetting(name) && IsFlagSetting(name));
    if (flag) {
      if (hasInlineValue) {
        result.Error = "option '--" + std::string(name) + "' takes no value";
        return result;
      }
      if (bool* target = FlagTarget(options, name)) {
        *target = true;
      } else {
        SetSetting(options.Scene, name, "true");
      }
      continue;
    }
    std::string* output = OutputTarget(options, name);
    if (output == nullptr && !IsSetting(name)) {
      result.Error = "unknown option '" + std::string(arg) + "'";
      return result;
    }
    std::string_view value;
    if (hasInlineValue) {
      value = inlineValue;
    } else if (k + 1 < argc) {
      value = argv[++k];  // taken as it is, also when it begins with '-'
    } else {
      result.Error = "option '" + std::string(arg) + "' needs a value";
      return result;
    }
    if (output != nullptr) {
      *output = value;
    } else if (std::string error = SetSetting(options.Scene, name, value); !error.empty()) {
      result.Error = "--" + error;
      return result;
    }
  }
  if (options.TimeoutGiven) {
    const std::string& text = options.Timeout;
    double& seconds = options.TimeoutSeconds;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds <= 0) {
      result.Error = "option '--timeout' needs a number of seconds above 0, not '" + text + "'";
      return result;
    }
  }
  if (options.OutputGiven && !PictureFormatFor(options.Output)) {
    result.Error = "the picture file name '" + options.Output + "' does not end in .png, .bmp or .ppm";
  }
  return result;
}

const char* HelpText() {
  return R"(Usage: axosurf-render [OPTION]...
Draws the wireframe of the parametric surface x(r,s), y(r,s), z(r,s) on a 750 x 450
picture exactly as the Start button of axosurf does, without a display. The picture
options below go beyond it; without them the drawing is the Start button's, byte for byte.

Fields (each value is read as the control panel reads the field; defaults are its own):
  --x F, --y F, --z F   formulas          (sin(r)*(4+2*cos(s)), cos(r)*(4+2*cos(s)), 2*sin(s))
  --r1 N, --r2 N        limits of r       (0, 6.28)
  --s1 N, --s2 N        limits of s       (3.14, 6.28)
  --x1 N, --x2 N        left and right edge of the drawing window (-7, 7)
  --y1 N                lower edge        (-4.2)
  --y2 N                upper edge; when absent it is derived from --x1, --x2, --y1 and the
                        picture's proportions, as the control panel derives it (4.20)
  --alfa N, --beta N    horizontal and vertical view angle in degrees (30, 20)
Both --x1=-7 and --x1 -7 work; an option given twice keeps its last value.

Picture:
  --size WxH            picture of W x H pixels, each 16 to 8192 (750x450); the derived
                        upper edge follows the picture's proportions
  --curves N[,M]        N steps across r and M across s (50,50), each 1 to 800; one
                        number sets both
  --hidden              hidden-line removal: only what is seen of the opaque surface
  --hidden-color RRGGBB with --hidden: draw the hidden parts in this colour, under the rest
  --color RRGGBB        line colour (ff0000)
  --background RRGGBB   background colour (ffffff)
  --fit                 choose x1, x2, y1, y2 so that the surface fills the picture with a
                        margin of 5 % on each side (any given are ignored)
  --both-ends           each parameter takes exactly N + 1 values from its lower to its upper
                        limit, both included, so closed surfaces close and no run is endless

Output:
  -o, --output FILE     write the whole picture; FILE ends in .png, .bmp or .ppm (any case)
  --points FILE         write every evaluated sample as CSV: sweep,curve,index,r,s,x,y,z
  --summary             print y2=, dr=, ds= and curves=<first sweep>,<second sweep> on stdout;
                        with --fit first window=x1,x2,y1,y2
  --timeout SECONDS     stop the drawing when SECONDS (a decimal number above 0) have passed
  -h, --help            show this help and exit
  --version             show the version and exit

Exit status:
  0   the drawing is complete
  1   a message of the expression language (printed on stderr)
  2   a floating-point fault (printed on stderr)
  3   the drawing would never end: the curve was drawn once, then the run stopped
  4   the time given with --timeout was up: the drawing stopped where it was
  64  bad usage
  70  an unforeseen failure, such as memory running out (printed on stderr)
  73  a picture or points file, or standard output, could not be written
The picture and the points are written as far as the drawing got, except on 64, 70 and 73.
A file is replaced only when it has been written whole.
)";
}

}  // namespace axo::cli
