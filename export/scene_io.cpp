#include "export/scene_io.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "export/scene_file.h"

namespace axo {

std::string LoadScene(const std::string& path, Settings& settings) {
  const SceneRead read = ReadSceneFile(path);
  if (!read.Error.empty()) return read.Error;
  const auto names = SettingNames();
  for (const SceneLine& line : read.Lines) {
    const std::string at = path + ":" + std::to_string(line.Line) + ": ";
    const bool known = std::find(names.begin(), names.end(), line.Name) != names.end();
    if (!known) return at + "unknown name '" + line.Name + "'";
    if (std::string error = SetSetting(settings, line.Name, line.Value); !error.empty()) return at + error;
  }
  return {};
}

std::string SaveScene(const Settings& settings, const std::string& path) {
  std::vector<std::pair<std::string, std::optional<std::string>>> lines;
  for (const std::string_view name : SettingNames()) {
    lines.emplace_back(std::string(name), FormatSetting(settings, name));
  }
  return WriteSceneFile(lines, path);
}

}  // namespace axo
