// The drawn lines kept as lines: polylines through pixel centres, collected from a LineSink,
// over the filled polygons of shaded surfaces, and written as SVG or as a one-page PDF. Rasterised at the
// picture's size either file draws the pixels of the raster drawing (up to anti-aliasing).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Each returns "" or an English error text naming the file. The PDF page is W x H points,
// or pageWidthMm wide with the picture's proportions.
[[nodiscard]] std::string WriteSvgFile(const VectorPicture& picture, const std::string& path);
[[nodiscard]] std::string WritePdfFile(const VectorPicture& picture, const std::string& path,
                                       std::optional<double> pageWidthMm = std::nullopt);

}  // namespace axo
