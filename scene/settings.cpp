#include "scene/settings.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace axo {
namespace {

constexpr std::array<std::string_view, 21> kNames{
    "x",     "y",          "z",    "r1",   "r2",       "s1",     "s2",     "x1",
    "x2",    "y1",         "y2",   "alfa", "beta",     "curves", "hidden", "hidden-color",
    "color", "background", "size", "fit",  "both-ends"};

struct FieldSetting {
  std::string_view Name;
  std::string FieldTexts::*Field;
};

constexpr std::array<FieldSetting, 13> kFieldSettings{{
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

std::string FieldTexts::*FieldOf(std::string_view name) {
  for (const FieldSetting& field : kFieldSettings) {
    if (field.Name == name) return field.Field;
  }
  return nullptr;
}

bool SceneOptions::*FlagOf(std::string_view name) {
  if (name == "hidden") return &SceneOptions::Hidden;
  if (name == "fit") return &SceneOptions::Fit;
  if (name == "both-ends") return &SceneOptions::BothEnds;
  return nullptr;
}

std::string Invalid(std::string_view name, std::string_view value, std::string_view expected) {
  return std::string(name) + ": invalid value '" + std::string(value) + "' (" + std::string(expected) + ")";
}

// A whole decimal number from low to high, digits only.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Two whole numbers from low to high, separated by sep; with single, one number stands for both.
std::optional<std::array<int, 2>> NumberPair(std::string_view text, char sep, bool single, int low,
                                             int high) {
  const size_t at = text.find(sep);
  if (at == std::string_view::npos) {
    if (!single) return std::nullopt;
    const std::optional<int> n = WholeNumber(text, low, high);
    if (!n) return std::nullopt;
    return std::array<int, 2>{*n, *n};
  }
  const std::optional<int> first = WholeNumber(text.substr(0, at), low, high);
  const std::optional<int> second = WholeNumber(text.substr(at + 1), low, high);
  if (!first || !second) return std::nullopt;
  return std::array<int, 2>{*first, *second};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Rgb> ParseRgb(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  uint8_t bytes[3];
  for (int k = 0; k < 3; ++k) {
    const int high = HexDigit(text[2 * k]);
    const int low = HexDigit(text[2 * k + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[k] = static_cast<uint8_t>(high * 16 + low);
  }
  return Rgb{bytes[0], bytes[1], bytes[2]};
}

constexpr std::string_view kColorForm = "RRGGBB, six hexadecimal digits, such as ff0000";

}  // namespace

std::span<const std::string_view> SettingNames() {
  return kNames;
}

bool IsFlagSetting(std::string_view name) {
  return FlagOf(name) != nullptr;
}

std::string FormatRgb(const Rgb& color) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", color.R, color.G, color.B);
  return text;
}

std::string SetSetting(Settings& settings, std::string_view name, std::string_view value) {
  SceneOptions& options = settings.Options;
  if (std::string FieldTexts::*field = FieldOf(name)) {
    settings.Fields.*field = value;
    if (name == "y2") settings.Y2Given = true;
    return {};
  }
  if (bool SceneOptions::*flag = FlagOf(name)) {
    if (value == "true") {
      options.*flag = true;
    } else if (value == "false") {
      options.*flag = false;
    } else {
      return Invalid(name, value, "true or false");
    }
    return {};
  }
  if (name == "curves") {
    const auto pair = NumberPair(value, ',', true, 1, kMaxCurves);
    if (!pair) return Invalid(name, value, "N or N,M, each from 1 to " + std::to_string(kMaxCurves));
    options.CurvesR = (*pair)[0];
    options.CurvesS = (*pair)[1];
    return {};
  }
  if (name == "size") {
    auto pair = NumberPair(value, 'x', false, kMinPictureSide, kMaxPictureSide);
    if (!pair && value.find('X') != std::string_view::npos) {
      pair = NumberPair(value, 'X', false, kMinPictureSide, kMaxPictureSide);
    }
    if (!pair) {
      return Invalid(
          name, value,
          "WxH, each from " + std::to_string(kMinPictureSide) + " to " + std::to_string(kMaxPictureSide));
    }
    options.Width = (*pair)[0];
    options.Height = (*pair)[1];
    return {};
  }
  if (name == "color" || name == "background" || name == "hidden-color") {
    const std::optional<Rgb> color = ParseRgb(value);
    if (!color) return Invalid(name, value, kColorForm);
    if (name == "color") {
      options.Color = *color;
    } else if (name == "background") {
      options.Background = *color;
    } else {
      options.HiddenColor = *color;
    }
    return {};
  }
  return std::string(name) + ": unknown setting";
}

std::optional<std::string> FormatSetting(const Settings& settings, std::string_view name) {
  const SceneOptions& options = settings.Options;
  if (std::string FieldTexts::*field = FieldOf(name)) {
    if (name == "y2" && !settings.Y2Given) return std::nullopt;
    return settings.Fields.*field;
  }
  if (bool SceneOptions::*flag = FlagOf(name)) return std::string(options.*flag ? "true" : "false");
  if (name == "curves") {
    if (options.CurvesR == options.CurvesS) return std::to_string(options.CurvesR);
    return std::to_string(options.CurvesR) + "," + std::to_string(options.CurvesS);
  }
  if (name == "size") return std::to_string(options.Width) + "x" + std::to_string(options.Height);
  if (name == "color") return FormatRgb(options.Color);
  if (name == "background") return FormatRgb(options.Background);
  if (name == "hidden-color") {
    if (!options.HiddenColor) return std::nullopt;
    return FormatRgb(*options.HiddenColor);
  }
  return std::nullopt;
}

bool SettingChanged(const Settings& settings, std::string_view name) {
  return FormatSetting(settings, name) != FormatSetting(Settings{}, name);
}

}  // namespace axo
