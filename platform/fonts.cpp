#include "platform/fonts.h"

#include <QStringList>

namespace axo::platform {
namespace {

QFont MappedFont(const QStringList& families, int pixelHeight) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  // The design's heights are character heights in pixels, independent of the screen's resolution.
  font.setPixelSize(pixelHeight);
  return font;
}

}  // namespace

QFont SansSerifFont(int pixelHeight) {
  return MappedFont({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                     QStringLiteral("DejaVu Sans")},
                    pixelHeight);
}

QFont SymbolFont(int pixelHeight) {
  return MappedFont({QStringLiteral("DejaVu Sans")}, pixelHeight);
}

QFont SmallFont(int pixelHeight) {
  return MappedFont({QStringLiteral("DejaVu Sans")}, pixelHeight);
}

}  // namespace axo::platform
