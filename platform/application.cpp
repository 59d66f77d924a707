#include "platform/application.h"

#include <QApplication>
#include <QEventLoop>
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

void Halt() {
  std::fflush(nullptr);
  // No static destructors and no further events: Qt's own threads may still be running.
  std::_Exit(0);
}

}  // namespace axo::platform
