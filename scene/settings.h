// Every named setting of a picture as text: the fields of the control panel and the scene's
// options, under the long option names of axosurf-render without their dashes. One table
// describes them (name, kind, scope, where the value goes, range or choices, help); the
// renderer's command line and --help, scene files (name = value) and the desktop's "Copy as
// command" all read and write settings through it, so a name means the same everywhere.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scene/scene_options.h"
#include "sweep/sweep.h"

namespace axo {

struct Settings {
  FieldTexts Fields;
  bool Y2Given = false;  // otherwise the upper edge is derived from x1, x2, y1 and the size
  SceneOptions Options;
  // The picture's further surfaces, in order, after the one that Fields and Options describe:
  // of each, only the settings of a surface's scope count (its formulas, limits, curves, colours,
  // fill); the picture-wide ones are this Settings'.
  std::vector<Settings> More;
};

// How a setting's value is written, on the command line and in a scene file.
enum class SettingKind {
  Field,       // text taken as the control panel takes its field: formulas, limits, window, angles
  Flag,        // on or off: bare on the command line, true or false in a scene
  NumberPair,  // N or N,M, whole numbers each in the setting's range; one number sets both
  Size,        // WxH, whole numbers each in the setting's range
  Colour,      // RRGGBB, six hexadecimal digits
  Choice,      // one word of the setting's list
  Text,        // free text on one line
  Boolean,     // true or false, also on the command line (--lines false)
  Fill,        // none, RRGGBB, z, r or s
  Light,       // headlight, none or AZ,EL (degrees)
  Ticks,       // auto, none or a whole number in the setting's range
  Points,      // auto or a decimal number in the setting's range
};

// Whether a setting belongs to the whole picture or to one surface of it.
enum class SettingScope { Picture, Surface };

// Where a setting's value is kept, of the type its kind reads: a field of the panel, or a member
// of the scene's options (a number pair and a size in two members, a choice as its index; an
// optional colour is unset until given).
using SettingTarget =
    std::variant<std::string FieldTexts::*, bool SceneOptions::*, std::array<int SceneOptions::*, 2>,
                 Rgb SceneOptions::*, std::optional<Rgb> SceneOptions::*, int SceneOptions::*,
                 std::string SceneOptions::*, SurfaceFill SceneOptions::*, Lighting SceneOptions::*,
                 double SceneOptions::*>;

struct SettingInfo {
  std::string_view Name{};  // in scene files; on the command line with two dashes
  SettingKind Kind = SettingKind::Field;
  SettingScope Scope = SettingScope::Picture;
  SettingTarget Target{};
  bool Settings::*Given = nullptr;              // when set, the setting is unset until a value is given
  int Low = 0, High = 0;                        // NumberPair, Size, Ticks, Points: the range of each number
  std::span<const std::string_view> Choices{};  // Choice: the words, in the order of their index
  std::string_view ValueName{};                 // what --help calls the value ("F", "WxH"); none for a flag
  std::string_view Help{};                      // --help's text; neighbours with the same text share a line
  // Saved scenes state it only when it differs from its default: the settings of filled surfaces,
  // so that the scenes of wireframes stay as they were.
  bool OnlyWhenSet = false;
};

// The table, in the order in which scenes and commands state the settings.
std::span<const SettingInfo> SettingTable();

// The entry of a name; null when no setting has it.
const SettingInfo* FindSetting(std::string_view name);

// The names in their fixed order: x y z r1 r2 s1 s2 x1 x2 y1 y2 alfa beta curves hidden
// hidden-color color background size fit both-ends fill colormap back lines light shading axes
// xlabel ylabel zlabel title ticks colorbar font fontsize.
std::span<const std::string_view> SettingNames();

// Flags are on or off: the command line gives them without a value, a scene file as true/false.
bool IsFlagSetting(std::string_view name);

// Sets one setting from its text. Returns "" on success, otherwise an error that begins with
// the setting's name, e.g. "curves: invalid value '0' (N or N,M, each from 1 to 800)"; the
// settings are then unchanged. Field values are taken as they are, as the control panel takes
// them; a flag takes "true" or "false".
std::string SetSetting(Settings& settings, std::string_view name, std::string_view value);
std::string SetSetting(Settings& settings, const SettingInfo& setting, std::string_view value);

// The text of a setting as SetSetting reads it back; nullopt when it is unset (y2 not given,
// no hidden colour) or the name is unknown.
std::optional<std::string> FormatSetting(const Settings& settings, std::string_view name);
std::optional<std::string> FormatSetting(const Settings& settings, const SettingInfo& setting);

// Whether a setting differs from a fresh Settings{}: what a command or a file must state.
bool SettingChanged(const Settings& settings, std::string_view name);

// "RRGGBB", lower case.
std::string FormatRgb(const Rgb& color);

// The name that starts the settings of the picture's next surface in a scene file.
inline constexpr std::string_view kSurfaceSection = "[surface]";

// The settings of surface k of the picture (0: the first, the one Fields and Options describe):
// the picture's settings with the surface's own ones of More[k - 1].
Settings SurfaceSettings(const Settings& picture, size_t k);

// How many surfaces the picture has.
inline size_t SurfaceCount(const Settings& picture) {
  return 1 + picture.More.size();
}

// Whether any surface of the picture is filled.
bool AnyFill(const Settings& picture);

}  // namespace axo
