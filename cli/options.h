// The command line of axosurf-render: one option per field of the control panel, with the
// panel's texts as defaults, and the outputs.
#pragma once

#include <string>

#include "sweep/sweep.h"

namespace axo::cli {

struct RenderOptions {
  FieldTexts Fields;
  bool Y2Given = false;  // otherwise the upper edge is derived from the other three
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
