/*
 * Builds the program's windows for each test, then hooks a repaint counter onto the picture and a
 * box closer that reads that counter; teardown removes them in reverse order. The input helpers
 * send mouse, key and wheel events to the QWindow of the widget's top-level window, with points
 * mapped into that window, so Qt routes them as it routes real input. The raster helpers compare
 * TDraw3D rasters with each other, with images and with what the window shows, reading raster
 * bytes as blue, green, red. RunInShell and Watchdog set time limits on outside commands and on
 * tests that hang.
 */
#include "gui_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace axo::guitest {

void ExpectOneErrorBox(const std::vector<BoxSeen>& seen, const QString& title, const QString& text) {
  // ASSERT, not EXPECT, so that an empty list stops here before seen[0] is read.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Title, title);
  EXPECT_EQ(seen[0].Text, text);
  EXPECT_EQ(seen[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(seen[0].Buttons, QStringList{"OK"});
}

RepaintCounter::RepaintCounter(QWidget* image) {
  image->installEventFilter(this);
}

bool RepaintCounter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    ++count_;
    if (OnRepaint) OnRepaint(count_);
  }
  // The base filter returns false, so the paint still reaches the picture after it is counted.
  return QObject::eventFilter(watched, event);
}

BoxCloser::BoxCloser(const RepaintCounter* repaints) : repaints_(repaints) {
  // Polls every 5 ms. A modal box runs its own event loop, and the timer fires inside it, so a box
  // is found and closed while the code that opened it is still waiting.
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    // RepaintsBefore takes the counter's value at the moment the box is found, or 0 without a
    // counter; the buttons' texts are read before any click closes the box.
    BoxSeen seen{box->windowTitle(), box->text(), box->icon(), {}, repaints_ ? repaints_->Count() : 0};
    for (QAbstractButton* button : box->buttons()) seen.Buttons << button->text();
    seen_.push_back(seen);
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      // A box without an OK button is rejected, so it closes as well.
      box->reject();
    }
  });
  timer_.start();
}

EveryCurve::EveryCurve(std::function<bool()> step) : step_(std::move(step)) {
  Schedule();
}

void EveryCurve::Schedule() {
  // A fresh single shot each time: a running QTimer is not fired again from inside its own
  // slot, and the step must run inside drawings that it starts itself.
  QTimer::singleShot(0, &context_, [this] {
    if (done_) return;
    // The next call is queued before the step runs, so a drawing that the step starts finds a call
    // already pending. Once the step returns false, done_ makes that pending call return at once.
    Schedule();
    if (!step_()) done_ = true;
  });
}

void ProgramTest::SetUp() {
  panel = platform::CreateForm<desktop::TControl_Panel>(true);
  view = panel->Draw3D.get();
  panel->activateWindow();
  // Input sent before the panel is active could go astray, so the test stops here if the panel
  // never becomes active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  repaints = std::make_unique<RepaintCounter>(view->Image);
  boxes = std::make_unique<BoxCloser>(repaints.get());
}

void ProgramTest::TearDown() {
  // Only the first unexpected box is reported, and it is read before the closer is destroyed.
  if (!boxesExpected && !boxes->Seen().empty()) {
    ADD_FAILURE() << "unexpected box: " << boxes->Seen()[0].Text.toStdString();
  }
  boxes.reset();
  repaints.reset();
  panel.reset();
  // Objects scheduled with deleteLater during the test are deleted now, before the next test's
  // SetUp builds new windows.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ProgramTest::ClickStart() {
  QTest::mouseClick(panel->Start_Button, Qt::LeftButton);
}

void ProgramTest::FocusEdit(platform::Edit* edit) {
  QTest::mouseClick(edit, Qt::LeftButton);
}

void ProgramTest::PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // The key goes to whichever widget has the focus; the test fails if no widget has it.
  QTest::keyClick(focus, key, modifiers);
}

void CoreHost::ProcessMessages() {
  // Curves counts each call; AfterCurve gets the new count, e.g. 1 after the first curve, so a
  // test can act at that curve.
  ++Curves;
  if (AfterCurve) AfterCurve(Curves);
}

TDraw3D FreshView() {
  TDraw3D draw;
  draw.InitImage(750, 450);
  draw.ClearImage(255, 255, 255);
  return draw;
}

TDraw3D CoreDrawing(const FieldTexts& fields, CoreHost* host) {
  TDraw3D draw = FreshView();
  CoreHost ownHost;
  // The caller's host is used when given, so its Messages and Curves can be read afterwards;
  // otherwise a local host is used.
  Plocha(draw, fields, host != nullptr ? *host : ownHost);
  return draw;
}

TDraw3D RenderersPicture(const Settings& settings) {
  TDraw3D draw;
  // RenderPicture draws from a copy, so the caller's settings stay as they were.
  Settings picture = settings;
  CoreHost host;
  RenderPicture(draw, picture, host);
  return draw;
}

void PictureTest::ExpectRenderersPicture() {
  const TDraw3D expected = RenderersPicture(Current());
  // Checks both the raster the window holds and what the window shows.
  EXPECT_EQ(RasterDifference(view->Draw, expected), "");
  EXPECT_EQ(ShownDifferences(*view, expected), 0);
}

std::string RasterDifference(const TDraw3D& actual, const TDraw3D& expected) {
  if (actual.ImageWidth() != expected.ImageWidth() || actual.ImageHeight() != expected.ImageHeight()) {
    return "sizes differ";
  }
  for (int32_t y = 0; y < actual.ImageHeight(); ++y) {
    // Each row holds three bytes per pixel, so byte x belongs to column x / 3; a difference at
    // byte 7 of row 2 reports "row 2, column 2".
    for (int32_t x = 0; x < actual.ImageWidth() * 3; ++x) {
      if (actual.ScanLine(y)[x] != expected.ScanLine(y)[x]) {
        return "row " + std::to_string(y) + ", column " + std::to_string(x / 3);
      }
    }
  }
  return "";
}

QImage ShownPicture(desktop::ViewWindow& view) {
  return view.grab(QRect(0, 0, view.Draw.ImageWidth(), view.Draw.ImageHeight())).toImage();
}

int DifferingPixels(const QImage& image, const TDraw3D& draw) {
  if (image.size() != QSize(draw.ImageWidth(), draw.ImageHeight())) return -1;
  int differing = 0;
  for (int32_t y = 0; y < draw.ImageHeight(); ++y) {
    const uint8_t* row = draw.ScanLine(y);
    for (int32_t x = 0; x < draw.ImageWidth(); ++x) {
      // Raster bytes are blue, green, red: bytes 0, 0, 255 at a pixel compare with qRgb(255, 0,
      // 0).
      differing += image.pixel(x, y) != qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
  }
  return differing;
}

int ShownDifferences(desktop::ViewWindow& view, const TDraw3D& expected) {
  const QImage shown = ShownPicture(view);
  int wrong = 0;
  // The loops stop one short of the last row and column, and raster pixel (x, y) is compared with
  // shown pixel (x + 1, y + 1); for a 750 x 450 raster, 749 x 449 pixels are compared.
  for (int32_t y = 0; y + 1 < expected.ImageHeight(); ++y) {
    const uint8_t* row = expected.ScanLine(y);
    for (int32_t x = 0; x + 1 < expected.ImageWidth(); ++x) {
      wrong += shown.pixel(x + 1, y + 1) != qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
  }
  return wrong;
}

namespace {

QWindow* WindowOf(QWidget* widget) {
  return widget->window()->windowHandle();
}

QPoint InWindow(QWidget* widget, QPoint at) {
  // A null point stands for the centre, so (0, 0) of the widget cannot be asked for.
  if (at.isNull()) at = widget->rect().center();
  return widget->mapTo(widget->window(), at);
}

}  // namespace

void PressThroughWindow(QWidget* widget, Qt::MouseButton button, QPoint at) {
  QTest::mousePress(WindowOf(widget), button, Qt::NoModifier, InWindow(widget, at));
}

void ReleaseThroughWindow(QWidget* widget, Qt::MouseButton button, QPoint at) {
  QTest::mouseRelease(WindowOf(widget), button, Qt::NoModifier, InWindow(widget, at));
}

void MoveThroughWindow(QWidget* widget, QPoint at) {
  QTest::mouseMove(WindowOf(widget), InWindow(widget, at));
}

void ClickThroughWindow(QWidget* widget, Qt::MouseButton button, QPoint at) {
  PressThroughWindow(widget, button, at);
  ReleaseThroughWindow(widget, button, at);
}

void KeyThroughWindow(QWidget* window, Qt::Key key) {
  QTest::keyClick(WindowOf(window), key);
}

void TypeThroughWindow(QWidget* edit, const QString& text) {
  edit->setFocus();
  // Ctrl+A selects the existing text, so the characters typed next replace it.
  QTest::keyClick(WindowOf(edit), Qt::Key_A, Qt::ControlModifier);
  for (const QChar character : text)
    QTest::sendKeyEvent(QTest::Click, WindowOf(edit), Qt::Key_unknown, QString(character), Qt::NoModifier);
}

void WheelThroughWindow(QWidget* widget, QPoint at, int delta) {
  const QPointF inWindow = InWindow(widget, at);
  // Window position, global position, a zero pixel delta and a vertical angle delta; the event is
  // sent at once rather than posted.
  QWheelEvent wheel(inWindow, widget->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(WindowOf(widget), &wheel);
}

Watchdog::Watchdog(int seconds)
    : thread_([this, seconds] {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wakeups. On timeout, _Exit ends the process at
        // once with status 3, without running destructors.
        if (!cancelled_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
          std::fprintf(stderr, "watchdog: the test hung\n");
          std::_Exit(3);
        }
      }) {}

Watchdog::~Watchdog() {
  {
    const std::lock_guard lock(mutex_);
    // thread_ is declared after the mutex, the condition and the flag, so they exist before the
    // thread starts and while it waits.
    done_ = true;
  }
  cancelled_.notify_one();
  thread_.join();
}

void ChooseThroughMenu(QMenu* menu, QAction* entry) {
  ASSERT_TRUE(menu->isVisible()) << menu->title().toStdString();
  // Clicks at the centre of the entry's rectangle within the menu.
  ClickThroughWindow(menu, Qt::LeftButton, menu->actionGeometry(entry).center());
}

void ChooseFromPictureMenu(desktop::ViewWindow& view, QMenu* submenu, QAction* entry) {
  ClickThroughWindow(view.Image, Qt::RightButton, {200, 100});
  // Choosing the submenu's own action opens the submenu, so the next click finds it visible.
  ChooseThroughMenu(view.PictureMenu(), submenu->menuAction());
  ChooseThroughMenu(submenu, entry);
}

std::string RunInShell(const QString& command, const QString& folder) {
  QProcess shell;
  shell.setWorkingDirectory(folder);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The build's renderer folder goes first on PATH, so the command finds that renderer before any
  // installed one.
  environment.insert("PATH", QString(AXOSURF_RENDER_DIR) + ":" + environment.value("PATH"));
  shell.setProcessEnvironment(environment);
  shell.start("/bin/sh", {"-c", command});
  // Waits up to 60 seconds. Success needs a normal exit with code 0; a crash or another code gives
  // the status and the command's standard error.
  if (!shell.waitForFinished(60000)) return "did not finish";
  if (shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0) return {};
  return "status " + std::to_string(shell.exitCode()) + ": " + shell.readAllStandardError().toStdString();
}

}  // namespace axo::guitest
