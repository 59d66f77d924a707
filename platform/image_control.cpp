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
  if (draw_ == nullptr || draw_->ImageWidth() <= 0 || draw_->ImageHeight() <= 0) return {};
  return QImage(draw_->Bits(), draw_->ImageWidth(), draw_->ImageHeight(), draw_->BytesPerLine(),
                QImage::Format_BGR888);
}

void ImageControl::Follow(int top, int bottom) {
  const int width = draw_->ImageWidth();
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  if (shadow_.size() != QSize(width, draw_->ImageHeight())) {
    shadow_ = QImage(width, draw_->ImageHeight(), QImage::Format_RGB32);
    // A source that no raster row can equal forces the first conversion of every row.
    shadowSource_.assign(rowBytes * static_cast<size_t>(draw_->ImageHeight()), 0);
    for (int y = 0; y < draw_->ImageHeight(); ++y) shadowSource_[y * rowBytes] = ~draw_->ScanLine(y)[0];
  }
  for (int y = top; y < bottom; ++y) {
    const uint8_t* source = draw_->ScanLine(y);
    uint8_t* converted = shadowSource_.data() + static_cast<size_t>(y) * rowBytes;
    if (std::memcmp(source, converted, rowBytes) == 0) continue;
    std::memcpy(converted, source, rowBytes);
    auto* target = reinterpret_cast<QRgb*>(shadow_.scanLine(y));
    for (int x = 0; x < width; ++x) {
      target[x] = 0xff000000u | static_cast<QRgb>(source[3 * x + 2]) << 16 |
                  static_cast<QRgb>(source[3 * x + 1]) << 8 | source[3 * x];
    }
  }
}

void ImageControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  if (draw_ == nullptr || draw_->ImageWidth() <= 0 || draw_->ImageHeight() <= 0) {
    painter.fillRect(area, palette().window());
    return;
  }
  const QRect inside = area & QRect(0, 0, draw_->ImageWidth(), draw_->ImageHeight());
  if (inside.isEmpty()) return;
  Follow(inside.top(), inside.bottom() + 1);
  painter.drawImage(inside.topLeft(), shadow_, inside);
}

}  // namespace axo::platform
