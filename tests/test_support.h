// Helpers shared by the test programs: scans of the pixels of a raster or of a PPM file, a
// file's bytes, the page of a PDF file, and temporary paths of this process's own.
#pragma once

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace axo::test {

struct Rgb {
  int R, G, B;
  bool operator==(const Rgb&) const = default;
};

inline bool IsWhite(Rgb c) {
  return c == Rgb{255, 255, 255};
}
inline bool IsRed(Rgb c) {
  return c == Rgb{255, 0, 0};
}

// Expands pairs (number of curves, samples per curve) into the samples of each curve.
inline std::vector<int> Expand(const std::vector<int>& runs) {
  std::vector<int> out;
  for (size_t k = 0; k + 1 < runs.size(); k += 2) out.insert(out.end(), runs[k], runs[k + 1]);
  return out;
}

// Calls visit(x, y, colour) for every pixel of a raster of blue, green, red rows (TDraw3D),
// row by row from the top.
template <typename Raster, typename Visit>
void ForEachPixel(const Raster& raster, Visit visit) {
  for (int32_t y = 0; y < raster.ImageHeight(); ++y) {
    const uint8_t* row = raster.ScanLine(y);
    for (int32_t x = 0; x < raster.ImageWidth(); ++x)
      visit(x, y, Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]});
  }
}

// The same for the bytes of a binary PPM file ("P6", width, height, 255, then red, green, blue).
template <typename Visit>
void ForEachPpmPixel(const std::vector<uint8_t>& ppm, Visit visit) {
  const std::string text(ppm.begin(), ppm.begin() + std::min<size_t>(ppm.size(), 64));
  int width = 0, height = 0, headerLength = 0;
  if (std::sscanf(text.c_str(), "P6 %d %d 255%n", &width, &height, &headerLength) != 2) return;
  const size_t start = static_cast<size_t>(headerLength) + 1;  // one white-space byte after 255
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = start + 3 * (static_cast<size_t>(y) * width + x);
      if (at + 2 >= ppm.size()) return;
      visit(x, y, Rgb{ppm[at], ppm[at + 1], ppm[at + 2]});
    }
  }
}

// Pixels that are not white, as (column, row), row by row.
template <typename Raster>
std::vector<std::pair<int32_t, int32_t>> PaintedPixels(const Raster& raster) {
  std::vector<std::pair<int32_t, int32_t>> painted;
  ForEachPixel(raster, [&](int32_t x, int32_t y, Rgb c) {
    if (!IsWhite(c)) painted.emplace_back(x, y);
  });
  return painted;
}

// How many pixels are not white.
template <typename Raster>
int InkedPixels(const Raster& raster) {
  int inked = 0;
  ForEachPixel(raster, [&](int32_t, int32_t, Rgb c) { inked += !IsWhite(c); });
  return inked;
}

template <typename Raster>
bool AllWhite(const Raster& raster) {
  return InkedPixels(raster) == 0;
}

// How many pixels of a PPM file are pure red, the colour of drawn curves.
inline int RedPixelsOfPpm(const std::vector<uint8_t>& ppm) {
  int red = 0;
  ForEachPpmPixel(ppm, [&](int, int, Rgb c) { red += IsRed(c); });
  return red;
}

// The whole of a file as it is on disk; "" when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The content stream of the first page of one of our PDF files, inflated when it is compressed;
// "" when there is none or it does not inflate.
inline std::string PdfPageContent(const std::string& pdf) {
  const size_t dictionary = pdf.find("<< /Length ");
  const size_t begin = pdf.find("stream\n", dictionary);
  if (dictionary == std::string::npos || begin == std::string::npos) return {};
  const size_t length = std::stoul(pdf.substr(dictionary + 11));
  const std::string stream = pdf.substr(begin + 7, length);
  if (pdf.substr(dictionary, begin - dictionary).find("/FlateDecode") == std::string::npos) return stream;
  std::string out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  int status = Z_OK;
  while (status == Z_OK) {
    char buffer[65536];
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return status == Z_STREAM_END ? out : std::string();
}

// A path in the temporary folder that no other process uses: test programs of two build trees,
// or ctest's parallel runs of one, work side by side.
inline std::filesystem::path UniqueTempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("axosurf_" + std::to_string(::getpid()) + "_" + name);
}

}  // namespace axo::test
