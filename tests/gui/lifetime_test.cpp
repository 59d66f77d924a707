// How the program ends: Exit at once with status 0, also inside a drawing; closing the view
// window ends the event loop once a running drawing has finished; closing the panel hides it.
#include <unistd.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "gui_support.h"

namespace axo::guitest {
namespace {

// What a death-test child saw, written line by line to a file that outlives it.
class ChildReport {
 public:
  ChildReport() {
    // The child inherits the parent's environment, so both name the same file.
    if (const char* inherited = std::getenv("AXOSURF_GUI_CHILD_REPORT")) {
      path_ = inherited;
    } else {
      path_ = ::testing::TempDir() + "axosurf_gui_report_" + std::to_string(getpid());
      setenv("AXOSURF_GUI_CHILD_REPORT", path_.c_str(), 1);
      std::remove(path_.c_str());
    }
  }
  ~ChildReport() { std::remove(path_.c_str()); }

  void Write(const std::string& line) const {
    std::ofstream(path_, std::ios::app) << line << '\n';  // closed at once: the child ends with _Exit
  }
  std::string Read() const {
    std::stringstream text;
    text << std::ifstream(path_).rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

// Calls a function for every event of one kind that reaches an object.
class EventSpy : public QObject {
 public:
  EventSpy(QObject* watched, QEvent::Type type, std::function<void()> seen)
      : type_(type), seen_(std::move(seen)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) seen_();
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> seen_;
};

// Ends the event loop after a time unless the program ended it first, and tells which.
class LoopDeadline {
 public:
  explicit LoopDeadline(int milliseconds) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      hit_ = true;
      platform::Terminate();
    });
    timer_.start(milliseconds);
  }
  bool Hit() const { return hit_; }

 private:
  QTimer timer_;
  bool hit_ = false;
};

struct ExitCase {
  const char* Name;
  const char* R2;  // "0" makes the drawing endless
  int ExitAfterCurve;
};

std::ostream& operator<<(std::ostream& out, const ExitCase& c) {
  return out << c.Name;
}

class ExitTest : public ProgramTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, EndsTheProgramBeforeTheNextCurve) {
  const ExitCase& c = GetParam();
  const ChildReport report;
  EXPECT_EXIT(
      {
        const Watchdog watchdog(30);
        panel->EditR2->setText(c.R2);
        QCoreApplication::processEvents();
        const int before = repaints->Count();
        repaints->OnRepaint = [&](int count) { report.Write("curve " + std::to_string(count - before)); };
        const EventSpy hidden(view, QEvent::Hide, [&] { report.Write("view hidden"); });
        const EveryCurve exit([&] {
          if (repaints->Count() - before < c.ExitAfterCurve) return true;
          QTest::mouseClick(panel->Exit_Button, Qt::LeftButton);
          return false;
        });
        ClickStart();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
  std::string expected;
  for (int curve = 1; curve <= c.ExitAfterCurve; ++curve) expected += "curve " + std::to_string(curve) + "\n";
  EXPECT_EQ(report.Read(), expected + "view hidden\n");
}

INSTANTIATE_TEST_SUITE_P(Lifetime, ExitTest,
                         ::testing::Values(ExitCase{"DuringADrawing", "6.28", 3},
                                           ExitCase{"DuringAnEndlessDrawing", "0", 120}),
                         [](const auto& info) { return std::string(info.param.Name); });

// One evaluation of this formula multiplies 2^31 times, some ten seconds; a drawing or a frame
// of it would take days. Once it has not reached a curve end for a while, Exit answers and
// nothing else does: a click on Start, typing into a field and a right click on the picture
// are dropped. Every input travels as the window system delivers it, through the top-level
// window that holds the widget.
struct LongEvaluationCase {
  const char* Name;
  void (*Begin)(desktop::TControl_Panel&);
  const char* Angles;  // as the computation found them
};

std::ostream& operator<<(std::ostream& out, const LongEvaluationCase& c) {
  return out << c.Name;
}

const LongEvaluationCase kLongEvaluations[] = {
    {"Start", [](desktop::TControl_Panel& p) { ClickThroughWindow(p.Start_Button); }, "alfa 30, beta 20"},
    {"DragFrame",
     [](desktop::TControl_Panel& p) {
       PressThroughWindow(p.Draw3D->Image, Qt::LeftButton, {100, 100});
       MoveThroughWindow(p.Draw3D->Image, {160, 110});  // 28.8 and 8 degrees
     },
     "alfa 1, beta 28"},
    {"KeyFrame",
     [](desktop::TControl_Panel& p) {
       p.Draw3D->activateWindow();
       ASSERT_TRUE(QTest::qWaitForWindowActive(p.Draw3D.get()));
       ClickThroughWindow(p.Draw3D->Image, Qt::LeftButton, {10, 10});
       KeyThroughWindow(p.Draw3D.get(), Qt::Key_Left);
     },
     "alfa 35, beta 20"},
    {"MenuFrame", [](desktop::TControl_Panel& p) { p.Choices->FitToSurface()->trigger(); },
     "alfa 30, beta 20"},
};

class LongEvaluationTest : public ProgramTest, public ::testing::WithParamInterface<LongEvaluationCase> {};

TEST_P(LongEvaluationTest, OnlyExitAnswersAndEndsTheProgram) {
  const ChildReport report;
  EXPECT_EXIT(
      {
        const Watchdog watchdog(60);
        panel->EditRovX->setText("r+1.0000000000000002^2147483647");
        QCoreApplication::processEvents();
        const EventSpy hidden(view, QEvent::Hide, [&] { report.Write("view hidden"); });
        QTimer::singleShot(desktop::kUnresponsiveAfter + std::chrono::milliseconds(500), [&] {
          const auto state = [&] {
            return "drawings " + std::to_string(panel->RunningDrawings()) + ", alfa " +
                   panel->EditAlfa->text().toStdString() + ", beta " + panel->EditBeta->text().toStdString();
          };
          report.Write(state());
          ClickThroughWindow(panel->Start_Button);
          ClickThroughWindow(panel->EditBeta);
          KeyThroughWindow(panel.get(), Qt::Key_5);
          ClickThroughWindow(view->Image, Qt::RightButton);
          report.Write(state());
          ClickThroughWindow(panel->Exit_Button);
        });
        GetParam().Begin(*panel);
        QCoreApplication::processEvents();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string seen = std::string("drawings 1, ") + GetParam().Angles + "\n";
  EXPECT_EQ(report.Read(), seen + seen + "view hidden\n");
}

INSTANTIATE_TEST_SUITE_P(Lifetime, LongEvaluationTest, ::testing::ValuesIn(kLongEvaluations),
                         [](const auto& info) { return std::string(info.param.Name); });

// Slow work of the program's own stuck in one long evaluation: its progress dialog shows, and its
// Cancel, clicked through the dialog's window, ends the work; the program goes on.
struct StuckWorkCase {
  const char* Name;
  std::string (*Run)(desktop::TControl_Panel&);  // what the work said when it ended
  const char* Says;
};

std::ostream& operator<<(std::ostream& out, const StuckWorkCase& c) {
  return out << c.Name;
}

const StuckWorkCase kStuckWork[] = {
    {"Export",
     [](desktop::TControl_Panel& p) {
       const std::string path = test::UniqueTempPath("stuck.svg");
       std::ofstream(path) << "old";
       std::string said =
           p.Exports->Export(desktop::ExportKind::Svg, QString::fromStdString(path)).toStdString();
       std::stringstream kept;
       kept << std::ifstream(path).rdbuf();
       std::remove(path.c_str());
       return said + " File: " + kept.str();
     },
     "The drawing was cancelled before it was complete. File: old"},
    {"DragFrame",
     [](desktop::TControl_Panel& p) {
       PressThroughWindow(p.Draw3D->Image, Qt::LeftButton, {100, 100});
       MoveThroughWindow(p.Draw3D->Image, {160, 110});
       QCoreApplication::processEvents();
       return std::string(p.Navigation->Dragging() ? "dragging" : "drag ended");
     },
     "drag ended"},
};

class StuckWorkTest : public ProgramTest, public ::testing::WithParamInterface<StuckWorkCase> {};

TEST_P(StuckWorkTest, CancelInItsProgressDialogEndsIt) {
  const Watchdog watchdog(60);
  panel->EditRovX->setText("r+1.0000000000000002^2147483647");
  bool cancelled = false;
  QTimer::singleShot(desktop::kUnresponsiveAfter + std::chrono::milliseconds(500), [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* progress = qobject_cast<QProgressDialog*>(window);
          progress != nullptr && progress->isVisible()) {
        cancelled = true;
        ClickThroughWindow(progress->findChild<QPushButton*>());
      }
    }
  });
  const std::string said = GetParam().Run(*panel);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(said, GetParam().Says);
  EXPECT_EQ(panel->RunningDrawings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lifetime, StuckWorkTest, ::testing::ValuesIn(kStuckWork),
                         [](const auto& info) { return std::string(info.param.Name); });

// A real click on Exit ends the program also between curves, where every input is handled.
TEST_F(ProgramTest, ExitClickedThroughTheWindowDuringADrawing) {
  EXPECT_EXIT(
      {
        const Watchdog watchdog(30);
        panel->EditR2->setText("0");  // endless
        bool clicked = false;         // the click handles events itself, so this step runs inside it
        const EveryCurve exit([&] {
          if (clicked || repaints->Count() < 20) return !clicked;
          clicked = true;
          ClickThroughWindow(panel->Exit_Button);
          return false;
        });
        ClickThroughWindow(panel->Start_Button);
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ProgramTest, ClosingTheViewWindowEndsTheEventLoop) {
  const LoopDeadline deadline(5000);
  QTimer::singleShot(0, view, [this] { view->close(); });
  EXPECT_EQ(platform::RunEventLoop(), 0);
  EXPECT_FALSE(deadline.Hit());
}

TEST_F(ProgramTest, ClosingThePanelOnlyHidesIt) {
  {
    const LoopDeadline deadline(300);
    QTimer::singleShot(0, panel.get(), [this] { panel->close(); });
    platform::RunEventLoop();
    EXPECT_TRUE(deadline.Hit());
  }
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(view->isVisible());

  const LoopDeadline deadline(5000);
  QTimer::singleShot(0, view, [this] { view->close(); });
  EXPECT_EQ(platform::RunEventLoop(), 0);
  EXPECT_FALSE(deadline.Hit());
}

TEST_F(ProgramTest, ClosingTheViewDuringADrawingEndsTheLoopAfterIt) {
  const LoopDeadline deadline(20000);
  int curves = 0;
  const EveryCurve closeView([&] {
    if (panel->RunningDrawings() == 0 || ++curves < 10) return true;
    view->close();
    return false;
  });
  QTimer::singleShot(0, panel.get(), [this] { ClickStart(); });
  EXPECT_EQ(platform::RunEventLoop(), 0);
  EXPECT_FALSE(deadline.Hit());
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
}

TEST_F(ProgramTest, EndlessDrawingOutlivesTheClosedViewUntilExit) {
  const ChildReport report;
  EXPECT_EXIT(
      {
        const Watchdog watchdog(30);
        panel->EditR2->setText("0");
        int curves = 0;
        const EveryCurve closeThenExit([&] {
          if (panel->RunningDrawings() == 0) return true;
          ++curves;
          if (curves == 5) view->close();
          if (curves < 40) return true;
          report.Write(panel->isVisible() ? "panel visible" : "panel hidden");
          QTest::mouseClick(panel->Exit_Button, Qt::LeftButton);
          return false;
        });
        QTimer::singleShot(0, panel.get(), [this] { ClickStart(); });
        platform::RunEventLoop();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(report.Read(), "panel visible\n");
}

}  // namespace
}  // namespace axo::guitest
