// The renderer's option tables held against what is written about them elsewhere (the manual
// page, the bash completion, the writers' formats), and the checks made before any drawing.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/gif_file.h"
#include "export/mesh_file.h"
#include "export/picture_file.h"
#include "export/vector_picture.h"
#include "tests/cli/process_runner.h"
#include "tests/test_support.h"

namespace axo::cli {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = AXOSURF_SOURCE_DIR;

// Every option as the command line spells it, with whether it takes a value and, for a file,
// the endings it is meant to have.
struct Spelling {
  std::string Long;   // "--name"
  std::string Short;  // "-o", or ""
  bool TakesValue = false;
  std::string Endings;  // "png|bmp", or "" when no file
};

std::vector<Spelling> EveryOption() {
  std::vector<Spelling> all;
  for (const SettingInfo& setting : SettingTable()) {
    all.push_back({"--" + std::string(setting.Name), "", setting.Kind != SettingKind::Flag, ""});
  }
  for (const CommandOption& option : CommandOptions()) {
    all.push_back({"--" + std::string(option.Name), option.Short != 0 ? std::string{'-', option.Short} : "",
                   option.Kind != OptionKind::Flag, std::string(option.Endings)});
  }
  return all;
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in{std::string(text)};
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// troff writes a minus sign as "\-": "--hidden-color" is "\-\-hidden\-color" there.
std::string Troff(const std::string& option) {
  std::string text;
  for (const char c : option) text += c == '-' ? std::string("\\-") : std::string(1, c);
  return text;
}

TEST(OptionTables, ManualPageNamesEveryOption) {
  const std::string page = test::ReadAll(kSource / "packaging/man/axosurf-render.1");
  ASSERT_FALSE(page.empty());
  const auto named = [&page](const std::string& option) {
    const std::string troff = Troff(option);
    for (size_t at = page.find(troff); at != std::string::npos; at = page.find(troff, at + 1)) {
      // Not the beginning of a longer name: --x is not --x1.
      const char next = at + troff.size() < page.size() ? page[at + troff.size()] : ' ';
      const bool longer =
          std::isalnum(static_cast<unsigned char>(next)) || page.compare(at + troff.size(), 2, "\\-") == 0;
      if (!longer) return true;
    }
    return false;
  };
  for (const Spelling& option : EveryOption()) {
    EXPECT_TRUE(named(option.Long)) << option.Long;
    if (!option.Short.empty()) {
      EXPECT_TRUE(named(option.Short)) << option.Short;
    }
  }
}

// The endings that the table gives a file are those whose format its writer knows.
TEST(OptionTables, FileEndingsAreTheWritersFormats) {
  for (const CommandOption& option : CommandOptions()) {
    if (option.Noun.empty()) continue;
    for (const std::string& ending : Split(option.Endings, '|')) {
      const std::string name = "a." + ending;
      const bool known = option.Name == "mesh"
                             ? MeshFormatFor(name).has_value()
                             : PictureFormatFor(name) || VectorFormatFor(name) || ending == "gif";
      EXPECT_TRUE(known) << option.Name << ": " << name;
    }
  }
}

// ---------------------------------------------------------------- bash completion

// Runs the completion of the words (the last one being completed) in dir, for each line of
// queries; returns what each offers, one line of words separated by '|' per query.
class CompletionTest : public test::ProcessTest {
 protected:
  CompletionTest() : ProcessTest("axosurf_completion_") {}

  std::vector<std::string> Complete(const std::vector<std::vector<std::string>>& queries) const {
    std::string script = "source '" + (kSource / "packaging/completion/axosurf-render").string() +
                         "'\n"
                         "compopt() { :; }\n"
                         "run() { COMP_WORDS=(axosurf-render \"$@\"); COMP_CWORD=$#; COMPREPLY=(); "
                         "_axosurf_render; local IFS='|'; printf '%s\\n' \"${COMPREPLY[*]}\"; }\n";
    for (const std::vector<std::string>& words : queries) {
      script += "run";
      for (const std::string& word : words) script += " " + Quoted(word);
      script += "\n";
    }
    const test::ProcessResult r =
        test::RunProcess({"/bin/bash", "--norc", "--noprofile", "-c", script}, work_, base_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return Split(r.out, '\n');
  }

  static std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }

  static std::set<std::string> Words(const std::string& line) {
    const std::vector<std::string> words = Split(line, '|');
    return {words.begin(), words.end()};
  }
};

// Every option is offered; after a flag the next option, after a value nothing, after a file
// option the folders and the files of its endings, in any case.
TEST_F(CompletionTest, FollowsTheTables) {
  const std::vector<Spelling> options = EveryOption();
  std::set<std::string> spellings, files{"folder"};
  for (const Spelling& option : options) {
    spellings.insert(option.Long);
    if (!option.Short.empty()) spellings.insert(option.Short);
    for (const std::string& ending : Split(option.Endings, '|')) {
      std::ofstream(work_ / ("f." + ending));
      std::ofstream(work_ / ("F." + ending + "x"));  // another ending that begins alike
    }
  }
  std::ofstream(work_ / "UPPER.PNG");
  fs::create_directory(work_ / "folder");

  std::vector<std::vector<std::string>> queries{{"-"}};
  for (const Spelling& option : options) queries.push_back({option.Long, ""});
  const std::vector<std::string> offered = Complete(queries);
  ASSERT_EQ(offered.size(), queries.size());
  EXPECT_EQ(Words(offered[0]), spellings);
  for (size_t k = 0; k < options.size(); ++k) {
    const Spelling& option = options[k];
    std::set<std::string> expected;
    if (!option.TakesValue) {
      expected = spellings;
    } else if (!option.Endings.empty()) {
      expected = {"folder"};
      for (const std::string& ending : Split(option.Endings, '|')) expected.insert("f." + ending);
      if (option.Long == "--output") expected.insert("UPPER.PNG");
    }
    EXPECT_EQ(Words(offered[k + 1]), expected) << option.Long;
  }
}

struct FileNameCase {
  const char* name;
  std::vector<std::string> words;
  std::set<std::string> offered;
};
std::ostream& operator<<(std::ostream& os, const FileNameCase& c) {
  return os << c.name;
}

class CompletionFileNameTest : public CompletionTest, public testing::WithParamInterface<FileNameCase> {};

// File names are offered as they are: a bracket, a star or a quote in them is no pattern.
TEST_P(CompletionFileNameTest, OffersTheNamesAsTheyAre) {
  for (const char* name : {"x[1].png", "x1.png", "*.svg", "a.svg", "my pic.png", "it's.png", "a.csv"})
    std::ofstream(work_ / name);
  const std::vector<std::string> offered = Complete({GetParam().words});
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(Words(offered[0]), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(
    Words, CompletionFileNameTest,
    testing::Values(FileNameCase{"Bracket", {"-o", "x["}, {"x[1].png"}},
                    FileNameCase{"BracketEscaped", {"-o", "x\\["}, {"x[1].png"}},
                    FileNameCase{"BracketInQuotes", {"-o", "'x["}, {"x[1].png"}},
                    FileNameCase{"BracketInDoubleQuotes", {"-o", "\"x["}, {"x[1].png"}},
                    FileNameCase{"Star", {"-o", "*"}, {"*.svg"}},
                    FileNameCase{"Space", {"--output", "my\\ "}, {"my pic.png"}},
                    FileNameCase{"Quote", {"-o", "it\\'"}, {"it's.png"}},
                    FileNameCase{"AfterEquals", {"--output", "=", "x"}, {"x[1].png", "x1.png"}},
                    FileNameCase{"InOneWord", {"--points=a"}, {"a.csv"}},
                    FileNameCase{"NothingAfterDoubleDash", {"--", "-"}, {}},
                    FileNameCase{
                        "DoubleDashAsAValue", {"--x1", "--", "--hid"}, {"--hidden", "--hidden-color"}}),
    [](const testing::TestParamInfo<FileNameCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- checks before drawing

struct CheckCase {
  const char* name;
  std::vector<std::string> args;
  std::string scene;    // the text of s.scene, read with --scene when not empty
  std::string refusal;  // a part of the error, "" when the command is accepted
};
std::ostream& operator<<(std::ostream& os, const CheckCase& c) {
  return os << c.name;
}

class CompleteOptionsTest : public test::ProcessTest, public testing::WithParamInterface<CheckCase> {
 protected:
  CompleteOptionsTest() : ProcessTest("axosurf_checks_") {}
};

// What depends on the picture's size is checked with the size that the scene gives, before
// anything is drawn: the memory of an animation's frames, the sides of a PDF page.
TEST_P(CompleteOptionsTest, ChecksTheFinalSize) {
  const CheckCase& c = GetParam();
  std::vector<std::string> args{"axosurf-render"};
  if (!c.scene.empty()) {
    std::ofstream(work_ / "s.scene") << c.scene;
    args.insert(args.end(), {"--scene", (work_ / "s.scene").string()});
  }
  for (const std::string& arg : c.args)
    args.push_back(arg.ends_with(".gif") || arg.ends_with(".pdf") ? (work_ / arg).string() : arg);
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  ParseResult parsed = ParseOptions(static_cast<int>(argv.size()), argv.data());
  ASSERT_EQ(parsed.Error, "");
  const std::string error = CompleteOptions(parsed.Options);
  if (c.refusal.empty()) {
    EXPECT_EQ(error, "");
  } else {
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
  }
}

const std::string kMoreMemory = "need more memory than an animation may have";
const std::string kPageSides = "each side must be 3 to 14400 pt";

INSTANTIATE_TEST_SUITE_P(
    Frames, CompleteOptionsTest,
    testing::Values(
        CheckCase{"FourLargestFrames", {"-o", "a.gif", "--turntable", "4", "--size", "8192x8192"}, "", ""},
        CheckCase{
            "FiveLargestFrames", {"-o", "a.gif", "--turntable", "5", "--size", "8192x8192"}, "", kMoreMemory},
        CheckCase{
            "SizeFromTheScene", {"-o", "a.gif", "--turntable", "21"}, "size = 8192x8192\n", kMoreMemory},
        CheckCase{"CommandLineOverridesTheScene",
                  {"-o", "a.gif", "--turntable", "21", "--size", "750x450"},
                  "size = 8192x8192\n",
                  ""},
        CheckCase{"MostFramesOfTheDefaultSize", {"-o", "a.gif", "--turntable", "360"}, "", ""}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// A page is 3 to 14400 pt a side, what PDF viewers accept; without --page-width a pixel is a
// point, and every picture size fits.
INSTANTIATE_TEST_SUITE_P(
    PdfPages, CompleteOptionsTest,
    testing::Values(
        CheckCase{
            "TallPageFromTheScene", {"-o", "a.pdf", "--page-width", "5000"}, "size = 16x8192\n", kPageSides},
        CheckCase{"WidestPage", {"-o", "a.pdf", "--size", "8192x8192", "--page-width", "5000"}, "", ""},
        CheckCase{"NarrowestPage", {"-o", "a.pdf", "--size", "16x16", "--page-width", "10"}, "", ""},
        CheckCase{"LargestPictureAsPoints", {"-o", "a.pdf", "--size", "16x8192"}, "", ""},
        // 283.46 pt wide, 3.0 pt tall: the shortest side that is still accepted.
        CheckCase{"ShortestSide", {"-o", "a.pdf", "--size", "1511x16", "--page-width", "100"}, "", ""},
        CheckCase{"BelowTheShortestSide",
                  {"-o", "a.pdf", "--size", "1512x16", "--page-width", "100"},
                  "",
                  kPageSides}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace axo::cli
