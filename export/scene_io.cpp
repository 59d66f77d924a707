#include "export/scene_io.h"

#include <optional>
#include <utility>
#include <vector>

#include "export/scene_file.h"

namespace axo {

std::string LoadScene(const std::string& path, Settings& settings) {
  // Each line is set as it is read, so the first wrong line ends the reading. Before the first
  // section the names set the picture and its first surface; a section starts the next surface.
  Settings* surface = &settings;
  return ReadSceneFile(path,
                       [&settings, &surface](const SceneLine& line) -> std::string {
                         if (line.Name == kSurfaceSection) {
                           surface = &settings.More.emplace_back();
                           return {};
                         }
                         if (line.Name.starts_with('[')) return "unknown section '" + line.Name + "'";
                         const SettingInfo* setting = FindSetting(line.Name);
                         if (setting == nullptr) return "unknown name '" + line.Name + "'";
                         if (surface != &settings && setting->Scope == SettingScope::Picture) {
                           return "'" + line.Name + "' sets the whole picture: it belongs before the first " +
                                  std::string(kSurfaceSection);
                         }
                         return SetSetting(*surface, *setting, line.Value);
                       })
      .Error;
}

namespace {

using SceneLines = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The lines of one surface's settings (or of the picture's and its first surface's): every one
// of the scope in the table's order, those of filled surfaces only when set.
void AddLines(const Settings& settings, bool surfaceOnly, SceneLines& lines) {
  for (const SettingInfo& setting : SettingTable()) {
    if (surfaceOnly && setting.Scope != SettingScope::Surface) continue;
    if (setting.OnlyWhenSet && FormatSetting(settings, setting) == FormatSetting(Settings{}, setting))
      continue;
    lines.emplace_back(std::string(setting.Name), FormatSetting(settings, setting));
  }
}

}  // namespace

std::string SaveScene(const Settings& settings, const std::string& path) {
  SceneLines lines;
  AddLines(settings, false, lines);
  for (const Settings& surface : settings.More) {
    lines.emplace_back(std::string(kSurfaceSection), std::nullopt);
    AddLines(surface, true, lines);
  }
  return WriteSceneFile(lines, path);
}

}  // namespace axo
