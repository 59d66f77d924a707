#include "export/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "export/file_output.h"

namespace axo {
namespace {

uint32_t ColourKey(const uint8_t* bgr) {
  return bgr[0] | bgr[1] << 8 | static_cast<uint32_t>(bgr[2]) << 16;
}

// giflib hands the encoded bytes here.
int Collect(GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
  return count;
}

// Maps the rasters' colours to palette indices, in the order they are first met.
class Palette {
 public:
  // False when there are more than 256 colours.
  bool Index(const TDraw3D& frame, std::vector<GifPixelType>& pixels) {
    const int32_t width = frame.ImageWidth();
    pixels.resize(static_cast<size_t>(width) * frame.ImageHeight());
    GifPixelType* out = pixels.data();
    uint32_t lastKey = ColourKey(frame.ScanLine(0));
    int lastIndex = Find(lastKey);
    if (lastIndex < 0) return false;
    for (int32_t y = 0; y < frame.ImageHeight(); ++y) {
      const uint8_t* row = frame.ScanLine(y);
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t key = ColourKey(row + 3 * x);
        if (key != lastKey) {
          lastKey = key;
          lastIndex = Find(key);
          if (lastIndex < 0) return false;
        }
        *out++ = static_cast<GifPixelType>(lastIndex);
      }
    }
    return true;
  }
  const std::vector<uint32_t>& Keys() const { return keys_; }

 private:
  int Find(uint32_t key) {
    const auto at = std::find(keys_.begin(), keys_.end(), key);
    if (at != keys_.end()) return static_cast<int>(at - keys_.begin());
    if (keys_.size() == 256) return -1;
    keys_.push_back(key);
    return static_cast<int>(keys_.size()) - 1;
  }
  std::vector<uint32_t> keys_;
};

// Encodes the frames with the palette that holds all their colours; false when giflib fails.
bool Encode(const std::vector<const TDraw3D*>& frames, Palette& palette, int width, int height,
            int delayCentiseconds, std::string& out) {
  const std::vector<uint32_t> keys = palette.Keys();
  int size = 2;  // giflib wants a power of two, at least 2
  while (size < static_cast<int>(keys.size())) size *= 2;
  std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
  for (size_t k = 0; k < keys.size(); ++k) {
    colours[k] = {static_cast<GifByteType>(keys[k] >> 16), static_cast<GifByteType>(keys[k] >> 8),
                  static_cast<GifByteType>(keys[k])};
  }
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Collect, &error);
  if (gif == nullptr) return false;
  ColorMapObject* map = GifMakeMapObject(size, colours.data());
  bool ok = map != nullptr;
  EGifSetGifVersion(gif, true);
  ok = ok && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
  // The application block that makes viewers loop for ever (a count of 0).
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif, sizeof kLoopName, kLoopName) == GIF_OK &&
       EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_OK &&
       EGifPutExtensionTrailer(gif) == GIF_OK;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delayCentiseconds;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  std::vector<GifPixelType> pixels;
  for (const TDraw3D* frame : frames) {
    ok = ok && palette.Index(*frame, pixels) &&
         EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y) {
      ok = EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data()) + static_cast<size_t>(y) * width,
                       width) == GIF_OK;
    }
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  return ok;
}

}  // namespace

std::string WriteGifFile(const std::vector<const TDraw3D*>& frames, int delayMs, const std::string& path) {
  if (frames.empty()) return WriteFailure("GIF", path, "there are no frames", 0);
  const int32_t width = frames[0]->ImageWidth(), height = frames[0]->ImageHeight();
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    return WriteFailure("GIF", path, "the picture size does not fit a GIF", 0);
  }
  Palette palette;
  std::vector<GifPixelType> pixels;  // a first pass gathers the colours of all frames
  for (const TDraw3D* frame : frames) {
    if (frame->ImageWidth() != width || frame->ImageHeight() != height) {
      return WriteFailure("GIF", path, "the frames differ in size", 0);
    }
    if (!palette.Index(*frame, pixels)) return WriteFailure("GIF", path, "more than 256 colours", 0);
  }
  const int delay = (std::clamp(delayMs, kMinGifDelayMs, kMaxGifDelayMs) + 5) / 10;
  OutputFile file("GIF", path);
  if (!Encode(frames, palette, width, height, delay, file.Buffer())) {
    return WriteFailure("GIF", path, "the encoder failed", 0);
  }
  return file.Finish();
}

}  // namespace axo
