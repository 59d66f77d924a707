// An endless animated GIF of equally sized rasters, one frame each, with one palette of the
// colours they use (at most 256).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/colour_reduction.h"
#include "view/draw3d.h"

namespace axo {

inline constexpr int kMinGifDelayMs = 10;
inline constexpr int kMaxGifDelayMs = 655350;

// Writes the frames in order, delayMs between them (GIF counts hundredths of a second:
// rounded to the nearest ten milliseconds). The frames are encoded on up to `threads` threads,
// the file the same whatever their number. Returns "" or an English error text naming the file.
[[nodiscard]] std::string WriteGifFile(const std::vector<const TDraw3D*>& frames, int delayMs,
                                       const std::string& path, int threads = 1);

// The same file made as the frames are drawn, one frame at a time: each is kept only as runs of
// palette indices (a few bytes a row where a picture is mostly background), so a long animation
// of large frames needs little memory; the palette keeps the colours in the order they are first
// met, as WriteGifFile's does, so the bytes are the same.
class GifAnimation {
 public:
  // reduce: more colours than a palette holds are brought down to one palette (shaded surfaces):
  // the first frame's reduction when it alone has more than 256, otherwise a colour past the
  // 256th takes the nearest one already in the palette. Without it such frames cannot be written.
  explicit GifAnimation(bool reduce = false) : reduce_(reduce) {}

  // Takes the next frame: "" or why not (its size). Every frame has the first one's size.
  [[nodiscard]] std::string Add(const TDraw3D& frame);

  // Writes the file: "" or an English error text naming it.
  [[nodiscard]] std::string Write(int delayMs, const std::string& path, int threads = 1) const;

 private:
  void Index(const TDraw3D& frame);
  uint8_t IndexOf(uint32_t key);

  bool reduce_;
  int32_t width_ = 0, height_ = 0;
  std::vector<uint32_t> keys_;  // the palette, in the order the colours are first met
  std::unordered_map<uint32_t, uint8_t> index_;
  std::optional<ColourReduction> reduction_;
  bool tooMany_ = false;
  // Each frame: runs of (count - 1, index), row after row; a run does not cross a row's end.
  std::vector<std::vector<uint8_t>> frames_;
};

}  // namespace axo
