/*
 * Turns the renderer's command line into RenderOptions, using the constant table of the renderer's
 * own options below together with the settings table reached through FindSetting and SetSetting.
 * ParseOptions reads argv once: settings are applied at once and recorded in SettingsGiven, while
 * the texts of number options are kept by table index and only checked by CheckOutputs once every
 * argument is read. CompleteOptions must run after a successful parse: it rejects files named
 * twice, loads a scene file and replays the recorded settings over it, then checks animation
 * memory, the figure font and the PDF page against the final picture size. The help text is
 * assembled from both tables, grouped by section.
 */
#include "cli/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "export/file_output.h"
#include "export/gif_file.h"
#include "export/scene_file.h"
#include "export/scene_io.h"
#include "export/vector_picture.h"
#include "scene/figure_frame.h"
#include "scene/turntable.h"

namespace axo::cli {
namespace {

using Kind = OptionKind;
using Section = HelpSection;

// Each entry says where its value lands: Given marks that the option was seen, Text keeps the
// value as typed, and Number points at an int or double member. Endings are bar-separated, and
// only entries with a Noun get their endings checked in CheckOutputs. The table order also fixes
// the slots of NumberTexts and the order of the help rows. timeout sets no range of its own, so
// SetNumber reads it with whatever Low and High the struct supplies by default.
constexpr std::array kCommandOptions{
    CommandOption{.Name = "output",
                  .Short = 'o',
                  .Kind = Kind::File,
                  .Given = &RenderOptions::OutputGiven,
                  .Text = &RenderOptions::Output,
                  .Endings = "png|bmp|ppm|svg|pdf|gif",
                  .Noun = "picture file",
                  .ValueName = "FILE",
                  .Help = "write the picture; FILE ends (in any case) in .png, .bmp or .ppm for\n"
                          "the whole raster, .svg or .pdf for the drawn lines as polylines\n"
                          "(hidden lines are not in the file), or .gif with --turntable"},
    CommandOption{.Name = "page-width",
                  .Kind = Kind::Decimal,
                  .Number = &RenderOptions::PageWidthMm,
                  .Low = kMinPageWidthMm,
                  .High = kMaxPageWidthMm,
                  .Needs = "a width in millimetres",
                  .ValueName = "MM",
                  .Help = "width of the PDF page, 10 to 5000 mm, height in proportion\n"
                          "(without it a pixel is a point); each side of the page must be\n"
                          "3 to 14400 pt, as PDF viewers accept"},
    CommandOption{.Name = "turntable",
                  .Kind = Kind::WholeNumber,
                  .Number = &RenderOptions::TurntableFrames,
                  .Low = kMinTurntableFrames,
                  .High = kMaxTurntableFrames,
                  .Needs = "a whole number of frames",
                  .ValueName = "FRAMES",
                  .Help = "an endless animated GIF of 2 to 360 frames: frame k is the picture\n"
                          "with alfa increased by k * 360 / FRAMES; with --fit one window fits\n"
                          "all frames"},
    CommandOption{.Name = "delay",
                  .Kind = Kind::WholeNumber,
                  .Number = &RenderOptions::DelayMs,
                  .Low = kMinGifDelayMs,
                  .High = kMaxGifDelayMs,
                  .Needs = "a whole number of milliseconds",
                  .ValueName = "MS",
                  .Help = "time between frames, 10 to 655350 ms, in steps of 10 ms (80)"},
    CommandOption{.Name = "mesh",
                  .Kind = Kind::File,
                  .Given = &RenderOptions::MeshGiven,
                  .Text = &RenderOptions::Mesh,
                  .Endings = "obj|stl|ply",
                  .Noun = "mesh file",
                  .ValueName = "FILE",
                  .Help = "the samples of the first sweep as a mesh in the surface's own\n"
                          "coordinates, every cell two triangles: .obj (quads, vertex normals),\n"
                          ".stl (binary, facet normals) or .ply (binary, vertex normals); STL\n"
                          "and PLY leave out degenerate triangles (two equal vertices); written\n"
                          "only when every sample was evaluated"},
    CommandOption{.Name = "points",
                  .Kind = Kind::File,
                  .Given = &RenderOptions::PointsGiven,
                  .Text = &RenderOptions::Points,
                  .Endings = "csv",
                  .ValueName = "FILE",
                  .Help = "write every evaluated sample as CSV: sweep,curve,index,r,s,x,y,z"},
    CommandOption{.Name = "summary",
                  .Given = &RenderOptions::Summary,
                  .Help = "print y2=, dr=, ds= and curves=<first sweep>,<second sweep> on stdout;\n"
                          "with --fit first window=x1,x2,y1,y2"},
    CommandOption{.Name = "timeout",
                  .Kind = Kind::Decimal,
                  .Given = &RenderOptions::TimeoutGiven,
                  .Text = &RenderOptions::Timeout,
                  .Number = &RenderOptions::TimeoutSeconds,
                  .Needs = "a number of seconds",
                  .ValueName = "SECONDS",
                  .Help = "stop the drawing when SECONDS (a decimal number above 0) have passed"},
    CommandOption{
        .Name = "help", .Short = 'h', .Given = &RenderOptions::Help, .Help = "show this help and exit"},
    CommandOption{.Name = "version", .Given = &RenderOptions::Version, .Help = "show the version and exit"},
    CommandOption{.Name = "scene",
                  .Kind = Kind::File,
                  .Section = Section::Scenes,
                  .Given = &RenderOptions::SceneFileGiven,
                  .Text = &RenderOptions::SceneFile,
                  .Endings = "scene",
                  .ValueName = "FILE",
                  .Help = "take the settings of the scene file; options given override them"},
    CommandOption{.Name = "save-scene",
                  .Kind = Kind::File,
                  .Section = Section::Scenes,
                  .Given = &RenderOptions::SaveSceneGiven,
                  .Text = &RenderOptions::SaveScene,
                  .Endings = "scene",
                  .ValueName = "FILE",
                  .Help = "write every setting that this command describes; given alone (no\n"
                          "other output), nothing is drawn"},
};

// Every option keeps its value where its kind says, and no name is a setting's too.
constexpr bool TableIsSound() {
  // Runs at compile time through the static_assert below, so a malformed entry stops the build
  // instead of failing at parse time.
  for (size_t k = 0; k < kCommandOptions.size(); ++k) {
    const CommandOption& option = kCommandOptions[k];
    const bool number = option.Kind == Kind::WholeNumber || option.Kind == Kind::Decimal;
    // A flag needs a Given member to set and must show no value name in the help.
    if (option.Kind == Kind::Flag && (option.Given == nullptr || !option.ValueName.empty())) return false;
    if (option.Kind == Kind::File && (option.Given == nullptr || option.Text == nullptr)) return false;
    // Exactly the number kinds carry a Number target; a mismatch either way fails.
    if (number != !std::holds_alternative<std::monostate>(option.Number)) return false;
    // Number options need words for their error message and a non-empty range.
    if (number && (option.Needs.empty() || !(option.Low < option.High))) return false;
    if (option.Kind != Kind::Flag && option.ValueName.empty()) return false;
    // Long names and short letters must be unique within this table, each entry being compared
    // with all earlier ones; a Short of 0 means no short form and is never compared.
    for (size_t j = 0; j < k; ++j) {
      if (kCommandOptions[j].Name == option.Name) return false;
      if (option.Short != 0 && kCommandOptions[j].Short == option.Short) return false;
    }
  }
  return true;
}
static_assert(TableIsSound());

// An option of either table.
struct Option {
  // FindOption and FindShortOption set exactly one of the two pointers; TakesValue relies on that,
  // dereferencing Command whenever Setting is null.
  const SettingInfo* Setting = nullptr;
  const CommandOption* Command = nullptr;
  bool TakesValue() const {
    return Setting != nullptr ? Setting->Kind != SettingKind::Flag : Command->Kind != Kind::Flag;
  }
};

std::optional<Option> FindOption(std::string_view name) {
  // The settings table is searched first, so a setting would hide a command option of the same
  // name.
  if (const SettingInfo* setting = FindSetting(name)) return Option{.Setting = setting};
  for (const CommandOption& command : kCommandOptions) {
    if (command.Name == name) return Option{.Command = &command};
  }
  return std::nullopt;
}

// Only command options have one-letter forms; settings are reachable by their long names alone.
std::optional<Option> FindShortOption(char letter) {
  for (const CommandOption& command : kCommandOptions) {
    if (command.Short == letter) return Option{.Command = &command};
  }
  return std::nullopt;
}

// Returns the table size when the name is absent, which would index past NumberTexts; the callers
// here pass names taken from the table.
size_t IndexOf(std::string_view name) {
  for (size_t k = 0; k < kCommandOptions.size(); ++k) {
    if (kCommandOptions[k].Name == name) return k;
  }
  return kCommandOptions.size();
}

// The values of the renderer's numbers, as given, by their place in the table: they are checked
// once the whole command line is read, so that only the last of an option given twice counts.
using NumberTexts = std::array<std::optional<std::string>, kCommandOptions.size()>;

// std::to_chars gives the shortest text that reads back to the same double, for example 5000 as
// "5000" and 0.5 as "0.5"; 32 characters hold any double.
std::string NumberText(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// "" when the text is a number of the option's range, which then goes to its target.
std::string SetNumber(RenderOptions& options, const CommandOption& option, const std::string& text) {
  double value = 0;
  bool read = false;
  // std::from_chars accepts a leading minus for int, so '-' is refused explicitly; overflow gives
  // result_out_of_range, and trailing text such as "12x" fails the end check.
  if (option.Kind == Kind::WholeNumber) {
    int whole = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
    read = !text.empty() && text[0] != '-' && error == std::errc() && end == text.data() + text.size();
    value = whole;
  } else {
    // Decimal text may spell infinity or NaN, which std::isfinite then refuses.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    read = error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
  }
  const bool bounded = std::isfinite(option.High);
  // A finite High gives an inclusive range; an infinite one means strictly above Low, so Low
  // itself is refused.
  const bool inRange = bounded ? value >= option.Low && value <= option.High : value > option.Low;
  if (!read || !inRange) {
    // The message names the range as the option sees it, for example "needs a whole number of
    // frames from 2 to 360, not '1'" when the table's limits are 2 and 360.
    const std::string range = bounded ? "from " + NumberText(option.Low) + " to " + NumberText(option.High)
                                      : "above " + NumberText(option.Low);
    return "option '--" + std::string(option.Name) + "' needs " + std::string(option.Needs) + " " + range +
           ", not '" + text + "'";
  }
  // Writes through the member pointer that the entry holds: an int target gets the value
  // truncated, which cannot lose anything because whole numbers were read as int; a monostate
  // target writes nothing.
  std::visit(
      [&](auto target) {
        using Target = decltype(target);
        if constexpr (std::is_same_v<Target, int RenderOptions::*>) {
          options.*target = static_cast<int>(value);
        } else if constexpr (!std::is_same_v<Target, std::monostate>) {
          options.*target = value;
        }
      },
      option.Number);
  return {};
}

// The endings of a list written "png|bmp".
std::vector<std::string_view> EndingsOf(std::string_view list) {
  std::vector<std::string_view> endings;
  // The loop runs while start is at most the size, so the last piece is taken after the final bar:
  // "png|bmp" gives "png" (bar at 3, start 4) and then "bmp" (bar clamped to 7, start 8, stop).
  for (size_t start = 0; start <= list.size();) {
    const size_t bar = std::min(list.find('|', start), list.size());
    endings.push_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  return endings;
}

// Whether the name ends in one of the endings, letters in any case.
bool HasEnding(std::string_view name, std::string_view list) {
  const std::vector<std::string_view> endings = EndingsOf(list);
  return std::any_of(endings.begin(), endings.end(), [name](std::string_view ending) {
    // The dot is part of the comparison, so "a.PNG" matches "png" but "apng" does not.
    return EndsWithNoCase(name, "." + std::string(ending));
  });
}

// ".png, .bmp or .ppm"
std::string EndingList(std::string_view list) {
  const std::vector<std::string_view> endings = EndingsOf(list);
  std::string text;
  for (size_t k = 0; k < endings.size(); ++k) {
    // "png|bmp|ppm" gives ".png, .bmp or .ppm": a comma before each middle item and "or" before
    // the last.
    if (k > 0) text += k + 1 == endings.size() ? " or " : ", ";
    text += "." + std::string(endings[k]);
  }
  return text;
}

bool IsGif(std::string_view path) {
  return EndsWithNoCase(path, ".gif");
}

// The checks of the values of the renderer's own options, and of those that concern more than
// one option.
std::string CheckOutputs(RenderOptions& options, const NumberTexts& numbers) {
  // Number texts are read in table order and the first bad one is reported; the later checks
  // depend on the targets written here.
  for (size_t k = 0; k < kCommandOptions.size(); ++k) {
    if (!numbers[k]) continue;
    if (std::string error = SetNumber(options, kCommandOptions[k], *numbers[k]); !error.empty()) return error;
  }
  // The presence of the text, not the value, tells that --delay was given.
  if (numbers[IndexOf("delay")] && options.TurntableFrames == 0)
    return "option --delay needs --turntable FRAMES";
  // A page width only has meaning for PDF output, so it needs -o with a name that VectorFormatFor
  // classifies as PDF.
  if (numbers[IndexOf("page-width")] &&
      (!options.OutputGiven || VectorFormatFor(options.Output) != VectorFormat::Pdf)) {
    return "option --page-width needs a .pdf picture (-o NAME.pdf)";
  }
  // Only entries with a Noun (the picture and the mesh) are checked here.
  for (const CommandOption& option : kCommandOptions) {
    if (option.Noun.empty() || !(options.*option.Given)) continue;
    const std::string& name = options.*option.Text;
    if (!HasEnding(name, option.Endings)) {
      return "the " + std::string(option.Noun) + " name '" + name + "' does not end in " +
             EndingList(option.Endings);
    }
  }
  // A .gif picture and --turntable require each other, whichever of the two is missing.
  const bool gif = options.OutputGiven && IsGif(options.Output);
  if (gif && options.TurntableFrames == 0) return "a .gif picture needs --turntable FRAMES";
  if (!gif && options.TurntableFrames != 0)
    return "option --turntable writes a .gif picture: give -o NAME.gif";
  return {};
}

// What a file name stands for, so that two names of one file compare equal: an existing file by
// its device and inode (links, hard links, other spellings), a new one by its resolved folder and
// name. Nothing for a device, a pipe or a folder, which no write replaces.
struct FileIdentity {
  // Exists chooses which fields hold the identity; the defaulted comparison covers every field, so
  // an existing file never equals a new one.
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string Path{};
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path path = name;
  // A write follows links, a dangling one too: it creates the file that the link names.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) break;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  struct stat file {};
  // stat fails for a file that does not exist yet, which takes the path branch below; anything
  // existing that is not a regular file yields no identity and so never clashes.
  if (::stat(path.c_str(), &file) == 0) {
    if (!S_ISREG(file.st_mode)) return std::nullopt;
    return FileIdentity{.Exists = true, .Device = file.st_dev, .Inode = file.st_ino};
  }
  // A new file is named by its absolute path, with the links of its existing folders resolved by
  // weakly_canonical; on any error the path as it stands is used, in both cases with "." and ".."
  // folded by lexically_normal.
  fs::path resolved = fs::absolute(path, error);
  if (!error) resolved = fs::weakly_canonical(resolved, error);
  return FileIdentity{.Path = (error ? path : resolved).lexically_normal().string()};
}

// One file named twice among the scene and the outputs would lose one of them; only a scene
// saved over the one it was read from is meant (it is read whole before it is written).
std::string CheckFilesNamedOnce(const RenderOptions& options) {
  // Name points into options, so the list is only valid while options lives.
  struct Named {
    std::string_view Option;
    const std::string* Name;
    std::optional<FileIdentity> Identity;
  };
  std::vector<Named> files;
  for (const CommandOption& option : kCommandOptions) {
    // Empty names are left out of the comparison.
    if (option.Kind != Kind::File || !(options.*option.Given) || (options.*option.Text).empty()) continue;
    const std::string& name = options.*option.Text;
    files.push_back({option.Name, &name, IdentityOf(name)});
  }
  // Each pair is compared once, and the first clash in table order is reported.
  for (size_t k = 0; k < files.size(); ++k) {
    for (size_t j = 0; j < k; ++j) {
      const Named &a = files[j], &b = files[k];
      // A file without an identity never clashes, and a missing identity on the later side also
      // compares unequal.
      if (!a.Identity || a.Identity != b.Identity) continue;
      if ((a.Option == "scene" && b.Option == "save-scene") ||
          (a.Option == "save-scene" && b.Option == "scene"))
        continue;
      const std::string first = "--" + std::string(a.Option), second = "--" + std::string(b.Option);
      // Identical spellings get the shorter message; different spellings of one file name both.
      if (*a.Name == *b.Name)
        return "options " + first + " and " + second + " both name the file '" + *a.Name + "'";
      return "options " + first + " ('" + *a.Name + "') and " + second + " ('" + *b.Name +
             "') name the same file";
    }
  }
  return {};
}

// A line of --help: the options' names and values, then the text from column 25.
std::string HelpRow(const std::string& names, std::string_view help) {
  // Column 25 counted from one is offset 24. "  -o, --output FILE" is 19 characters and is padded
  // with 5 spaces; names of 24 characters or more get a line of their own and the help starts on
  // the next.
  constexpr size_t kColumn = 24;
  std::string row = "  " + names;
  if (row.size() < kColumn) {
    row.append(kColumn - row.size(), ' ');
  } else {
    row += "\n" + std::string(kColumn, ' ');
  }
  // Every line of the help text ends with a newline, and each line after the first is indented to
  // the column; substr clamps the npos length on the last line.
  for (size_t start = 0;;) {
    const size_t end = help.find('\n', start);
    row += help.substr(start, end - start);
    row += '\n';
    if (end == std::string_view::npos) break;
    row.append(kColumn, ' ');
    start = end + 1;
  }
  return row;
}

std::string Synopsis(char letter, std::string_view name, std::string_view value) {
  // A letter of 0 means no short form: Synopsis('o', "output", "FILE") gives "-o, --output FILE",
  // and a flag with no value name gives just "--help".
  std::string text = letter != 0 ? std::string{'-', letter, ',', ' '} : std::string();
  text += "--" + std::string(name);
  if (!value.empty()) text += " " + std::string(value);
  return text;
}

// The rows of one section, neighbours with the same help text on one row.
std::string HelpRows(Section section) {
  // Settings come first, then command options, each in its table's order.
  std::vector<std::pair<std::string, std::string_view>> entries;
  for (const SettingInfo& setting : SettingTable()) {
    if (SectionOf(setting) == section)
      entries.emplace_back(Synopsis(0, setting.Name, setting.ValueName), setting.Help);
  }
  for (const CommandOption& option : kCommandOptions) {
    if (option.Section == section)
      entries.emplace_back(Synopsis(option.Short, option.Name, option.ValueName), option.Help);
  }
  std::string rows;
  for (size_t k = 0; k < entries.size();) {
    std::string names = entries[k].first;
    size_t next = k + 1;
    // Only adjacent entries with equal help text are merged, comparing the text itself, so
    // identical help further apart gives separate rows.
    for (; next < entries.size() && entries[next].second == entries[k].second; ++next) {
      names += ", " + entries[next].first;
    }
    rows += HelpRow(names, entries[k].second);
    k = next;
  }
  return rows;
}

// The sections always appear in the same order, each listing the rows that HelpRows builds from
// both tables.
std::string MakeHelpText() {
  return R"(Usage: axosurf-render [OPTION]...
Draws the wireframe of the parametric surface x(r,s), y(r,s), z(r,s) on a 750 x 450
picture exactly as the Start button of axosurf does, without a display. The picture
options below go beyond it; without them the drawing is the Start button's, byte for byte.

Fields (each value is read as the control panel reads the field; defaults are its own):
)" + HelpRows(Section::Fields) +
         R"(Both --x1=-7 and --x1 -7 work; an option given twice keeps its last value; -- ends the
options.

Picture:
)" + HelpRows(Section::Picture) +
         R"(
Output:
)" + HelpRows(Section::Output) +
         R"(
Scenes (UTF-8 text, one "name = value" per line, names as the options above without
dashes, flags true or false, "#" starts a comment, which stands on a line of its own):
)" + HelpRows(Section::Scenes) +
         R"(
Limits: each side of a picture 16 to 8192 pixels; 1 to 800 curves each way; the frames
of an animation at most )" +
         std::to_string(kMaxAnimationPixels) +
         R"( pixels together (FRAMES x W x H: 4 frames of 8192x8192,
360 of 1000x745); a scene file at most 1 MiB. No file may be named twice among the scene
and the outputs, except that --save-scene may replace the scene read with --scene.

Exit status:
  0   the drawing is complete
  1   a message of the expression language (printed on stderr)
  2   a floating-point fault (printed on stderr)
  3   the drawing would never end: the curve was drawn once, then the run stopped
  4   the time given with --timeout was up: the drawing stopped where it was
  64  bad usage (also a limit passed or a file named twice), or a scene file that cannot
      be read (its name and line are given)
  70  an unforeseen failure, such as memory running out (printed on stderr)
  73  an output file (picture, animation, mesh, points, scene) or standard output could
      not be written
The picture and the points are written as far as the drawing got, except on 64, 70 and 73;
an animation and a mesh only when complete.
A file is replaced only when it has been written whole.
)";
}

}  // namespace

// Exposes the table to the rest of the program without its internal checks.
std::span<const CommandOption> CommandOptions() {
  return kCommandOptions;
}

// Field settings go under Fields and every other setting kind under Picture; no setting is listed
// under Output or Scenes.
HelpSection SectionOf(const SettingInfo& setting) {
  return setting.Kind == SettingKind::Field ? Section::Fields : Section::Picture;
}

// Options are read left to right and the last occurrence of an option wins; a flag stays set once
// given.
ParseResult ParseOptions(int argc, const char* const* argv) {
  ParseResult result;
  RenderOptions& options = result.Options;
  NumberTexts numbers;
  // Returns a copy of the result holding the error, together with whatever options were set before
  // the failure.
  const auto fail = [&result](std::string error) {
    result.Error = std::move(error);
    return result;
  };
  bool optionsEnded = false;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    // Every argument after "--", and any argument not starting with '-', is refused. A lone "-"
    // matches neither form below and is reported as an unknown option.
    if (optionsEnded || !arg.starts_with('-')) return fail("unexpected argument '" + std::string(arg) + "'");
    if (arg == "--") {
      optionsEnded = true;  // what follows are operands, and the renderer takes none
      continue;
    }
    std::optional<Option> option;
    std::string_view name;
    std::string_view inlineValue;
    bool hasInlineValue = false;
    // The long form is split at the first '=', so "--x1=-7" gives the name "x1" and the value
    // "-7".
    if (arg.starts_with("--")) {
      name = arg.substr(2);
      if (const size_t equals = name.find('='); equals != std::string_view::npos) {
        inlineValue = name.substr(equals + 1);
        name = name.substr(0, equals);
        hasInlineValue = true;
      }
      option = FindOption(name);
    } else if (arg.size() >= 2) {
      // A one-letter option: a value may follow it in the same argument (-oa.png).
      option = FindShortOption(arg[1]);
      if (option) {
        name = option->Command->Name;
        hasInlineValue = arg.size() > 2;
        inlineValue = arg.substr(2);
        if (hasInlineValue && !option->TakesValue()) option.reset();
      }
    }
    if (!option) return fail("unknown option '" + std::string(arg) + "'");

    // A flag setting is stored as "true" and recorded, so the replay in CompleteOptions sets it
    // over any scene file's value.
    if (!option->TakesValue()) {
      if (hasInlineValue) return fail("option '--" + std::string(name) + "' takes no value");
      if (option->Command != nullptr) {
        options.*option->Command->Given = true;
      } else {
        SetSetting(options.Scene, *option->Setting, "true");
        options.SettingsGiven.emplace_back(name, "true");
      }
      continue;
    }
    std::string_view value;
    if (hasInlineValue) {
      value = inlineValue;
    } else if (k + 1 < argc) {
      // The next argument is the value even when it begins with '-', as in "--x1 -7"; the one
      // after it is skipped by the loop.
      value = argv[++k];  // taken as it is, also when it begins with '-'
    } else {
      // The message repeats the argument as typed, so a short option appears as "-o".
      return fail("option '" + std::string(arg) + "' needs a value");
    }
    if (const SettingInfo* setting = option->Setting) {
      // SetSetting's message is expected to start with the setting's name, so prefixing "--" makes
      // it read as the option.
      if (std::string error = SetSetting(options.Scene, *setting, value); !error.empty())
        return fail("--" + error);
      // Recorded in command-line order, so replaying the list over a scene file ends with each
      // setting's last value.
      options.SettingsGiven.emplace_back(name, value);
      continue;
    }
    const CommandOption& command = *option->Command;
    // File options keep their name as typed; timeout also keeps its text, besides the number read
    // later.
    if (command.Given != nullptr) options.*command.Given = true;
    if (command.Text != nullptr) options.*command.Text = value;
    // The pointer difference is the entry's index in the table; a later occurrence overwrites the
    // text, so only the last is checked.
    if (command.Kind != Kind::File) numbers[static_cast<size_t>(&command - kCommandOptions.data())] = value;
  }
  // Runs only after the whole line is read; on success Error is empty.
  result.Error = CheckOutputs(options, numbers);
  return result;
}

std::string CompleteOptions(RenderOptions& options) {
  // Runs before the scene is read, so a scene file is never loaded when it shares a name with an
  // output, except when it is the file that --save-scene replaces.
  if (std::string error = CheckFilesNamedOnce(options); !error.empty()) return error;
  if (options.SceneFileGiven) {
    // The scene first, then what the command line gave on top of it.
    Settings scene;
    // The scene is read into a fresh Settings, and on failure options.Scene is left as the command
    // line set it.
    if (std::string error = LoadScene(options.SceneFile, scene); !error.empty()) return error;
    // SetSetting's result is not examined here; each value was already accepted once while the
    // command line was parsed.
    for (const auto& [name, value] : options.SettingsGiven) SetSetting(scene, name, value);
    // Without a scene file, options.Scene already holds the command-line settings, so nothing is
    // replaced.
    options.Scene = scene;
  }
  if (options.TurntableFrames > 0) {
    // Every frame is held until the animation is written: known before anything is drawn.
    const SceneOptions& picture = options.Scene.Options;
    // The product is taken in 64 bits because it can pass the int range: 360 frames of 8192 x 8192
    // is about 2.4e10 pixels.
    const int64_t pixels = int64_t{options.TurntableFrames} * picture.Width * picture.Height;
    if (pixels > kMaxAnimationPixels) {
      return std::to_string(options.TurntableFrames) + " frames of " + std::to_string(picture.Width) + " x " +
             std::to_string(picture.Height) +
             " pixels need more memory than an animation may have (FRAMES x W x H at most " +
             std::to_string(kMaxAnimationPixels) + ")";
    }
  }
  // A font that cannot be used is known before anything is drawn.
  if (HasFigure(options.Scene.Options)) {
    // A failed font load leaves Loaded null and its message in Error, which is returned unchanged.
    if (const FontLoad font = FigureFont(options.Scene.Options); font.Loaded == nullptr) return font.Error;
  }
  if (options.PageWidthMm) {
    // With the size that the scene may have given.
    const SceneOptions& picture = options.Scene.Options;
    // Checked here, not in CheckOutputs, because a scene file can change the width and height
    // after the options were parsed.
    if (const PdfPage page = PdfPageOf(picture.Width, picture.Height, options.PageWidthMm);
        !page.Accepted()) {
      return "option --page-width on a " + std::to_string(picture.Width) + " x " +
             std::to_string(picture.Height) + " picture makes " + PdfPageRefusal(page);
    }
  }
  return {};
}

const char* HelpText() {
  // Built once on the first call; the static string keeps the returned pointer valid until the
  // program ends, and C++ makes that first initialisation thread-safe.
  static const std::string text = MakeHelpText();
  return text.c_str();
}

}  // namespace axo::cli
