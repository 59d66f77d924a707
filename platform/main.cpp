// axosurf: the control panel, whose creation makes the view window, then the event loop until
// the view window is closed or Exit is clicked.
#include <QApplication>

#include "platform/application.h"
#include "platform/control_panel.h"

int main(int argc, char* argv[]) {
  const QApplication application(argc, argv);
  axo::platform::InitializeApplication();
  const auto panel = axo::platform::CreateForm<axo::platform::TControl_Panel>(true);
  return axo::platform::RunEventLoop();
}
