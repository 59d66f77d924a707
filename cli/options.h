// The command line of axosurf-render: one option per field of the control panel, with the
// panel's texts as defaults, the scene's options and the outputs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scene/settings.h"

namespace axo::cli {

struct RenderOptions {
  Settings Scene;  // fields (with whether y2 was given) and scene options
  // The settings given on the command line, in order (flags as "true"): a scene file read
  // with --scene lies beneath them.
  std::vector<std::pair<std::string, std::string>> SettingsGiven;
  bool SceneFileGiven = false;
  std::string SceneFile;
  bool SaveSceneGiven = false;
  std::string SaveScene;
  bool MeshGiven = false;
  std::string Mesh;         // .obj, .stl or .ply
  int TurntableFrames = 0;  // 0: no animation
  int DelayMs = 80;
  std::optional<double> PageWidthMm;
  bool OutputGiven = false;
  std::string Output;  // picture file
  bool PointsGiven = false;
  std::string Points;  // CSV file
  bool Summary = false;
  bool TimeoutGiven = false;  // otherwise the drawing has no time limit
  std::string Timeout;        // as given
  double TimeoutSeconds = 0;
  bool Help = false;
  bool Version = false;
};

struct ParseResult {
  RenderOptions Options;
  std::string Error;  // "" when the command line is usable
};

ParseResult ParseOptions(int argc, const char* const* argv);

// The --help text.
const char* HelpText();

}  // namespace axo::cli
