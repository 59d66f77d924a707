// Turning and zooming the picture by hand. A drag with the left button turns the view, the wheel
// zooms about the point under the cursor, and with the picture focused the arrow keys turn, + and
// - zoom and Home goes back to the view of the program's start. Each step writes the control
// panel's fields and then draws the picture those fields give, complete before it is shown.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include "scene/render_scene.h"

namespace axo::desktop {

class TControl_Panel;

class PictureNavigation : public QObject {
 public:
  // Watches the panel's view window; the view window must exist and outlive this object.
  explicit PictureNavigation(TControl_Panel& panel);

  // Turns by whole degrees: positive horizontal moves the near side of the surface right,
  // positive vertical moves it down.
  void Turn(int horizontalDegrees, int verticalDegrees);
  // Scales the drawing window about a raster pixel: factor < 1 enlarges the picture.
  void Zoom(QPoint pixel, long double factor);
  // The angles and window the fields had when the program started.
  void Home();

  // Asks for a frame: drawn once control is back in the event loop, so that every change that
  // arrives before it is drawn together.
  void RequestFrame();
  // Draws the picture of the fields as they stand at once and shows it when complete. Nothing
  // while a drawing of Start runs. fit: fits the window to the surface first (into the fields).
  void DrawFrame(bool fit = false);
  bool Dragging() const { return dragging_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct DragStart {
    double Alfa = 0, Beta = 0;
    QString AlfaText, BetaText;
  };
  bool Busy() const;
  void BeginDrag(QPoint at);
  void DragTo(QPoint at);
  void EndDrag(QPoint at);
  void Wheel(QPoint at, int delta);
  bool Key(int key);
  // Ends whatever gesture is going on; pending frames are dropped.
  void Abandon();

  TControl_Panel& panel_;
  bool dragging_ = false;
  bool moved_ = false;  // the drag changed the fields since its last frame
  QPoint pressedAt_;
  DragStart start_;
  bool framePending_ = false;
  bool inFrame_ = false;
  // The samples of the last frame: turning and zooming only change how they are seen.
  SampleCache samples_;
  // The view of the program's start, for Home.
  QString homeAlfa_, homeBeta_, homeX1_, homeX2_, homeY1_, homeY2_;
};

}  // namespace axo::desktop
