#include "platform/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <exception>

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

// Drops the user's input, except a completed click on one button, which it turns into that
// button's click.
class OnlyButtonInput : public QObject {
 public:
  explicit OnlyButtonInput(QAbstractButton* button) : button_(button) { qApp->installEventFilter(this); }
  ~OnlyButtonInput() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == button_ && mouse->button() == Qt::LeftButton &&
            button_->rect().contains(mouse->position().toPoint())) {
          button_->click();
        }
        return true;
      }
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == button_ && key->key() == Qt::Key_Space && !key->isAutoRepeat()) button_->click();
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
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
  QAbstractButton* button_;
};

}  // namespace

void ProcessMessagesOnlyFor(QAbstractButton* button) {
  const OnlyButtonInput filter(button);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Halt() {
  std::fflush(nullptr);
  // No static destructors and no further events: Qt's own threads may still be running.
  std::_Exit(0);
}

}  // namespace axo::platform
