// axosurf: the control panel, whose creation makes the view window, then the event loop until
// the view window is closed or Exit is clicked.
#include <QApplication>

#include "desktop/control_panel.h"
#include "platform/application.h"
#include "runtime/heap_memory.h"

int main(int argc, char* argv[]) {
  axo::KeepFreedMemory();
  const QApplication application(argc, argv);
  axo::platform::InitializeApplication();
  const auto panel = axo::platform::CreateForm<axo::desktop::TControl_Panel>(true);
  return axo::platform::RunEventLoop();
}
