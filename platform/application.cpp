#include "platform/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/message_box.h"

namespace axo::platform {

namespace {

QPointer<QWidget> mainForm;
QEventLoop* runningLoop = nullptr;
bool terminated = false;
std::function<QString(const std::exception&)> handlerErrorText;

}  // namespace

void InitializeApplication() {
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
  // Qt's own rule would quit by closing every window, the control panel too, while a drawing
  // still runs; the main-form rule below replaces it.
  QApplication::setQuitOnLastWindowClosed(false);
}

void SetMainForm(QWidget* form) {
  mainForm = form;
  terminated = false;
}

QWidget* MainForm() {
  return mainForm;
}

int RunEventLoop() {
  if (!terminated) {
    QEventLoop loop;
    runningLoop = &loop;
    loop.exec();
    runningLoop = nullptr;
  }
  terminated = false;
  return 0;
}

void Terminate() {
  terminated = true;
  if (runningLoop != nullptr) runningLoop->exit(0);
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowApplicationError(handlerErrorText ? handlerErrorText(error) : QString::fromUtf8(error.what()));
  }
}

void SetHandlerErrorText(std::function<QString(const std::exception&)> text) {
  handlerErrorText = std::move(text);
}

void ShowApplicationError(const QString& text) {
  ShowErrorBox(QString::fromLatin1(kApplicationTitle), text);
}

void ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {

// The button that a press of the left mouse button or of the space bar went to, while only some
// buttons answer. Kept across processings: a real click's press and release come milliseconds
// apart, in different ones.
QPointer<QAbstractButton> pressedButton;

// The button of these under a point of a top-level window, or null.
QAbstractButton* ButtonAt(const std::vector<QAbstractButton*>& buttons, const QObject* window, QPoint at) {
  for (QAbstractButton* button : buttons) {
    if (button == nullptr || !button->isVisible() || !button->isEnabled()) continue;
    QWidget* top = button->window();
    if (top->windowHandle() != window) continue;
    const QWidget* hit = top->childAt(at);
    if (hit == button || (hit != nullptr && button->isAncestorOf(hit))) return button;
  }
  return nullptr;
}

// The button of these that has the keyboard focus in a top-level window, or null.
QAbstractButton* FocusedButton(const std::vector<QAbstractButton*>& buttons, const QObject* window) {
  for (QAbstractButton* button : buttons) {
    if (button != nullptr && button->hasFocus() && button->isEnabled() &&
        button->window()->windowHandle() == window)
      return button;
  }
  return nullptr;
}

// Drops the user's input, except a completed click on one of some buttons, which it turns into
// that button's click. Input reaches a top-level window before the widget under the mouse or
// with the focus: it is judged there, so that no widget sees a press (which would move the
// focus and run a field's exit handler). Events sent straight to a widget are judged there.
class OnlyButtonInput : public QObject {
 public:
  explicit OnlyButtonInput(std::vector<QAbstractButton*> buttons) : buttons_(std::move(buttons)) {
    qApp->installEventFilter(this);
  }
  ~OnlyButtonInput() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) Mouse(watched, event->type(), mouse->position().toPoint());
        return true;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
          Press(event->type() == QEvent::KeyPress,
                watched->isWindowType() ? FocusedButton(buttons_, watched) : Listed(watched));
        }
        return true;
      }
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::Close:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TouchCancel:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::InputMethod:
        return true;
      default:
        return false;
    }
  }

 private:
  QAbstractButton* Listed(QObject* watched) const {
    for (QAbstractButton* button : buttons_) {
      if (button != nullptr && button == watched && button->isEnabled()) return button;
    }
    return nullptr;
  }

  void Mouse(QObject* watched, QEvent::Type type, QPoint at) {
    QAbstractButton* target = nullptr;
    if (watched->isWindowType()) {
      target = ButtonAt(buttons_, watched, at);
    } else if (QAbstractButton* button = Listed(watched); button != nullptr && button->rect().contains(at)) {
      target = button;
    }
    Press(type == QEvent::MouseButtonPress, target);
  }

  // A press on a button and the release on the same one make its click.
  static void Press(bool press, QAbstractButton* target) {
    if (press) {
      pressedButton = target;
      return;
    }
    QAbstractButton* pressed = pressedButton;
    pressedButton = nullptr;
    if (pressed != nullptr && pressed == target) pressed->click();
  }

  std::vector<QAbstractButton*> buttons_;
};

}  // namespace

void ProcessMessagesOnlyFor(std::vector<QAbstractButton*> buttons) {
  const OnlyButtonInput filter(std::move(buttons));
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Halt() {
  std::fflush(nullptr);
  // No static destructors and no further events: Qt's own threads may still be running.
  std::_Exit(0);
}

}  // namespace axo::platform
