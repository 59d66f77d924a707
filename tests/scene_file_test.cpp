/*
 * Tests the scene file format. ParseSceneText turns text into name, value and line-number triples,
 * or into one error prefixed with the file name and line. WriteSceneFile and ReadSceneFile
 * round-trip settings through a file on disk, and SaveScene and LoadScene carry a whole Settings
 * object, its [surface] sections included. Every error case expects no settings at all, so one bad
 * line discards everything read before it.
 */
#include "export/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "export/scene_io.h"
#include "tests/test_support.h"

namespace axo {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

// Shared by the cases where '#' follows a value, whether it is meant as a trailing comment or as
// part of the value, such as a colour.
const std::string kCommentError = "a comment must stand on a line of its own ('#' cannot be part of a value)";

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // "name|value|line" of each setting read
  std::string error;               // after "f.scene:"
};
// Prints only the case's name, so a failing parameter is reported by name.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
  return os << c.name;
}

class SceneParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(SceneParseTest, ReadsSettingsOrNamesTheLine) {
  const ParseCase& c = GetParam();
  // The second argument is the name put in front of every error.
  const SceneRead read = ParseSceneText(c.text, "f.scene");
  std::vector<std::string> got;
  for (const SceneLine& line : read.Lines)
    got.push_back(line.Name + "|" + line.Value + "|" + std::to_string(line.Line));
  EXPECT_EQ(got, c.lines);
  // An empty expected error means the text was read. Otherwise the full message is the file name,
  // a colon and the case's text, e.g. "f.scene:2: expected 'name = value'".
  EXPECT_EQ(read.Error, c.error.empty() ? "" : "f.scene:" + c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SceneParseTest,
    testing::Values(
        ParseCase{"CommentsBlanksAndSpaces",
                  "# a torus\n\nx = sin(r)*(4+2*cos(s))\n  # indented comment\n\talfa\t=  30 \nhidden=true",
                  {"x|sin(r)*(4+2*cos(s))|3", "alfa|30|5", "hidden|true|6"},
                  ""},
        ParseCase{"WindowsLineEndsAndByteOrderMark",
                  "\xEF\xBB\xBFr1 = 0\r\nr2 = 6.28\r\n",
                  {"r1|0|1", "r2|6.28|2"},
                  ""},
        ParseCase{"EmptyValueAndEqualsInValue", "y2 =\nz = a=b\n", {"y2||1", "z|a=b|2"}, ""},
        ParseCase{"Utf8InAComment", "# Möbius – a strip\nx = r\n", {"x|r|2"}, ""},
        ParseCase{"NoEquals", "x = r\nhidden\n", {}, "2: expected 'name = value'"},
        ParseCase{"NoName", "= 4\n", {}, "1: a name is missing before '='"},
        ParseCase{"BadName", "\n\nAlfa = 3\n", {}, "3: 'Alfa' is not a setting's name"},
        ParseCase{"Twice", "x = r\ny = s\nx = s\n", {}, "3: 'x' was set already on line 1"},
        ParseCase{"TwiceAmongOthers", "a = 1\nb = 2\nc = 3\nb = 4\n", {}, "4: 'b' was set already on line 2"},
        ParseCase{"CommentAfterAValue", "alfa = 30\nx = r  # the radius\n", {}, "2: " + kCommentError},
        ParseCase{"HashInAValue", "background = #ffffff\n", {}, "1: " + kCommentError},
        ParseCase{"NotUtf8", "x = r\ny = \xC3(\n", {}, "2: not UTF-8 text"},
        ParseCase{"ControlCharacter", std::string("x = r\0s\n", 8), {}, "1: a control character"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The check sees each line as it is read, and the first line it blames ends the reading, before
// a later line that is wrong in another way.
TEST(SceneParseTest, TheFirstLineTheCheckBlamesEndsTheReading) {
  // Collects the names the check was asked about, in order.
  std::vector<std::string> checked;
  const SceneRead read = ParseSceneText("a = 1\nb = 2\nno equals\n", "f.scene", [&](const SceneLine& line) {
    checked.push_back(line.Name);
    return line.Name == "b" ? std::string("unknown name 'b'") : std::string();
  });
  // The check's message follows the file name and the number of the line it blamed.
  EXPECT_EQ(read.Error, "f.scene:2: unknown name 'b'");
  // The settings read before the blamed line are dropped too.
  EXPECT_TRUE(read.Lines.empty());
  EXPECT_EQ(checked, (std::vector<std::string>{"a", "b"}));
}

class SceneFileTest : public testing::Test {
 protected:
  // Each test gets its own directory, named after the test and emptied first, so leftovers from an
  // earlier run cannot upset the is_empty check.
  SceneFileTest() {
    dir_ = test::UniqueTempPath("scene_" +
                                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~SceneFileTest() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SceneFileTest, WrittenSettingsReadBackInOrder) {
  // A nullopt value means the setting is unset, and it is written only as a comment. An empty
  // string is still a setting and reads back as "".
  const std::vector<std::pair<std::string, std::optional<std::string>>> settings{{"x", "cos(r)*(2+sin(s))"},
                                                                                 {"y2", std::nullopt},
                                                                                 {"x2", ""},
                                                                                 {"hidden-color", "808080"},
                                                                                 {"fit", "true"}};
  const std::string path = (dir_ / "a.scene").string();
  ASSERT_EQ(WriteSceneFile(settings, path), "");
  const SceneRead read = ReadSceneFile(path);
  ASSERT_EQ(read.Error, "");
  std::vector<std::pair<std::string, std::optional<std::string>>> back;
  for (const SceneLine& line : read.Lines) back.emplace_back(line.Name, line.Value);
  std::vector<std::pair<std::string, std::optional<std::string>>> set = settings;
  // Index 1 is y2, the unset one.
  set.erase(set.begin() + 1);  // the unset one is a comment
  EXPECT_EQ(back, set);
  // The unset setting appears in the file as a comment line of its own.
  EXPECT_NE(ReadAll(path).find("\n# y2 is not set\n"), std::string::npos);
}

TEST_F(SceneFileTest, AValueThatCannotBeStoredLeavesNoFile) {
  const std::string path = (dir_ / "a.scene").string();
  // None of these can be stored. A newline would start a new setting, a leading space would be
  // trimmed on reading, control characters are refused, and '#' is read as a comment.
  for (const char* value : {"sin(r)\nfit = true", " 4", "a\tb\x01", "r # the radius"}) {
    EXPECT_NE(WriteSceneFile(std::vector<std::pair<std::string, std::string>>{{"x", value}}, path)
                  .find("the value of 'x' cannot be stored"),
              std::string::npos)
        << value;
  }
  // A refused write leaves no file behind, not even a partial one.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SceneFileTest, UnreadableFilesAreNamed) {
  const std::string missing = (dir_ / "none.scene").string();
  // A missing file's error carries the system's reason after "cannot read: ".
  EXPECT_EQ(ReadSceneFile(missing).Error, missing + ": cannot read: No such file or directory");
  // Reading a directory also fails; only the prefix of the message is checked.
  EXPECT_EQ(ReadSceneFile(dir_.string()).Error.rfind(dir_.string() + ": cannot read", 0), 0u);
  const fs::path big = dir_ / "big.scene";
  // One byte over the limit, made of characters that would otherwise read as a comment, so the
  // size alone causes the error.
  std::ofstream(big) << std::string(kMaxSceneFileBytes + 1, '#');
  EXPECT_EQ(ReadSceneFile(big.string()).Error, big.string() + ": too large for a scene file");
}

// A figure's settings, texts with diacritics among them, read back as they were written; in a
// surface's section they are an error, as every name of the whole picture.
TEST_F(SceneFileTest, FigureSettingsReadBack) {
  Settings figure;
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::string>>{{"axes", "frame"},
                                                        {"title", "Průběh žluté plochy"},
                                                        {"zlabel", "výška = z"},
                                                        {"ticks", "none"},
                                                        {"colorbar", "true"},
                                                        {"font", "/tmp/my font.otf"},
                                                        {"fontsize", "9.5"}}) {
    ASSERT_EQ(SetSetting(figure, name, value), "") << name;
  }
  // Adds one surface section, which must come back as exactly one section on loading.
  figure.More.emplace_back();
  const std::string path = (dir_ / "figure.scene").string();
  ASSERT_EQ(SaveScene(figure, path), "");
  Settings back;
  ASSERT_EQ(LoadScene(path, back), "");
  EXPECT_EQ(back.Options, figure.Options);
  EXPECT_EQ(back.More.size(), 1u);

  std::ofstream(dir_ / "late.scene") << "x = r\n[surface]\ntitle = T\n";
  Settings late;
  EXPECT_EQ(LoadScene((dir_ / "late.scene").string(), late),
            (dir_ / "late.scene").string() +
                ":3: 'title' sets the whole picture: it belongs before the first [surface]");
}

}  // namespace
}  // namespace axo
