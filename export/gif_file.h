// An endless animated GIF of equally sized rasters, one frame each, with one palette of the
// colours they use (at most 256).
#pragma once

#include <string>
#include <vector>

#include "view/draw3d.h"

namespace axo {

inline constexpr int kMinGifDelayMs = 10;
inline constexpr int kMaxGifDelayMs = 655350;

// Writes the frames in order, delayMs between them (GIF counts hundredths of a second:
// rounded to the nearest ten milliseconds). The frames are encoded on up to `threads` threads,
// the file the same whatever their number. Returns "" or an English error text naming the file.
[[nodiscard]] std::string WriteGifFile(const std::vector<const TDraw3D*>& frames, int delayMs,
                                       const std::string& path, int threads = 1);

}  // namespace axo
