/*
 * Collects a raster's distinct colours in the order they are first met.
 */
#include "export/colour_keys.h"

namespace axo {

std::vector<uint32_t> FirstColours(const TDraw3D& draw, size_t limit) {
  std::vector<uint32_t> keys;
  const int32_t width = draw.ImageWidth();
  // The first pixel's colour goes in at once, so the loop skips it as a repeat of lastKey.
  uint32_t lastKey = ColourKey(draw.ScanLine(0));
  keys.push_back(lastKey);
  for (int32_t y = 0; y < draw.ImageHeight(); ++y) {
    const uint8_t* row = draw.ScanLine(y);
    for (int32_t x = 0; x < width;) {
      const uint8_t* p = row + 3 * x;
      // EightAlike's loads cover bytes 0 to 23, exactly eight pixels, so x + 8 <= width keeps them
      // inside the row.
      x += x + 8 <= width && EightAlike(p) ? 8 : 1;
      const uint32_t key = ColourKey(p);
      if (key == lastKey) continue;
      lastKey = key;
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
      keys.push_back(key);
      if (keys.size() > limit) return keys;
    }
  }
  return keys;
}

}  // namespace axo
