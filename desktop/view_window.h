// The view window: shows the raster of the drawing state it owns (TDraw3D) in an image control
// placed one pixel inside a panel, so the raster's last row and column are never visible.
// A context menu on the picture saves it to a file or copies it to the clipboard.
#pragma once

#include <QMenu>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/image_control.h"
#include "view/draw3d.h"

namespace axo::desktop {

// The desktop program is built from the widget layer's forms and controls.
using namespace axo::platform;

class ViewWindow : public Form {
 public:
  // The window as designed: caption "3-D View Window ", at 311, 91, outer 508 x 527, white,
  // with Panel and Image filling it and MemoryImage hidden.
  ViewWindow();

  // Ends the alignment of Panel and Image and gives both, and the raster, the size W x H.
  void InitImage(int32_t width, int32_t height);
  void ClearImage(uint8_t r, uint8_t g, uint8_t b) { Draw.ClearImage(r, g, b); }

  // The picture menu's actions. SavePicture returns "" or an error text.
  [[nodiscard]] QString SavePicture(const QString& path) const;
  void CopyPicture() const;
  QMenu* PictureMenu() const { return pictureMenu_; }

  TDraw3D Draw;  // the whole drawing state and its raster
  FramePanel* Panel;
  ImageControl* Image;
  ImageControl* MemoryImage;  // a second image control, kept hidden; nothing draws into it

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void AlignControls();
  void AskSavePicture();

  bool aligned_ = true;  // Panel fills the window and Image the panel, until InitImage
  QMenu* pictureMenu_;
};

}  // namespace axo::desktop
