// The image control: shows a 24-bit raster one to one at the control's place and redraws it
// on request.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace axo::platform {

// A raster owned elsewhere: blue, green, red per pixel, row 0 at the top.
struct RasterView {
  const uint8_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int BytesPerLine = 0;
  const uint8_t* ScanLine(int y) const {
    return Bits + static_cast<size_t>(y) * static_cast<size_t>(BytesPerLine);
  }
};

class ImageControl : public QWidget {
 public:
  explicit ImageControl(QWidget* parent);

  // Where the raster to show is found; asked at every paint, since the owner may reallocate it.
  void SetPicture(std::function<RasterView()> source) { source_ = std::move(source); }
  // Redraws the control on the screen at once from the raster.
  void Repaint() { repaint(); }
  // The whole raster as an image that reads the raster's own bytes (blue, green, red).
  QImage Picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RasterView Raster() const { return source_ ? source_() : RasterView{}; }
  void ConvertChangedRows(const RasterView& raster, int top, int bottom);

  std::function<RasterView()> source_;
  // Qt converts a 24-bit image at every draw, which would cost a drawing most of its time:
  // the picture is drawn from a 32-bit copy in which only rows that changed are converted.
  QImage shadow_;
  std::vector<uint8_t> shadowSource_;  // the raster bytes the copy was converted from
};

}  // namespace axo::platform
