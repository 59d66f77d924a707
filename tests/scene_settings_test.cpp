/*
 * Tests SetSetting and FormatSetting on Settings. An accepted value formats back to a canonical
 * text: "16X8192" becomes "16x8192", and hex colours are lowercased. That text, set into fresh
 * Settings, gives equal options. A refused value gives an error beginning with the setting's name
 * and ": " and leaves the options at their defaults. Further tests pin the order of SettingNames,
 * the number of flag settings, which settings stay unset until given, and how a choice setting
 * stores its word.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scene/settings.h"

namespace axo {
namespace {

struct SetCase {
  const char* name;
  const char* setting;
  const char* value;
  const char* error;     // "" when the value is taken; otherwise the start of the error
  const char* readBack;  // FormatSetting afterwards, when taken
};
std::ostream& operator<<(std::ostream& os, const SetCase& c) {
  return os << c.name;
}

class SettingsTest : public testing::TestWithParam<SetCase> {};

TEST_P(SettingsTest, SetsOrNamesTheSetting) {
  const SetCase& c = GetParam();
  Settings settings;
  const std::string error = SetSetting(settings, c.setting, c.value);
  // An empty expected error means the value must be taken.
  if (std::string(c.error).empty()) {
    EXPECT_EQ(error, "");
    EXPECT_EQ(FormatSetting(settings, c.setting), std::optional<std::string>(c.readBack));
    // What is written back reads back to the same settings.
    Settings again;
    // Writing back and reading again must give the same options, so the formatted text is a valid
    // input.
    EXPECT_EQ(SetSetting(again, c.setting, *FormatSetting(settings, c.setting)), "");
    EXPECT_EQ(again.Options, settings.Options);
  } else {
    // Only the start of the error is compared, so the explanation in brackets may be longer.
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    EXPECT_TRUE(error.starts_with(std::string(c.setting) + ": ")) << error;
    // A refused value changes nothing.
    EXPECT_TRUE(settings.Options.IsDefault());
  }
}

// From these cases: curves takes one or two comma-separated counts, 800 taken and 801, 0, a sign
// or three counts refused. A size's side may be 16 to 8192, and a capital X is accepted. Colours
// are six hex digits, with no '#' and no names. Flags take only "true" or "false". A field such as
// r2 is kept exactly as typed.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsTest,
    testing::Values(
        SetCase{"Formula", "x", "r*s", "", "r*s"}, SetCase{"FieldAsTyped", "r2", "1,5", "", "1,5"},
        SetCase{"CurvesOne", "curves", "200", "", "200"},
        SetCase{"CurvesTwo", "curves", "1,800", "", "1,800"},
        SetCase{"CurvesZero", "curves", "0", "curves: invalid value '0'", ""},
        SetCase{"CurvesTooMany", "curves", "801", "curves: invalid value", ""},
        SetCase{"CurvesThree", "curves", "5,5,5", "curves: invalid value", ""},
        SetCase{"CurvesSigned", "curves", "+5", "curves: invalid value", ""},
        SetCase{"CurvesEmpty", "curves", "", "curves: invalid value", ""},
        SetCase{"Size", "size", "1920x1080", "", "1920x1080"},
        SetCase{"SizeCapitalX", "size", "16X8192", "", "16x8192"},
        SetCase{"SizeSmall", "size", "15x100", "size: invalid value", ""},
        SetCase{"SizeLarge", "size", "100x8193", "size: invalid value", ""},
        SetCase{"SizeOneNumber", "size", "500", "size: invalid value", ""},
        SetCase{"SizeHuge", "size", "99999999999x100", "size: invalid value", ""},
        SetCase{"Color", "color", "0A0b0C", "", "0a0b0c"},
        SetCase{"ColorName", "color", "red", "color: invalid value 'red'", ""},
        SetCase{"ColorHash", "background", "#ffffff", "background: invalid value", ""},
        SetCase{"HiddenColor", "hidden-color", "cccccc", "", "cccccc"},
        SetCase{"FlagOn", "hidden", "true", "", "true"},
        SetCase{"FlagOff", "both-ends", "false", "", "false"},
        SetCase{"FlagOther", "fit", "yes", "fit: invalid value 'yes' (true or false)", ""},
        SetCase{"Unknown", "colour", "ff0000", "colour: unknown setting", ""},
        SetCase{"AxesBox", "axes", "box", "", "box"},
        SetCase{"AxesOther", "axes", "cube", "axes: invalid value 'cube' (none, box or frame)", ""},
        SetCase{"TitleUtf8", "title", "Průběh žluté plochy", "", "Průběh žluté plochy"},
        SetCase{"TitleTwoLines", "title", "a\nb", "title: invalid value", ""},
        SetCase{"TicksCount", "ticks", "7", "", "7"}, SetCase{"TicksNone", "ticks", "none", "", "none"},
        SetCase{"TicksZero", "ticks", "0", "ticks: invalid value '0' (auto, none or a whole", ""},
        SetCase{"TicksTooMany", "ticks", "101", "ticks: invalid value", ""},
        SetCase{"FontSize", "fontsize", "10.5", "", "10.5"},
        SetCase{"FontSizeAuto", "fontsize", "auto", "", "auto"},
        SetCase{"FontSizeZero", "fontsize", "0", "fontsize: invalid value '0' (auto or a number", ""},
        SetCase{"FontSizeNan", "fontsize", "nan", "fontsize: invalid value", ""}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(SettingsTest, EveryNameReadsAndWritesInOrder) {
  const char* const order[] = {
      "x",    "y",      "z",         "r1",     "r2",       "s1",     "s2",           "x1",    "x2",
      "y1",   "y2",     "alfa",      "beta",   "curves",   "hidden", "hidden-color", "color", "background",
      "size", "fit",    "both-ends", "fill",   "colormap", "back",   "lines",        "light", "shading",
      "axes", "xlabel", "ylabel",    "zlabel", "title",    "ticks",  "colorbar",     "font",  "fontsize"};
  // 36 names, which must match SettingNames in both count and order.
  ASSERT_EQ(SettingNames().size(), std::size(order));
  for (size_t k = 0; k < std::size(order); ++k) EXPECT_EQ(SettingNames()[k], order[k]);
  int flags = 0;
  for (const std::string_view name : SettingNames()) {
    // Each bool counts as 0 or 1, so flags ends as the number of flag settings.
    flags += IsFlagSetting(name);
    // Default Settings report no setting as changed.
    EXPECT_FALSE(SettingChanged(Settings{}, name)) << name;
  }
  EXPECT_EQ(flags, 4);
  // Unset until given: the derived upper edge and the hidden colour.
  Settings settings;
  // y2 and hidden-color format as nullopt until a value is given.
  EXPECT_EQ(FormatSetting(settings, "y2"), std::nullopt);
  EXPECT_EQ(FormatSetting(settings, "hidden-color"), std::nullopt);
  EXPECT_EQ(SetSetting(settings, "y2", "4.2"), "");
  // Setting y2 marks it as given, and from then on it counts as changed.
  EXPECT_TRUE(settings.Y2Given);
  EXPECT_TRUE(SettingChanged(settings, "y2"));
}

// A choice keeps the index of its word in the setting's own list; the test's own list borrows an
// int of the options as the index's home.
TEST(SettingsTest, AChoiceTakesOneWordOfItsList) {
  // The SettingInfo is built here, so the choice words and the int they fill are the test's own.
  static constexpr std::string_view kWords[] = {"none", "box", "frame"};
  const SettingInfo choice{
      .Name = "axes", .Kind = SettingKind::Choice, .Target = &SceneOptions::CurvesR, .Choices = kWords};
  Settings settings;
  EXPECT_EQ(SetSetting(settings, choice, "frame"), "");
  // "frame" is the third word of the list, so its index 2 is stored.
  EXPECT_EQ(settings.Options.CurvesR, 2);
  EXPECT_EQ(FormatSetting(settings, choice), "frame");
  // Words are matched case-sensitively: "Box" is refused, and the stored index stays 2.
  EXPECT_EQ(SetSetting(settings, choice, "Box"), "axes: invalid value 'Box' (none, box or frame)");
  EXPECT_EQ(settings.Options.CurvesR, 2);
}

}  // namespace
}  // namespace axo
