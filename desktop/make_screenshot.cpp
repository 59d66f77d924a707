// Makes docs/screenshot.png: the program after Start with the default fields, both windows at
// their start-up places on a plain desktop, each under a simple title bar. Runs offscreen.
//   cmake --build build --target axosurf_screenshot && build/desktop/axosurf_screenshot docs/screenshot.png
#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "desktop/control_panel.h"
#include "platform/application.h"

namespace {

constexpr int kTitleHeight = 22;
constexpr int kBorder = 1;

// A window's client area under a title bar with its caption, as a window manager might frame it;
// returns the frame's bottom edge.
int DrawFramed(QPainter& painter, QWidget& window, QPoint outer) {
  const QPixmap client = window.grab();
  const QRect frame(outer, QSize(client.width() + 2 * kBorder, client.height() + kTitleHeight + kBorder));
  painter.fillRect(frame, QColor(0x3b, 0x5b, 0x8c));
  QFont title = window.font();
  title.setPixelSize(12);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(frame.left() + 8, frame.top(), frame.width() - 16, kTitleHeight), Qt::AlignVCenter,
                   window.windowTitle());
  painter.drawPixmap(frame.left() + kBorder, frame.top() + kTitleHeight, client);
  return frame.bottom();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: axosurf_screenshot OUTPUT.png\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  axo::platform::InitializeApplication();
  const auto panel = axo::platform::CreateForm<axo::desktop::TControl_Panel>(true);
  panel->Start_Button->click();
  QCoreApplication::processEvents();

  QImage desktop(850, 740, QImage::Format_RGB32);
  desktop.fill(QColor(0xd8, 0xdc, 0xe2));
  QPainter painter(&desktop);
  // Both windows at their start-up places; the mock title bars are taller than the window
  // system's frame that the outer sizes assume, so the view window moves down to stay clear.
  const int panelBottom = DrawFramed(painter, *panel, panel->pos());
  DrawFramed(painter, *panel->Draw3D,
             QPoint(panel->Draw3D->x(), std::max(panel->Draw3D->y(), panelBottom + 6)));
  painter.end();
  if (!desktop.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
