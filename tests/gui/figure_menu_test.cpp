// The figure's entries of the view window's menu: Axes, Title…, Axis labels… and Colour bar,
// chosen through the menu's windows. Every picture is the one the renderer draws for the
// settings then in force, in Start, in a drag's frames and in an SVG export, and the copied
// command draws it too.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <ostream>

#include "gui_support.h"
#include "scene/render_scene.h"

namespace axo::guitest {
namespace {

using desktop::FigureChoices;

// The view window's caption for the default picture; the tests expect it followed by a suffix
// naming the figure settings chosen, such as " — axes box" or " — shaded, colour bar".
constexpr char kCaption[] = "Orthographic Axonometry of Parametric Surface";

// Reaches the figure's entries the way a user does: a right click on the picture, then clicks
// through the menus and dialogs. Pending events are processed after each step, so the options and
// the picture have caught up before a test checks them.
class FigureMenuTest : public PictureTest {
 protected:
  FigureChoices& Figure() const { return *panel->Figure; }
  // The entry must sit in the picture's menu itself, because ChooseThroughMenu asserts that the
  // menu it clicks in is visible; entries of a submenu go through ChooseFromPictureMenu instead.
  void ChooseFromMenu(QAction* entry) {
    ClickThroughWindow(view->Image, Qt::RightButton, {200, 100});
    ChooseThroughMenu(view->PictureMenu(), entry);
    QCoreApplication::processEvents();
  }
  // Opens the entry's dialog through the menu, types the texts into its fields and clicks OK.
  void TypeIntoDialog(QAction* entry, const QString& title,
                      const std::vector<std::pair<QString, QString>>& texts) {
    ChooseFromMenu(entry);
    QDialog* dialog = OpenDialog(title);
    // An ASSERT in this void helper returns only from the helper, so the calling test keeps
    // running and its later expectations report the missing dialog too.
    ASSERT_NE(dialog, nullptr) << title.toStdString();
    for (const auto& [field, text] : texts) {
      // Fields are found by object name ("Title", "x", "z"). A field that is not listed keeps its
      // text, which is why YLabel stays "y" after only x and z are typed.
      auto* edit = dialog->findChild<QLineEdit*>(field);
      ASSERT_NE(edit, nullptr) << field.toStdString();
      TypeThroughWindow(edit, text);
    }
    // Return, sent through the dialog's window, accepts the dialog; the cancel test sends Escape
    // instead to reject it.
    KeyThroughWindow(dialog, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  // Presses at (100, 100) and moves 20 pixels right and 8 down before releasing, so the frames are
  // drawn with angles other than Start's.
  void Drag() {
    PressThroughWindow(view->Image, Qt::LeftButton, {100, 100});
    MoveThroughWindow(view->Image, {120, 108});
    ReleaseThroughWindow(view->Image, Qt::LeftButton, {120, 108});
    QCoreApplication::processEvents();
  }
};

// One axes style and the suffix it adds to the caption; None adds none.
struct AxesCase {
  AxesStyle Style;
  const char* Suffix;
};

// Names a case in gtest's output by the entry of kAxesNames at the style's enum value, the same
// name the instantiation gives the test.
std::ostream& operator<<(std::ostream& out, const AxesCase& c) {
  return out << kAxesNames[static_cast<size_t>(c.Style)];
}

class AxesTest : public FigureMenuTest, public ::testing::WithParamInterface<AxesCase> {};

TEST_P(AxesTest, DrawsTheRenderersFigureInStartAndFrames) {
  ClickStart();
  // Box is chosen first, so every case, Box included, ends with a second choice through the
  // submenu; for Frame and None that second choice moves the setting away from Box.
  ChooseFromPictureMenu(*view, Figure().AxesMenu(), Figure().Axes(AxesStyle::Box));
  ChooseFromPictureMenu(*view, Figure().AxesMenu(), Figure().Axes(GetParam().Style));
  QCoreApplication::processEvents();
  EXPECT_EQ(Options().Axes, static_cast<int>(GetParam().Style));
  // The three styles act as one group: only the style just chosen is checked.
  for (AxesStyle style : {AxesStyle::None, AxesStyle::Box, AxesStyle::Frame})
    EXPECT_EQ(Figure().Axes(style)->isChecked(), style == GetParam().Style);
  EXPECT_EQ(Caption(), std::string(kCaption) + GetParam().Suffix);
  ExpectRenderersPicture();
  // With no axes, the picture equals the core's drawing of the default fields, so None adds
  // nothing to the plain picture.
  if (GetParam().Style == AxesStyle::None) {
    EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
  }
  Drag();
  // Alfa no longer reads Start's "30", so the check that follows compares a frame drawn with the
  // dragged angles.
  EXPECT_NE(panel->Fields().Alfa, "30");
  ExpectRenderersPicture();
}

INSTANTIATE_TEST_SUITE_P(Figure, AxesTest,
                         ::testing::Values(AxesCase{AxesStyle::Box, " — axes box"},
                                           AxesCase{AxesStyle::Frame, " — axes frame"},
                                           AxesCase{AxesStyle::None, ""}),
                         [](const auto& info) {
                           return std::string(kAxesNames[static_cast<size_t>(info.param.Style)]);
                         });

TEST_F(FigureMenuTest, TitleAndAxisLabelsTypedGoIntoThePictureTheSceneAndTheCommand) {
  ClickStart();
  ChooseFromPictureMenu(*view, Figure().AxesMenu(), Figure().Axes(AxesStyle::Box));
  // The texts carry diacritics so that typing through the window, the options, the command and the
  // SVG all keep characters outside ASCII.
  TypeIntoDialog(Figure().Title(), "Title", {{"Title", "Průběh žluté plochy"}});
  EXPECT_EQ(Options().Title, "Průběh žluté plochy");
  TypeIntoDialog(Figure().AxisLabels(), "Axis labels", {{"x", "šířka"}, {"z", "výška"}});
  EXPECT_EQ(Options().XLabel, "šířka");
  EXPECT_EQ(Options().YLabel, "y");
  EXPECT_EQ(Options().ZLabel, "výška");
  ExpectRenderersPicture();

  // The copied command, run by a shell with the renderer, draws the picture shown.
  ClickThroughWindow(view->Image, Qt::RightButton, {200, 100});
  // The entry puts a shell command on the clipboard; it must carry --title so that the typed title
  // reaches the renderer.
  ChooseThroughMenu(view->PictureMenu(), panel->Scenes->CopyAsCommand());
  const QString command = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(command.contains("--title")) << command.toStdString();
  QTemporaryDir dir;
  // The temporary folder is the command's working directory, so the picture.png it writes lands
  // there; "" means the command exited with status 0.
  EXPECT_EQ(RunInShell(command, dir.path()), "");
  // DifferingPixels compares every pixel, the last row and column included; -1 would mean the
  // sizes differ.
  EXPECT_EQ(DifferingPixels(QImage(dir.filePath("picture.png")), view->Draw), 0) << command.toStdString();

  // An SVG export carries the texts for screen readers.
  const std::string svg = dir.filePath("figure.svg").toStdString();
  ASSERT_EQ(panel->Exports->Export(desktop::ExportKind::Svg, QString::fromStdString(svg), 0), "");
  const std::string text = ReadAll(svg);
  EXPECT_NE(text.find("aria-label=\"Průběh žluté plochy\""), std::string::npos);
  EXPECT_NE(text.find("aria-label=\"výška\""), std::string::npos);
}

// Every line edit of each dialog is given "changed" before Escape; afterwards the options must
// still be the defaults and the picture still the core's default drawing.
TEST_F(FigureMenuTest, CancelledDialogsChangeNothing) {
  ClickStart();
  for (auto [entry, title] :
       {std::pair{Figure().Title(), "Title"}, std::pair{Figure().AxisLabels(), "Axis labels"}}) {
    ChooseFromMenu(entry);
    QDialog* dialog = OpenDialog(title);
    ASSERT_NE(dialog, nullptr) << title;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) TypeThroughWindow(edit, "changed");
    KeyThroughWindow(dialog, Qt::Key_Escape);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(Options().IsDefault());
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
}

TEST_F(FigureMenuTest, ColourBarBesideAFilledSurface) {
  ClickStart();
  // The shaded style is chosen first, as the caption then expected names both "shaded" and "colour
  // bar".
  ChooseFromPictureMenu(*view, panel->Choices->StyleMenu(),
                        panel->Choices->Style(desktop::PictureStyle::Shaded));
  ChooseFromMenu(Figure().ColourBar());
  EXPECT_TRUE(Options().Colorbar);
  EXPECT_TRUE(Figure().ColourBar()->isChecked());
  EXPECT_EQ(Caption(), std::string(kCaption) + " — shaded, colour bar");
  ExpectRenderersPicture();
  // The entry toggles: a second choice turns the bar off again, and the picture must again match
  // the renderer's.
  ChooseFromMenu(Figure().ColourBar());
  EXPECT_FALSE(Options().Colorbar);
  ExpectRenderersPicture();
}

}  // namespace
}  // namespace axo::guitest
