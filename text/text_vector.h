// Laid-out text as vector paths, the same outlines that the raster fills: an SVG group that
// carries its text for screen readers and search, or PDF path operators. Coordinates are
// picture pixels (y downward) with at most two decimals; the bytes depend on nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "text/text_layout.h"

namespace axo {

// <g aria-label="TEXT" fill="#rrggbb" stroke="none"><title>TEXT</title><path d="..."/></g>
// and a line end, the text escaped for XML.
void AppendSvgText(std::string& out, const LaidOutText& text, uint8_t r, uint8_t g, uint8_t b);

// q, the fill colour, the path (m l c h; quadratic pieces as the equal cubics) filled by the
// non-zero rule (f), Q: for a page whose transformation maps picture pixels, as the PDF
// pictures' pages do. The graphics state is as before afterwards.
void AppendPdfText(std::string& out, const LaidOutText& text, uint8_t r, uint8_t g, uint8_t b);

// Any such path alone, filled in one colour: <g fill="#rrggbb" stroke="none"><path d="..."/></g>
// and a line end, or the PDF operators as above. An empty path writes nothing.
void AppendSvgPath(std::string& out, const TextPath& path, uint8_t r, uint8_t g, uint8_t b);
void AppendPdfPath(std::string& out, const TextPath& path, uint8_t r, uint8_t g, uint8_t b);

}  // namespace axo
