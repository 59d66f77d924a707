// Scene files: UTF-8 text, one "name = value" per line, '#' starting a comment line (a comment
// stands on a line of its own: no value holds a '#'), and section lines in brackets, such as
// "[surface]", which start a part of the file whose names are counted apart from the others. Only the lines
// are read and written here; what a name means is the settings table's business. A scene is data: nothing in
// it can name a file to write or a command to run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace axo {

struct SceneLine {
  std::string Name;  // a section line's name is its text, brackets included, with no value
  std::string Value;
  int Line = 0;  // from 1
};

struct SceneRead {
  std::vector<SceneLine> Lines;
  std::string Error;  // "" or "FILE:LINE: what" ("FILE: what" when no line is to blame)
};

// The largest scene file read: a scene is a few hundred bytes, anything near this is not one.
inline constexpr size_t kMaxSceneFileBytes = 1 << 20;

// What is wrong with a line's setting, "" when nothing is (e.g. a name that is no setting): the
// reading stops at the first line that is wrong in any way, so errors come in the file's order.
using SceneLineCheck = std::function<std::string(const SceneLine&)>;

// Reads the lines in order, each passed to check when one is given; a name given twice in one
// part of the file is an error. Reading stops at the first error, and Lines is then empty.
SceneRead ReadSceneFile(const std::string& path, const SceneLineCheck& check = nullptr);
// The same, from text already read; path only names it in errors.
SceneRead ParseSceneText(const std::string& text, const std::string& path,
                         const SceneLineCheck& check = nullptr);

// "" when the value can be stored on a line of its own and read back the same, otherwise
// why not (a line break, a control character, a '#', spaces at either end, not UTF-8).
std::string SceneValueProblem(const std::string& value);

// Writes the settings in the given order under a comment line, atomically; one without a
// value as the comment "# name is not set", a section line (its name in brackets) as it is. Returns "" or an
// English error text naming the file.
[[nodiscard]] std::string WriteSceneFile(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& settings, const std::string& path);
// The same with every setting given a value.
[[nodiscard]] std::string WriteSceneFile(const std::vector<std::pair<std::string, std::string>>& settings,
                                         const std::string& path);

}  // namespace axo
