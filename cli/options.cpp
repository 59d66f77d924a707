#include "cli/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "export/file_output.h"
#include "export/gif_file.h"
#include "export/mesh_file.h"
#include "export/picture_file.h"
#include "export/vector_picture.h"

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
  if (name == "mesh") {
    options.MeshGiven = true;
    return &options.Mesh;
  }
  if (name == "scene") {
    options.SceneFileGiven = true;
    return &options.SceneFile;
  }
  if (name == "save-scene") {
    options.SaveSceneGiven = true;
    return &options.SaveScene;
  }
  return nullptr;
}

// The options whose values are numbers checked after the whole command line is read.
struct NumberTexts {
  std::optional<std::string> Turntable, Delay, PageWidth;
};

std::optional<std::string>* NumberTarget(NumberTexts& texts, std::string_view name) {
  if (name == "turntable") return &texts.Turntable;
  if (name == "delay") return &texts.Delay;
  if (name == "page-width") return &texts.PageWidth;
  return nullptr;
}

// A whole number from low to high written in digits only.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text[0] == '-' || text[0] == '+' || error != std::errc() ||
      end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

bool IsGif(std::string_view path) {
  return EndsWithNoCase(path, ".gif");
}

// The checks of the options of this issue's outputs that concern more than one option.
std::string CheckOutputs(RenderOptions& options, const NumberTexts& texts) {
  if (texts.Turntable) {
    const std::optional<int> frames = WholeNumber(*texts.Turntable, 2, 360);
    if (!frames)
      return "option '--turntable' needs a whole number of frames from 2 to 360, not '" + *texts.Turntable +
             "'";
    options.TurntableFrames = *frames;
  }
  if (texts.Delay) {
    const std::optional<int> delay = WholeNumber(*texts.Delay, kMinGifDelayMs, kMaxGifDelayMs);
    if (!delay) {
      return "option '--delay' needs a whole number of milliseconds from 10 to 655350, not '" + *texts.Delay +
             "'";
    }
    if (!texts.Turntable) return "option --delay needs --turntable FRAMES";
    options.DelayMs = *delay;
  }
  if (texts.PageWidth) {
    const std::string& text = *texts.PageWidth;
    double mm = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mm);
    if (error != std::errc() || end != text.data() + text.size() ||
        !(mm >= kMinPageWidthMm && mm <= kMaxPageWidthMm)) {
      return "option '--page-width' needs a width in millimetres from 10 to 5000, not '" + text + "'";
    }
    if (!options.OutputGiven || VectorFormatFor(options.Output) != VectorFormat::Pdf) {
      return "option --page-width needs a .pdf picture (-o NAME.pdf)";
    }
    options.PageWidthMm = mm;
  }
  if (options.OutputGiven && !PictureFormatFor(options.Output) && !VectorFormatFor(options.Output) &&
      !IsGif(options.Output)) {
    return "the picture file name '" + options.Output +
           "' does not end in .png, .bmp, .ppm, .svg, .pdf or .gif";
  }
  const bool gif = options.OutputGiven && IsGif(options.Output);
  if (gif && options.TurntableFrames == 0) return "a .gif picture needs --turntable FRAMES";
  if (!gif && options.TurntableFrames != 0)
    return "option --turntable writes a .gif picture: give -o NAME.gif";
  if (options.MeshGiven && !MeshFormatFor(options.Mesh)) {
    return "the mesh file name '" + options.Mesh + "' does not end in .obj, .stl or .ply";
  }
  return {};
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
  NumberTexts numbers;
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
        options.SettingsGiven.emplace_back(name, "true");
      }
      continue;
    }
    std::string* output = OutputTarget(options, name);
    std::optional<std::string>* number = NumberTarget(numbers, name);
    if (output == nullptr && number == nullptr && !IsSetting(name)) {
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
    } else if (number != nullptr) {
      *number = std::string(value);
    } else if (std::string error = SetSetting(options.Scene, name, value); !error.empty()) {
      result.Error = "--" + error;
      return result;
    } else {
      options.SettingsGiven.emplace_back(name, value);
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
  result.Error = CheckOutputs(options, numbers);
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
  -o, --output FILE     write the picture; FILE ends (in any case) in .png, .bmp or .ppm for
                        the whole raster, .svg or .pdf for the drawn lines as polylines
                        (hidden lines are not in the file), or .gif with --turntable
  --page-width MM       width of the PDF page, 10 to 5000 mm, height in proportion
                        (without it a pixel is a point)
  --turntable FRAMES    an endless animated GIF of 2 to 360 frames: frame k is the picture
                        with alfa increased by k * 360 / FRAMES; with --fit one window fits
                        all frames
  --delay MS            time between frames, 10 to 655350 ms, in steps of 10 ms (80)
  --mesh FILE           the samples of the first sweep as a mesh in the surface's own
                        coordinates, every cell two triangles: .obj (quads, vertex normals),
                        .stl (binary, facet normals) or .ply (binary, vertex normals); STL
                        and PLY leave out degenerate triangles (two equal vertices); written
                        only when every sample was evaluated
  --points FILE         write every evaluated sample as CSV: sweep,curve,index,r,s,x,y,z
  --summary             print y2=, dr=, ds= and curves=<first sweep>,<second sweep> on stdout;
                        with --fit first window=x1,x2,y1,y2
  --timeout SECONDS     stop the drawing when SECONDS (a decimal number above 0) have passed
  -h, --help            show this help and exit
  --version             show the version and exit

Scenes (UTF-8 text, one "name = value" per line, names as the options above without
dashes, flags true or false, "#" starts a comment line):
  --scene FILE          take the settings of the scene file; options given override them
  --save-scene FILE     write every setting that this command describes; given alone (no
                        other output), nothing is drawn

Exit status:
  0   the drawing is complete
  1   a message of the expression language (printed on stderr)
  2   a floating-point fault (printed on stderr)
  3   the drawing would never end: the curve was drawn once, then the run stopped
  4   the time given with --timeout was up: the drawing stopped where it was
  64  bad usage, or a scene file that cannot be read (its name and line are given)
  70  an unforeseen failure, such as memory running out (printed on stderr)
  73  an output file (picture, animation, mesh, points, scene) or standard output could
      not be written
The picture and the points are written as far as the drawing got, except on 64, 70 and 73;
an animation and a mesh only when complete.
A file is replaced only when it has been written whole.
)";
}

}  // namespace axo::cli
