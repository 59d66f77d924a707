#include "desktop/window_sweep_host.h"

#include "platform/application.h"
#include "platform/message_box.h"

namespace axo::desktop {

void WindowSweepHost::ShowView() {
  // A minimised window counts as visible and stays minimised.
  if (!view_.isVisible()) view_.show();
}

void WindowSweepHost::RepaintImage() {
  view_.Image->Repaint();
}

void WindowSweepHost::ProcessMessages() {
  watchdog_.Progress();
  platform::ProcessMessages();
}

void WindowSweepHost::ShowMessage(const std::string& message) {
  MessageDlg(QString::fromStdString(message));
}

}  // namespace axo::desktop
