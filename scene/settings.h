// Every named setting of a picture as text: the fields of the control panel and the scene's
// options, under the long option names of axosurf-render without their dashes. The renderer's
// command line, scene files (name = value) and the desktop's "Copy as command" all read and
// write settings here, so a name means the same everywhere.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scene/scene_options.h"
#include "sweep/sweep.h"

namespace axo {

struct Settings {
  FieldTexts Fields;
  bool Y2Given = false;  // otherwise the upper edge is derived from x1, x2, y1 and the size
  SceneOptions Options;
};

// The names in their fixed order: x y z r1 r2 s1 s2 x1 x2 y1 y2 alfa beta curves hidden
// hidden-color color background size fit both-ends.
std::span<const std::string_view> SettingNames();

// Flags are on or off: the command line gives them without a value, a scene file as true/false.
bool IsFlagSetting(std::string_view name);

// Sets one setting from its text. Returns "" on success, otherwise an error that begins with
// the setting's name, e.g. "curves: invalid value '0' (N or N,M, each from 1 to 800)"; the
// settings are then unchanged. Field values are taken as they are, as the control panel takes
// them; a flag takes "true" or "false".
std::string SetSetting(Settings& settings, std::string_view name, std::string_view value);

// The text of a setting as SetSetting reads it back; nullopt when it is unset (y2 not given,
// no hidden colour) or the name is unknown.
std::optional<std::string> FormatSetting(const Settings& settings, std::string_view name);

// Whether a setting differs from a fresh Settings{}: what a command or a file must state.
bool SettingChanged(const Settings& settings, std::string_view name);

// "RRGGBB", lower case.
std::string FormatRgb(const Rgb& color);

}  // namespace axo
