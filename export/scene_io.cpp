#include "export/scene_io.h"

#include <optional>
#include <utility>
#include <vector>

#include "export/scene_file.h"

namespace axo {

std::string LoadScene(const std::string& path, Settings& settings) {
  // Each line is set as it is read, so the first wrong line ends the reading.
  return ReadSceneFile(path,
                       [&settings](const SceneLine& line) {
                         const SettingInfo* setting = FindSetting(line.Name);
                         if (setting == nullptr) return "unknown name '" + line.Name + "'";
                         return SetSetting(settings, *setting, line.Value);
                       })
      .Error;
}

std::string SaveScene(const Settings& settings, const std::string& path) {
  std::vector<std::pair<std::string, std::optional<std::string>>> lines;
  for (const std::string_view name : SettingNames()) {
    lines.emplace_back(std::string(name), FormatSetting(settings, name));
  }
  return WriteSceneFile(lines, path);
}

}  // namespace axo
