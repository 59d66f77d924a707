#include "cli/options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "export/picture_file.h"

namespace axo::cli {
namespace {

struct ValueOption {
  std::string_view Name;
  std::string FieldTexts::*Field;
};

constexpr std::array<ValueOption, 13> kFieldOptions{{
    {"x", &FieldTexts::RovX},
    {"y", &FieldTexts::RovY},
    {"z", &FieldTexts::RovZ},
    {"r1", &FieldTexts::R1},
    {"r2", &FieldTexts::R2},
    {"s1", &FieldTexts::S1},
    {"s2", &FieldTexts::S2},
    {"x1", &FieldTexts::X1},
    {"x2", &FieldTexts::X2},
    {"y1", &FieldTexts::Y1},
    {"y2", &FieldTexts::Y2},
    {"alfa", &FieldTexts::Alfa},
    {"beta", &FieldTexts::Beta},
}};

// Where an option's value goes; null when the option takes none or is unknown.
std::string* ValueTarget(RenderOptions& options, std::string_view name) {
  for (const ValueOption& option : kFieldOptions) {
    if (option.Name == name) {
      if (name == "y2") options.Y2Given = true;
      return &(options.Fields.*option.Field);
    }
  }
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

    if (bool* flag = FlagTarget(options, name)) {
      if (hasInlineValue) {
        result.Error = "option '--" + std::string(name) + "' takes no value";
        return result;
      }
      *flag = true;
    } else if (std::string* target = ValueTarget(options, name)) {
      if (hasInlineValue) {
        *target = inlineValue;
      } else if (k + 1 < argc) {
        *target = argv[++k];  // taken as it is, also when it begins with '-'
      } else {
        result.Error = "option '" + std::string(arg) + "' needs a value";
        return result;
      }
    } else {
      result.Error = "unknown option '" + std::string(arg) + "'";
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
picture exactly as the Start button of axosurf does, without a display.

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

Output:
  -o, --output FILE     write the whole picture; FILE ends in .png, .bmp or .ppm (any case)
  --points FILE         write every evaluated sample as CSV: sweep,curve,index,r,s,x,y,z
  --summary             print y2=, dr=, ds= and curves=<first sweep>,<second sweep> on stdout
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
