/*
 * Writes laid-out text and bare paths as SVG elements or as PDF content-stream operators. Numbers
 * go through PutRounded, which builds their digits from a rounded integer with std::to_chars, so
 * the bytes depend only on the values. Text goes through PutEscaped before it reaches an attribute
 * or an element. SVG takes each verb as a letter with its points, while PDF has no quadratic
 * operator, so each Quad becomes a cubic, which needs the current point tracked across verbs.
 */
#include "text/text_vector.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace axo {
namespace {

// value rounded to `decimals` places (ties to even), without trailing zeros, never "-0".
void PutRounded(std::string& out, double value, int decimals) {
  // Any count of decimals other than 2 gives 4 places.
  const int64_t unit = decimals == 2 ? 100 : 10000;
  // For example 3.14159 with 2 decimals scales to 314, giving the whole part 3 and the fraction
  // 14, written as "3.14".
  double scaled = std::nearbyint(value * static_cast<double>(unit));
  // Holding the value within ±1e17 keeps the conversion to int64_t defined and leaves room for
  // negating n.
  if (!(scaled > -1e17)) scaled = scaled < 0 ? -1e17 : 0;  // NaN as 0; far points held in range
  if (scaled > 1e17) scaled = 1e17;
  int64_t n = static_cast<int64_t>(scaled);
  // The sign is taken from the rounded integer, so -0.001 rounds to 0 and no "-" is written.
  if (n < 0) {
    out.push_back('-');
    n = -n;
  }
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, n / unit).ptr);
  int64_t fraction = n % unit;
  if (fraction == 0) return;
  int places = decimals;
  while (fraction % 10 == 0) fraction /= 10, --places;
  out.push_back('.');
  char* end = std::to_chars(text, text + sizeof text, fraction).ptr;
  // Leading zeros are padded back: 3.05 leaves the fraction 5 over 2 places, whose single digit
  // gets one '0' before it, giving "3.05".
  out.append(static_cast<size_t>(places - (end - text)), '0');
  out.append(text, static_cast<size_t>(end - text));
}

void PutPoint(std::string& out, PathPoint p, char separator) {
  PutRounded(out, p.X, 2);
  out.push_back(separator);
  PutRounded(out, p.Y, 2);
}

void PutEscaped(std::string& out, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      default:
        out.push_back(c);
    }
  }
}

}  // namespace

namespace {

void PutSvgPathData(std::string& out, const TextPath& path) {
  out.append("<path d=\"");
  ForEachVerb(path, [&](PathVerb verb, const PathPoint* p) {
    // The verb's value indexes the letters Move, Line, Quad, Cubic, Close as M, L, Q, C, Z.
    out.push_back("MLQCZ"[static_cast<int>(verb)]);  // in the order of PathVerb
    for (size_t k = 0; k < PointsOf(verb); ++k) {
      if (k > 0) out.push_back(' ');
      PutPoint(out, p[k], ' ');
    }
  });
  out.append("\"/>");
}

void PutHex(std::string& out, uint8_t r, uint8_t g, uint8_t b) {
  char color[8];
  // Six hex digits and the terminating null fit in the eight bytes.
  std::snprintf(color, sizeof color, "%02x%02x%02x", r, g, b);
  out.append(color);
}

}  // namespace

void AppendSvgText(std::string& out, const LaidOutText& text, uint8_t r, uint8_t g, uint8_t b) {
  // The text appears twice, as the group's label and as its title, each escaped, including '"',
  // which would otherwise end the attribute.
  out.append("<g aria-label=\"");
  PutEscaped(out, text.Text);
  out.append("\" fill=\"#");
  PutHex(out, r, g, b);
  out.append("\" stroke=\"none\"><title>");
  PutEscaped(out, text.Text);
  out.append("</title>");
  // The group and its title are written even without outlines, so the text itself is still
  // carried.
  if (!text.Path.Verbs.empty()) PutSvgPathData(out, text.Path);
  out.append("</g>\n");
}

void AppendSvgPath(std::string& out, const TextPath& path, uint8_t r, uint8_t g, uint8_t b) {
  if (path.Verbs.empty()) return;
  out.append("<g fill=\"#");
  PutHex(out, r, g, b);
  out.append("\" stroke=\"none\">");
  PutSvgPathData(out, path);
  out.append("</g>\n");
}

// Only the outlines go to the PDF; the characters are not written.
void AppendPdfText(std::string& out, const LaidOutText& text, uint8_t r, uint8_t g, uint8_t b) {
  AppendPdfPath(out, text.Path, r, g, b);
}

void AppendPdfPath(std::string& out, const TextPath& path, uint8_t r, uint8_t g, uint8_t b) {
  if (path.Verbs.empty()) return;
  // q and the closing Q save and restore the graphics state, so the fill colour set by rg does not
  // outlast the path; a component of 128 is written as 0.502.
  out.append("q ");
  for (const uint8_t c : {r, g, b}) {
    PutRounded(out, c / 255.0, 4);
    out.push_back(' ');
  }
  out.append("rg\n");
  // Each operator's points, then the operator; the last point is where the path goes on.
  PathPoint current{0, 0}, start{0, 0};
  // Each operator's points come first, then its name; current becomes the last point, which the
  // next Quad's conversion starts from.
  const auto put = [&](std::initializer_list<PathPoint> points, const char* op) {
    for (const PathPoint& q : points) {
      PutPoint(out, q, ' ');
      out.push_back(' ');
    }
    out.append(op);
    current = *(points.end() - 1);
  };
  ForEachVerb(path, [&](PathVerb verb, const PathPoint* p) {
    switch (verb) {
      case PathVerb::Move:
        put({p[0]}, "m\n");
        // The contour's start is kept because after h the current point is that start, where the
        // next Quad would begin.
        start = p[0];
        break;
      case PathVerb::Line:
        put({p[0]}, "l\n");
        break;
      case PathVerb::Quad: {
        // The cubic with the same curve: its controls two thirds of the way to the quadratic's.
        const PathPoint c1{current.X + 2.0 / 3 * (p[0].X - current.X),
                           current.Y + 2.0 / 3 * (p[0].Y - current.Y)};
        // From (0, 0) with control (3, 3) to end (6, 0), the controls become (2, 2) and (4, 2).
        const PathPoint c2{p[1].X + 2.0 / 3 * (p[0].X - p[1].X), p[1].Y + 2.0 / 3 * (p[0].Y - p[1].Y)};
        put({c1, c2, p[1]}, "c\n");
        break;
      }
      case PathVerb::Cubic:
        put({p[0], p[1], p[2]}, "c\n");
        break;
      case PathVerb::Close:
        out.append("h\n");
        current = start;
        break;
    }
  });
  // One fill by the non-zero rule covers all the contours together, then Q restores the state.
  out.append("f Q\n");
}

}  // namespace axo
