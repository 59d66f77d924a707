// Helpers of the GUI tests: the program's two windows as a fixture, a closer of modal boxes
// that records what they showed, a counter of picture repaints and raster comparisons.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "desktop/control_panel.h"
#include "sweep/sweep.h"
#include "tests/test_support.h"

namespace axo::guitest {

// What a modal box showed when it was found.
struct BoxSeen {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  int RepaintsBefore = 0;  // picture repaints counted when the box was open
};

// Checks that exactly one box was shown and that it was an error box with this title and text
// and one OK button.
void ExpectOneErrorBox(const std::vector<BoxSeen>& seen, const QString& title, const QString& text);

// Counts the paint events of the view window's picture, one per curve during a drawing.
class RepaintCounter : public QObject {
 public:
  explicit RepaintCounter(QWidget* image);
  int Count() const { return count_; }
  // Runs after every counted repaint (inside the paint event: do not re-enter the program).
  std::function<void(int)> OnRepaint;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int count_ = 0;
};

// Finds every modal message box while the test runs, records it and clicks its OK button.
class BoxCloser {
 public:
  explicit BoxCloser(const RepaintCounter* repaints = nullptr);
  const std::vector<BoxSeen>& Seen() const { return seen_; }

 private:
  QTimer timer_;
  const RepaintCounter* repaints_;
  std::vector<BoxSeen> seen_;
};

// Calls a step once in every processing of pending events (so once per curve during a
// drawing) until it returns false. The step may start a nested drawing; it is then called
// from inside that drawing too.
class EveryCurve {
 public:
  explicit EveryCurve(std::function<bool()> step);

 private:
  void Schedule();

  QObject context_;  // drops a pending call when the object goes
  std::function<bool()> step_;
  bool done_ = false;
};

// Both windows of a fresh program, the control panel active.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void ClickStart();
  // Focus into an edit as a user's click would put it there.
  void FocusEdit(platform::Edit* edit);
  void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  std::unique_ptr<desktop::TControl_Panel> panel;
  desktop::ViewWindow* view = nullptr;
  std::unique_ptr<RepaintCounter> repaints;
  // Closes every box, so that no test waits for a user; a test that expects boxes says so.
  std::unique_ptr<BoxCloser> boxes;
  bool boxesExpected = false;
};

// The program with what the picture's tests look at: the picture it holds, its options, the
// view window's caption, and whether the window holds and shows the renderer's picture of it.
class PictureTest : public ProgramTest {
 protected:
  Settings Current() const { return panel->Scenes->Current(); }
  const SceneOptions& Options() const { return panel->Choices->Options(); }
  std::string Caption() const { return view->windowTitle().toStdString(); }
  void ExpectRenderersPicture();
};

// The sweep's host without a window: records messages and calls AfterCurve where the window's
// host handles events, so that a test can start a nested drawing at the same moment.
class CoreHost : public SweepHost {
 public:
  void ShowMessage(const std::string& message) override { Messages.push_back(message); }
  void ProcessMessages() override;

  std::vector<std::string> Messages;
  int Curves = 0;
  std::function<void(int)> AfterCurve;
};

// A fresh view state with the window's 750 x 450 white raster.
TDraw3D FreshView();

// The raster the core draws for these fields on a fresh view state.
TDraw3D CoreDrawing(const FieldTexts& fields, CoreHost* host = nullptr);

// The raster the renderer draws for these settings, as RenderPicture draws them.
TDraw3D RenderersPicture(const Settings& settings);

// The first row and column where two rasters differ, or "" when they are equal.
std::string RasterDifference(const TDraw3D& actual, const TDraw3D& expected);

// What the window shows of its picture: a grab of the client area, raster-sized.
QImage ShownPicture(desktop::ViewWindow& view);

// Pixels of an image that differ from the raster, last row and column included; -1 when the
// sizes differ.
int DifferingPixels(const QImage& image, const TDraw3D& draw);

// Pixels of expected (without its last row and column) that the window shows otherwise: the
// raster sits one pixel inside the panel with its last row and column cut off.
int ShownDifferences(desktop::ViewWindow& view, const TDraw3D& expected);
inline int ShownDifferences(desktop::ViewWindow& view) {
  return ShownDifferences(view, view.Draw);
}

using test::InkedPixels;
using test::ReadAll;

// The visible dialog of this type with this title, or null.
template <typename T = QDialog>
T* OpenDialog(const QString& title) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<T*>(window);
        dialog != nullptr && dialog->isVisible() && dialog->windowTitle() == title)
      return dialog;
  }
  return nullptr;
}

// Input as the window system delivers it: through the top-level window that holds the widget,
// which hands it on to the widget under the mouse or with the focus. at: a point of the widget,
// its centre when null.
void PressThroughWindow(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {});
void ReleaseThroughWindow(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {});
void MoveThroughWindow(QWidget* widget, QPoint at);
void ClickThroughWindow(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {});
void KeyThroughWindow(QWidget* window, Qt::Key key);
// Replaces the text of a focused line edit as typing does: Ctrl+A, then a key event carrying each
// character (diacritics too, as a keyboard layout sends them), all through the window.
void TypeThroughWindow(QWidget* edit, const QString& text);
// A wheel turn of delta eighths of a degree (120 a notch) over a point of the widget.
void WheelThroughWindow(QWidget* widget, QPoint at, int delta);

// Clicks an entry of an open menu as the user's click arrives, through the menu's window.
void ChooseThroughMenu(QMenu* menu, QAction* entry);
// Opens the picture's menu with a right click through the window, then chooses the entry of
// its submenu through the menus' windows.
void ChooseFromPictureMenu(desktop::ViewWindow& view, QMenu* submenu, QAction* entry);

// Runs a command in a POSIX shell in the folder, with the renderer built here first on the path:
// "" when it succeeded, else its exit status and what it wrote to standard error.
std::string RunInShell(const QString& command, const QString& folder);

// Ends the process with status 3 if it is still alive after the given time, unless the
// watchdog was destroyed first: a test that would hang fails instead.
class Watchdog {
 public:
  explicit Watchdog(int seconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable cancelled_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace axo::guitest
