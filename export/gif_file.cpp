#include "export/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <string_view>
#include <thread>

#include "export/file_output.h"

namespace axo {
namespace {

uint32_t ColourKey(const uint8_t* bgr) {
  return bgr[0] | bgr[1] << 8 | static_cast<uint32_t>(bgr[2]) << 16;
}

// The colours of a frame in the order they are first met, at most 257 (one too many).
std::vector<uint32_t> FrameColours(const TDraw3D& frame) {
  std::vector<uint32_t> keys;
  uint32_t lastKey = ColourKey(frame.ScanLine(0));
  keys.push_back(lastKey);
  for (int32_t y = 0; y < frame.ImageHeight(); ++y) {
    const uint8_t* row = frame.ScanLine(y);
    for (int32_t x = 0; x < frame.ImageWidth(); ++x) {
      const uint32_t key = ColourKey(row + 3 * x);
      if (key == lastKey) continue;
      lastKey = key;
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
      keys.push_back(key);
      if (keys.size() > 256) return keys;
    }
  }
  return keys;
}

// giflib hands the encoded bytes here.
int Collect(GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
  return count;
}

// The palette as giflib wants it: a power of two of entries, at least 2.
std::vector<GifColorType> PaletteColours(const std::vector<uint32_t>& keys) {
  size_t size = 2;
  while (size < keys.size()) size *= 2;
  std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
  for (size_t k = 0; k < keys.size(); ++k) {
    colours[k] = {static_cast<GifByteType>(keys[k] >> 16), static_cast<GifByteType>(keys[k] >> 8),
                  static_cast<GifByteType>(keys[k])};
  }
  return colours;
}

// The image block of one frame (descriptor and compressed pixels), as giflib encodes it in a
// file of its own with the same palette: frames are independent, so they can be encoded side
// by side and put together in order. False when giflib fails.
bool EncodeFrame(const TDraw3D& frame, const std::vector<uint32_t>& keys, std::string& block) {
  const int width = frame.ImageWidth(), height = frame.ImageHeight();
  std::vector<GifColorType> colours = PaletteColours(keys);
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, Collect, &error);
  if (gif == nullptr) return false;
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
  const size_t imageStart = bytes.size();
  ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  uint32_t lastKey = ~0u;
  GifPixelType lastIndex = 0;
  for (int y = 0; ok && y < height; ++y) {
    const uint8_t* pixels = frame.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t key = ColourKey(pixels + 3 * x);
      if (key != lastKey) {
        lastKey = key;
        lastIndex = static_cast<GifPixelType>(std::find(keys.begin(), keys.end(), key) - keys.begin());
      }
      row[x] = lastIndex;
    }
    ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  // Everything after the palette, less the file's closing ';'.
  if (!ok || bytes.size() < imageStart + 1) return false;
  block.assign(bytes, imageStart, bytes.size() - imageStart - 1);
  return true;
}

void PutLe16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string WriteGifFile(const std::vector<const TDraw3D*>& frames, int delayMs, const std::string& path,
                         int threads) {
  if (frames.empty()) return WriteFailure("GIF", path, "there are no frames", 0);
  const int32_t width = frames[0]->ImageWidth(), height = frames[0]->ImageHeight();
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    return WriteFailure("GIF", path, "the picture size does not fit a GIF", 0);
  }
  for (const TDraw3D* frame : frames) {
    if (frame->ImageWidth() != width || frame->ImageHeight() != height) {
      return WriteFailure("GIF", path, "the frames differ in size", 0);
    }
  }
  const size_t count = frames.size();
  const int workers = std::clamp(threads, 1, static_cast<int>(count));
  // Runs job(k) for every frame on the workers, each taking the next frame not yet taken.
  const auto forEachFrame = [&](const auto& job) {
    std::atomic<size_t> next{0};
    std::vector<std::exception_ptr> failures(count);
    const auto work = [&] {
      for (size_t k; (k = next.fetch_add(1)) < count;) {
        try {
          job(k);
        } catch (...) {
          failures[k] = std::current_exception();
        }
      }
    };
    {
      std::vector<std::jthread> helpers;
      for (int t = 1; t < workers; ++t) helpers.emplace_back(work);
      work();
    }
    for (const std::exception_ptr& failure : failures) {
      if (failure) std::rethrow_exception(failure);
    }
  };

  // One palette: the colours of all frames in the order they are first met.
  std::vector<std::vector<uint32_t>> frameKeys(count);
  forEachFrame([&](size_t k) { frameKeys[k] = FrameColours(*frames[k]); });
  std::vector<uint32_t> keys;
  for (const std::vector<uint32_t>& own : frameKeys) {
    for (const uint32_t key : own) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
  }
  if (keys.size() > 256) return WriteFailure("GIF", path, "more than 256 colours", 0);

  std::vector<std::string> blocks(count);
  std::vector<char> encoded(count, 0);
  forEachFrame([&](size_t k) { encoded[k] = EncodeFrame(*frames[k], keys, blocks[k]); });
  if (std::find(encoded.begin(), encoded.end(), 0) != encoded.end()) {
    return WriteFailure("GIF", path, "the encoder failed", 0);
  }

  OutputFile file("GIF", path);
  std::string& out = file.Buffer();
  const std::vector<GifColorType> colours = PaletteColours(keys);
  int bits = 1;
  while ((size_t{1} << bits) < colours.size()) ++bits;
  out.append("GIF89a");
  PutLe16(out, static_cast<unsigned>(width));
  PutLe16(out, static_cast<unsigned>(height));
  out.push_back(static_cast<char>(0x80 | 7 << 4 | (bits - 1)));  // global palette, 8-bit colour resolution
  out.push_back(0);                                              // background: the first colour
  out.push_back(0);                                              // square pixels
  for (const GifColorType& c : colours)
    out.append({static_cast<char>(c.Red), static_cast<char>(c.Green), static_cast<char>(c.Blue)});
  // The application block that makes viewers loop for ever (a count of 0).
  out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  // Each frame: its delay in hundredths of a second, left in place for the next one.
  const unsigned delay =
      static_cast<unsigned>((std::clamp(delayMs, kMinGifDelayMs, kMaxGifDelayMs) + 5) / 10);
  for (const std::string& block : blocks) {
    out.append("\x21\xF9\x04\x04", 4);
    PutLe16(out, delay);
    out.append("\x00\x00", 2);
    out.append(block);
    file.MaybeFlush();
  }
  out.push_back(';');
  return file.Finish();
}

}  // namespace axo
