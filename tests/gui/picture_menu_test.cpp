// The picture's context menu: saving and copying the whole raster, and a right click that
// leaves drawings and the upper edge alone.
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QTest>
#include <cstdio>
#include <ostream>

#include "gui_support.h"

namespace axo::guitest {
namespace {

class PictureMenuTest : public ProgramTest {
 protected:
  // Through the window, as the window system delivers it, so that Qt makes the context menu event.
  void RightClickPicture() {
    // The point 200,100 on the picture is mapped into the view's coordinates because the click is
    // sent to the window handle.
    QTest::mouseClick(view->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      view->Image->mapTo(view, QPoint(200, 100)));
  }

  void Trigger(const QString& text) {
    for (QAction* action : view->PictureMenu()->actions()) {
      if (action->text() == text) return action->trigger();
    }
    // Reports the missing text.
    FAIL() << "no menu entry " << text.toStdString();
  }

  // Returns the first visible file dialog among the top-level widgets, or nullptr if none is
  // showing.
  QFileDialog* SaveDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog != nullptr && dialog->isVisible())
        return dialog;
    }
    return nullptr;
  }
};

TEST_F(PictureMenuTest, RightClickOpensTheMenuWithoutRecomputingTheUpperEdge) {
  // EditX1 is focused and changed but not applied; the right click must still leave EditY2 at 4.2.
  FocusEdit(panel->EditX1);
  panel->EditX1->setText("0");
  RightClickPicture();
  ASSERT_TRUE(view->PictureMenu()->isVisible());
  QStringList entries;
  for (QAction* action : view->PictureMenu()->actions()) entries << action->text();
  // The two empty strings are the menu's separators, which carry no text.
  EXPECT_EQ(entries, (QStringList{"Save picture as…",
                                  "Copy picture",
                                  "Copy as command",
                                  "",
                                  "Hidden lines",
                                  "Hidden lines dimmed",
                                  "Both ends",
                                  "Curves…",
                                  "Colours…",
                                  "Fit to surface",
                                  "Picture follows window",
                                  "Style",
                                  "Colour by",
                                  "Colour map",
                                  "Light",
                                  "Smooth shading",
                                  "Axes",
                                  "Title…",
                                  "Axis labels…",
                                  "Colour bar",
                                  "",
                                  "Examples",
                                  "Open scene…",
                                  "Save scene as…",
                                  "Export"}));
  // The menu is hidden before checking, so that no later test finds it open.
  view->PictureMenu()->hide();
  EXPECT_EQ(panel->EditY2->text(), "4.2");
}

TEST_F(PictureMenuTest, RightClickDuringADrawingLetsItRunToItsEnd) {
  QCoreApplication::processEvents();
  const int before = repaints->Count();
  bool clicked = false;
  bool menuSeen = false;
  int deepest = 0;
  // Samples the number of running drawings at each repaint; a depth of 1 shows that the click
  // never started a drawing inside the one already running.
  repaints->OnRepaint = [&](int) { deepest = std::max(deepest, panel->RunningDrawings()); };
  // After five curves the picture is right-clicked once; at thirty curves the callback records
  // whether the menu is open, hides it and returns false.
  const EveryCurve rightClick([&] {
    const int curves = repaints->Count() - before;
    if (!clicked && curves >= 5) {
      clicked = true;
      RightClickPicture();
    }
    if (curves < 30) return true;
    menuSeen = view->PictureMenu()->isVisible();
    view->PictureMenu()->hide();
    return false;
  });
  ClickStart();
  EXPECT_TRUE(menuSeen);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(repaints->Count() - before, 100 + 1);  // one per curve, and one as the menu opens
  // The finished raster must equal the default drawing, as if no click had come.
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
}

TEST_F(PictureMenuTest, CopyPutsTheWholeRasterOnTheClipboard) {
  ClickStart();
  Trigger("Copy picture");
  // Compares the clipboard's image with the raster pixel by pixel, so the whole raster must have
  // been copied.
  EXPECT_EQ(DifferingPixels(QGuiApplication::clipboard()->image(), view->Draw), 0);
}

// The parameter is the file suffix that picks the saved format.
class SavePictureTest : public PictureMenuTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SavePictureTest, WritesTheWholeRasterInTheChosenFormat) {
  ClickStart();
  const QString path = QString::fromStdString(test::UniqueTempPath(std::string("gui_picture.") + GetParam()));
  // Removes any earlier file so that a stale one cannot pass the check.
  QFile::remove(path);
  Trigger("Save picture as…");
  QFileDialog* dialog = SaveDialog();
  ASSERT_NE(dialog, nullptr);
  // Selecting the path by signal stands for the user's choice; reject then only closes the dialog.
  emit dialog->fileSelected(path);
  dialog->reject();
  // QImage reads the file back by its suffix, and it must match the raster in every pixel.
  EXPECT_EQ(DifferingPixels(QImage(path), view->Draw), 0);
  QFile::remove(path);
}

INSTANTIATE_TEST_SUITE_P(PictureMenu, SavePictureTest, ::testing::Values("png", "bmp", "ppm"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(PictureMenuTest, SaveErrorIsShownInABox) {
  // Tells the fixture that message boxes are expected.
  boxesExpected = true;
  Trigger("Save picture as…");
  QFileDialog* dialog = SaveDialog();
  ASSERT_NE(dialog, nullptr);
  // A folder that does not exist makes the write fail.
  const QString path = "/nonexistent-axosurf-folder/picture.png";
  emit dialog->fileSelected(path);
  dialog->reject();
  ASSERT_EQ(boxes->Seen().size(), 1u);
  EXPECT_EQ(boxes->Seen()[0].Title, "Save picture");
  EXPECT_EQ(boxes->Seen()[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(boxes->Seen()[0].Buttons, QStringList{"OK"});
  // After the fixed prefix comes the reason for the failure; the whole text is printed if the
  // check fails.
  EXPECT_TRUE(boxes->Seen()[0].Text.startsWith("Cannot write picture file \"" + path + "\": "))
      << boxes->Seen()[0].Text.toStdString();
}

// A drawing that ends with a compile message has cleared the raster but not repainted the
// window: the menu first shows what it would save.
TEST_F(PictureMenuTest, MenuFirstShowsTheRasterItActsOn) {
  boxesExpected = true;
  // The first Start inks the raster so that the failed second Start has something to clear.
  ClickStart();
  // An unclosed call, which the second Start reports in one box and leaves the raster blank.
  panel->EditRovX->setText("sin(");
  ClickStart();
  ASSERT_EQ(boxes->Seen().size(), 1u);
  ASSERT_EQ(InkedPixels(view->Draw), 0);
  int inkedWhenPainted = -1;
  // Records how much ink the raster had when the window was painted for the menu.
  repaints->OnRepaint = [&](int) { inkedWhenPainted = InkedPixels(view->Draw); };
  RightClickPicture();
  EXPECT_TRUE(view->PictureMenu()->isVisible());
  view->PictureMenu()->hide();
  // Zero means the blank raster was shown before the menu opened.
  EXPECT_EQ(inkedWhenPainted, 0);
}

}  // namespace
}  // namespace axo::guitest
