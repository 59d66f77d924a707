// The image control: shows the raster of a TDraw3D one to one at the control's place and
// redraws it on request.
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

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
  void Follow(int top, int bottom);

  const TDraw3D* draw_ = nullptr;
  // Qt converts a 24-bit image at every draw, which would cost a drawing most of its time:
  // the picture is drawn from a 32-bit copy in which only rows that changed are converted.
  QImage shadow_;
  std::vector<uint8_t> shadowSource_;  // the raster bytes the copy was converted from
};

}  // namespace axo::platform
