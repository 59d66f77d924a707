#include "platform/image_control.h"

#include <QPaintEvent>
#include <QPainter>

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

void ImageControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage picture = Picture();
  if (picture.isNull()) {
    painter.fillRect(event->rect(), palette().window());
    return;
  }
  painter.drawImage(event->rect().topLeft(), picture, event->rect());
}

}  // namespace axo::platform
