#include "export/picture_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "export/colour_keys.h"
#include "export/file_output.h"

namespace axo {
namespace {

// The fastest zlib level, without row filters: on sparse lines the stronger settings save a
// few kilobytes and cost many times the time.
constexpr int kPngCompressionLevel = 1;

std::string FailureText(const std::string& path, std::string_view what) {
  return WriteFailure("picture", path, what, 0);
}

constexpr uint32_t kBmpHeaderSize = 14 + 40;

// Rows of blue, green, red, each padded with zeros to a multiple of four bytes.
uint64_t BmpRowBytes(int32_t width) {
  return (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
}

// Bottom-up rows; the raster's file size fits (BmpFileSize).
void EncodeBmp(const TDraw3D& draw, ByteSink& out) {
  const uint32_t width = static_cast<uint32_t>(draw.ImageWidth());
  const uint32_t height = static_cast<uint32_t>(draw.ImageHeight());
  const uint32_t rowBytes = width * 3;
  const uint32_t paddedRow = static_cast<uint32_t>(BmpRowBytes(draw.ImageWidth()));
  const uint32_t imageSize = paddedRow * height;
  const uint32_t headerSize = kBmpHeaderSize;
  out.Put("BM");
  out.PutLe32(headerSize + imageSize);
  out.PutLe32(0);  // reserved
  out.PutLe32(headerSize);
  out.PutLe32(40);  // BITMAPINFOHEADER
  out.PutLe32(width);
  out.PutLe32(height);  // positive: bottom-up
  out.PutLe16(1);       // planes
  out.PutLe16(24);      // bits per pixel
  out.PutLe32(0);       // no compression
  out.PutLe32(imageSize);
  out.PutLe32(3780);  // 96 pixels per inch, in pixels per metre
  out.PutLe32(3780);
  out.PutLe32(0);  // colours used
  out.PutLe32(0);  // important colours
  for (int32_t y = draw.ImageHeight() - 1; y >= 0; --y) {
    out.Put({reinterpret_cast<const char*>(draw.ScanLine(y)), rowBytes});
    out.Buffer().append(paddedRow - rowBytes, '\0');
    out.MaybeFlush();
  }
}

// Top-down rows of red, green, blue after a text header.
void EncodePpm(const TDraw3D& draw, ByteSink& out) {
  const int32_t width = draw.ImageWidth();
  const int32_t height = draw.ImageHeight();
  out.Put("P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n");
  std::string& bytes = out.Buffer();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = draw.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      bytes.push_back(static_cast<char>(row[3 * x + 2]));
      bytes.push_back(static_cast<char>(row[3 * x + 1]));
      bytes.push_back(static_cast<char>(row[3 * x]));
    }
    out.MaybeFlush();
  }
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

// False when the picture has more than 256 colours.
bool IndexPixels(const TDraw3D& draw, IndexedPixels& out) {
  const std::vector<uint32_t> keys = FirstColours(draw, 256);
  if (keys.size() > 256) return false;
  const int32_t width = draw.ImageWidth();
  const int32_t height = draw.ImageHeight();
  out.BitDepth = keys.size() <= 2 ? 1 : keys.size() <= 4 ? 2 : keys.size() <= 16 ? 4 : 8;
  for (const uint32_t key : keys) out.Palette.push_back({KeyRed(key), KeyGreen(key), KeyBlue(key)});
  out.RowBytes = (static_cast<size_t>(width) * out.BitDepth + 7) / 8;
  out.Rows.resize(out.RowBytes * height);
  const int depth = out.BitDepth;
  PaletteIndex palette(keys);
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
      const unsigned index = palette.Of(ColourKey(p));
      if (eight) {
        if (runIndex != index) {
          runIndex = index;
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
      bits = bits << depth | index;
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

// What libpng's callbacks reach: where the bytes go, and libpng's own text of an error.
struct PngOutput {
  ByteSink* Sink;
  char Error[160] = "";
};

// libpng reports errors by longjmp: nothing here may throw through its C frames, nor leave a
// C++ object behind the jump.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  PngOutput& output = *static_cast<PngOutput*>(png_get_error_ptr(png));
  std::snprintf(output.Error, sizeof output.Error, "%s", message != nullptr ? message : "");
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep data, size_t length) {
  PngOutput& output = *static_cast<PngOutput*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    output.Sink->Put({reinterpret_cast<const char*>(data), length});
    output.Sink->MaybeFlush();
  } catch (...) {  // only memory can run out here
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}
void PngFlush(png_structp) {}

// Writes indexed pixels when given, otherwise the raster's own rows as RGB: "" or libpng's
// text of what failed.
std::string EncodePng(const TDraw3D& draw, const IndexedPixels* indexed, ByteSink& sink) {
  PngOutput output{&sink};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, PngError, PngWarning);
  if (png == nullptr) return "libpng cannot start";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "libpng cannot start";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string("libpng: ") + output.Error;
  }
  png_set_write_fn(png, &output, PngWrite, PngFlush);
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
  return {};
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
  if (!format) return FailureText(path, "the name does not end in .png, .bmp or .ppm");
  if (draw.ImageWidth() <= 0 || draw.ImageHeight() <= 0) return FailureText(path, "the picture is empty");
  if (*format == PictureFormat::Bmp && !BmpFileSize(draw.ImageWidth(), draw.ImageHeight())) {
    return FailureText(path, "the picture is too large for a BMP file, whose size must stay below 4 GiB");
  }

  OutputFile file("picture", path);
  if (!file.IsOpen()) return file.Finish();
  if (std::string error = EncodePicture(draw, *format, file); !error.empty())
    return file.Fail("the encoder failed: " + error);
  return file.Finish();
}

std::string EncodePicture(const TDraw3D& draw, PictureFormat format, ByteSink& sink) {
  switch (format) {
    case PictureFormat::Bmp:
      EncodeBmp(draw, sink);
      break;
    case PictureFormat::Ppm:
      EncodePpm(draw, sink);
      break;
    case PictureFormat::Png: {
      IndexedPixels indexed;
      const bool paletted = IndexPixels(draw, indexed);
      return EncodePng(draw, paletted ? &indexed : nullptr, sink);
    }
  }
  return {};
}

}  // namespace axo
