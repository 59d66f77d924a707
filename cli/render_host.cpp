#include "cli/render_host.h"

#include <charconv>

namespace axo::cli {
namespace {

// to_chars with a precision formats as printf's "%.17g" does, without the locale and
// without parsing a format for every number.
void AppendReal(std::string& line, double value) {
  char text[32];
  line.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr);
}

void AppendInt(std::string& line, int value) {
  char text[16];
  line.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

void RenderHost::SampleTaken(const SampleInfo& sample) {
  if (points_ == nullptr) return;
  line_.clear();  // keeps its capacity: one allocation for the whole run
  if (Surface > 0) {
    AppendInt(line_, Surface);
    line_ += ',';
  }
  AppendInt(line_, sample.Sweep);
  line_ += ',';
  AppendInt(line_, sample.Curve);
  line_ += ',';
  AppendInt(line_, sample.Index);
  for (const double value : {sample.R, sample.S, sample.X, sample.Y, sample.Z}) {
    line_ += ',';
    AppendReal(line_, value);
  }
  line_ += '\n';
  std::fwrite(line_.data(), 1, line_.size(), points_);
}

}  // namespace axo::cli
