// The control panel: start-up state, its controls as designed, the tab order, and when the
// upper edge of the drawing window is recomputed.
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QTest>
#include <ostream>

#include "gui_support.h"
#include "runtime/parse_real.h"

namespace axo::guitest {
namespace {

using desktop::TControl_Panel;

// At start-up both windows sit where they were designed, and the view's raster matches its 750×450
// client size and is still blank. EditY2 holds its designed text but is disabled, so only the
// program writes it. Neither button is the default one, so Enter in a field does not press either.
TEST_F(ProgramTest, StartsWithBothWindowsAsDesigned) {
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->windowTitle(), "Control panel");
  EXPECT_EQ(panel->frameGeometry(), QRect(173, 9, 294, 212));

  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->windowTitle(), "Orthographic Axonometry of Parametric Surface");
  EXPECT_EQ(view->pos(), QPoint(50, 220));
  EXPECT_EQ(view->size(), QSize(750, 450));
  EXPECT_EQ(view->Draw.ImageWidth(), 750);
  EXPECT_EQ(view->Draw.ImageHeight(), 450);
  EXPECT_EQ(InkedPixels(view->Draw), 0);
  EXPECT_FALSE(view->MemoryImage->isVisible());

  EXPECT_EQ(panel->EditY2->text(), "4.2");
  EXPECT_FALSE(panel->EditY2->isEnabled());
  EXPECT_FALSE(panel->Start_Button->isDefault());
  EXPECT_FALSE(panel->Exit_Button->isDefault());
}

// The view window's design-time caption comes first, then the run-time one.
TEST(ViewWindowDesign, CaptionBeforeStartUpRenamesIt) {
  // Built alone, without the program's start-up, the window keeps its design-time caption,
  // trailing space included. Its image is inset one pixel on every side of the panel.
  desktop::ViewWindow window;
  EXPECT_EQ(window.windowTitle(), "3-D View Window ");
  EXPECT_EQ(window.Image->geometry(), window.Panel->rect().adjusted(1, 1, -1, -1));
}

// One control of the panel as the user sees it.
struct ControlCase {
  const char* Name;
  // Reaches the control through a given panel, so the table can exist before any panel does.
  // AXO_CONTROL fills this and Name from a single member name.
  QWidget* (*Get)(TControl_Panel&);
  QRect Rect;
  const char* Text;
  // Expected font size in pixels: 10 for fields and buttons, 15 for labels, 9 for the two small
  // texts at the top left.
  int PixelSize;
};

std::ostream& operator<<(std::ostream& out, const ControlCase& c) {
  return out << c.Name;
}

// Expands to two initialisers: the member's name as a string, and a lambda that returns that
// member of the panel as a QWidget*.
#define AXO_CONTROL(name) #name, [](TControl_Panel & p) -> QWidget* { return p.name; }

const ControlCase kControls[] = {
    {AXO_CONTROL(Start_Button), {117, 7, 40, 20}, "Start", 10},
    {AXO_CONTROL(StaticText10), {26, 26, 64, 20}, "Projection", 15},
    {AXO_CONTROL(EditAlfa), {117, 46, 40, 21}, "30", 10},
    {AXO_CONTROL(EditBeta), {117, 72, 40, 21}, "20", 10},
    {AXO_CONTROL(StaticText14), {221, 26, 39, 20}, "Scale", 15},
    {AXO_CONTROL(StaticText15), {163, 46, 20, 20}, "x =", 15},
    {AXO_CONTROL(StaticText16), {163, 72, 21, 20}, "y =", 15},
    {AXO_CONTROL(EditX1), {182, 46, 40, 21}, "-7", 10},
    {AXO_CONTROL(EditX2), {228, 46, 39, 21}, "7", 10},
    {AXO_CONTROL(EditY1), {182, 72, 40, 21}, "-4.2", 10},
    {AXO_CONTROL(EditY2), {228, 72, 39, 21}, "4.2", 10},
    {AXO_CONTROL(Exit_Button), {169, 7, 40, 20}, "Exit", 10},
    {AXO_CONTROL(StaticText1), {169, 98, 107, 20}, "Parameters limits", 15},
    {AXO_CONTROL(EditR1), {182, 124, 40, 21}, "0", 10},
    {AXO_CONTROL(EditR2), {228, 124, 39, 21}, "6.28", 10},
    {AXO_CONTROL(EditS1), {182, 150, 40, 21}, "3.14", 10},
    {AXO_CONTROL(EditS2), {228, 150, 39, 21}, "6.28", 10},
    {AXO_CONTROL(StaticText2), {163, 124, 15, 20}, "r=", 15},
    {AXO_CONTROL(StaticText3), {163, 150, 18, 20}, "s=", 15},
    {AXO_CONTROL(StaticText4), {7, 98, 39, 20}, "x(r,s)=", 15},
    {AXO_CONTROL(EditRovX), {52, 98, 105, 21}, "sin(r)*(4+2*cos(s))", 10},
    {AXO_CONTROL(EditRovY), {52, 124, 105, 21}, "cos(r)*(4+2*cos(s))", 10},
    {AXO_CONTROL(EditRovZ), {52, 150, 105, 21}, "2*sin(s)", 10},
    {AXO_CONTROL(StaticText5), {7, 124, 40, 20}, "y(r,s)=", 15},
    {AXO_CONTROL(StaticText6), {7, 150, 39, 20}, "z(r,s)=", 15},
    {AXO_CONTROL(StaticText7), {18, 46, 93, 20}, "Horizont. angle", 15},
    {AXO_CONTROL(StaticText8), {18, 72, 86, 20}, "Vertical angle", 15},
    {AXO_CONTROL(StaticText11), {7, 7, 11, 15}, "∂", 9},
    {AXO_CONTROL(StaticText12), {20, 7, 74, 15}, "axosurf", 9},
};

#undef AXO_CONTROL

class ControlTest : public ProgramTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTest, HasItsPlaceTextAndFontAndNoAccelerator) {
  const ControlCase& c = GetParam();
  QWidget* control = c.Get(*panel);
  EXPECT_EQ(control->parentWidget(), panel.get());
  EXPECT_EQ(control->geometry(), c.Rect);
  // Reading the Qt "text" property lets labels, buttons and edits all be checked the same way.
  const QString text = control->property("text").toString();
  EXPECT_EQ(text, QString::fromUtf8(c.Text));
  EXPECT_EQ(control->font().pixelSize(), c.PixelSize);
  // An ampersand in a text would give the control an Alt accelerator; none may have one.
  EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Panel, ControlTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramTest, TabVisitsTheFieldsInOrderSkippingTextsAndEditY2) {
  // Labels and the disabled EditY2 take no focus, and the final entry shows the order wrapping
  // from EditRovZ back to Start_Button. The 15 entries mean the loop presses Tab 14 times.
  const QList<QWidget*> expected = {panel->Start_Button, panel->EditAlfa, panel->EditBeta,    panel->EditX1,
                                    panel->EditX2,       panel->EditY1,   panel->Exit_Button, panel->EditR1,
                                    panel->EditR2,       panel->EditS1,   panel->EditS2,      panel->EditRovX,
                                    panel->EditRovY,     panel->EditRovZ, panel->Start_Button};
  panel->Start_Button->setFocus(Qt::OtherFocusReason);
  QList<QWidget*> visited = {QApplication::focusWidget()};
  for (int i = 1; i < expected.size(); ++i) {
    PressKey(Qt::Key_Tab);
    visited << QApplication::focusWidget();
  }
  EXPECT_EQ(visited, expected);
}

// Leaving one of the three edge fields recomputes the upper edge for the view's client size.
struct EdgeCase {
  const char* Name;
  const char* X1;
  const char* X2;
  const char* Y1;
  // Points to the field the test leaves. Whether that is EditX1, EditX2 or EditY1 must not change
  // the result.
  platform::Edit* TControl_Panel::*Leave;
  Qt::KeyboardModifiers Modifiers;  // Tab or Shift+Tab
  const char* ExpectedY2;
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) {
  return out << c.Name;
}

// Every case fits Y2 = Y1 + (X2 − X1) × 450 / 750, shown with two decimals. ZeroToTen gives 0 + 10
// × 0.6 = 6.00. "-3x" reads as 3, so −4.2 + (3 + 7) × 0.6 = 1.80. "1.5x" reads as 15, giving 15 +
// 8.4 = 23.40. "1,5" reads as 1, giving 9.40. A result as large as 6 × 10^39 switches to the
// exponent form.
const EdgeCase kEdgeCases[] = {
    {"UnchangedDefaults", "-7", "7", "-4.2", &TControl_Panel::EditX1, Qt::NoModifier, "4.20"},
    {"ZeroToTen", "0", "10", "0", &TControl_Panel::EditX2, Qt::NoModifier, "6.00"},
    {"MirroredWindow", "7", "-7", "4.2", &TControl_Panel::EditY1, Qt::NoModifier, "-4.20"},
    {"EqualEdgesGiveY1", "3", "3", "1.234", &TControl_Panel::EditX1, Qt::ShiftModifier, "1.23"},
    {"TextThatIsNoNumberReadsZero", "abc", "10", "0", &TControl_Panel::EditX1, Qt::NoModifier, "6.00"},
    {"SignOfABadNumberIsDropped", "-7", "-3x", "-4.2", &TControl_Panel::EditX2, Qt::ShiftModifier, "1.80"},
    {"DigitsOfABadNumberRunTogether", "-7", "7", "1.5x", &TControl_Panel::EditY1, Qt::NoModifier, "23.40"},
    {"CommaEndsTheNumber", "-7", "7", "1,5", &TControl_Panel::EditY1, Qt::ShiftModifier, "9.40"},
    {"TextWiderThanTheField", "-1e5", "1e5", "123.456", &TControl_Panel::EditY1, Qt::NoModifier, "120123.46"},
    {"ExponentForm", "0", "1e40", "0", &TControl_Panel::EditX2, Qt::NoModifier, " 6.0E+0039"},
};

class EdgeTest : public ProgramTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeTest, LeavingTheFieldShowsTheUpperEdge) {
  const EdgeCase& c = GetParam();
  // Picks the panel's field through the case's member pointer.
  platform::Edit* leave = (*panel).*c.Leave;
  FocusEdit(leave);
  panel->EditX1->setText(QString::fromUtf8(c.X1));
  panel->EditX2->setText(QString::fromUtf8(c.X2));
  panel->EditY1->setText(QString::fromUtf8(c.Y1));
  // Setting the texts while focus is in the field leaves EditY2 alone; only the Tab or Shift+Tab
  // that leaves the field recomputes it.
  EXPECT_EQ(panel->EditY2->text(), "4.2");
  PressKey(Qt::Key_Tab, c.Modifiers);
  EXPECT_EQ(panel->EditY2->text(), QString::fromUtf8(c.ExpectedY2));
  // The disabled field cannot be scrolled: it shows the start of its text.
  EXPECT_EQ(panel->EditY2->cursorPosition(), 0);
}

// A paste longer than Qt's default cap of 32,767 characters is kept whole.
TEST_F(ProgramTest, FieldsHoldALongPasteWhole) {
  // 49,999 spaces and then a 5 make 50,000 characters, beyond the default cap. The field must
  // still read 5 despite the leading spaces.
  const QString pasted = QString(49999, QLatin1Char(' ')) + QLatin1Char('5');
  QGuiApplication::clipboard()->setText(pasted);
  FocusEdit(panel->EditR2);
  panel->EditR2->selectAll();
  panel->EditR2->paste();
  EXPECT_EQ(panel->EditR2->text(), pasted);
  EXPECT_EQ(FieldValue(panel->Fields().R2), 5.0);
}

INSTANTIATE_TEST_SUITE_P(Panel, EdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramTest, OtherFieldsDoNotRecomputeTheUpperEdge) {
  // From EditAlfa two Tabs pass EditBeta and land in EditX1. So two fields are left after EditX1
  // changed, and neither recomputes the upper edge.
  FocusEdit(panel->EditAlfa);
  panel->EditX1->setText("0");
  PressKey(Qt::Key_Tab);
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), panel->EditX1);
  EXPECT_EQ(panel->EditY2->text(), "4.2");
}

TEST_F(ProgramTest, StartClickedWhileInEditX1UsesTheNewUpperEdge) {
  FocusEdit(panel->EditX1);
  // −4.2 + (7 + 14) × 0.6 = 8.40. Clicking Start leaves EditX1 first, so the drawing already uses
  // the recomputed edge and matches the core's drawing of those two texts.
  panel->EditX1->setText("-14");
  ClickStart();
  EXPECT_EQ(panel->EditY2->text(), "8.40");
  FieldTexts fields;
  fields.X1 = "-14";
  fields.Y2 = "8.40";
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(fields)), "");
}

TEST_F(ProgramTest, ClickingIntoTheViewWindowDoesNotRecomputeTheUpperEdge) {
  FocusEdit(panel->EditX1);
  panel->EditX1->setText("0");
  // Focus leaves the panel here only by switching windows. On return it is back in EditX1, and
  // EditY2 was not recomputed.
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));
  QTest::mouseClick(view->Image, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  EXPECT_EQ(QApplication::focusWidget(), panel->EditX1);
  EXPECT_EQ(panel->EditY2->text(), "4.2");
}

TEST_F(ProgramTest, UpperEdgeFollowsTheResizedViewWindow) {
  // With a 1000×300 client the ratio is 0.3. −4.2 + 14 × 0.3 comes out as a tiny negative number
  // in floating point, hence "-0.00".
  view->resize(1000, 300);
  FocusEdit(panel->EditX1);
  PressKey(Qt::Key_Tab);
  EXPECT_EQ(panel->EditY2->text(), "-0.00");
}

TEST_F(ProgramTest, OverflowInAnEdgeFieldShowsTheRuntimeErrorBox) {
  // 1e400 does not fit a double. The error box appears, EditY2 keeps its text, and the panel stays
  // open.
  boxesExpected = true;
  FocusEdit(panel->EditX2);
  panel->EditX2->setText("1e400");
  PressKey(Qt::Key_Tab);
  ExpectOneErrorBox(boxes->Seen(), "axosurf", "Floating point overflow.");
  EXPECT_EQ(panel->EditY2->text(), "4.2");
  EXPECT_EQ(view->Draw.WinX1, -7.0);  // stored before the fault
  EXPECT_TRUE(panel->isVisible());
}

}  // namespace
}  // namespace axo::guitest
