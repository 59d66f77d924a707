// The text layer on outside input: arbitrary bytes read as a font file and arbitrary bytes
// laid out as text with it (or with the default font when no font bytes follow), at any size,
// anchor and angle, then filled into a small raster and written as SVG and PDF. A font must
// load or be refused with an error; nothing may crash or touch memory outside the raster.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/font.h"
#include "text/text_layout.h"
#include "text/text_raster.h"
#include "text/text_vector.h"

namespace {

constexpr int kWidth = 48, kHeight = 32, kStride = 3 * kWidth + 4, kGuard = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  // Six bytes of settings, then the text, then the font.
  const size_t textLength = std::min<size_t>(data[0] | data[1] << 8, size - 6);
  axo::TextStyle style;
  style.SizePx = data[2] == 255 ? 0 : 1 + data[2] / 2.0;  // 1 to 128 pixels, or none
  style.AngleDegrees = (data[3] - 128) * 3.75;
  style.Horizontal = static_cast<axo::HorizontalAnchor>(data[4] % 3);
  style.Vertical = static_cast<axo::VerticalAnchor>(data[4] / 3 % 4);
  const axo::PathPoint anchor{(data[5] & 15) * 4.0 - 8, (data[5] >> 4) * 3.0 - 8};
  const std::string_view text(reinterpret_cast<const char*>(data + 6), textLength);
  const std::vector<uint8_t> fontBytes(data + 6 + textLength, data + size);

  const axo::FontLoad load =
      fontBytes.empty() ? axo::SharedFont() : axo::LoadFontBytes(fontBytes, "fuzz.ttf");
  if (load.Loaded == nullptr) {
    if (load.Error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const axo::TextExtent extent = axo::MeasureText(*load.Loaded, text, style.SizePx);
  const axo::LaidOutText laid = axo::LayOutText(*load.Loaded, text, style, anchor);
  if (laid.HasInk != extent.HasInk) std::abort();  // both see the same glyphs

  std::vector<uint8_t> bytes(2 * kGuard + kStride * kHeight, 0x5A);
  axo::FillText({bytes.data() + kGuard, kWidth, kHeight, kStride}, laid, 10, 20, 30);
  for (size_t k = 0; k < bytes.size(); ++k) {
    const bool inside = k >= kGuard && k < kGuard + kStride * kHeight && (k - kGuard) % kStride < 3 * kWidth;
    if (!inside && bytes[k] != 0x5A) std::abort();
  }
  std::string vector;
  axo::AppendSvgText(vector, laid, 1, 2, 3);
  axo::AppendPdfText(vector, laid, 1, 2, 3);
  return 0;
}
