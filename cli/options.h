// The command line of axosurf-render: one option per field of the control panel, with the
// panel's texts as defaults, the scene's options and the outputs.
#pragma once

#include <string>

#include "scene/settings.h"

namespace axo::cli {

struct RenderOptions {
  Settings Scene;  // fields (with whether y2 was given) and scene options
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
