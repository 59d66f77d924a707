/*
 * Paints a blue-green-red raster, fetched from the owner's callback at each paint, pixel for pixel
 * at the control's top-left corner. Only the rows the paint area touches are converted into the
 * 32-bit shadow image, and a row is skipped when its bytes equal the copy kept in shadowSource_.
 * The shadow is then drawn.
 */
#include "platform/image_control.h"

#include <QPaintEvent>
#include <QPainter>
#include <cstring>

namespace axo::platform {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
  // The raster covers the whole control: Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

QImage ImageControl::Picture() const {
  const RasterView raster = Raster();
  if (raster.Bits == nullptr || raster.Width <= 0 || raster.Height <= 0) return {};
  // The image uses the raster's bytes without copying them, so it is usable only while the owner
  // keeps that raster alive.
  return QImage(raster.Bits, raster.Width, raster.Height, raster.BytesPerLine, QImage::Format_BGR888);
}

void ImageControl::ConvertChangedRows(const RasterView& raster, int top, int bottom) {
  const int width = raster.Width;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  if (shadow_.size() != QSize(width, raster.Height)) {
    shadow_ = QImage(width, raster.Height, QImage::Format_RGB32);
    // A source that no raster row can equal forces the first conversion of every row.
    shadowSource_.assign(rowBytes * static_cast<size_t>(raster.Height), 0);
    // Inverting a row's first byte guarantees a mismatch: a row starting with byte 0x12 is stored
    // starting with 0xED, so memcmp differs and the row is converted.
    for (int y = 0; y < raster.Height; ++y) shadowSource_[y * rowBytes] = ~raster.ScanLine(y)[0];
  }
  for (int y = top; y < bottom; ++y) {
    const uint8_t* source = raster.ScanLine(y);
    uint8_t* converted = shadowSource_.data() + static_cast<size_t>(y) * rowBytes;
    if (std::memcmp(source, converted, rowBytes) == 0) continue;
    std::memcpy(converted, source, rowBytes);
    auto* target = reinterpret_cast<QRgb*>(shadow_.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Each pixel becomes opaque 0xAARRGGBB: the source's blue, green and red bytes go to the
      // low, middle and high colour bytes.
      target[x] = 0xff000000u | static_cast<QRgb>(source[3 * x + 2]) << 16 |
                  static_cast<QRgb>(source[3 * x + 1]) << 8 | source[3 * x];
    }
  }
}

void ImageControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  const RasterView raster = Raster();
  if (raster.Bits == nullptr || raster.Width <= 0 || raster.Height <= 0) {
    painter.fillRect(area, palette().window());
    return;
  }
  const QRect inside = area & QRect(0, 0, raster.Width, raster.Height);
  if (inside.isEmpty()) return;
  // bottom() is inclusive, so one is added to make the end of the row range exclusive.
  ConvertChangedRows(raster, inside.top(), inside.bottom() + 1);
  painter.drawImage(inside.topLeft(), shadow_, inside);
}

}  // namespace axo::platform
