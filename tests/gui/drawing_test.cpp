// Start in the window: the picture equals the core's for the same fields, messages and faults
// come in their boxes, and drawings started during a drawing nest as the shared state dictates.
#include <QApplication>
#include <QTest>
#include <ostream>

#include "gui_support.h"

namespace axo::guitest {
namespace {

// Copies each FieldTexts member that kFieldEdits pairs with a control into that control of the
// panel.
void SetFields(desktop::TControl_Panel& panel, const FieldTexts& fields) {
  for (const desktop::FieldEdit& field : desktop::kFieldEdits) {
    (panel.*field.Control)->setText(QString::fromStdString(fields.*field.Text));
  }
}

// Starts from the default texts and applies one change, so a case lists only what differs from the
// defaults.
FieldTexts With(void (*change)(FieldTexts&)) {
  FieldTexts fields;
  change(fields);
  return fields;
}

// A drawing that ends normally: what the window holds and shows, and one repaint per curve.
struct PictureCase {
  const char* Name;
  FieldTexts Fields;
  int Curves;
};

std::ostream& operator<<(std::ostream& out, const PictureCase& c) {
  return out << c.Name;
}

const PictureCase kPictures[] = {
    {"Defaults", FieldTexts{}, 100},
    {"LimitsReached", With([](FieldTexts& f) { f.R1 = "0", f.R2 = "10", f.S1 = "0", f.S2 = "10"; }), 102},
    {"SReversed", With([](FieldTexts& f) { f.S1 = "6.28", f.S2 = "3.14"; }), 51},
    {"MirroredAndSteep", With([](FieldTexts& f) { f.X1 = "7", f.X2 = "-7", f.Alfa = "-75", f.Beta = "60"; }),
     100},
};

class PictureTest : public ProgramTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTest, WindowShowsTheCoresRasterAfterEveryCurve) {
  const PictureCase& c = GetParam();
  SetFields(*panel, c.Fields);
  // Lets the field changes settle before the repaint count is taken, so only the drawing's own
  // repaints are counted.
  QCoreApplication::processEvents();
  const int before = repaints->Count();
  ClickStart();
  EXPECT_EQ(repaints->Count() - before, c.Curves);
  ASSERT_EQ(RasterDifference(view->Draw, CoreDrawing(c.Fields)), "");

  // The picture is shown one pixel inside the panel: raster pixel (x, y) at (x + 1, y + 1), and
  // the raster's last row and column fall outside.
  const QImage shown = ShownPicture(*view);
  const TDraw3D& draw = view->Draw;
  int wrong = 0;
  for (int32_t y = 0; y + 1 < draw.ImageHeight(); ++y) {
    const uint8_t* row = draw.ScanLine(y);
    for (int32_t x = 0; x + 1 < draw.ImageWidth(); ++x) {
      // Raster rows hold three bytes per pixel in blue, green, red order, hence the reversed
      // indices. Each raster pixel appears one step right and one step down.
      if (shown.pixel(x + 1, y + 1) != qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x])) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Drawing, PictureTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramTest, RastersLastRowAndColumnAreNeverShown) {
  TDraw3D& draw = view->Draw;
  for (int32_t y = 0; y < draw.ImageHeight(); ++y) {
    uint8_t* row = draw.ScanLine(y);
    // On the final row every pixel is painted, on the others only the last column, all pure green.
    // Any shown pixel of these would put green into the picture.
    const int32_t last = y + 1 == draw.ImageHeight() ? 0 : draw.ImageWidth() - 1;
    for (int32_t x = last; x < draw.ImageWidth(); ++x)
      row[3 * x] = 0, row[3 * x + 1] = 255, row[3 * x + 2] = 0;
  }
  view->Image->Repaint();
  const QImage shown = ShownPicture(*view);
  int green = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) green += shown.pixel(x, y) == qRgb(0, 255, 0);
  }
  EXPECT_EQ(green, 0);
}

// A hidden view is made visible by Start, but a minimised one stays minimised while its raster is
// still drawn.
TEST_F(ProgramTest, StartShowsAHiddenViewAndLeavesAMinimisedOneMinimised) {
  view->hide();
  ClickStart();
  EXPECT_TRUE(view->isVisible());

  view->showMinimized();
  ClickStart();
  EXPECT_TRUE(view->isMinimized());
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
}

// A drawing that ends with a message of the expression language.
struct MessageCase {
  const char* Name;
  FieldTexts Fields;
  const char* Message;
  int CurvesShown;
};

std::ostream& operator<<(std::ostream& out, const MessageCase& c) {
  return out << c.Name;
}

// CurvesShown counts repaints before the box appears. A bad expression stops the run before any
// curve, while the logarithm's argument only goes out of range after 24 curves. With two bad
// expressions, the box shows the one for z.
const MessageCase kMessages[] = {
    {"BadX", With([](FieldTexts& f) { f.RovX = "sin(r"; }), "Chybny vyraz", 0},
    {"BadXAndZShowsZ", With([](FieldTexts& f) { f.RovX = "sin(r", f.RovZ = "2..5*s"; }), "Chybne cislo", 0},
    {"LogarithmAfter24Curves", With([](FieldTexts& f) { f.RovX = "ln(3-r)"; }),
     "Nepřípustný argument logaritmu", 24},
};

class MessageTest : public ProgramTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageTest, BoxShowsTheMessageAndTheRunEnds) {
  const MessageCase& c = GetParam();
  SetFields(*panel, c.Fields);
  QCoreApplication::processEvents();
  const int before = repaints->Count();
  boxesExpected = true;
  ClickStart();
  ExpectOneErrorBox(boxes->Seen(), "Error", QString::fromUtf8(c.Message));
  ASSERT_FALSE(boxes->Seen().empty());
  EXPECT_EQ(boxes->Seen()[0].RepaintsBefore - before, c.CurvesShown);
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(c.Fields)), "");
  // Once the box is closed, no drawing is still running.
  EXPECT_EQ(panel->RunningDrawings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drawing, MessageTest, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramTest, EqualWindowEdgesShowTheRuntimeErrorBoxOnAWhitePicture) {
  // A first drawing inks the picture, so the later blank check shows that the failed Start cleared
  // it. X1 = X2 = −7 makes the window zero wide.
  ClickStart();
  ASSERT_GT(InkedPixels(view->Draw), 0);
  panel->EditX2->setText("-7");
  QCoreApplication::processEvents();
  const int before = repaints->Count();
  boxesExpected = true;
  ClickStart();
  ExpectOneErrorBox(boxes->Seen(), "axosurf", "Floating point division by zero.");
  ASSERT_FALSE(boxes->Seen().empty());
  // No curve was repainted before the box appeared.
  EXPECT_EQ(boxes->Seen()[0].RepaintsBefore, before);
  EXPECT_EQ(InkedPixels(view->Draw), 0);
  EXPECT_EQ(panel->RunningDrawings(), 0);
}

// A second Start after a number of curves of the first drawing: the second reads the fields
// afresh and draws completely, then the first goes on with the shared state it left.
struct NestedCase {
  const char* Name;
  FieldTexts First;
  FieldTexts Second;
  int AtCurve;
  bool OnlySecondRemains;
};

std::ostream& operator<<(std::ostream& out, const NestedCase& c) {
  return out << c.Name;
}

const FieldTexts kOtherSurface =
    With([](FieldTexts& f) { f.RovZ = "sin(r)", f.Alfa = "60", f.S1 = "0", f.S2 = "3.14"; });

// AtCurve counts the first drawing's repaints before the second Start is clicked. In
// DuringSecondSweep the final picture equals the second drawing alone. In the other cases the
// first drawing goes on and adds ink of its own.
const NestedCase kNested[] = {
    {"DuringFirstSweep", FieldTexts{}, kOtherSurface, 10, false},
    {"DuringSecondSweep", FieldTexts{}, kOtherSurface, 60, true},
    {"EndsAnEndlessDrawing", With([](FieldTexts& f) { f.R2 = "0"; }), kOtherSurface, 5, false},
};

class NestedTest : public ProgramTest, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedTest, FinalPictureIsTheSharedStatesOutcome) {
  const NestedCase& c = GetParam();
  const Watchdog watchdog(60);
  SetFields(*panel, c.First);
  QCoreApplication::processEvents();
  const int before = repaints->Count();
  bool clicked = false;
  int deepest = 0;
  // Records the deepest nesting seen at any repaint; a depth of 2 shows the second Start ran
  // inside the first drawing.
  repaints->OnRepaint = [&](int) { deepest = std::max(deepest, panel->RunningDrawings()); };
  const EveryCurve second([&] {
    // Clicks only once, at the first repaint at or past AtCurve.
    if (clicked || repaints->Count() - before < c.AtCurve) return true;
    clicked = true;
    SetFields(*panel, c.Second);
    ClickStart();
    return false;
  });
  ClickStart();
  ASSERT_TRUE(clicked);
  EXPECT_EQ(deepest, 2);

  // The expected picture replays the same nesting in the core. The inner drawing runs into the
  // same TDraw3D from the outer one's AfterCurve hook at curve AtCurve.
  TDraw3D expected = FreshView();
  CoreHost outer;
  outer.AfterCurve = [&](int curve) {
    if (curve != c.AtCurve) return;
    CoreHost inner;
    Plocha(expected, c.Second, inner);
  };
  Plocha(expected, c.First, outer);
  EXPECT_EQ(RasterDifference(view->Draw, expected), "");

  const TDraw3D secondAlone = CoreDrawing(c.Second);
  if (c.OnlySecondRemains) {
    EXPECT_EQ(RasterDifference(view->Draw, secondAlone), "");
  } else {
    EXPECT_NE(RasterDifference(view->Draw, secondAlone), "");
    EXPECT_GT(InkedPixels(view->Draw), InkedPixels(secondAlone));
  }
}

INSTANTIATE_TEST_SUITE_P(Drawing, NestedTest, ::testing::ValuesIn(kNested),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramTest, AtMostSixteenDrawingsNest) {
  const Watchdog watchdog(120);
  constexpr int kClicks = 24;
  constexpr int kCurvesOfADrawing = 100;
  int clicks = 0;
  int deepest = 0;
  int ignored = 0;
  repaints->OnRepaint = [&](int) { deepest = std::max(deepest, panel->RunningDrawings()); };
  const EveryCurve again([&] {
    if (clicks == kClicks) return false;
    ++clicks;
    const int repaintsBefore = repaints->Count();
    ClickStart();
    // A Start that yields fewer repaints than a full drawing's 100 was refused.
    if (repaints->Count() - repaintsBefore < kCurvesOfADrawing) ++ignored;
    return true;
  });
  ClickStart();
  EXPECT_EQ(deepest, desktop::kMaxNestedDrawings);
  // The first Start is not among the clicks, so 15 nested clicks are accepted and the other 24 −
  // 15 = 9 are ignored.
  EXPECT_EQ(ignored, kClicks - (desktop::kMaxNestedDrawings - 1));
  EXPECT_EQ(panel->RunningDrawings(), 0);
}

}  // namespace
}  // namespace axo::guitest
