// The fonts that forms name (Windows font names), mapped to installed fonts of the same pixel height.
#pragma once

#include <QFont>

namespace axo::platform {

// "MS Sans Serif": Liberation Sans Narrow, whose widths at the same height match that narrow
// bitmap font, for which the controls' sizes are chosen; else DejaVu Sans Condensed.
QFont SansSerifFont(int pixelHeight);
// "Symbol": DejaVu Sans, which holds the Greek letters and mathematical signs.
QFont SymbolFont(int pixelHeight);
// "Small Fonts": DejaVu Sans, legible at small sizes.
QFont SmallFont(int pixelHeight);

}  // namespace axo::platform
