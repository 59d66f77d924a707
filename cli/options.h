// The command line of axosurf-render: one option per setting of the settings table (the fields
// of the control panel, with the panel's texts as defaults, and the scene's options), and the
// renderer's own options (outputs, animation, time limit) from a table of the same shape here.
// Both tables drive the parsing, --help, and the checks of the manual page and the completion.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "scene/settings.h"

namespace axo::cli {

struct RenderOptions {
  Settings Scene;  // fields (with whether y2 was given) and scene options
  // The settings given on the command line, in order (flags as "true"): a scene file read
  // with --scene lies beneath them.
  std::vector<std::pair<std::string, std::string>> SettingsGiven;
  bool SceneFileGiven = false;
  std::string SceneFile;
  bool SaveSceneGiven = false;
  std::string SaveScene;
  bool MeshGiven = false;
  std::string Mesh;         // .obj, .stl or .ply
  int TurntableFrames = 0;  // 0: no animation
  int DelayMs = 80;
  std::optional<double> PageWidthMm;
  bool OutputGiven = false;
  std::string Output;  // picture file
  bool PointsGiven = false;
  std::string Points;  // CSV file
  bool Summary = false;
  bool TimeoutGiven = false;  // otherwise the drawing has no time limit
  std::string Timeout;        // as given
  double TimeoutSeconds = 0;
  bool Help = false;
  bool Version = false;
};

// The most pixels that the frames of an animation may hold together (FRAMES x W x H): 768 MiB
// of raster, which an ordinary machine has, so that a run that passes the check can finish.
inline constexpr int64_t kMaxAnimationPixels = int64_t{1} << 28;

// The kinds of the renderer's own options.
enum class OptionKind {
  Flag,         // bare: --summary
  File,         // a file name
  WholeNumber,  // digits only, from Low to High
  Decimal,      // a decimal number from Low to High, or above Low when High is infinite
};

// Where --help shows an option.
enum class HelpSection { Fields, Picture, Output, Scenes };

// Where a number's value goes once it has been checked.
using NumberTarget = std::variant<std::monostate, int RenderOptions::*, double RenderOptions::*,
                                  std::optional<double> RenderOptions::*>;

struct CommandOption {
  std::string_view Name{};  // the long name without its dashes
  char Short = 0;           // the one-letter name, 0 when there is none
  OptionKind Kind = OptionKind::Flag;
  HelpSection Section = HelpSection::Output;
  bool RenderOptions::*Given = nullptr;        // a flag itself, otherwise set when given
  std::string RenderOptions::*Text = nullptr;  // the value as given
  NumberTarget Number{};
  double Low = 0, High = std::numeric_limits<double>::infinity();
  std::string_view Needs{};    // a number: what it is, for the error ("a whole number of frames")
  std::string_view Endings{};  // a file: the endings it is meant to have, "png|bmp"
  std::string_view Noun{};     // a file that must have one of them: its name in the error ("mesh file")
  std::string_view ValueName{}, Help{};
};

// The renderer's own options, in the order of --help.
std::span<const CommandOption> CommandOptions();

// The section of --help that shows a setting of the settings table.
HelpSection SectionOf(const SettingInfo& setting);

struct ParseResult {
  RenderOptions Options;
  std::string Error;  // "" when the command line is usable
};

// Reads the command line; "--" ends the options (and the renderer takes no operands).
ParseResult ParseOptions(int argc, const char* const* argv);

// What is checked once the command line is read and before anything is drawn: no file is
// named twice among the inputs and outputs (the scene may be saved over the one it was read
// from); the scene file, read beneath the settings of the command line; the memory of an
// animation. "" or the usage error.
std::string CompleteOptions(RenderOptions& options);

// The --help text.
const char* HelpText();

}  // namespace axo::cli
