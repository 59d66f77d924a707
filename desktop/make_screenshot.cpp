// Makes docs/screenshot.png: the program after Start with the default fields, both windows at
// their start-up places on a plain desktop, each under a simple title bar. With --tour, makes
// the README's steps of turning and zooming instead: the view window after Start, after a drag,
// after a wheel notch and with hidden lines, each under its title bar. Runs offscreen.
//   cmake --build build --target axosurf_screenshot && build/desktop/axosurf_screenshot docs/screenshot.png
//   build/desktop/axosurf_screenshot --tour docs
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

// The view window alone under its title bar.
bool SaveFramed(QWidget& window, const QString& path) {
  QImage picture(window.width() + 2 * kBorder, window.height() + kTitleHeight + kBorder,
                 QImage::Format_RGB32);
  QPainter painter(&picture);
  DrawFramed(painter, window, QPoint(0, 0));
  painter.end();
  return picture.save(path);
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
  QCoreApplication::processEvents();
}

// Start, a drag to the right and down, a wheel notch in, then hidden lines from the menu.
int Tour(axo::desktop::TControl_Panel& panel, const QString& folder) {
  axo::desktop::ViewWindow& view = *panel.Draw3D;
  QWidget* image = view.Image;
  const auto save = [&](const char* name) {
    if (SaveFramed(view, folder + QLatin1Char('/') + QLatin1String(name))) return true;
    std::fprintf(stderr, "cannot write %s/%s\n", qPrintable(folder), name);
    return false;
  };
  panel.Start_Button->click();
  QCoreApplication::processEvents();
  if (!save("tour-1-start.png")) return 1;
  SendMouse(image, QEvent::MouseButtonPress, QPoint(300, 200));
  for (int step = 1; step <= 10; ++step)
    SendMouse(image, QEvent::MouseMove, QPoint(300 + 6 * step, 200 + 3 * step));
  SendMouse(image, QEvent::MouseButtonRelease, QPoint(360, 230));
  if (!save("tour-2-dragged.png")) return 1;
  QWheelEvent wheel(QPointF(375, 225), image->mapToGlobal(QPointF(375, 225)), QPoint(), QPoint(0, 240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(image, &wheel);
  QCoreApplication::processEvents();
  if (!save("tour-3-zoomed.png")) return 1;
  panel.Choices->HiddenLines()->trigger();
  if (!save("tour-4-hidden.png")) return 1;
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool tour = argc == 3 && std::string_view(argv[1]) == "--tour";
  if (argc != 2 && !tour) {
    std::fprintf(stderr, "usage: axosurf_screenshot OUTPUT.png | --tour FOLDER\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  axo::platform::InitializeApplication();
  const auto panel = axo::platform::CreateForm<axo::desktop::TControl_Panel>(true);
  if (tour) return Tour(*panel, QString::fromLocal8Bit(argv[2]));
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
