// The colours of a raster as numbers, for the formats with a palette (PNG of few colours, GIF):
// what the encoders share to find a picture's colours and each pixel's index.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "view/draw3d.h"

namespace axo {

// A pixel of the raster (blue, green, red) as one number: red in the high byte.
inline uint32_t ColourKey(const uint8_t* bgr) {
  return bgr[0] | bgr[1] << 8 | static_cast<uint32_t>(bgr[2]) << 16;
}
inline uint8_t KeyRed(uint32_t key) {
  return static_cast<uint8_t>(key >> 16);
}
inline uint8_t KeyGreen(uint32_t key) {
  return static_cast<uint8_t>(key >> 8);
}
inline uint8_t KeyBlue(uint32_t key) {
  return static_cast<uint8_t>(key);
}
// The pixel of a key, back into the raster.
inline void StoreColourKey(uint32_t key, uint8_t* bgr) {
  bgr[0] = KeyBlue(key);
  bgr[1] = KeyGreen(key);
  bgr[2] = KeyRed(key);
}

// The eight pixels from p on have one colour: each pixel equals the next. Most of a picture is
// its background, passed over eight pixels at a time.
inline bool EightAlike(const uint8_t* p) {
  const auto load = [](const uint8_t* at) {
    uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
  };
  return load(p) == load(p + 3) && load(p + 8) == load(p + 11) && load(p + 13) == load(p + 16);
}

// The raster's colours in the order they are first met, row by row; it stops at limit + 1
// colours, one too many.
std::vector<uint32_t> FirstColours(const TDraw3D& draw, size_t limit);

// The position of key among keys, which holds it; the last pixel's answer is kept, since
// neighbours mostly share a colour.
class PaletteIndex {
 public:
  explicit PaletteIndex(const std::vector<uint32_t>& keys) : keys_(keys) {}
  unsigned Of(uint32_t key) {
    if (key != lastKey_) {
      lastKey_ = key;
      lastIndex_ = static_cast<unsigned>(std::find(keys_.begin(), keys_.end(), key) - keys_.begin());
    }
    return lastIndex_;
  }

 private:
  const std::vector<uint32_t>& keys_;
  uint32_t lastKey_ = ~0u;  // no colour: a key has 24 bits
  unsigned lastIndex_ = 0;
};

}  // namespace axo
