// Scene files on the command line: --scene reads settings under those of the command line,
// --save-scene writes the settings a command describes. Every value goes through the one
// settings table; a scene can set nothing but settings (no file names, no commands).
#pragma once

#include <string>

#include "scene/settings.h"

namespace axo::cli {

// Sets every setting of the scene file in settings: "" or the error, "FILE:LINE: what".
std::string LoadScene(const std::string& path, Settings& settings);

// Writes every setting in the table's order; an unset one (y2 derived, no hidden colour) as
// a comment line, so that reading the file back gives the same settings. "" or the error.
std::string SaveScene(const Settings& settings, const std::string& path);

}  // namespace axo::cli
