// The drawn lines kept as lines: polylines through pixel centres, collected from a LineSink,
// over the filled polygons of shaded surfaces, and written as SVG or as a one-page PDF. Rasterised at the
// picture's size either file draws the pixels of the raster drawing (up to anti-aliasing).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/file_output.h"
#include "scene/figure_frame.h"
#include "scene/line_sink.h"
#include "scene/scene_options.h"
#include "scene/shaded_surfaces.h"
#include "view/draw3d.h"

namespace axo {

struct VectorPolyline {
  Rgb Color;
  std::vector<TPixelPoint> Points;  // one point for a single pixel
};

struct VectorPicture {
  int32_t Width = kViewImageWidth;
  int32_t Height = kViewImageHeight;
  Rgb Background{255, 255, 255};
  std::vector<FilledPolygon> Fills;   // back to front, under every line
  std::vector<VectorPolyline> Lines;  // in drawing order: a later line covers an earlier one
  // A figure's frame: its back items under the fills, the rest over the lines.
  std::optional<FigureFrame> Figure = std::nullopt;
};

// Gathers the pieces of a drawing into polylines: a joined piece of the same colour goes on
// the current polyline, and one that goes straight on in the same direction lengthens its
// last segment instead of adding a point.
class PolylineCollector : public LineSink {
 public:
  explicit PolylineCollector(VectorPicture& picture) : picture_(picture) {}
  void Piece(const TPixelPoint& a, const TPixelPoint& b, const Rgb& color, bool joined) override;

 private:
  VectorPicture& picture_;
};

enum class VectorFormat { Svg, Pdf };

// The format that the name's ending asks for (any case); none for any other name.
std::optional<VectorFormat> VectorFormatFor(std::string_view path);

inline constexpr double kMinPageWidthMm = 10;
inline constexpr double kMaxPageWidthMm = 5000;
// The sides of a page that PDF viewers accept, in points (72 to the inch).
inline constexpr double kMinPdfPageSide = 3;
inline constexpr double kMaxPdfPageSide = 14400;

struct PdfPage {
  double Width = 0, Height = 0;  // in points
  bool Accepted() const {
    return Width >= kMinPdfPageSide && Width <= kMaxPdfPageSide && Height >= kMinPdfPageSide &&
           Height <= kMaxPdfPageSide;
  }
};
// The page of a W x H picture: a point a pixel, or pageWidthMm wide with the picture's
// proportions.
PdfPage PdfPageOf(int32_t width, int32_t height, std::optional<double> pageWidthMm);
// "a PDF page 283.46 pt wide and 2.99 pt tall; each side must be 3 to 14400 pt"
std::string PdfPageRefusal(const PdfPage& page);

// Each returns "" or an English error text naming the file. The PDF page is PdfPageOf's; one
// that viewers would not accept is refused.
[[nodiscard]] std::string WriteSvgFile(const VectorPicture& picture, const std::string& path);
[[nodiscard]] std::string WritePdfFile(const VectorPicture& picture, const std::string& path,
                                       std::optional<double> pageWidthMm = std::nullopt);

// The bytes of the SVG file, into sink (in memory with a plain ByteSink).
void EncodeSvg(const VectorPicture& picture, ByteSink& sink);

}  // namespace axo
