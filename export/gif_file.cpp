#include "export/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "export/colour_keys.h"
#include "export/file_output.h"

namespace axo {
namespace {

// giflib's handles, closed or freed whatever happens.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    EGifCloseFile(gif, &ignored);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;
struct ColourMapFreer {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMapHandle = std::unique_ptr<ColorMapObject, ColourMapFreer>;

// "giflib: " and giflib's own text of an error code.
std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return std::string("giflib: ") + (text != nullptr ? text : "error " + std::to_string(code));
}

// giflib hands the encoded bytes here. No exception may cross its C frames: memory running out
// is a short write, which giflib reports.
int Collect(GifFileType* gif, const GifByteType* bytes, int count) {
  try {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
  } catch (...) {
    return 0;
  }
}

// The palette as giflib wants it: a power of two of entries, at least 2.
std::vector<GifColorType> PaletteColours(const std::vector<uint32_t>& keys) {
  size_t size = 2;
  while (size < keys.size()) size *= 2;
  std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
  for (size_t k = 0; k < keys.size(); ++k)
    colours[k] = {KeyRed(keys[k]), KeyGreen(keys[k]), KeyBlue(keys[k])};
  return colours;
}

// The image block of one frame (descriptor and compressed pixels), as giflib encodes it in a
// file of its own with the same palette: frames are independent, so they can be encoded side
// by side and put together in order. "" or giflib's text of what failed.
std::string EncodeFrame(const TDraw3D& frame, const std::vector<uint32_t>& keys, std::string& block) {
  const int width = frame.ImageWidth(), height = frame.ImageHeight();
  std::vector<GifColorType> colours = PaletteColours(keys);
  std::vector<GifPixelType> row(static_cast<size_t>(width));
  std::string bytes;
  int error = 0;
  GifHandle gif(EGifOpen(&bytes, Collect, &error));
  if (gif == nullptr) return GifError(error);
  const ColourMapHandle map(GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
  if (map == nullptr) return "giflib: out of memory";
  if (EGifPutScreenDesc(gif.get(), width, height, 8, 0, map.get()) != GIF_OK) return GifError(gif->Error);
  const size_t imageStart = bytes.size();
  if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) != GIF_OK) return GifError(gif->Error);
  PaletteIndex palette(keys);
  for (int y = 0; y < height; ++y) {
    const uint8_t* pixels = frame.ScanLine(y);
    for (int x = 0; x < width; ++x) row[x] = static_cast<GifPixelType>(palette.Of(ColourKey(pixels + 3 * x)));
    if (EGifPutLine(gif.get(), row.data(), width) != GIF_OK) return GifError(gif->Error);
  }
  // Closing writes the rest; it frees the handle whatever it returns.
  if (EGifCloseFile(gif.release(), &error) != GIF_OK) return GifError(error);
  // Everything after the palette, less the file's closing ';'.
  if (bytes.size() < imageStart + 1) return "giflib: the frame is incomplete";
  block.assign(bytes, imageStart, bytes.size() - imageStart - 1);
  return {};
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
  forEachFrame([&](size_t k) { frameKeys[k] = FirstColours(*frames[k], 256); });
  std::vector<uint32_t> keys;
  for (const std::vector<uint32_t>& own : frameKeys) {
    for (const uint32_t key : own) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
  }
  if (keys.size() > 256) return WriteFailure("GIF", path, "more than 256 colours", 0);

  std::vector<std::string> blocks(count);
  std::vector<std::string> failures(count);
  forEachFrame([&](size_t k) { failures[k] = EncodeFrame(*frames[k], keys, blocks[k]); });
  for (const std::string& failure : failures) {
    if (!failure.empty()) return WriteFailure("GIF", path, "the encoder failed: " + failure, 0);
  }

  OutputFile file("GIF", path);
  if (!file.IsOpen()) return file.Finish();
  std::string& out = file.Buffer();
  const std::vector<GifColorType> colours = PaletteColours(keys);
  int bits = 1;
  while ((size_t{1} << bits) < colours.size()) ++bits;
  out.append("GIF89a");
  file.PutLe16(static_cast<uint32_t>(width));
  file.PutLe16(static_cast<uint32_t>(height));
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
    file.PutLe16(delay);
    out.append("\x00\x00", 2);
    out.append(block);
    file.MaybeFlush();
  }
  out.push_back(';');
  return file.Finish();
}

}  // namespace axo
