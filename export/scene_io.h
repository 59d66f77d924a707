// Scene files as settings, for both programs: the renderer's --scene and --save-scene and the
// desktop's Open scene and Save scene. Every value goes through the one settings table; a scene
// can set nothing but settings (no file names, no commands).
#pragma once

#include <string>

#include "scene/settings.h"

namespace axo {

// Sets every setting of the scene file in settings, line by line: "" or the error of the first
// wrong line, "FILE:LINE: what" ("FILE: what" when the file cannot be read or is not a scene). A
// name that is no setting is quoted, so that "output = a.png" reads as a name a scene cannot
// hold. On an error, settings may hold part of the file.
std::string LoadScene(const std::string& path, Settings& settings);

// Writes every setting in the table's order; an unset one (y2 derived, no hidden colour) as
// a comment line, so that reading the file back gives the same settings. "" or the error, also
// when a value could not be read back (a line break, a '#').
[[nodiscard]] std::string SaveScene(const Settings& settings, const std::string& path);

}  // namespace axo
