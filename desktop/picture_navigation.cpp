#include "desktop/picture_navigation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "desktop/surface_drawing.h"
#include "desktop/work_progress.h"
#include "platform/application.h"
#include "platform/message_box.h"
#include "runtime/cancel.h"
#include "runtime/fp_fault.h"
#include "runtime/number_text.h"
#include "runtime/numbers.h"
#include "runtime/parse_real.h"

namespace axo::desktop {
namespace {

constexpr int kKeyDegrees = 5;
constexpr int kNotch = 120;                 // wheel steps of one notch, in eighths of a degree
constexpr long double kNotchFactor = 0.9L;  // one notch in: the window shrinks by 10 %
constexpr size_t kMostZoomsRemembered = 10000;

// A frame draws quietly: no repaint and no events between curves. A message ends the gesture
// before it is shown in the box Start uses. A frame that is stuck in a long evaluation shows a
// progress dialog whose Cancel ends it.
class FrameHost : public SweepHost {
 public:
  FrameHost(QWidget* parent, int curves, std::function<void()> onMessage)
      : progress_(parent, QStringLiteral("Drawing"), QStringLiteral("Drawing the picture…"), curves, -1,
                  false),
        onMessage_(std::move(onMessage)) {}
  void ShowMessage(const std::string& message) override {
    onMessage_();
    MessageDlg(QString::fromStdString(message));
  }
  void CurveDrawn(int, int) override { progress_.Step(); }
  // Without events nothing could ever end it.
  bool ContinueEndless() override { return false; }

 private:
  WorkProgress progress_;
  std::function<void()> onMessage_;
};

// Degrees for a movement of the mouse: a whole turn per picture side, rounded to whole degrees.
int Degrees(int pixels, int side) {
  return RoundInt32(CheckedDivide(static_cast<long double>(pixels) * 360, side));
}

// The horizontal angle turned on, past any angle where the projection has no picture.
double TurnAlfaPastFaults(double alfa, int degrees, double beta) {
  double turned = TurnAlfa(alfa, degrees);
  for (int step = 0; step < 360; ++step) {
    try {
      TDraw3D().SetAxonometry(turned, beta);
      break;
    } catch (const FpFault&) {
      turned = TurnAlfa(turned, degrees < 0 ? -1 : 1);
    }
  }
  return turned;
}

}  // namespace

PictureNavigation::PictureNavigation(PictureModel& model, ViewWindow& view, PictureDrawing& drawing)
    : QObject(&view), model_(model), view_(view), drawing_(drawing), home_(model.Fields()) {
  // The picture takes the keyboard when clicked; it is in its own window, so the panel's tab
  // order stays as it is.
  view.Image->setFocusPolicy(Qt::ClickFocus);
  view.Image->installEventFilter(this);
  connect(&model, &PictureModel::DrawingsEnded, this, [this] {
    if (!frameAfterDrawing_) return;
    // Not inside the drawing that ends: once control is back in the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
          RunHandler([this] {
            if (frameAfterDrawing_ && !Busy()) DrawFrame(fitAfterDrawing_);
          });
        },
        Qt::QueuedConnection);
  });
}

bool PictureNavigation::Busy() const {
  return model_.RunningDrawings() > 0 || inFrame_;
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
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // A release that came while only Exit answered never arrives: the drag ends here.
        if (mouse->buttons().testFlag(Qt::LeftButton)) {
          RunHandler([&] { DragTo(at); });
        } else {
          RunHandler([&] { EndDrag(at); });
        }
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
      if (!Busy() && !dragging_ && wheel->angleDelta().y() != 0)
        RunHandler([&] { Zoom(wheel->position().toPoint(), wheel->angleDelta().y()); });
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
  const FieldTexts& fields = model_.Fields();
  const DragStart start{FieldValue(fields.Alfa), FieldValue(fields.Beta), fields.Alfa, fields.Beta};
  start_ = start;
  pressedAt_ = at;
  dragging_ = true;
  moved_ = false;
}

void PictureNavigation::DragTo(QPoint at) {
  const TDraw3D& draw = view_.Draw;
  if (draw.ImageWidth() <= 0 || draw.ImageHeight() <= 0) return;
  // Angles from the whole way since the press: moving back gives back the very same texts.
  const int horizontal = Degrees(at.x() - pressedAt_.x(), draw.ImageWidth());
  const int vertical = Degrees(at.y() - pressedAt_.y(), draw.ImageHeight());
  const std::string alfa = horizontal == 0
                               ? start_.AlfaText
                               : ExactNumberText(TurnAlfaPastFaults(start_.Alfa, -horizontal, start_.Beta));
  const std::string beta = vertical == 0 ? start_.BetaText : ExactNumberText(TurnBeta(start_.Beta, vertical));
  const FieldTexts& fields = model_.Fields();
  if (alfa == fields.Alfa && beta == fields.Beta) return;
  model_.SetField(&FieldTexts::Alfa, alfa);
  model_.SetField(&FieldTexts::Beta, beta);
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
  const double alfa = FieldValue(model_.Fields().Alfa);
  const double beta = FieldValue(model_.Fields().Beta);
  const double turnedBeta = verticalDegrees == 0 ? beta : TurnBeta(beta, verticalDegrees);
  if (horizontalDegrees != 0)
    model_.SetField(&FieldTexts::Alfa,
                    ExactNumberText(TurnAlfaPastFaults(alfa, -horizontalDegrees, turnedBeta)));
  if (verticalDegrees != 0) model_.SetField(&FieldTexts::Beta, ExactNumberText(turnedBeta));
  RequestFrame();
}

WindowTexts PictureNavigation::Window() const {
  const FieldTexts& fields = model_.Fields();
  return {fields.X1, fields.X2, fields.Y1, fields.Y2};
}

void PictureNavigation::SetWindow(const WindowTexts& window) {
  FieldTexts fields = model_.Fields();
  fields.X1 = window.X1;
  fields.X2 = window.X2;
  fields.Y1 = window.Y1;
  fields.Y2 = window.Y2;
  model_.SetFields(fields);
}

void PictureNavigation::Zoom(QPoint pixel, int steps) {
  const TDraw3D& draw = view_.Draw;
  const WindowTexts now = Window();
  // Zooming on at the pixel of the last zoom, whose texts the fields still hold.
  const bool goingOn = !zooms_.empty() && zooms_.back().After == now && zooms_.back().Pixel == pixel &&
                       zooms_.back().Width == draw.ImageWidth() && zooms_.back().Height == draw.ImageHeight();
  if (goingOn && zooms_.back().Steps == -steps) {
    // Back the way it came: exactly the texts from before.
    SetWindow(zooms_.back().Before);
    zooms_.pop_back();
    zoomLimitShown_ = false;
    RequestFrame();
    return;
  }
  ZoomView zoomView =
      goingOn ? zooms_.back().View
              : ViewOfFields(model_.Fields(), draw.ImageWidth(), draw.ImageHeight(), pixel.x(), pixel.y());
  const std::optional<WindowTexts> zoomed =
      ZoomWindow(zoomView, draw.ImageWidth(), draw.ImageHeight(), pixel.x(), pixel.y(),
                 std::pow(kNotchFactor, static_cast<long double>(steps) / kNotch));
  if (!zoomed) {
    if (!zoomLimitShown_) {
      zoomLimitShown_ = true;
      ShowInformationBox(QStringLiteral("Zoom"),
                         steps > 0
                             ? QStringLiteral("The picture cannot be enlarged any further: the numbers "
                                              "cannot tell its pixels apart.")
                             : QStringLiteral("The picture cannot be made any smaller: its window would "
                                              "go beyond the numbers."));
    }
    return;
  }
  zoomLimitShown_ = false;
  if (zooms_.size() == kMostZoomsRemembered) zooms_.erase(zooms_.begin());
  zooms_.push_back({pixel, steps, draw.ImageWidth(), draw.ImageHeight(), now, *zoomed, zoomView});
  SetWindow(*zoomed);
  RequestFrame();
}

void PictureNavigation::Home() {
  FieldTexts fields = model_.Fields();
  for (const auto field : {&FieldTexts::Alfa, &FieldTexts::Beta, &FieldTexts::X1, &FieldTexts::X2,
                           &FieldTexts::Y1, &FieldTexts::Y2})
    fields.*field = home_.*field;
  model_.SetFields(fields);
  RequestFrame();
}

bool PictureNavigation::Key(int key) {
  const TDraw3D& draw = view_.Draw;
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
      Zoom(centre, kNotch);
      return true;
    case Qt::Key_Minus:
      Zoom(centre, -kNotch);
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
  if (Busy()) {
    // The drawing that runs has read its fields and options already: this one comes after it.
    frameAfterDrawing_ = true;
    fitAfterDrawing_ = fitAfterDrawing_ || fit;
    return;
  }
  frameAfterDrawing_ = false;
  fitAfterDrawing_ = false;
  inFrame_ = true;
  FrameHost host(&view_, PictureCurves(model_.Current()), [this] { Abandon(); });
  try {
    drawing_.Draw(host, fit, &samples_);
  } catch (const Cancelled&) {
    // Cancelled from its progress dialog: the gesture ends with the picture as far as it got.
    inFrame_ = false;
    Abandon();
    view_.Image->Repaint();
    return;
  } catch (...) {
    inFrame_ = false;
    Abandon();
    view_.Image->Repaint();
    throw;
  }
  inFrame_ = false;
  view_.Image->Repaint();
}

}  // namespace axo::desktop
