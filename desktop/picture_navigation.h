// Turning and zooming the picture by hand. A drag with the left button turns the view, the wheel
// zooms about the point under the cursor, and with the picture focused the arrow keys turn, + and
// - zoom and Home goes back to the view of the program's start. Each step writes the fields and
// then draws the picture those fields give, complete before it is shown. Frames asked for while
// a drawing of Start runs are drawn when it ends.
#pragma once

#include <QObject>
#include <QPoint>
#include <vector>

#include "desktop/picture_drawing.h"
#include "desktop/picture_model.h"
#include "desktop/turn_and_zoom.h"
#include "desktop/view_window.h"
#include "scene/render_scene.h"

namespace axo::desktop {

class PictureNavigation : public QObject {
 public:
  // Watches the view window's picture; the view window must outlive this object.
  PictureNavigation(PictureModel& model, ViewWindow& view, PictureDrawing& drawing);

  // Turns by whole degrees: positive horizontal moves the near side of the surface right,
  // positive vertical moves it down.
  void Turn(int horizontalDegrees, int verticalDegrees);
  // Zooms about a raster pixel by wheel steps (120 a notch; positive enlarges the picture, by
  // a tenth of the window a notch). Steps back at the same pixel give back the texts from before.
  void Zoom(QPoint pixel, int steps);
  // The angles and window the fields had when the program started.
  void Home();

  // Asks for a frame: drawn once control is back in the event loop, so that every change that
  // arrives before it is drawn together.
  void RequestFrame();
  // Draws the picture of the fields as they stand at once and shows it when complete. While a
  // drawing runs, the frame waits for it to end. fit: fits the window to the surface first
  // (into the fields).
  void DrawFrame(bool fit = false);
  bool Dragging() const { return dragging_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct DragStart {
    double Alfa = 0, Beta = 0;
    std::string AlfaText, BetaText;
  };
  // One zoom, to be undone exactly by the same steps back at the same pixel.
  struct ZoomStep {
    QPoint Pixel;
    int Steps;
    int32_t Width, Height;
    WindowTexts Before, After;
    ZoomView View;  // after the step
  };
  bool Busy() const;
  void BeginDrag(QPoint at);
  void DragTo(QPoint at);
  void EndDrag(QPoint at);
  bool Key(int key);
  // Ends whatever gesture is going on; pending frames are dropped.
  void Abandon();
  WindowTexts Window() const;
  void SetWindow(const WindowTexts& window);

  PictureModel& model_;
  ViewWindow& view_;
  PictureDrawing& drawing_;
  bool dragging_ = false;
  bool moved_ = false;  // the drag changed the fields since its last frame
  QPoint pressedAt_;
  DragStart start_;
  bool framePending_ = false;
  bool inFrame_ = false;
  // A frame asked for while a drawing ran, drawn when it ends.
  bool frameAfterDrawing_ = false;
  bool fitAfterDrawing_ = false;
  std::vector<ZoomStep> zooms_;
  bool zoomLimitShown_ = false;
  // The samples of the last frame: turning and zooming only change how they are seen.
  SampleCache samples_;
  // The view of the program's start, for Home.
  FieldTexts home_;
};

}  // namespace axo::desktop
