/*
 * Writes the picture held in a TDraw3D to a PNG, BMP or PPM file, choosing the format from the
 * path's ending. WritePictureFile rejects an unknown ending or an empty picture before opening
 * anything. BMP and PPM are encoded fully into memory and written in one call, while PNG is
 * streamed row by row through libpng straight to the open file. Every encoder reads the raster as
 * rows of blue, green, red bytes through ScanLine. The result is an empty string on success, or a
 * message that names the path and, where errno was set, the system's error text.
 */
#include "app/picture_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace axo {
namespace {

// Sparse red lines on white: the fastest zlib level with no row filters gives a file about
// as small as the default settings do, in a fraction of the time.
constexpr int kPngCompressionLevel = 1;
constexpr int kPngFilters = PNG_FILTER_NONE;

// Only the text's tail is lowered, so the suffix must be given in lower case: "Out.PNG" matches
// ".png", but the suffix ".PNG" would match nothing.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t k = 0; k < suffix.size(); ++k) {
    char c = tail[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[k]) return false;
  }
  return true;
}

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

// Bottom-up rows of blue, green, red, each padded with zeros to a multiple of four bytes.
std::vector<uint8_t> EncodeBmp(const TDraw3D& draw) {
  const uint32_t width = static_cast<uint32_t>(draw.ImageWidth());
  const uint32_t height = static_cast<uint32_t>(draw.ImageHeight());
  const uint32_t rowBytes = width * 3;
  // Rounds up to a multiple of four: width 5 gives 15 bytes, padded to 16.
  const uint32_t paddedRow = (rowBytes + 3) & ~3u;
  const uint32_t imageSize = paddedRow * height;
  // A 14-byte file header plus the 40-byte info header.
  const uint32_t headerSize = 14 + 40;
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
  // The positive height written above makes the first stored row the bottom one, so rows are
  // copied from the last to the first.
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
      // The raster holds blue, green, red, and PPM wants red, green, blue.
      out.push_back(row[3 * x + 2]);
      out.push_back(row[3 * x + 1]);
      out.push_back(row[3 * x]);
    }
  }
  return out;
}

// Must not return to libpng: it jumps back to the setjmp in EncodePng. Warnings are dropped.
[[noreturn]] void PngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so nothing here owns a C++ object with a destructor.
bool EncodePng(const TDraw3D& draw, std::FILE* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A nonzero return means PngError jumped here; both structs are freed, and closing the file is
  // left to the caller.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, kPngCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kPngFilters);
  png_set_IHDR(png, info, static_cast<png_uint_32>(draw.ImageWidth()),
               static_cast<png_uint_32>(draw.ImageHeight()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  png_set_bgr(png);  // the raster holds blue, green, red
  for (int32_t y = 0; y < draw.ImageHeight(); ++y) png_write_row(png, draw.ScanLine(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// Anything else, such as ".jpg" or a name with no ending, yields no format.
std::optional<PictureFormat> PictureFormatFor(std::string_view path) {
  if (EndsWithNoCase(path, ".png")) return PictureFormat::Png;
  if (EndsWithNoCase(path, ".bmp")) return PictureFormat::Bmp;
  if (EndsWithNoCase(path, ".ppm")) return PictureFormat::Ppm;
  return std::nullopt;
}

std::string WritePictureFile(const TDraw3D& draw, const std::string& path) {
  const std::optional<PictureFormat> format = PictureFormatFor(path);
  if (!format) return FailureText(path, "the name does not end in .png, .bmp or .ppm", 0);
  // Both checks come before fopen, so a refused request neither creates nor truncates the file.
  if (draw.ImageWidth() <= 0 || draw.ImageHeight() <= 0) return FailureText(path, "the picture is empty", 0);

  std::vector<uint8_t> bytes;
  // PNG leaves bytes empty: it is encoded only once the file is open.
  if (*format == PictureFormat::Bmp) bytes = EncodeBmp(draw);
  if (*format == PictureFormat::Ppm) bytes = EncodePpm(draw);

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return FailureText(path, "cannot open", errno);
  // Cleared so that errno read after writing reflects only this write; it is saved before fclose
  // can change it.
  errno = 0;
  bool written;
  if (*format == PictureFormat::Png) {
    written = EncodePng(draw, file);
  } else {
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  int error = errno;
  if (!written || std::ferror(file) != 0) {
    std::fclose(file);
    return FailureText(path, "write failed", error);
  }
  errno = 0;
  // Closing flushes buffered data, so a full disk may first show here.
  if (std::fclose(file) != 0) return FailureText(path, "write failed on close", errno);
  return {};
}

}  // namespace axo
