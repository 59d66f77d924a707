// The image control: shows the raster of a TDraw3D one to one at the control's place and
// redraws it on request. The raster is read in place, never copied into the control.
#pragma once

#include <QImage>
#include <QWidget>

#include "view/draw3d.h"

namespace axo::platform {

class ImageControl : public QWidget {
 public:
  explicit ImageControl(QWidget* parent);

  // The raster to show; it must outlive the control or be replaced first.
  void SetPicture(const TDraw3D* draw) { draw_ = draw; }
  // Redraws the control on the screen at once from the raster.
  void Repaint() { repaint(); }
  // The whole raster as an image that reads the raster's own bytes (blue, green, red).
  QImage Picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TDraw3D* draw_ = nullptr;
};

}  // namespace axo::platform
