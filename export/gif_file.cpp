#include "export/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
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
// by side and put together in order. runs: the frame's runs of palette indices. "" or giflib's
// text of what failed.
std::string EncodeFrame(int width, int height, const std::vector<uint8_t>& runs,
                        const std::vector<uint32_t>& keys, std::string& block) {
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
  size_t at = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width && at + 1 < runs.size(); at += 2) {
      const int count = runs[at] + 1;
      std::fill_n(row.begin() + x, std::min(count, width - x), static_cast<GifPixelType>(runs[at + 1]));
      x += count;
    }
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
  GifAnimation animation;
  for (const TDraw3D* frame : frames) {
    if (std::string error = animation.Add(*frame); !error.empty()) return WriteFailure("GIF", path, error, 0);
  }
  return animation.Write(delayMs, path, threads);
}

uint8_t GifAnimation::IndexOf(uint32_t key) {
  if (const auto it = index_.find(key); it != index_.end()) return it->second;
  if (keys_.size() < 256) {
    keys_.push_back(key);
    return index_[key] = static_cast<uint8_t>(keys_.size() - 1);
  }
  if (!reduce_) {
    tooMany_ = true;
    return 0;
  }
  // Past the palette: the nearest colour in it, from now on.
  size_t best = 0;
  int bestDistance = -1;
  for (size_t k = 0; k < keys_.size(); ++k) {
    const int dr = KeyRed(key) - KeyRed(keys_[k]), dg = KeyGreen(key) - KeyGreen(keys_[k]),
              db = KeyBlue(key) - KeyBlue(keys_[k]);
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) bestDistance = distance, best = k;
  }
  return index_[key] = static_cast<uint8_t>(best);
}

void GifAnimation::Index(const TDraw3D& frame) {
  std::vector<uint8_t>& runs = frames_.emplace_back();
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* row = frame.ScanLine(y);
    uint32_t lastKey = ~0u;
    uint8_t index = 0;
    for (int32_t x = 0; x < width_; ++x) {
      const uint32_t key = ColourKey(row + 3 * x);
      if (key != lastKey) {
        lastKey = key;
        index = IndexOf(key);
        if (tooMany_) return;
      } else if (x > 0 && runs[runs.size() - 2] < 255) {
        ++runs[runs.size() - 2];
        continue;
      }
      runs.push_back(0);
      runs.push_back(index);
    }
  }
}

std::string GifAnimation::Add(const TDraw3D& frame) {
  if (frames_.empty()) {
    width_ = frame.ImageWidth(), height_ = frame.ImageHeight();
    if (width_ <= 0 || height_ <= 0 || width_ > 65535 || height_ > 65535)
      return "the picture size does not fit a GIF";
    if (reduce_ && FirstColours(frame, 256).size() > 256) reduction_.emplace(frame);
  } else if (frame.ImageWidth() != width_ || frame.ImageHeight() != height_) {
    return "the frames differ in size";
  }
  if (tooMany_) {
    frames_.emplace_back();
    return {};
  }
  if (reduction_) {
    TDraw3D reduced = frame;
    reduction_->Apply(reduced);
    Index(reduced);
  } else {
    Index(frame);
  }
  return {};
}

std::string GifAnimation::Write(int delayMs, const std::string& path, int threads) const {
  if (frames_.empty()) return WriteFailure("GIF", path, "there are no frames", 0);
  if (tooMany_) return WriteFailure("GIF", path, "more than 256 colours", 0);
  const size_t count = frames_.size();
  const int workers = std::clamp(threads, 1, static_cast<int>(count));
  // The frames encoded on the workers, each taking the next frame not yet taken.
  std::vector<std::string> blocks(count);
  std::vector<std::string> failures(count);
  {
    std::atomic<size_t> next{0};
    const auto work = [&] {
      for (size_t k; (k = next.fetch_add(1)) < count;) {
        try {
          failures[k] = EncodeFrame(width_, height_, frames_[k], keys_, blocks[k]);
        } catch (const std::bad_alloc&) {
          failures[k] = "out of memory";
        }
      }
    };
    std::vector<std::jthread> helpers;
    for (int t = 1; t < workers; ++t) helpers.emplace_back(work);
    work();
  }
  for (const std::string& failure : failures) {
    if (!failure.empty()) return WriteFailure("GIF", path, "the encoder failed: " + failure, 0);
  }

  OutputFile file("GIF", path);
  if (!file.IsOpen()) return file.Finish();
  std::string& out = file.Buffer();
  const std::vector<GifColorType> colours = PaletteColours(keys_);
  int bits = 1;
  while ((size_t{1} << bits) < colours.size()) ++bits;
  out.append("GIF89a");
  file.PutLe16(static_cast<uint32_t>(width_));
  file.PutLe16(static_cast<uint32_t>(height_));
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
