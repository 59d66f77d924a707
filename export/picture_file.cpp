#include "export/picture_file.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "export/atomic_file.h"
#include "export/file_output.h"

namespace axo {
namespace {

// The fastest zlib level, without row filters: on sparse lines the stronger settings save a
// few kilobytes and cost many times the time.
constexpr int kPngCompressionLevel = 1;

std::string FailureText(const std::string& path, const char* what, int error) {
  std::string text = "cannot write picture file \"" + path + "\": " + what;
  if (error != 0) text += std::string(": ") + std::strerror(error);
  return text;
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  PutLe16(out, v & 0xFFFFu);
  PutLe16(out, v >> 16);
}

constexpr uint32_t kBmpHeaderSize = 14 + 40;

// Rows of blue, green, red, each padded with zeros to a multiple of four bytes.
uint64_t BmpRowBytes(int32_t width) {
  return (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
}

// Bottom-up rows; the raster's file size fits (BmpFileSize).
std::vector<uint8_t> EncodeBmp(const TDraw3D& draw) {
  const uint32_t width = static_cast<uint32_t>(draw.ImageWidth());
  const uint32_t height = static_cast<uint32_t>(draw.ImageHeight());
  const uint32_t rowBytes = width * 3;
  const uint32_t paddedRow = static_cast<uint32_t>(BmpRowBytes(draw.ImageWidth()));
  const uint32_t imageSize = paddedRow * height;
  const uint32_t headerSize = kBmpHeaderSize;
  std::vector<uint8_t> out;
  out.reserve(headerSize + imageSize);
  out.push_back('B');
  out.push_back('M');
  PutLe32(out, headerSize + imageSize);
  PutLe32(out, 0);  // reserved
  PutLe32(out, headerSize);
  PutLe32(out, 40);  // BITMAPINFOHEADER
  PutLe32(out, width);
  PutLe32(out, height);  // positive: bottom-up
  PutLe16(out, 1);       // planes
  PutLe16(out, 24);      // bits per pixel
  PutLe32(out, 0);       // no compression
  PutLe32(out, imageSize);
  PutLe32(out, 3780);  // 96 pixels per inch, in pixels per metre
  PutLe32(out, 3780);
  PutLe32(out, 0);  // colours used
  PutLe32(out, 0);  // important colours
  for (int32_t y = draw.ImageHeight() - 1; y >= 0; --y) {
    const uint8_t* row = draw.ScanLine(y);
    out.insert(out.end(), row, row + rowBytes);
    out.insert(out.end(), paddedRow - rowBytes, 0);
  }
  return out;
}

// Top-down rows of red, green, blue after a text header.
std::vector<uint8_t> EncodePpm(const TDraw3D& draw) {
  const int32_t width = draw.ImageWidth();
  const int32_t height = draw.ImageHeight();
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  out.reserve(header.size() + static_cast<size_t>(width) * height * 3);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = draw.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      out.push_back(row[3 * x + 2]);
      out.push_back(row[3 * x + 1]);
      out.push_back(row[3 * x]);
    }
  }
  return out;
}

// The pixels of a picture with at most 256 colours as palette indices of the smallest bit
// depth, rows packed most significant bits first. The sweep draws red on white, so this
// gives a 1-bit image: a twenty-fourth of the bytes that zlib would otherwise compress.
struct IndexedPixels {
  std::vector<png_color> Palette;
  int BitDepth = 8;
  size_t RowBytes = 0;
  std::vector<uint8_t> Rows;
};

uint32_t ColourKey(const uint8_t* bgr) {
  return bgr[0] | bgr[1] << 8 | static_cast<uint32_t>(bgr[2]) << 16;
}

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The eight pixels from p on have one colour: each pixel equals the next. Most of a picture
// is its background, passed over eight pixels at a time.
bool EightAlike(const uint8_t* p) {
  return Load64(p) == Load64(p + 3) && Load64(p + 8) == Load64(p + 11) && Load64(p + 13) == Load64(p + 16);
}

// False when the picture has more than 256 colours.
bool IndexPixels(const TDraw3D& draw, IndexedPixels& out) {
  std::vector<uint32_t> keys;
  const int32_t width = draw.ImageWidth();
  const int32_t height = draw.ImageHeight();
  uint32_t lastKey = ColourKey(draw.ScanLine(0));
  keys.push_back(lastKey);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = draw.ScanLine(y);
    for (int32_t x = 0; x < width;) {
      const uint8_t* p = row + 3 * x;
      x += x + 8 <= width && EightAlike(p) ? 8 : 1;
      const uint32_t key = ColourKey(p);
      if (key == lastKey) continue;
      lastKey = key;
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
      if (keys.size() == 256) return false;
      keys.push_back(key);
    }
  }
  out.BitDepth = keys.size() <= 2 ? 1 : keys.size() <= 4 ? 2 : keys.size() <= 16 ? 4 : 8;
  for (const uint32_t key : keys) {
    out.Palette.push_back(
        {static_cast<png_byte>(key >> 16), static_cast<png_byte>(key >> 8), static_cast<png_byte>(key)});
  }
  out.RowBytes = (static_cast<size_t>(width) * out.BitDepth + 7) / 8;
  out.Rows.resize(out.RowBytes * height);
  const int depth = out.BitDepth;
  lastKey = keys[0];
  unsigned lastIndex = 0;
  unsigned runIndex = 0;  // runByte is a byte of pixels of this index
  uint8_t runByte = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = draw.ScanLine(y);
    uint8_t* packed = out.Rows.data() + out.RowBytes * y;
    unsigned bits = 0;  // pending indices, the oldest in the highest bits
    int pending = 0;    // how many bits are pending
    for (int32_t x = 0; x < width;) {
      const uint8_t* p = row + 3 * x;
      // Eight alike from a multiple of eight fill whole bytes: none are pending.
      const bool eight = x % 8 == 0 && x + 8 <= width && EightAlike(p);
      const uint32_t key = ColourKey(p);
      if (key != lastKey) {
        lastKey = key;
        lastIndex = static_cast<unsigned>(std::find(keys.begin(), keys.end(), key) - keys.begin());
      }
      if (eight) {
        if (runIndex != lastIndex) {
          runIndex = lastIndex;
          runByte = 0;
          for (int shift = 0; shift < 8; shift += depth)
            runByte = static_cast<uint8_t>(runByte | runIndex << shift);
        }
        std::memset(packed, runByte, static_cast<size_t>(depth));
        packed += depth;
        x += 8;
        continue;
      }
      ++x;
      bits = bits << depth | lastIndex;
      pending += depth;
      if (pending == 8) {
        *packed++ = static_cast<uint8_t>(bits);
        bits = 0;
        pending = 0;
      }
    }
    if (pending > 0) *packed = static_cast<uint8_t>(bits << (8 - pending));
  }
  return true;
}

[[noreturn]] void PngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Writes indexed pixels when given, otherwise the raster's own rows as RGB. libpng reports
// errors by longjmp, so nothing here creates a C++ object after the setjmp.
bool EncodePng(const TDraw3D& draw, const IndexedPixels* indexed, std::FILE* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, kPngCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  const png_uint_32 width = static_cast<png_uint_32>(draw.ImageWidth());
  const png_uint_32 height = static_cast<png_uint_32>(draw.ImageHeight());
  if (indexed != nullptr) {
    png_set_IHDR(png, info, width, height, indexed->BitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_PLTE(png, info, indexed->Palette.data(), static_cast<int>(indexed->Palette.size()));
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, indexed->Rows.data() + indexed->RowBytes * y);
  } else {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_set_bgr(png);  // the raster holds blue, green, red
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, draw.ScanLine(static_cast<int32_t>(y)));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<uint32_t> BmpFileSize(int32_t width, int32_t height) {
  const uint64_t size =
      kBmpHeaderSize + BmpRowBytes(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
  if (size > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(size);
}

std::optional<PictureFormat> PictureFormatFor(std::string_view path) {
  if (EndsWithNoCase(path, ".png")) return PictureFormat::Png;
  if (EndsWithNoCase(path, ".bmp")) return PictureFormat::Bmp;
  if (EndsWithNoCase(path, ".ppm")) return PictureFormat::Ppm;
  return std::nullopt;
}

std::string WritePictureFile(const TDraw3D& draw, const std::string& path) {
  const std::optional<PictureFormat> format = PictureFormatFor(path);
  if (!format) return FailureText(path, "the name does not end in .png, .bmp or .ppm", 0);
  if (draw.ImageWidth() <= 0 || draw.ImageHeight() <= 0) return FailureText(path, "the picture is empty", 0);
  if (*format == PictureFormat::Bmp && !BmpFileSize(draw.ImageWidth(), draw.ImageHeight())) {
    return FailureText(path, "the picture is too large for a BMP file, whose size must stay below 4 GiB", 0);
  }

  std::vector<uint8_t> bytes;
  if (*format == PictureFormat::Bmp) bytes = EncodeBmp(draw);
  if (*format == PictureFormat::Ppm) bytes = EncodePpm(draw);
  IndexedPixels indexed;
  const bool paletted = *format == PictureFormat::Png && IndexPixels(draw, indexed);

  AtomicFile file(path);
  if (!file.IsOpen()) return FailureText(path, "cannot open", file.OpenError());
  errno = 0;
  bool written;
  if (*format == PictureFormat::Png) {
    written = EncodePng(draw, paletted ? &indexed : nullptr, file.Stream());
  } else {
    written = std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) == bytes.size();
  }
  const int error = errno;
  if (!written) return FailureText(path, "write failed", error);
  if (const int commitError = file.Commit(); commitError != 0) {
    return FailureText(path, "write failed", commitError);
  }
  return {};
}

}  // namespace axo
