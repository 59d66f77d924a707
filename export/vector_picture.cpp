#include "export/vector_picture.h"

#include <zlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "export/file_output.h"
#include "text/text_vector.h"

namespace axo {
namespace {

bool SamePoint(const TPixelPoint& p, const TPixelPoint& q) {
  return p.X == q.X && p.Y == q.Y;
}

// True when the step from p to q and the one from q to r point the same way.
bool GoesStraightOn(const TPixelPoint& p, const TPixelPoint& q, const TPixelPoint& r) {
  const int64_t ux = int64_t{q.X} - p.X, uy = int64_t{q.Y} - p.Y;
  const int64_t vx = int64_t{r.X} - q.X, vy = int64_t{r.Y} - q.Y;
  return ux * vy - uy * vx == 0 && ux * vx + uy * vy > 0;
}

void PutInt(std::string& out, int64_t value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A pixel centre: column or row plus a half.
void PutCentre(std::string& out, int32_t k) {
  if (k < 0) {  // -0.5 and below: the half goes the other way
    out.push_back('-');
    PutInt(out, -int64_t{k} - 1);
  } else {
    PutInt(out, k);
  }
  out.append(".5");
}

void PutHexColor(std::string& out, const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.R, c.G, c.B);
  out.append(text);
}

// A number with at most four (or the given) decimals and no trailing zeros, independent of the
// locale.
void PutDecimal(std::string& out, double value, int decimals = 4) {
  char text[400];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string_view s(text, ec == std::errc() ? static_cast<size_t>(end - text) : 0);
  if (s.find('.') != std::string_view::npos) {
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
  }
  if (s.empty() || s == "-0") s = "0";
  out.append(s);
}

// Points per pixel: one unless a page width is asked for.
double PdfScale(int32_t width, std::optional<double> pageWidthMm) {
  return pageWidthMm ? *pageWidthMm * 72.0 / 25.4 / width : 1.0;
}

void PutColorComponents(std::string& out, const Rgb& c) {
  PutDecimal(out, c.R / 255.0);
  out.push_back(' ');
  PutDecimal(out, c.G / 255.0);
  out.push_back(' ');
  PutDecimal(out, c.B / 255.0);
}

// A corner of a filled polygon: a hundredth of a pixel is far below what a viewer can see, and
// keeps the files of dense surfaces small.
void PutCorner(std::string& out, const std::array<double, 2>& corner, char between) {
  PutDecimal(out, corner[0], 2);
  out.push_back(between);
  PutDecimal(out, corner[1], 2);
}

// A figure's items over the surfaces: the box's near edges, the colour bar, the ink of ticks
// and outlines, the texts.
void PutSvgFront(std::string& out, const FigureFrame& figure) {
  const Rgb &ink = figure.Ink, &faint = figure.Faint;
  AppendSvgPath(out, figure.FrontEdges, faint.R, faint.G, faint.B);
  for (const ColourStrip& strip : figure.Strips) {
    out.append("<rect x=\"");
    PutInt(out, strip.X0);
    out.append("\" y=\"");
    PutInt(out, strip.Y0);
    out.append("\" width=\"");
    PutInt(out, int64_t{strip.X1} - strip.X0);
    out.append("\" height=\"");
    PutInt(out, int64_t{strip.Y1} - strip.Y0);
    out.append("\" fill=\"");
    PutHexColor(out, strip.Color);
    out.append("\"/>\n");
  }
  AppendSvgPath(out, figure.Front, ink.R, ink.G, ink.B);
  for (const LaidOutText& text : figure.Texts) AppendSvgText(out, text, ink.R, ink.G, ink.B);
}

void PutPdfFront(std::string& c, const FigureFrame& figure) {
  const Rgb &ink = figure.Ink, &faint = figure.Faint;
  AppendPdfPath(c, figure.FrontEdges, faint.R, faint.G, faint.B);
  for (const ColourStrip& strip : figure.Strips) {
    c.append("q ");
    PutColorComponents(c, strip.Color);
    c.append(" rg ");
    for (const int64_t n :
         {int64_t{strip.X0}, int64_t{strip.Y0}, int64_t{strip.X1} - strip.X0, int64_t{strip.Y1} - strip.Y0}) {
      PutInt(c, n);
      c.push_back(' ');
    }
    c.append("re f Q\n");
  }
  AppendPdfPath(c, figure.Front, ink.R, ink.G, ink.B);
  for (const LaidOutText& text : figure.Texts) AppendPdfText(c, text, ink.R, ink.G, ink.B);
}

// The page's drawing operators, in pixel coordinates after the first line.
std::string PdfContent(const VectorPicture& picture, double scale) {
  std::string c;
  // y runs downward from the top edge, as in the raster.
  PutDecimal(c, scale);
  c.append(" 0 0 ");
  PutDecimal(c, -scale);
  c.append(" 0 ");
  PutDecimal(c, picture.Height * scale);
  c.append(" cm\n");
  PutColorComponents(c, picture.Background);
  c.append(" rg\n0 0 ");
  PutInt(c, picture.Width);
  c.push_back(' ');
  PutInt(c, picture.Height);
  c.append(" re f\n");
  if (picture.Figure) {
    const Rgb& ink = picture.Figure->Ink;
    AppendPdfPath(c, picture.Figure->Back, ink.R, ink.G, ink.B);
  }
  std::optional<Rgb> stroke, fill;
  // Each polygon is also stroked half a pixel wide in its colour: neighbours that only meet would
  // let the background show through the anti-aliasing of their common edge.
  if (!picture.Fills.empty()) c.append("0.5 w 1 j\n");
  for (const FilledPolygon& polygon : picture.Fills) {
    if (fill != polygon.Color) {
      PutColorComponents(c, polygon.Color);
      c.append(" rg\n");
      PutColorComponents(c, polygon.Color);
      c.append(" RG\n");
      fill = stroke = polygon.Color;
    }
    for (size_t k = 0; k < polygon.Corners.size(); ++k) {
      PutCorner(c, polygon.Corners[k], ' ');
      c.append(k == 0 ? " m\n" : " l\n");
    }
    c.append("h B\n");
  }
  c.append("1 w 1 j 2 J\n");
  for (const VectorPolyline& line : picture.Lines) {
    if (line.Points.size() == 1) {
      // PDF strokes a zero-length path only with round caps: a single pixel is a square.
      if (fill != line.Color) {
        PutColorComponents(c, line.Color);
        c.append(" rg\n");
        fill = line.Color;
      }
      PutInt(c, line.Points[0].X);
      c.push_back(' ');
      PutInt(c, line.Points[0].Y);
      c.append(" 1 1 re f\n");
      continue;
    }
    if (stroke != line.Color) {
      PutColorComponents(c, line.Color);
      c.append(" RG\n");
      stroke = line.Color;
    }
    for (size_t k = 0; k < line.Points.size(); ++k) {
      PutCentre(c, line.Points[k].X);
      c.push_back(' ');
      PutCentre(c, line.Points[k].Y);
      c.append(k == 0 ? " m\n" : " l\n");
    }
    c.append("S\n");
  }
  if (picture.Figure) PutPdfFront(c, *picture.Figure);
  return c;
}

}  // namespace

void PolylineCollector::Piece(const TPixelPoint& a, const TPixelPoint& b, const Rgb& color, bool joined) {
  std::vector<VectorPolyline>& lines = picture_.Lines;
  if (!joined || lines.empty() || !(lines.back().Color == color)) {
    lines.push_back({color, {a}});
  }
  std::vector<TPixelPoint>& points = lines.back().Points;
  for (const TPixelPoint& p : {a, b}) {
    if (SamePoint(points.back(), p)) continue;
    if (points.size() >= 2 && GoesStraightOn(points[points.size() - 2], points.back(), p)) {
      points.back() = p;
    } else {
      points.push_back(p);
    }
  }
}

std::optional<VectorFormat> VectorFormatFor(std::string_view path) {
  if (EndsWithNoCase(path, ".svg")) return VectorFormat::Svg;
  if (EndsWithNoCase(path, ".pdf")) return VectorFormat::Pdf;
  return std::nullopt;
}

void EncodeSvg(const VectorPicture& picture, ByteSink& file) {
  std::string& out = file.Buffer();
  std::string size =
      " width=\"" + std::to_string(picture.Width) + "\" height=\"" + std::to_string(picture.Height) + "\"";
  out.append(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "version=\"1.1\"");
  out.append(size + " viewBox=\"0 0 " + std::to_string(picture.Width) + " " + std::to_string(picture.Height) +
             "\">\n<rect" + size + " fill=\"");
  PutHexColor(out, picture.Background);
  out.append("\"/>\n");
  if (picture.Figure) {
    const Rgb& ink = picture.Figure->Ink;
    AppendSvgPath(out, picture.Figure->Back, ink.R, ink.G, ink.B);
  }
  // Each polygon is also stroked half a pixel wide in its colour: neighbours that only meet would
  // let the background show through the anti-aliasing of their common edge. The group fills and
  // strokes in the current colour, so a polygon names its colour once.
  if (!picture.Fills.empty())
    out.append(
        "<g fill=\"currentColor\" stroke=\"currentColor\" stroke-width=\"0.5\" stroke-linejoin=\"round\">\n");
  for (const FilledPolygon& polygon : picture.Fills) {
    out.append("<path color=\"");
    PutHexColor(out, polygon.Color);
    out.append("\" d=\"M");
    for (size_t k = 0; k < polygon.Corners.size(); ++k) {
      if (k > 0) out.push_back(' ');
      PutCorner(out, polygon.Corners[k], ',');
    }
    out.append("Z\"/>\n");
    file.MaybeFlush();
  }
  if (!picture.Fills.empty()) out.append("</g>\n");
  // Square caps make a run cover its end pixels whole, and a single pixel a square.
  out.append("<g fill=\"none\" stroke-width=\"1\" stroke-linejoin=\"round\" stroke-linecap=\"square\">\n");
  // Neighbouring polylines of one colour share a group that gives it.
  const Rgb* groupColor = nullptr;
  for (const VectorPolyline& line : picture.Lines) {
    if (groupColor == nullptr || !(*groupColor == line.Color)) {
      if (groupColor != nullptr) out.append("</g>\n");
      out.append("<g stroke=\"");
      PutHexColor(out, line.Color);
      out.append("\">\n");
      groupColor = &line.Color;
    }
    out.append("<polyline points=\"");
    for (size_t k = 0; k < line.Points.size(); ++k) {
      if (k > 0) out.push_back(' ');
      PutCentre(out, line.Points[k].X);
      out.push_back(',');
      PutCentre(out, line.Points[k].Y);
    }
    if (line.Points.size() == 1) {  // a zero-length segment, drawn by its caps
      out.push_back(' ');
      PutCentre(out, line.Points[0].X);
      out.push_back(',');
      PutCentre(out, line.Points[0].Y);
    }
    out.append("\"/>\n");
    file.MaybeFlush();
  }
  if (groupColor != nullptr) out.append("</g>\n");
  out.append("</g>\n");
  if (picture.Figure) PutSvgFront(out, *picture.Figure);
  out.append("</svg>\n");
}

std::string WriteSvgFile(const VectorPicture& picture, const std::string& path) {
  OutputFile file("SVG", path);
  if (!file.IsOpen()) return file.Finish();
  EncodeSvg(picture, file);
  return file.Finish();
}

PdfPage PdfPageOf(int32_t width, int32_t height, std::optional<double> pageWidthMm) {
  const double scale = PdfScale(width, pageWidthMm);
  return {width * scale, height * scale};
}

std::string PdfPageRefusal(const PdfPage& page) {
  const auto points = [](double value) {
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr);
  };
  return "a PDF page " + points(page.Width) + " pt wide and " + points(page.Height) +
         " pt tall; each side must be " + std::to_string(static_cast<int>(kMinPdfPageSide)) + " to " +
         std::to_string(static_cast<int>(kMaxPdfPageSide)) + " pt";
}

namespace {

// The page at scale points a pixel. The file is put whole, without a flush, so that its
// objects' offsets count from where it begins in the buffer.
void EncodePdf(const VectorPicture& picture, double scale, ByteSink& sink) {
  const std::string stream = PdfContent(picture, scale);
  std::string& out = sink.Buffer();
  const size_t start = out.size();
  std::vector<size_t> offsets;
  out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  const auto object = [&](const std::string& body) {
    offsets.push_back(out.size() - start);
    out.append(std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
  };
  std::string mediaBox = "[0 0 ";
  PutDecimal(mediaBox, picture.Width * scale);
  mediaBox.push_back(' ');
  PutDecimal(mediaBox, picture.Height * scale);
  mediaBox.push_back(']');
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Resources << >> /Contents 4 0 R >>");
  // A page of filled surfaces holds a path for every triangle: compressed, it takes a quarter of
  // the room. Pages of curves alone are written as they always were.
  std::string packed;
  if (!picture.Fills.empty()) {
    uLongf size = compressBound(static_cast<uLong>(stream.size()));
    packed.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()),
                  Z_DEFAULT_COMPRESSION) == Z_OK) {
      packed.resize(size);
    } else {
      packed.clear();
    }
  }
  if (packed.empty()) {
    object("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream");
  } else {
    object("<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed +
           "\nendstream");
  }
  const size_t xref = out.size() - start;
  out.append("xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n");
  for (const size_t offset : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out.append(entry);
  }
  out.append("trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n");
}

}  // namespace

std::string WritePdfFile(const VectorPicture& picture, const std::string& path,
                         std::optional<double> pageWidthMm) {
  if (const PdfPage page = PdfPageOf(picture.Width, picture.Height, pageWidthMm); !page.Accepted())
    return WriteFailure("PDF", path, PdfPageRefusal(page), 0);
  OutputFile file("PDF", path);
  if (!file.IsOpen()) return file.Finish();
  EncodePdf(picture, PdfScale(picture.Width, pageWidthMm), file);
  return file.Finish();
}

}  // namespace axo
