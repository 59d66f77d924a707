// Turning and zooming by hand: drags, the wheel and keys write the fields, and the picture that
// follows is the one Start draws for those fields; frames are shown once, complete; messages
// end the gesture; nothing nests in a running Start.
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <ostream>
#include <utility>

#include "gui_support.h"
#include "runtime/fp_fault.h"
#include "runtime/parse_real.h"
#include "scene/render_scene.h"

namespace axo::guitest {
namespace {

// The core's picture for these fields, also where a fault ends it.
TDraw3D CorePicture(const FieldTexts& fields) {
  TDraw3D draw = FreshView();
  CoreHost host;
  try {
    Plocha(draw, fields, host);
  } catch (const FpFault&) {
  }
  return draw;
}

std::string Text(const platform::Edit* edit) {
  return edit->text().toStdString();
}

double Number(const platform::Edit* edit) {
  return FieldValue(edit->text().toStdString());
}

class NavigationTest : public ProgramTest {
 protected:
  void Press(QPoint at) { QTest::mousePress(view->Image, Qt::LeftButton, Qt::NoModifier, at); }
  void MoveTo(QPoint at) { QTest::mouseMove(view->Image, at); }
  void Release(QPoint at) { QTest::mouseRelease(view->Image, Qt::LeftButton, Qt::NoModifier, at); }
  void Drag(QPoint from, QPoint to) {
    Press(from);
    MoveTo((from + to) / 2);
    MoveTo(to);
    Release(to);
  }
  void Wheel(QPoint at, int delta) {
    QWheelEvent event(at, view->Image->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->Image, &event);
  }
  void FocusPicture() {
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    QTest::mouseClick(view->Image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(QApplication::focusWidget(), view->Image);
  }
  // The picture in the window is what Start would draw with the fields as they now stand.
  void ExpectPictureOfTheFields() {
    EXPECT_EQ(RasterDifference(view->Draw, CorePicture(panel->Fields())), "");
    EXPECT_EQ(ShownDifferences(*view), 0);
  }
  void ExpectAngles(const char* alfa, const char* beta) {
    EXPECT_EQ(Text(panel->EditAlfa), alfa);
    EXPECT_EQ(Text(panel->EditBeta), beta);
  }
};

// A drag from (100, 100) by so many pixels: 360 degrees per picture side (750 x 450), whole
// degrees; right turns the near side right (smaller horizontal angle), down tilts it down. The
// horizontal angle goes round in (0, 360], the vertical one stops short of 0 and 180; a typed
// angle outside its range is first taken as the one within it that gives the same picture.
struct DragCase {
  const char* Name;
  QPoint By;
  const char* Alfa;
  const char* Beta;
  const char* StartAlfa = "30";
  const char* StartBeta = "20";
};

std::ostream& operator<<(std::ostream& out, const DragCase& c) {
  return out << c.Name;
}

const DragCase kDrags[] = {
    {"Right", {75, 0}, "354", "20"},  // across 0
    {"Down", {0, 45}, "30", "56"},
    {"UpLeftRounded", {-10, -5}, "35", "16"},  // 4.8 and -4 degrees
    {"TooSmallToTurn", {1, 0}, "30", "20"},    // 0.48 degrees
    {"LeftAcross360", {-700, 0}, "6", "20"},
    {"UpStopsShortOfZero", {0, -25}, "30", "1"},
    {"DownStopsShortOf180", {0, 300}, "30", "179"},
    {"WholeTurnAndMore", {800, 500}, "6", "179"},
    {"FractionalStopsAtItsOwnSteps", {0, -100}, "30", "0.5", "30", "20.5"},
    {"FromATypedNegativeAngle", {8, 5}, "26", "24", "-30", "-20"},
    {"FromATypedAngleAbove360", {8, 0}, "316", "20", "400", "20"},
};

class DragTest : public NavigationTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, AnglesFollowTheMouseAndTheReleasedPictureIsStarts) {
  const DragCase& c = GetParam();
  panel->EditAlfa->setText(c.StartAlfa);
  panel->EditBeta->setText(c.StartBeta);
  const QPoint from(100, 100);
  Press(from);
  MoveTo(from + c.By);
  ExpectAngles(c.Alfa, c.Beta);
  Release(from + c.By);
  ExpectAngles(c.Alfa, c.Beta);
  if (c.Alfa != std::string(c.StartAlfa) || c.Beta != std::string(c.StartBeta)) {
    ExpectPictureOfTheFields();
    EXPECT_GT(InkedPixels(view->Draw), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Navigation, DragTest, ::testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(NavigationTest, ClickWithoutMovingDrawsNothing) {
  QCoreApplication::processEvents();
  const int before = repaints->Count();
  QTest::mouseClick(view->Image, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  QCoreApplication::processEvents();
  EXPECT_EQ(InkedPixels(view->Draw), 0);
  EXPECT_EQ(repaints->Count(), before);
}

TEST_F(NavigationTest, EachFrameIsShownOnceAndMotionDuringItIsMerged) {
  ClickStart();
  QCoreApplication::processEvents();
  Press({300, 200});
  int before = repaints->Count();
  MoveTo({310, 200});
  QCoreApplication::processEvents();
  EXPECT_EQ(repaints->Count() - before, 1);
  ExpectPictureOfTheFields();

  // Three moves before control is back in the event loop: one frame, of the last.
  before = repaints->Count();
  MoveTo({320, 200});
  MoveTo({330, 210});
  MoveTo({340, 220});
  QCoreApplication::processEvents();
  EXPECT_EQ(repaints->Count() - before, 1);
  ExpectAngles("11", "36");
  ExpectPictureOfTheFields();

  before = repaints->Count();
  Release({340, 220});
  QCoreApplication::processEvents();
  EXPECT_EQ(repaints->Count(), before);  // nothing new to draw
  ExpectPictureOfTheFields();
}

TEST_F(NavigationTest, MovingBackRestoresTheAnglesTexts) {
  panel->EditAlfa->setText("30.0");
  Press({100, 100});
  MoveTo({200, 150});
  MoveTo({100, 100});
  Release({100, 100});
  ExpectAngles("30.0", "20");
  ExpectPictureOfTheFields();
}

TEST_F(NavigationTest, RightButtonDoesNotTurn) {
  QTest::mousePress(view->Image, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(view->Image, QPoint(200, 100));
  QTest::mouseRelease(view->Image, Qt::RightButton, Qt::NoModifier, QPoint(200, 100));
  view->PictureMenu()->hide();
  ExpectAngles("30", "20");
}

// Wheel notches at a pixel: the window scales by 0.9 a notch in about the point under it, in
// the picture's proportion, y2 with the digits it needs.
struct WheelCase {
  const char* Name;
  QPoint At;
  int Delta;
  const char* X1;
  const char* X2;
  const char* Y1;
  const char* Y2;
};

std::ostream& operator<<(std::ostream& out, const WheelCase& c) {
  return out << c.Name;
}

const WheelCase kWheels[] = {
    {"InAtTheCentre", {375, 225}, 120, "-6.3", "6.3", "-3.78", "3.78"},
    {"OutAtTheCentre", {375, 225}, -120, "-7.77778", "7.77778", "-4.66667", "4.666666"},
    {"InAtTheTopLeftCorner", {0, 0}, 120, "-7", "5.6", "-3.36", "4.2"},
    {"TwoNotchesAtOnce", {375, 225}, 240, "-5.67", "5.67", "-3.402", "3.402"},
};

class WheelTest : public NavigationTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, ZoomsAboutThePointUnderTheCursor) {
  const WheelCase& c = GetParam();
  Wheel(c.At, c.Delta);
  EXPECT_EQ(Text(panel->EditX1), c.X1);
  EXPECT_EQ(Text(panel->EditX2), c.X2);
  EXPECT_EQ(Text(panel->EditY1), c.Y1);
  EXPECT_EQ(Text(panel->EditY2), c.Y2);
  QCoreApplication::processEvents();
  ExpectPictureOfTheFields();
}

INSTANTIATE_TEST_SUITE_P(Navigation, WheelTest, ::testing::ValuesIn(kWheels),
                         [](const auto& info) { return std::string(info.param.Name); });

// A hundred notches in at one point and out again, through the window: the point under the
// cursor stays there, the window keeps the picture's proportion, and the way back ends at the
// very texts it began with.
TEST_F(NavigationTest, HundredNotchesInAndOutKeepThePointAndTheProportion) {
  const QPoint at(600, 100);
  const auto plane = [&] {
    const long double x1 = Number(panel->EditX1), x2 = Number(panel->EditX2);
    const long double y1 = Number(panel->EditY1), y2 = Number(panel->EditY2);
    return std::pair{x1 + (x2 - x1) * at.x() / 750, y2 - (y2 - y1) * at.y() / 450};
  };
  const auto [u, v] = plane();
  for (int notch = 0; notch < 100; ++notch) {
    WheelThroughWindow(view->Image, at, 120);
    const long double width = Number(panel->EditX2) - Number(panel->EditX1);
    const long double height = Number(panel->EditY2) - Number(panel->EditY1);
    ASSERT_NEAR(static_cast<double>(height / width), 0.6, 1e-9) << "notch " << notch;
    // Within a hundredth of a pixel.
    ASSERT_NEAR(static_cast<double>(plane().first), static_cast<double>(u),
                static_cast<double>(width) * 1e-5);
    ASSERT_NEAR(static_cast<double>(plane().second), static_cast<double>(v),
                static_cast<double>(width) * 1e-5);
  }
  EXPECT_NEAR(Number(panel->EditX2) - Number(panel->EditX1), 14 * std::pow(0.9, 100), 1e-9);
  QCoreApplication::processEvents();
  ExpectPictureOfTheFields();
  for (int notch = 0; notch < 100; ++notch) WheelThroughWindow(view->Image, at, -120);
  EXPECT_EQ(panel->Fields().X1, "-7");
  EXPECT_EQ(panel->Fields().X2, "7");
  EXPECT_EQ(panel->Fields().Y1, "-4.2");
  EXPECT_EQ(panel->Fields().Y2, "4.2");
}

TEST_F(NavigationTest, KeypadInAndOutGivesBackTheTexts) {
  FocusPicture();
  for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Minus}) PressKey(key);
  EXPECT_EQ(panel->Fields().Y1, "-4.2");
  EXPECT_EQ(panel->Fields().Y2, "4.2");
}

// Where the numbers cannot tell the pixels apart any more, zooming stops and says so once. The
// surface is one point at the plane's origin, under the zooming pixel: its frames never reach
// beyond the pixels' range, however deep the zoom.
TEST_F(NavigationTest, ZoomStopsWhereTheNumbersEndAndSaysSoOnce) {
  for (platform::Edit* formula : {panel->EditRovX, panel->EditRovY, panel->EditRovZ}) formula->setText("0*r");
  const QPoint origin(375, 225);
  boxesExpected = true;
  int zoomed = 0;
  while (boxes->Seen().empty() && zoomed < 10000) {
    WheelThroughWindow(view->Image, origin, 120);
    ++zoomed;
  }
  --zoomed;  // the last notch said it cannot
  const std::string x1 = Text(panel->EditX1);
  for (int notch = 0; notch < 10; ++notch) WheelThroughWindow(view->Image, origin, 120);
  EXPECT_EQ(Text(panel->EditX1), x1);
  ASSERT_EQ(boxes->Seen().size(), 1u);
  EXPECT_EQ(boxes->Seen()[0].Title, "Zoom");
  EXPECT_EQ(boxes->Seen()[0].Icon, QMessageBox::Information);
  const long double width = Number(panel->EditX2) - Number(panel->EditX1);
  EXPECT_GT(width, 0);
  EXPECT_LT(width, 1e-280);
  QCoreApplication::processEvents();
  ExpectPictureOfTheFields();
  // Out again as far as it went in.
  for (int notch = 0; notch < zoomed; ++notch) WheelThroughWindow(view->Image, origin, -120);
  EXPECT_EQ(panel->Fields().X1, "-7");
  EXPECT_EQ(boxes->Seen().size(), 1u);
}

// Keys with the picture focused, one after the other, and the fields they leave.
struct KeyCase {
  const char* Name;
  std::vector<Qt::Key> Keys;
  const char* Alfa;
  const char* Beta;
  const char* X1;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
  return out << c.Name;
}

const KeyCase kKeys[] = {
    {"Right", {Qt::Key_Right}, "25", "20", "-7"},
    {"LeftTwice", {Qt::Key_Left, Qt::Key_Left}, "40", "20", "-7"},
    {"UpAndDown", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}, "30", "15", "-7"},
    {"Plus", {Qt::Key_Plus}, "30", "20", "-6.3"},
    {"Minus", {Qt::Key_Minus}, "30", "20", "-7.77778"},
    {"HomeAfterTurnsAndZoom", {Qt::Key_Right, Qt::Key_Down, Qt::Key_Plus, Qt::Key_Home}, "30", "20", "-7"},
    {"UpStopsShortOfZero", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, "30", "1", "-7"},
    {"RightAcrossZero",
     {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
      Qt::Key_Right},
     "355",
     "20",
     "-7"},
    {"OthersDoNothing", {Qt::Key_A, Qt::Key_Space}, "30", "20", "-7"},
};

class KeyTest : public NavigationTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, TurnZoomAndGoHome) {
  const KeyCase& c = GetParam();
  FocusPicture();
  for (Qt::Key key : c.Keys) PressKey(key);
  ExpectAngles(c.Alfa, c.Beta);
  EXPECT_EQ(Text(panel->EditX1), c.X1);
  QCoreApplication::processEvents();
  if (c.Keys.size() == 2 && c.Keys[0] == Qt::Key_A) {
    EXPECT_EQ(InkedPixels(view->Draw), 0);
  } else {
    ExpectPictureOfTheFields();
  }
}

INSTANTIATE_TEST_SUITE_P(Navigation, KeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(NavigationTest, HomeGoesBackToTheStartUpViewAfterAnyChange) {
  Drag({100, 100}, {300, 50});
  Wheel({10, 400}, 360);
  panel->EditY2->setText("9");
  FocusPicture();
  PressKey(Qt::Key_Home);
  ExpectAngles("30", "20");
  EXPECT_EQ(panel->Fields().X1, "-7");
  EXPECT_EQ(panel->Fields().X2, "7");
  EXPECT_EQ(panel->Fields().Y1, "-4.2");
  EXPECT_EQ(panel->Fields().Y2, "4.2");
  QCoreApplication::processEvents();
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
}

TEST_F(NavigationTest, DragAndWheelDuringStartAreIgnored) {
  QCoreApplication::processEvents();
  int deepest = 0;
  repaints->OnRepaint = [&](int) { deepest = std::max(deepest, panel->RunningDrawings()); };
  int curves = 0;
  const EveryCurve mouse([&] {
    ++curves;
    if (curves == 5) Press({100, 100});
    if (curves == 6) MoveTo({300, 200});
    if (curves == 7) Wheel({100, 100}, 120);
    if (curves == 8) Release({300, 200});
    return curves < 10;
  });
  ClickStart();
  QCoreApplication::processEvents();
  EXPECT_EQ(deepest, 1);
  ExpectAngles("30", "20");
  EXPECT_EQ(panel->EditX1->text(), "-7");
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
}

// With hidden lines a frame draws from the samples of the frame before when only the view
// changed; every frame, and the picture after a new formula, is the one drawn anew.
TEST_F(NavigationTest, HiddenLineFramesShowThePictureDrawnAnew) {
  SceneOptions hidden = panel->Choices->Options();
  hidden.Hidden = true;
  hidden.CurvesR = hidden.CurvesS = 30;
  panel->Choices->SetOptions(hidden, false);
  const auto expectDrawnAnew = [&](const char* step) {
    QCoreApplication::processEvents();
    TDraw3D expected = FreshView();
    FieldTexts fields = panel->Fields();
    CoreHost host;
    RenderScene(expected, fields, true, panel->Choices->Options(), host);
    EXPECT_EQ(RasterDifference(view->Draw, expected), "") << step;
    EXPECT_EQ(ShownDifferences(*view), 0) << step;
  };
  Press({100, 100});
  MoveTo({175, 100});
  expectDrawnAnew("first frame");
  MoveTo({175, 145});
  expectDrawnAnew("second frame");
  Release({175, 145});
  expectDrawnAnew("released");
  Wheel({300, 200}, 120);
  expectDrawnAnew("zoomed");
  panel->EditRovZ->setText("3*sin(s)");
  Drag({100, 100}, {130, 100});
  expectDrawnAnew("new formula");
}

// A message or fault in a frame: one box, the gesture ends, the fields keep what caused it.
struct FrameFailureCase {
  const char* Name;
  void (*Prepare)(desktop::TControl_Panel&);
  const char* Title;
  const char* Text;
};

std::ostream& operator<<(std::ostream& out, const FrameFailureCase& c) {
  return out << c.Name;
}

const FrameFailureCase kFrameFailures[] = {
    {"Message", [](desktop::TControl_Panel& p) { p.EditRovX->setText("ln(3-r)"); }, "Error",
     "Nepřípustný argument logaritmu"},
    {"Fault", [](desktop::TControl_Panel& p) { p.EditX2->setText("-7"); }, "axosurf",
     "Floating point division by zero."},
};

class FrameFailureTest : public NavigationTest, public ::testing::WithParamInterface<FrameFailureCase> {};

TEST_P(FrameFailureTest, ShowsOneBoxAndEndsTheDrag) {
  const FrameFailureCase& c = GetParam();
  c.Prepare(*panel);
  boxesExpected = true;
  Press({100, 100});
  MoveTo({175, 100});
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel->Navigation->Dragging());
  MoveTo({250, 100});
  Release({250, 100});
  QCoreApplication::processEvents();
  ExpectOneErrorBox(boxes->Seen(), c.Title, QString::fromUtf8(c.Text));
  ExpectAngles("354", "20");
  EXPECT_EQ(RasterDifference(view->Draw, CorePicture(panel->Fields())), "");
}

INSTANTIATE_TEST_SUITE_P(Navigation, FrameFailureTest, ::testing::ValuesIn(kFrameFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace axo::guitest
