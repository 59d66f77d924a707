/*
 * Defines the single table of settings: each entry's name, kind, scope, the member it writes, its
 * range and its help text, with a static_assert that each target fits its kind and no name
 * repeats. SetSetting parses a text value by kind into the Fields or Options of a Settings and
 * marks a Given flag where the entry has one. It returns an empty string on success and a message
 * on failure. FormatSetting turns a stored value back into text of the same forms, or nothing when
 * there is nothing to write. SurfaceSettings builds the settings of one surface from the picture's
 * and the per-surface overrides in More.
 */
#include "scene/settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "runtime/number_text.h"
#include "scene/shading.h"

namespace axo {
namespace {

using Kind = SettingKind;
using Scope = SettingScope;

// Neighbours that share a text share one line of --help.
constexpr std::string_view kFormulasHelp =
    "formulas          (sin(r)*(4+2*cos(s)), cos(r)*(4+2*cos(s)), 2*sin(s))";
constexpr std::string_view kRHelp = "limits of r       (0, 6.28)";
constexpr std::string_view kSHelp = "limits of s       (3.14, 6.28)";
constexpr std::string_view kSidesHelp = "left and right edge of the drawing window (-7, 7)";
constexpr std::string_view kAnglesHelp = "horizontal and vertical view angle in degrees (30, 20)";

// A Field entry stores the value text in a FieldTexts member as given; SetSetting neither parses
// nor checks it.
constexpr SettingInfo FieldSetting(std::string_view name, Scope scope, std::string FieldTexts::*field,
                                   std::string_view help) {
  return {.Name = name, .Kind = Kind::Field, .Scope = scope, .Target = field, .ValueName = "N", .Help = help};
}

// A Flag entry has no value name; only this kind counts for IsFlagSetting, though SetSetting reads
// it exactly as it reads a Boolean.
constexpr SettingInfo FlagSetting(std::string_view name, Scope scope, bool SceneOptions::*flag,
                                  std::string_view help) {
  return {.Name = name, .Kind = Kind::Flag, .Scope = scope, .Target = flag, .Help = help};
}

// The target may be a plain Rgb or an optional Rgb member; SetSetting and FormatSetting tell the
// two apart by the variant's alternative.
constexpr SettingInfo ColourSetting(std::string_view name, Scope scope, SettingTarget colour,
                                    std::string_view help, bool onlyWhenSet = false) {
  return {.Name = name,
          .Kind = Kind::Colour,
          .Scope = scope,
          .Target = colour,
          .ValueName = "RRGGBB",
          .Help = help,
          .OnlyWhenSet = onlyWhenSet};
}

// The order sets the stored value, since a Choice stores the index of the matched word: flat is 0
// and smooth is 1, as SceneOptions::Shading reads them.
constexpr std::array<std::string_view, 2> kShadingNames{"flat", "smooth"};

// The three formulas share one help text and show F instead of N as the value name.
constexpr SettingInfo Formula(std::string_view name, std::string FieldTexts::*field) {
  SettingInfo setting = FieldSetting(name, Scope::Surface, field, kFormulasHelp);
  setting.ValueName = "F";
  return setting;
}

// Axis labels are Text entries on SceneOptions strings, so SetSetting rejects a line break in
// them.
constexpr SettingInfo AxisName(std::string_view name, std::string SceneOptions::*text) {
  return {.Name = name,
          .Kind = Kind::Text,
          .Scope = Scope::Picture,
          .Target = text,
          .ValueName = "TEXT",
          .Help = "the names of the axes (x, y, z)",
          .OnlyWhenSet = true};
}

// FindSetting returns the first match and SettingNames keeps this order; names must be unique,
// which TableIsSound checks. Only y2 records through Settings::Y2Given that it was set, so
// FormatSetting writes y2 only after SetSetting has stored it.
constexpr std::array kSettings{
    Formula("x", &FieldTexts::RovX),
    Formula("y", &FieldTexts::RovY),
    Formula("z", &FieldTexts::RovZ),
    FieldSetting("r1", Scope::Surface, &FieldTexts::R1, kRHelp),
    FieldSetting("r2", Scope::Surface, &FieldTexts::R2, kRHelp),
    FieldSetting("s1", Scope::Surface, &FieldTexts::S1, kSHelp),
    FieldSetting("s2", Scope::Surface, &FieldTexts::S2, kSHelp),
    FieldSetting("x1", Scope::Picture, &FieldTexts::X1, kSidesHelp),
    FieldSetting("x2", Scope::Picture, &FieldTexts::X2, kSidesHelp),
    FieldSetting("y1", Scope::Picture, &FieldTexts::Y1, "lower edge        (-4.2)"),
    SettingInfo{.Name = "y2",
                .Kind = Kind::Field,
                .Scope = Scope::Picture,
                .Target = &FieldTexts::Y2,
                .Given = &Settings::Y2Given,
                .ValueName = "N",
                .Help = "upper edge; when absent it is derived from --x1, --x2, --y1 and the\n"
                        "picture's proportions, as the control panel derives it (4.20)"},
    FieldSetting("alfa", Scope::Picture, &FieldTexts::Alfa, kAnglesHelp),
    FieldSetting("beta", Scope::Picture, &FieldTexts::Beta, kAnglesHelp),
    SettingInfo{.Name = "curves",
                .Kind = Kind::NumberPair,
                .Scope = Scope::Surface,
                .Target = std::array{&SceneOptions::CurvesR, &SceneOptions::CurvesS},
                .Low = 1,
                .High = kMaxCurves,
                .ValueName = "N[,M]",
                .Help = "N steps across r and M across s (50,50), each 1 to 800; one\n"
                        "number sets both"},
    FlagSetting("hidden", Scope::Picture, &SceneOptions::Hidden,
                "hidden-line removal: only what is seen of the opaque surface"),
    ColourSetting("hidden-color", Scope::Picture, &SceneOptions::HiddenColor,
                  "with --hidden: draw the hidden parts in this colour, under the rest"),
    ColourSetting("color", Scope::Surface, &SceneOptions::Color, "line colour (ff0000)"),
    ColourSetting("background", Scope::Picture, &SceneOptions::Background, "background colour (ffffff)"),
    SettingInfo{.Name = "size",
                .Kind = Kind::Size,
                .Scope = Scope::Picture,
                .Target = std::array{&SceneOptions::Width, &SceneOptions::Height},
                .Low = kMinPictureSide,
                .High = kMaxPictureSide,
                .ValueName = "WxH",
                .Help = "picture of W x H pixels, each 16 to 8192 (750x450); the derived\n"
                        "upper edge follows the picture's proportions"},
    FlagSetting("fit", Scope::Picture, &SceneOptions::Fit,
                "choose x1, x2, y1, y2 so that the surface fills the picture with a\n"
                "margin of 5 % on each side (any given are ignored)"),
    FlagSetting("both-ends", Scope::Surface, &SceneOptions::BothEnds,
                "each parameter takes exactly N + 1 values from its lower to its upper\n"
                "limit, both included, so closed surfaces close and no run is endless"),
    SettingInfo{.Name = "fill",
                .Kind = Kind::Fill,
                .Scope = Scope::Surface,
                .Target = &SceneOptions::Fill,
                .ValueName = "F",
                .Help = "fill the surface: none (a wireframe), RRGGBB, or a colour map over\n"
                        "the height z or over r or s (none); a filled surface hides what\n"
                        "lies behind it",
                .OnlyWhenSet = true},
    SettingInfo{.Name = "colormap",
                .Kind = Kind::Choice,
                .Scope = Scope::Surface,
                .Target = &SceneOptions::Colormap,
                .Choices = kColormapNames,
                .ValueName = "MAP",
                .Help = "the map of --fill z, r or s: viridis, cividis, magma, gray or\n"
                        "coolwarm (viridis)",
                .OnlyWhenSet = true},
    ColourSetting("back", Scope::Surface, &SceneOptions::Back,
                  "colour of a filled surface's back side (that of its front)", true),
    SettingInfo{.Name = "lines",
                .Kind = Kind::Boolean,
                .Scope = Scope::Surface,
                .Target = &SceneOptions::Lines,
                .ValueName = "B",
                .Help = "true or false: the curves drawn over the fill where they are seen\n"
                        "(true)",
                .OnlyWhenSet = true},
    SettingInfo{.Name = "light",
                .Kind = Kind::Light,
                .Scope = Scope::Picture,
                .Target = &SceneOptions::Light,
                .ValueName = "L",
                .Help = "light of filled surfaces: headlight, none, or AZ,EL from AZ degrees\n"
                        "to the right and EL up of the direction of view (headlight)",
                .OnlyWhenSet = true},
    SettingInfo{.Name = "shading",
                .Kind = Kind::Choice,
                .Scope = Scope::Picture,
                .Target = &SceneOptions::Shading,
                .Choices = kShadingNames,
                .ValueName = "S",
                .Help = "flat, one colour per triangle, or smooth, colours from the surface's\n"
                        "normals at its samples (flat)",
                .OnlyWhenSet = true},
    SettingInfo{.Name = "axes",
                .Kind = Kind::Choice,
                .Scope = Scope::Picture,
                .Target = &SceneOptions::Axes,
                .Choices = kAxesNames,
                .ValueName = "A",
                .Help = "none, box (the surfaces' bounding box with three ticked axes on its\n"
                        "outer edges) or frame (the three axes alone) (none)",
                .OnlyWhenSet = true},
    AxisName("xlabel", &SceneOptions::XLabel),
    AxisName("ylabel", &SceneOptions::YLabel),
    AxisName("zlabel", &SceneOptions::ZLabel),
    SettingInfo{.Name = "title",
                .Kind = Kind::Text,
                .Scope = Scope::Picture,
                .Target = &SceneOptions::Title,
                .ValueName = "TEXT",
                .Help = "a title above the picture (none)",
                .OnlyWhenSet = true},
    SettingInfo{.Name = "ticks",
                .Kind = Kind::Ticks,
                .Scope = Scope::Picture,
                .Target = &SceneOptions::Ticks,
                .Low = 1,
                .High = kMaxTicks,
                .ValueName = "N",
                .Help = "ticks per axis: auto (4 to 8 at nice numbers), none, or about N,\n"
                        "1 to 100 (auto)",
                .OnlyWhenSet = true},
    SettingInfo{.Name = "colorbar",
                .Kind = Kind::Flag,
                .Scope = Scope::Picture,
                .Target = &SceneOptions::Colorbar,
                .Help = "beside a picture filled by a colour map: a bar of the map with ticks\n"
                        "of the mapped quantity",
                .OnlyWhenSet = true},
    SettingInfo{.Name = "font",
                .Kind = Kind::Text,
                .Scope = Scope::Picture,
                .Target = &SceneOptions::Font,
                .ValueName = "FILE",
                .Help = "the TrueType or OpenType font of every text (DejaVu Sans)",
                .OnlyWhenSet = true},
    SettingInfo{.Name = "fontsize",
                .Kind = Kind::Points,
                .Scope = Scope::Picture,
                .Target = &SceneOptions::FontSize,
                .Low = static_cast<int>(kMinFontSizePoints),
                .High = static_cast<int>(kMaxFontSizePoints),
                .ValueName = "PT",
                .Help = "the size of the texts in points (a pixel is a point), 1 to 1000, or\n"
                        "auto: from the picture's height (auto)",
                .OnlyWhenSet = true},
};

// Each kind keeps its value in a target of one type; a table that breaks this does not compile.
constexpr bool TargetFitsKind(const SettingInfo& setting) {
  // Each case must name the very alternative that SetSetting and FormatSetting take with std::get
  // for that kind. Ticks needs Low of at least 1 so a count never equals kTicksNone (-1). Points
  // needs Low above 0 because 0 stands for auto.
  const SettingTarget& target = setting.Target;
  switch (setting.Kind) {
    case Kind::Field:
      return std::holds_alternative<std::string FieldTexts::*>(target);
    case Kind::Flag:
      return std::holds_alternative<bool SceneOptions::*>(target);
    case Kind::NumberPair:
    case Kind::Size:
      return std::holds_alternative<std::array<int SceneOptions::*, 2>>(target) &&
             setting.Low <= setting.High;
    case Kind::Colour:
      return std::holds_alternative<Rgb SceneOptions::*>(target) ||
             std::holds_alternative<std::optional<Rgb> SceneOptions::*>(target);
    case Kind::Choice:
      return std::holds_alternative<int SceneOptions::*>(target) && !setting.Choices.empty();
    case Kind::Text:
      return std::holds_alternative<std::string SceneOptions::*>(target);
    case Kind::Boolean:
      return std::holds_alternative<bool SceneOptions::*>(target);
    case Kind::Fill:
      return std::holds_alternative<SurfaceFill SceneOptions::*>(target);
    case Kind::Light:
      return std::holds_alternative<Lighting SceneOptions::*>(target);
    case Kind::Ticks:
      return std::holds_alternative<int SceneOptions::*>(target) && 1 <= setting.Low &&
             setting.Low <= setting.High;
    case Kind::Points:
      return std::holds_alternative<double SceneOptions::*>(target) && 0 < setting.Low &&
             setting.Low <= setting.High;
  }
  // Reached only for a Kind value outside the enumerators, which fails the table.
  return false;
}

// Compares each entry's name with every earlier one and checks each target, all at compile time
// through the static_assert below.
constexpr bool TableIsSound() {
  for (size_t k = 0; k < kSettings.size(); ++k) {
    if (!TargetFitsKind(kSettings[k])) return false;
    for (size_t j = 0; j < k; ++j) {
      if (kSettings[j].Name == kSettings[k].Name) return false;
    }
  }
  return true;
}
// A wrong table entry stops the build here instead of making std::get throw when that setting is
// first read or written.
static_assert(TableIsSound());

// The names in table order, built at compile time so SettingNames can hand out a span over static
// storage.
constexpr auto kNames = [] {
  std::array<std::string_view, kSettings.size()> names{};
  for (size_t k = 0; k < kSettings.size(); ++k) names[k] = kSettings[k].Name;
  return names;
}();

// For example, Invalid("size", "10x10", "WxH, each from 16 to 8192") gives: size: invalid value
// '10x10' (WxH, each from 16 to 8192).
std::string Invalid(std::string_view name, std::string_view value, std::string_view expected) {
  return std::string(name) + ": invalid value '" + std::string(value) + "' (" + std::string(expected) + ")";
}

// A whole decimal number from low to high, digits only.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  // Nine digits at most keeps value below 10^9, so value * 10 never overflows an int. A sign, a
  // space or an empty text fails; leading zeros pass, so "007" reads as 7.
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
  // Only the first sep splits the text, so in "3,4,5" the part "4,5" reaches WholeNumber and fails
  // on its comma. With ',' and single, "50" gives {50, 50} and "20,30" gives {20, 30}; "20," fails
  // because its second part is empty.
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

// Returns -1 for anything but a hex digit; a to f are read in either case.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly six hex digits, two per channel in R, G, B order, with no leading '#'. For example,
// "ff8000" gives 15*16+15 = 255, 8*16+0 = 128 and 0.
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

// ParseFill and FormatFill share these words, so what is written reads back the same; Kind::Colour
// has no word and goes as RRGGBB.
constexpr std::array<std::pair<std::string_view, SurfaceFill::Kind>, 4> kFillWords{
    {{"none", SurfaceFill::Kind::None},
     {"z", SurfaceFill::Kind::Z},
     {"r", SurfaceFill::Kind::R},
     {"s", SurfaceFill::Kind::S}}};

// Words match exactly and case-sensitively and leave Colour at zero; any other text must be six
// hex digits, which gives Kind::Colour.
std::optional<SurfaceFill> ParseFill(std::string_view text) {
  for (const auto& [word, kind] : kFillWords) {
    if (text == word) return SurfaceFill{kind, {}};
  }
  const std::optional<Rgb> colour = ParseRgb(text);
  if (!colour) return std::nullopt;
  return SurfaceFill{SurfaceFill::Kind::Colour, *colour};
}

// Every kind but Colour finds its word, so only Colour reaches FormatRgb, and ParseFill reads
// either result back.
std::string FormatFill(const SurfaceFill& fill) {
  for (const auto& [word, kind] : kFillWords) {
    if (fill.What == kind) return std::string(word);
  }
  return FormatRgb(fill.Colour);
}

// A finite decimal number, as C writes it.
std::optional<double> Decimal(std::string_view text) {
  // from_chars must use the whole text and the value must be finite. So "1e400" (out of range),
  // "inf", "nan" (parsed but not finite), "1.5x" and an empty text all fail. from_chars takes no
  // leading '+' or space and reads '.' as the point whatever the locale.
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Splits at the first comma: "-45,30" gives azimuth -45 and elevation 30. "45" fails, and so does
// "1,2,3", because "2,3" is not one number.
std::optional<Lighting> ParseLight(std::string_view text) {
  if (text == "headlight") return Lighting{};
  if (text == "none") return Lighting{Lighting::Kind::None};
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> azimuth = Decimal(text.substr(0, comma));
  const std::optional<double> elevation = Decimal(text.substr(comma + 1));
  if (!azimuth || !elevation) return std::nullopt;
  return Lighting{Lighting::Kind::Direction, *azimuth, *elevation};
}

// Direction leaves the switch and becomes the two numbers joined by a comma, the form ParseLight
// splits again.
std::string FormatLight(const Lighting& light) {
  switch (light.What) {
    case Lighting::Kind::Headlight:
      return "headlight";
    case Lighting::Kind::None:
      return "none";
    case Lighting::Kind::Direction:
      break;
  }
  return ExactNumberText(light.Azimuth) + "," + ExactNumberText(light.Elevation);
}

// Copies the value of one setting from one Settings to another.
void CopySetting(const SettingInfo& setting, const Settings& from, Settings& to) {
  // The visitor writes the member in whichever struct holds it. FieldTexts pointers go through
  // Fields, a pair copies both of its members, and every other alternative points into
  // SceneOptions.
  std::visit(
      [&](const auto member) {
        using Member = std::decay_t<decltype(member)>;
        if constexpr (std::is_same_v<Member, std::string FieldTexts::*>) {
          to.Fields.*member = from.Fields.*member;
        } else if constexpr (std::is_same_v<Member, std::array<int SceneOptions::*, 2>>) {
          for (const auto half : member) to.Options.*half = from.Options.*half;
        } else {
          to.Options.*member = from.Options.*member;
        }
      },
      setting.Target);
}

// With Low 16 and High 8192 this gives "each from 16 to 8192".
std::string EachInRange(const SettingInfo& setting) {
  return "each from " + std::to_string(setting.Low) + " to " + std::to_string(setting.High);
}

// "a, b or c"
std::string ChoiceList(std::span<const std::string_view> choices) {
  // Puts commas between items and "or" before the last; flat and smooth give "flat or smooth", and
  // a single choice gives just that word.
  std::string list;
  for (size_t k = 0; k < choices.size(); ++k) {
    if (k > 0) list += k + 1 == choices.size() ? " or " : ", ";
    list += choices[k];
  }
  return list;
}

}  // namespace

std::span<const SettingInfo> SettingTable() {
  return kSettings;
}

// Linear search by exact name. Names are unique by the static_assert, and the pointer returned
// points into the static table, so it stays valid for the whole run.
const SettingInfo* FindSetting(std::string_view name) {
  for (const SettingInfo& setting : kSettings) {
    if (setting.Name == name) return &setting;
  }
  return nullptr;
}

std::span<const std::string_view> SettingNames() {
  return kNames;
}

// Only Kind::Flag counts; a Boolean such as lines takes the same words but is not a flag here.
bool IsFlagSetting(std::string_view name) {
  const SettingInfo* setting = FindSetting(name);
  return setting != nullptr && setting->Kind == Kind::Flag;
}

// Writes two lowercase hex digits per channel, six characters plus the terminator in eight bytes;
// {255, 0, 0} gives ff0000, which ParseRgb reads back.
std::string FormatRgb(const Rgb& color) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", color.R, color.G, color.B);
  return text;
}

// Each case parses the whole value before it writes anything, so a failed value leaves settings
// unchanged, Given flag included, and returns the message.
std::string SetSetting(Settings& settings, const SettingInfo& setting, std::string_view value) {
  SceneOptions& options = settings.Options;
  const std::string_view name = setting.Name;
  switch (setting.Kind) {
    case Kind::Field:
      // Stored as is, an empty text included.
      settings.Fields.*std::get<std::string FieldTexts::*>(setting.Target) = value;
      break;
    case Kind::Flag:
    case Kind::Boolean: {
      bool SceneOptions::*flag = std::get<bool SceneOptions::*>(setting.Target);
      // Only the lowercase words; "1", "yes" and "True" fail.
      if (value == "true") {
        options.*flag = true;
      } else if (value == "false") {
        options.*flag = false;
      } else {
        return Invalid(name, value, "true or false");
      }
      break;
    }
    case Kind::NumberPair:
    case Kind::Size: {
      const bool size = setting.Kind == Kind::Size;
      // Size needs both sides joined by 'x'; curves takes one number for both or two with a comma.
      // For example, "800x600" sets Width 800 and Height 600, and curves "60" sets CurvesR and
      // CurvesS to 60.
      std::optional<std::array<int, 2>> pair = size ? NumberPair(value, 'x', false, setting.Low, setting.High)
                                                    : NumberPair(value, ',', true, setting.Low, setting.High);
      // An uppercase X is tried only after the lowercase form fails, so "800X600" is read too.
      if (!pair && size && value.find('X') != std::string_view::npos) {
        pair = NumberPair(value, 'X', false, setting.Low, setting.High);
      }
      // For example, size "10x10" fails with "WxH, each from 16 to 8192" because 10 is below Low.
      if (!pair) return Invalid(name, value, (size ? "WxH, " : "N or N,M, ") + EachInRange(setting));
      const auto& members = std::get<std::array<int SceneOptions::*, 2>>(setting.Target);
      options.*members[0] = (*pair)[0];
      options.*members[1] = (*pair)[1];
      break;
    }
    case Kind::Colour: {
      const std::optional<Rgb> color = ParseRgb(value);
      if (!color) return Invalid(name, value, kColorForm);
      // Both target forms take the parsed colour; an optional becomes set, and no value given here
      // can unset it again.
      if (const auto* plain = std::get_if<Rgb SceneOptions::*>(&setting.Target)) {
        options.** plain = *color;
      } else {
        options.*std::get<std::optional<Rgb> SceneOptions::*>(setting.Target) = *color;
      }
      break;
    }
    case Kind::Choice: {
      const auto& choices = setting.Choices;
      size_t index = 0;
      while (index < choices.size() && choices[index] != value) ++index;
      if (index == choices.size()) return Invalid(name, value, ChoiceList(choices));
      options.*std::get<int SceneOptions::*>(setting.Target) = static_cast<int>(index);
      break;
    }
    case Kind::Text:
      // A line break would end the line of a scene file.
      if (value.find_first_of("\r\n") != std::string_view::npos)
        return Invalid(name, value, "text on one line");
      options.*std::get<std::string SceneOptions::*>(setting.Target) = value;
      break;
    case Kind::Ticks: {
      // auto and none store the two markers that FormatSetting writes back as words; a count from
      // Low to High is stored as it is.
      int& ticks = options.*std::get<int SceneOptions::*>(setting.Target);
      if (value == "auto") {
        ticks = kAutoTicks;
      } else if (value == "none") {
        ticks = kTicksNone;
      } else if (const std::optional<int> count = WholeNumber(value, setting.Low, setting.High)) {
        ticks = *count;
      } else {
        return Invalid(name, value,
                       "auto, none or a whole number from " + std::to_string(setting.Low) + " to " +
                           std::to_string(setting.High));
      }
      break;
    }
    case Kind::Points: {
      double& points = options.*std::get<double SceneOptions::*>(setting.Target);
      // auto stores 0, the value FormatSetting writes back as auto. Numbers go through Decimal, so
      // 10.5 is taken, and the range is checked against the int bounds 1 and 1000.
      if (value == "auto") {
        points = 0;
      } else if (const std::optional<double> number = Decimal(value);
                 number && *number >= setting.Low && *number <= setting.High) {
        points = *number;
      } else {
        return Invalid(
            name, value,
            "auto or a number from " + std::to_string(setting.Low) + " to " + std::to_string(setting.High));
      }
      break;
    }
    case Kind::Fill: {
      const std::optional<SurfaceFill> fill = ParseFill(value);
      if (!fill) return Invalid(name, value, "none, RRGGBB, z, r or s");
      options.*std::get<SurfaceFill SceneOptions::*>(setting.Target) = *fill;
      break;
    }
    case Kind::Light: {
      const std::optional<Lighting> light = ParseLight(value);
      if (!light) return Invalid(name, value, "headlight, none or AZ,EL in degrees, such as -45,30");
      options.*std::get<Lighting SceneOptions::*>(setting.Target) = *light;
      break;
    }
  }
  // Set only once a value has been stored; nothing here clears it.
  if (setting.Given != nullptr) settings.*setting.Given = true;
  return {};
}

std::string SetSetting(Settings& settings, std::string_view name, std::string_view value) {
  const SettingInfo* setting = FindSetting(name);
  // An unknown name gives a message without the value.
  if (setting == nullptr) return std::string(name) + ": unknown setting";
  return SetSetting(settings, *setting, value);
}

std::optional<std::string> FormatSetting(const Settings& settings, const SettingInfo& setting) {
  // A setting with a Given flag that was never set yields nothing, so y2 is absent until
  // SetSetting marks it.
  if (setting.Given != nullptr && !(settings.*setting.Given)) return std::nullopt;
  const SceneOptions& options = settings.Options;
  switch (setting.Kind) {
    case Kind::Field:
      return settings.Fields.*std::get<std::string FieldTexts::*>(setting.Target);
    case Kind::Flag:
    case Kind::Boolean:
      return std::string(options.*std::get<bool SceneOptions::*>(setting.Target) ? "true" : "false");
    case Kind::NumberPair:
    case Kind::Size: {
      const auto& members = std::get<std::array<int SceneOptions::*, 2>>(setting.Target);
      const int first = options.*members[0], second = options.*members[1];
      // Curves 50,50 writes "50", while 40,60 writes "40,60"; size always writes both sides, such
      // as "800x600".
      if (setting.Kind == Kind::NumberPair && first == second) return std::to_string(first);
      return std::to_string(first) + (setting.Kind == Kind::Size ? "x" : ",") + std::to_string(second);
    }
    case Kind::Colour:
      if (const auto* plain = std::get_if<Rgb SceneOptions::*>(&setting.Target))
        return FormatRgb(options.**plain);
      // An unset optional colour yields nothing rather than a default.
      if (const std::optional<Rgb>& color =
              options.*std::get<std::optional<Rgb> SceneOptions::*>(setting.Target))
        return FormatRgb(*color);
      return std::nullopt;
    case Kind::Choice: {
      const int index = options.*std::get<int SceneOptions::*>(setting.Target);
      // An index outside the list, which SetSetting never stores, yields nothing.
      if (index < 0 || static_cast<size_t>(index) >= setting.Choices.size()) return std::nullopt;
      return std::string(setting.Choices[static_cast<size_t>(index)]);
    }
    case Kind::Text:
      return options.*std::get<std::string SceneOptions::*>(setting.Target);
    case Kind::Fill:
      return FormatFill(options.*std::get<SurfaceFill SceneOptions::*>(setting.Target));
    case Kind::Light:
      return FormatLight(options.*std::get<Lighting SceneOptions::*>(setting.Target));
    case Kind::Ticks: {
      const int ticks = options.*std::get<int SceneOptions::*>(setting.Target);
      if (ticks == kAutoTicks) return std::string("auto");
      if (ticks == kTicksNone) return std::string("none");
      return std::to_string(ticks);
    }
    case Kind::Points: {
      const double points = options.*std::get<double SceneOptions::*>(setting.Target);
      // 0 is written as auto, the word SetSetting turns back into 0.
      return points == 0 ? std::string("auto") : ExactNumberText(points);
    }
  }
  return std::nullopt;
}

// Surface 0 is the picture's own settings. Surface k starts from the picture and takes each
// Surface-scoped value from More[k-1], so picture-scoped values stay the picture's. More is
// emptied in the copy, and k must not exceed More.size().
Settings SurfaceSettings(const Settings& picture, size_t k) {
  Settings surface = picture;
  surface.More.clear();
  if (k == 0) return surface;
  for (const SettingInfo& setting : kSettings) {
    if (setting.Scope == Scope::Surface) CopySetting(setting, picture.More[k - 1], surface);
  }
  return surface;
}

// True when the picture's own fill or that of any surface in More is not None.
bool AnyFill(const Settings& picture) {
  if (picture.Options.Fill.What != SurfaceFill::Kind::None) return true;
  for (const Settings& surface : picture.More) {
    if (surface.Options.Fill.What != SurfaceFill::Kind::None) return true;
  }
  return false;
}

// An unknown name yields nothing, the same as a setting with nothing to write.
std::optional<std::string> FormatSetting(const Settings& settings, std::string_view name) {
  const SettingInfo* setting = FindSetting(name);
  if (setting == nullptr) return std::nullopt;
  return FormatSetting(settings, *setting);
}

// Compares the formatted text with that of a default Settings, so a value set back to its default
// counts as unchanged; for an unknown name both sides are nothing, so it never counts as changed.
bool SettingChanged(const Settings& settings, std::string_view name) {
  return FormatSetting(settings, name) != FormatSetting(Settings{}, name);
}

}  // namespace axo
