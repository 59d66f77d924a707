// Scene files as settings, for both programs: the renderer's --scene and --save-scene and the
// desktop's Open scene and Save scene. Every value goes through the one settings table; a scene
// can set nothing but settings (no file names, no commands).
#pragma once

#include <string>

#include "scene/settings.h"

namespace axo {

// How a line whose name is no setting is reported. The renderer quotes the name, so that
// "output = a.png" reads as a name a scene cannot hold; the desktop program shows the settings
// table's own text.
enum class UnknownSceneName {
  Quoted,     // "FILE:LINE: unknown name 'zoom'"
  AsSetting,  // "FILE:LINE: zoom: unknown setting"
};

// Sets every setting of the scene file in settings: "" or the error, "FILE:LINE: what" ("FILE:
// what" when the file cannot be read or is not a scene). On an error, settings may hold part of
// the file.
std::string LoadScene(const std::string& path, Settings& settings,
                      UnknownSceneName unknown = UnknownSceneName::Quoted);

// Writes every setting in the table's order; an unset one (y2 derived, no hidden colour) as
// a comment line, so that reading the file back gives the same settings. "" or the error.
[[nodiscard]] std::string SaveScene(const Settings& settings, const std::string& path);

}  // namespace axo
