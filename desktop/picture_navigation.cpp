#include "desktop/picture_navigation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "desktop/control_panel.h"
#include "desktop/number_text.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "runtime/numbers.h"
#include "runtime/parse_real.h"

namespace axo::desktop {
namespace {

constexpr int kKeyDegrees = 5;
constexpr long double kNotchFactor = 0.9L;  // one wheel notch or key press in: the window shrinks by 10 %
constexpr int kNotch = 120;                 // wheel angle of one notch, in eighths of a degree

double Value(const Edit* edit) {
  return FieldValue(edit->text().toStdString());
}

void SetText(Edit* edit, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (edit->text() != shown) edit->setText(shown);
}

// A frame draws quietly: no repaint and no events between curves. A message ends the gesture
// before it is shown in the box Start uses.
class FrameHost : public SweepHost {
 public:
  explicit FrameHost(std::function<void()> onMessage) : onMessage_(std::move(onMessage)) {}
  void ShowMessage(const std::string& message) override {
    onMessage_();
    MessageDlg(QString::fromStdString(message));
  }
  // Without events nothing could ever end it.
  bool ContinueEndless() override { return false; }

 private:
  std::function<void()> onMessage_;
};

// Degrees for a movement of the mouse: a whole turn per picture side, rounded to whole degrees.
int Degrees(int pixels, int side) {
  return RoundInt32(CheckedDivide(static_cast<long double>(pixels) * 360, side));
}

}  // namespace

PictureNavigation::PictureNavigation(TControl_Panel& panel)
    : QObject(panel.Draw3D.get()),
      panel_(panel),
      homeAlfa_(panel.EditAlfa->text()),
      homeBeta_(panel.EditBeta->text()),
      homeX1_(panel.EditX1->text()),
      homeX2_(panel.EditX2->text()),
      homeY1_(panel.EditY1->text()),
      homeY2_(panel.EditY2->text()) {
  ImageControl* image = panel.Draw3D->Image;
  // The picture takes the keyboard when clicked; it is in its own window, so the panel's tab
  // order stays as it is.
  image->setFocusPolicy(Qt::ClickFocus);
  image->installEventFilter(this);
}

bool PictureNavigation::Busy() const {
  return panel_.RunningDrawings() > 0 || inFrame_;
}

bool PictureNavigation::eventFilter(QObject* watched, QEvent* event) {
  bool handled = false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && !Busy()) {
        RunHandler([&] { BeginDrag(mouse->position().toPoint()); });
        handled = true;
      }
      break;
    }
    case QEvent::MouseMove:
      if (dragging_) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        RunHandler([&] { DragTo(at); });
        handled = true;
      }
      break;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && dragging_) {
        RunHandler([&] { EndDrag(mouse->position().toPoint()); });
        handled = true;
      }
      break;
    }
    case QEvent::Wheel: {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      if (!Busy() && !dragging_)
        RunHandler([&] { Wheel(wheel->position().toPoint(), wheel->angleDelta().y()); });
      handled = true;
      break;
    }
    case QEvent::KeyPress:
      if (!Busy()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        RunHandler([&] { handled = Key(key); });
      }
      break;
    default:
      break;
  }
  return handled || QObject::eventFilter(watched, event);
}

void PictureNavigation::BeginDrag(QPoint at) {
  // Read first: a field that cannot be read ends the gesture before it begins.
  const DragStart start{Value(panel_.EditAlfa), Value(panel_.EditBeta), panel_.EditAlfa->text(),
                        panel_.EditBeta->text()};
  start_ = start;
  pressedAt_ = at;
  dragging_ = true;
  moved_ = false;
}

void PictureNavigation::DragTo(QPoint at) {
  const TDraw3D& draw = panel_.Draw3D->Draw;
  if (draw.ImageWidth() <= 0 || draw.ImageHeight() <= 0) return;
  // Angles from the whole way since the press: moving back gives back the very same texts.
  const int horizontal = Degrees(at.x() - pressedAt_.x(), draw.ImageWidth());
  const int vertical = Degrees(at.y() - pressedAt_.y(), draw.ImageHeight());
  const QString alfa = horizontal == 0
                           ? start_.AlfaText
                           : QString::fromStdString(
                                 NumberText(StoreDouble(static_cast<long double>(start_.Alfa) - horizontal)));
  const QString beta =
      vertical == 0
          ? start_.BetaText
          : QString::fromStdString(NumberText(StoreDouble(static_cast<long double>(start_.Beta) + vertical)));
  if (alfa == panel_.EditAlfa->text() && beta == panel_.EditBeta->text()) return;
  panel_.EditAlfa->setText(alfa);
  panel_.EditBeta->setText(beta);
  moved_ = true;
  RequestFrame();
}

void PictureNavigation::EndDrag(QPoint at) {
  DragTo(at);
  dragging_ = false;
  // The last position is drawn now, so that the picture after the release is the final one.
  if (moved_ || framePending_) DrawFrame();
  moved_ = false;
}

void PictureNavigation::Abandon() {
  dragging_ = false;
  moved_ = false;
  framePending_ = false;
}

void PictureNavigation::Turn(int horizontalDegrees, int verticalDegrees) {
  const double alfa = Value(panel_.EditAlfa);
  const double beta = Value(panel_.EditBeta);
  if (horizontalDegrees != 0)
    SetText(panel_.EditAlfa, NumberText(StoreDouble(static_cast<long double>(alfa) - horizontalDegrees)));
  if (verticalDegrees != 0)
    SetText(panel_.EditBeta, NumberText(StoreDouble(static_cast<long double>(beta) + verticalDegrees)));
  RequestFrame();
}

void PictureNavigation::Zoom(QPoint pixel, long double factor) {
  const TDraw3D& draw = panel_.Draw3D->Draw;
  const long double x1 = Value(panel_.EditX1);
  const long double x2 = Value(panel_.EditX2);
  const long double y1 = Value(panel_.EditY1);
  const long double y2 = Value(panel_.EditY2);
  // The point of the drawing plane under the pixel stays where it is.
  const long double u = x1 + CheckedDivide((x2 - x1) * pixel.x(), draw.ImageWidth());
  const long double v = y2 - CheckedDivide((y2 - y1) * pixel.y(), draw.ImageHeight());
  const double newX1 = StoreDouble(u - (u - x1) * factor);
  const double newX2 = StoreDouble(u + (x2 - u) * factor);
  const double newY1 = StoreDouble(v - (v - y1) * factor);
  // Digits below a millionth of the window's width are noise of the arithmetic, not the user's.
  // In extended the width of two doubles is always finite, and so is a millionth of it stored.
  const long double width = std::fabs(static_cast<long double>(newX2) - newX1);
  const double tolerance = static_cast<double>(width * 1e-6L);
  SetText(panel_.EditX1, NumberTextNear(newX1, tolerance));
  SetText(panel_.EditX2, NumberTextNear(newX2, tolerance));
  SetText(panel_.EditY1, NumberTextNear(newY1, tolerance));
  panel_.SetY2();
  RequestFrame();
}

void PictureNavigation::Wheel(QPoint at, int delta) {
  if (delta == 0) return;
  // Notches in, a finer wheel's steps in proportion.
  Zoom(at, std::pow(kNotchFactor, static_cast<long double>(delta) / kNotch));
}

void PictureNavigation::Home() {
  panel_.EditAlfa->setText(homeAlfa_);
  panel_.EditBeta->setText(homeBeta_);
  panel_.EditX1->setText(homeX1_);
  panel_.EditX2->setText(homeX2_);
  panel_.EditY1->setText(homeY1_);
  panel_.EditY2->setText(homeY2_);
  RequestFrame();
}

bool PictureNavigation::Key(int key) {
  const TDraw3D& draw = panel_.Draw3D->Draw;
  const QPoint centre(draw.ImageWidth() / 2, draw.ImageHeight() / 2);
  switch (key) {
    case Qt::Key_Left:
      Turn(-kKeyDegrees, 0);
      return true;
    case Qt::Key_Right:
      Turn(kKeyDegrees, 0);
      return true;
    case Qt::Key_Up:
      Turn(0, -kKeyDegrees);
      return true;
    case Qt::Key_Down:
      Turn(0, kKeyDegrees);
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // + without Shift on most keyboards
      Zoom(centre, kNotchFactor);
      return true;
    case Qt::Key_Minus:
      Zoom(centre, 1 / kNotchFactor);
      return true;
    case Qt::Key_Home:
      Home();
      return true;
    default:
      return false;
  }
}

void PictureNavigation::RequestFrame() {
  if (framePending_) return;
  framePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        RunHandler([this] {
          if (framePending_) DrawFrame();
        });
      },
      Qt::QueuedConnection);
}

void PictureNavigation::DrawFrame(bool fit) {
  framePending_ = false;
  moved_ = false;
  // Start draws the fields as they stand anyway; a frame must not nest in it.
  if (Busy()) return;
  ViewWindow& view = *panel_.Draw3D;
  inFrame_ = true;
  FrameHost host([this] { Abandon(); });
  try {
    panel_.DrawPicture(host, fit, &samples_);
  } catch (...) {
    inFrame_ = false;
    Abandon();
    view.Image->Repaint();
    throw;
  }
  inFrame_ = false;
  view.Image->Repaint();
}

}  // namespace axo::desktop
