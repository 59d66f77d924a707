// The view window's menu beyond saving and copying: hidden lines, both ends, curves, colours,
// fitting, the command that draws the picture, scenes and the gallery. After each entry the
// picture is the one the renderer's core draws for the fields and options then in force, and
// every dialog cancelled changes nothing.
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <fstream>
#include <ostream>

#include "desktop/scene_commands.h"
#include "export/scene_file.h"
#include "gui_support.h"
#include "runtime/parse_real.h"
#include "scene/render_scene.h"

namespace axo::guitest {
namespace {

// Fixture for the menu tests; it inherits the window, the panel, the repaint counter and the
// picture checks from PictureTest and adds only Trigger.
class MenuTest : public PictureTest {
 protected:
  // QAction::trigger flips a checkable entry's check mark and emits triggered, as a click on the
  // entry would, without opening any menu.
  void Trigger(QAction* action) { action->trigger(); }
};

// The caption with no option in force; each case below expects kCaption followed by its own
// suffix, so an empty suffix means that no option is on.
constexpr char kCaption[] = "Orthographic Axonometry of Parametric Surface";

// Checkable entries clicked in turn after a Start: the options they leave and the caption.
struct ToggleCase {
  const char* Name;
  // Pointers to PictureChoices getters, each returning one menu entry; the test calls them on the
  // panel's Choices with ->* and triggers them in order.
  std::vector<QAction* (desktop::PictureChoices::*)() const> Clicks;
  bool Hidden;
  // Expected tint for hidden lines; nullopt when the dimmed entry is off, which is also when its
  // check mark must be clear.
  std::optional<Rgb> HiddenColor;
  bool BothEnds;
  // Text the caption must end with, starting after kCaption; the empty string in
  // HiddenOffTakesDimmedAlong means the caption is kCaption alone.
  const char* Suffix;
};

// Prints only the name, so gtest reports a failing case by its name rather than dumping the
// struct's bytes.
std::ostream& operator<<(std::ostream& out, const ToggleCase& c) {
  return out << c.Name;
}

using desktop::PictureChoices;
// The order of clicks matters: dimmed alone also turns hidden lines on, dimmed then hidden turns
// both off, and dimmed clicked twice drops only the tint and keeps hidden lines on.
const ToggleCase kToggles[] = {
    {"Hidden", {&PictureChoices::HiddenLines}, true, std::nullopt, false, " — hidden"},
    {"DimmedAloneHidesToo",
     {&PictureChoices::HiddenDimmed},
     true,
     Rgb{255, 178, 178},
     false,
     " — hidden dimmed"},
    {"HiddenOffTakesDimmedAlong",
     {&PictureChoices::HiddenDimmed, &PictureChoices::HiddenLines},
     false,
     std::nullopt,
     false,
     ""},
    {"DimmedOffKeepsHidden",
     {&PictureChoices::HiddenDimmed, &PictureChoices::HiddenDimmed},
     true,
     std::nullopt,
     false,
     " — hidden"},
    {"BothEnds", {&PictureChoices::BothEnds}, false, std::nullopt, true, " — both ends"},
    {"HiddenAndBothEnds",
     {&PictureChoices::BothEnds, &PictureChoices::HiddenLines},
     true,
     std::nullopt,
     true,
     " — hidden, both ends"},
};

// Parameterised over kToggles; each instance gets a fresh window from MenuTest.
class ToggleTest : public MenuTest, public ::testing::WithParamInterface<ToggleCase> {};

// Each click redraws at once after the first Start, so the picture is checked after every click,
// not only at the end.
TEST_P(ToggleTest, DrawsWithTheChosenOptions) {
  const ToggleCase& c = GetParam();
  ClickStart();
  for (const auto entry : c.Clicks) {
    Trigger((panel->Choices->*entry)());
    // Checked inside the loop, so an intermediate state that draws wrongly fails even when the
    // last state draws right.
    ExpectRenderersPicture();
  }
  EXPECT_EQ(Options().Hidden, c.Hidden);
  EXPECT_EQ(Options().HiddenColor, c.HiddenColor);
  EXPECT_EQ(Options().BothEnds, c.BothEnds);
  EXPECT_EQ(panel->Choices->HiddenLines()->isChecked(), c.Hidden);
  // The dimmed entry's check mark follows the tint: checked exactly when HiddenColor holds a
  // value.
  EXPECT_EQ(panel->Choices->HiddenDimmed()->isChecked(), c.HiddenColor.has_value());
  EXPECT_EQ(Caption(), std::string(kCaption) + c.Suffix);
  // Start draws the same.
  ClickStart();
  ExpectRenderersPicture();
}

// The name generator turns each case's Name into the test name, so the names in kToggles must stay
// valid gtest identifiers and unique.
INSTANTIATE_TEST_SUITE_P(Menu, ToggleTest, ::testing::ValuesIn(kToggles),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MenuTest, StartWithHiddenLinesShowsTheCurvesThenTheFinishedPicture) {
  Trigger(panel->Choices->HiddenLines());
  // InkedPixels counts drawn pixels; zero here means the window still shows an empty picture.
  EXPECT_EQ(InkedPixels(view->Draw), 0);  // nothing drawn yet: the choice waits for Start
  // Pending repaints are flushed first so that before counts only the repaints caused by Start.
  QCoreApplication::processEvents();
  const int before = repaints->Count();
  ClickStart();
  EXPECT_EQ(repaints->Count() - before, 101);  // one per curve, then the hidden-line picture
  ExpectRenderersPicture();
}

// A drag after a choice: both the frame shown mid-drag and the picture after release must match
// the renderer with the dimmed hidden lines.
TEST_F(MenuTest, DragWithOptionsDrawsFramesWithThem) {
  ClickStart();
  Trigger(panel->Choices->HiddenDimmed());
  QTest::mousePress(view->Image, Qt::LeftButton, Qt::NoModifier, {100, 100});
  QTest::mouseMove(view->Image, {160, 130});
  QCoreApplication::processEvents();
  ExpectRenderersPicture();
  QTest::mouseRelease(view->Image, Qt::LeftButton, Qt::NoModifier, {200, 100});
  // Release is 100 pixels right of the press; at 360 degrees per 750 pixels that is 48 degrees,
  // and 30 - 48 = -18 wraps to 342.
  EXPECT_EQ(panel->EditAlfa->text(), "342");
  ExpectRenderersPicture();
}

// A choice from the picture's menu while Start draws: the drawing runs to its end as it began,
// then the choice takes effect.
struct ChoiceDuringStartCase {
  const char* Name;
  // Makes the choice through the picture's menu, which the test has already opened with a
  // right-click.
  void (*Choose)(desktop::TControl_Panel&);
  // Asserts the choice's effect once the drawing has ended and events have run.
  void (*Check)(desktop::TControl_Panel&);
};

std::ostream& operator<<(std::ostream& out, const ChoiceDuringStartCase& c) {
  return out << c.Name;
}

// Each check reads a value the choice must change: hidden lines on, a fitted x1 other than the
// default -7, the torus example's s1 and 48 curves, or a fill coloured by z.
const ChoiceDuringStartCase kChoicesDuringStart[] = {
    {"HiddenLines",
     [](desktop::TControl_Panel& p) { ChooseThroughMenu(p.Draw3D->PictureMenu(), p.Choices->HiddenLines()); },
     [](desktop::TControl_Panel& p) { EXPECT_TRUE(p.Choices->Options().Hidden); }},
    {"FitToSurface",
     [](desktop::TControl_Panel& p) {
       ChooseThroughMenu(p.Draw3D->PictureMenu(), p.Choices->FitToSurface());
     },
     [](desktop::TControl_Panel& p) { EXPECT_NE(p.Fields().X1, "-7"); }},
    {"Example",
     [](desktop::TControl_Panel& p) {
       // Examples is a submenu: its own menuAction is chosen from the picture menu first, then the
       // Torus entry from inside it.
       QMenu* examples = p.Scenes->Examples();
       ChooseThroughMenu(p.Draw3D->PictureMenu(), examples->menuAction());
       for (QAction* entry : examples->actions()) {
         // Matched by visible text, so renaming the gallery entry silently makes this case choose
         // nothing.
         if (entry->text() == "Torus") ChooseThroughMenu(examples, entry);
       }
     },
     [](desktop::TControl_Panel& p) {
       EXPECT_EQ(p.Fields().S1, "0");
       EXPECT_EQ(p.Choices->Options().CurvesR, 48);
     }},
    {"Shaded",
     [](desktop::TControl_Panel& p) {
       // The style submenu is opened the same way before the Shaded style is picked from it.
       QMenu* style = p.Choices->StyleMenu();
       ChooseThroughMenu(p.Draw3D->PictureMenu(), style->menuAction());
       ChooseThroughMenu(style, p.Choices->Style(desktop::PictureStyle::Shaded));
     },
     [](desktop::TControl_Panel& p) { EXPECT_EQ(p.Choices->Options().Fill.What, SurfaceFill::Kind::Z); }},
};

// Parameterised over kChoicesDuringStart, with MenuTest's window and repaint counter.
class ChoiceDuringStartTest : public MenuTest, public ::testing::WithParamInterface<ChoiceDuringStartCase> {};

TEST_P(ChoiceDuringStartTest, TakesEffectWhenTheDrawingEnds) {
  const ChoiceDuringStartCase& c = GetParam();
  // Queued repaints are drained before taking the baseline count.
  QCoreApplication::processEvents();
  const int before = repaints->Count();
  bool chosen = false;
  // Called by EveryCurve during Start: it returns true while fewer than ten repaints have passed,
  // then once right-clicks the picture and makes the choice, and from then on returns false.
  const EveryCurve choose([&] {
    if (chosen || repaints->Count() - before < 10) return !chosen;
    chosen = true;
    // The right-click opens the picture menu that Choose picks from.
    ClickThroughWindow(view->Image, Qt::RightButton, {200, 100});
    c.Choose(*panel);
    return false;
  });
  // Start is clicked through the window so the drawing runs with the event loop, letting the
  // callback act in mid-drawing.
  ClickThroughWindow(panel->Start_Button);
  // Fails if the drawing ended before ten repaints, in which case nothing was chosen during it.
  ASSERT_TRUE(chosen);
  EXPECT_GE(repaints->Count() - before, 100);  // the drawing ran to its end
  // Lets the choice that was held back during the drawing take effect before it is checked.
  QCoreApplication::processEvents();
  c.Check(*panel);
  ExpectRenderersPicture();
  // Also compared against the renderer given the panel's current fields and options directly, so
  // the deferred choice is reflected in the final picture.
  EXPECT_EQ(RasterDifference(view->Draw, RenderersPicture(Settings{panel->Fields(), true, Options(), {}})),
            "");
}

INSTANTIATE_TEST_SUITE_P(Menu, ChoiceDuringStartTest, ::testing::ValuesIn(kChoicesDuringStart),
                         [](const auto& info) { return std::string(info.param.Name); });

// N sets CurvesR and M sets CurvesS; with 120 and 30 the caption gains " — 120×30 curves".
TEST_F(MenuTest, CurvesDialogSetsNAndM) {
  ClickStart();
  Trigger(panel->Choices->Curves());
  // OpenDialog finds the open dialog by its title; the ASSERT stops the test rather than
  // dereference a null pointer when no such dialog is open.
  auto* dialog = OpenDialog<QDialog>("Curves");
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QSpinBox*>("N")->setValue(120);
  dialog->findChild<QSpinBox*>("M")->setValue(30);
  dialog->accept();
  EXPECT_EQ(Options().CurvesR, 120);
  EXPECT_EQ(Options().CurvesS, 30);
  EXPECT_EQ(Caption(), std::string(kCaption) + " — 120×30 curves");
  ExpectRenderersPicture();
}

// Colours opens two dialogs in turn, line colour then background; options change only after both
// are accepted.
TEST_F(MenuTest, ColoursAskForTheLineThenTheBackground) {
  ClickStart();
  Trigger(panel->Choices->HiddenDimmed());
  Trigger(panel->Choices->Colours());
  auto* line = OpenDialog<QColorDialog>("Line colour");
  ASSERT_NE(line, nullptr);
  // The line dialog opens on the current line colour, red here.
  EXPECT_EQ(line->currentColor(), QColor(255, 0, 0));
  line->setCurrentColor(QColor(0, 0, 255));
  line->accept();
  auto* background = OpenDialog<QColorDialog>("Background colour");
  ASSERT_NE(background, nullptr);
  background->setCurrentColor(QColor(0, 0, 0));
  background->accept();
  EXPECT_EQ(Options().Color, (Rgb{0, 0, 255}));
  EXPECT_EQ(Options().Background, (Rgb{0, 0, 0}));
  EXPECT_EQ(Options().HiddenColor, (Rgb{0, 0, 77}));  // the tint follows both
  EXPECT_EQ(Caption(), std::string(kCaption) + " — hidden dimmed, colours");
  ExpectRenderersPicture();
}

// Each dialog cancelled at each of its steps: options, fields, picture and caption as before.
struct CancelCase {
  const char* Name;
  // Returns the menu entry that opens the dialogs under test.
  QAction* (*Entry)(desktop::TControl_Panel&);
  std::vector<QString> AcceptFirst;  // dialogs accepted before the one cancelled
  // Title of the dialog that is rejected after the ones in AcceptFirst.
  QString Cancelled;
  // Scene entries open a QFileDialog, which is searched for by its own type.
  bool FileDialog = false;
};

std::ostream& operator<<(std::ostream& out, const CancelCase& c) {
  return out << c.Name;
}

// BackgroundColour accepts the line colour first, so cancelling the second step must also discard
// the first.
const CancelCase kCancels[] = {
    {"Curves", [](desktop::TControl_Panel& p) { return p.Choices->Curves(); }, {}, "Curves"},
    {"LineColour", [](desktop::TControl_Panel& p) { return p.Choices->Colours(); }, {}, "Line colour"},
    {"BackgroundColour",
     [](desktop::TControl_Panel& p) { return p.Choices->Colours(); },
     {"Line colour"},
     "Background colour"},
    {"FillColour",
     [](desktop::TControl_Panel& p) { return p.Choices->ColourBy(SurfaceFill::Kind::Colour); },
     {},
     "Fill colour"},
    {"OpenScene",
     [](desktop::TControl_Panel& p) { return p.Scenes->OpenSceneEntry(); },
     {},
     "Open scene",
     true},
    {"SaveScene",
     [](desktop::TControl_Panel& p) { return p.Scenes->SaveSceneEntry(); },
     {},
     "Save scene as",
     true},
};

class CancelTest : public MenuTest, public ::testing::WithParamInterface<CancelCase> {};

// The window state is captured after Start and compared after the cancel: options, x1, caption,
// check mark and picture.
TEST_P(CancelTest, ChangesNothing) {
  const CancelCase& c = GetParam();
  ClickStart();
  const Settings before = Current();
  const std::string caption = Caption();
  QAction* entry = c.Entry(*panel);
  Trigger(entry);
  for (const QString& title : c.AcceptFirst) {
    auto* dialog = OpenDialog<QDialog>(title);
    ASSERT_NE(dialog, nullptr) << title.toStdString();
    // Accepted steps are given green, a colour differing from the current one, so a step that kept
    // its value would show as a changed option.
    if (auto* colour = qobject_cast<QColorDialog*>(dialog)) colour->setCurrentColor(Qt::green);
    dialog->accept();
  }
  QDialog* dialog = c.FileDialog ? OpenDialog<QFileDialog>(c.Cancelled) : OpenDialog<QDialog>(c.Cancelled);
  ASSERT_NE(dialog, nullptr);
  // The cancelled colour dialog also holds green, so applying its current colour despite the
  // rejection would be caught.
  if (auto* colour = qobject_cast<QColorDialog*>(dialog)) colour->setCurrentColor(Qt::green);
  dialog->reject();
  // Lets any queued reaction to the rejection run before the state is compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(Current().Options, before.Options);
  EXPECT_EQ(panel->Fields().X1, before.Fields.X1);
  EXPECT_EQ(Caption(), caption);
  // A checkable entry such as the fill colour must not stay checked after its dialog is cancelled.
  EXPECT_FALSE(entry->isChecked());
  // Still the core's picture for the default fields, exactly as the first Start drew it.
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
}

INSTANTIATE_TEST_SUITE_P(Menu, CancelTest, ::testing::ValuesIn(kCancels),
                         [](const auto& info) { return std::string(info.param.Name); });

// With alfa 75, fitting replaces the default window (x1 -7, y2 4.2) by the one the renderer
// computes for the surface.
TEST_F(MenuTest, FitToSurfaceWritesTheFittedWindowAndStartDrawsTheSame) {
  panel->EditAlfa->setText("75");
  Trigger(panel->Choices->FitToSurface());
  EXPECT_NE(panel->Fields().X1, "-7");
  EXPECT_NE(panel->Fields().Y2, "4.2");
  ExpectRenderersPicture();
  // The fitted window of the renderer, to the last digit.
  Settings fitted;
  fitted.Fields = panel->Fields();
  fitted.Fields.Alfa = "75";
  // Fit on and the panel's fields given to RenderScene, which writes the fitted window back into
  // its copy of the fields.
  fitted.Options.Fit = true;
  FieldTexts renderer = fitted.Fields;
  TDraw3D draw;
  CoreHost host;
  RenderScene(draw, renderer, false, fitted.Options, host);
  // Compared as parsed numbers, so the panel may format the text differently as long as the value
  // is the same.
  EXPECT_EQ(FieldValue(panel->Fields().X1), FieldValue(renderer.X1));
  EXPECT_EQ(FieldValue(panel->Fields().Y2), FieldValue(renderer.Y2));
  // Kept to show that a later Start draws exactly the fitted picture.
  const TDraw3D shown = view->Draw;
  // The fields show the start of the fitted numbers, sign and all.
  for (platform::Edit* edge : {panel->EditX1, panel->EditX2, panel->EditY1, panel->EditY2})
    EXPECT_EQ(edge->cursorPosition(), 0) << edge->text().toStdString();
  // Start uses the fitted texts now in the fields, so it must reproduce the picture drawn by
  // fitting.
  ClickStart();
  EXPECT_EQ(RasterDifference(view->Draw, shown), "");
}

// Only settings that differ from the defaults, or that are marked as given, appear; arguments with
// spaces or quotes are single-quoted, and a quote inside becomes '\''.
TEST(RenderCommand, StatesWhatDiffersQuotedForTheShell) {
  Settings settings;
  // Y2Given puts --y2 in the command even though 4.2 is its default value.
  settings.Y2Given = true;
  settings.Fields.RovZ = "2 * sin(s)";
  settings.Fields.RovX = "it's";
  settings.Options.Hidden = true;
  // Only the r count is changed, yet --curves writes both counts, 120 and the default 50.
  settings.Options.CurvesR = 120;
  EXPECT_EQ(
      desktop::RenderCommand(settings, "a b.png"),
      "axosurf-render '--x=it'\\''s' '--z=2 * sin(s)' --y2=4.2 --curves=120,50 --hidden '--output=a b.png'");
}

// The surfaces after the first go into a scene that the shell writes before the renderer reads it.
TEST(RenderCommand, WritesFurtherSurfacesIntoASceneBesideThePicture) {
  // The first surface's options go on the command line; each surface in More becomes a [surface]
  // section in a scene file named after the output with .scene.
  Settings settings;
  settings.Options.Fill = SurfaceFill{SurfaceFill::Kind::Z, {}};
  Settings& plane = settings.More.emplace_back();
  plane.Fields.RovZ = "0";
  plane.Fields.Alfa = "80";  // the picture's, not the surface's: left out
  plane.Options.Fill = SurfaceFill{SurfaceFill::Kind::Colour, Rgb{0x80, 0x90, 0xa0}};
  // An all-default surface still gets its own [surface] header, with no lines under it.
  settings.More.emplace_back();
  // The quoted 'EOF' delimiter stops the shell from expanding anything inside the here-document.
  EXPECT_EQ(desktop::RenderCommand(settings, "out/a b.svg"),
            "cat > 'out/a b.scene' <<'EOF'\n"
            "[surface]\n"
            "z = 0\n"
            "fill = 8090a0\n"
            "[surface]\n"
            "EOF\n"
            "axosurf-render --fill=z '--scene=out/a b.scene' '--output=out/a b.svg'");
}

// The copied command, run by a shell with axosurf-render, writes the picture the window shows.
class CopyAsCommandTest : public MenuTest {
 protected:
  // The command is copied through the menu entry, run in a shell inside a fresh temporary
  // directory, and the picture.png it leaves there must equal the window's picture pixel for
  // pixel.
  void ExpectCommandDrawsTheShownPicture() {
    Trigger(panel->Scenes->CopyAsCommand());
    const QString command = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(command.contains("axosurf-render ")) << command.toStdString();
    QTemporaryDir dir;
    // RunInShell returns an empty string when the command succeeds.
    EXPECT_EQ(RunInShell(command, dir.path()), "");
    EXPECT_EQ(DifferingPixels(QImage(dir.filePath("picture.png")), view->Draw), 0) << command.toStdString();
  }
};

TEST_F(CopyAsCommandTest, DefaultPicture) {
  ClickStart();
  ExpectCommandDrawsTheShownPicture();
}

// Fields typed since the last drawing are not the picture's: the command draws what is shown.
TEST_F(CopyAsCommandTest, TakesThePictureShownNotTheFieldsTypedSince) {
  // Alfa is typed but not applied: Current() still holds 30, and the command must draw the picture
  // shown at 30.
  ClickStart();
  FocusEdit(panel->EditAlfa);
  panel->EditAlfa->setText("50");
  EXPECT_EQ(Current().Fields.Alfa, "30");
  ExpectCommandDrawsTheShownPicture();
}

TEST_F(CopyAsCommandTest, AfterTurningZoomingAndEveryChoice) {
  ClickStart();
  QTest::mousePress(view->Image, Qt::LeftButton, Qt::NoModifier, {100, 100});
  QTest::mouseMove(view->Image, {130, 120});
  QTest::mouseRelease(view->Image, Qt::LeftButton, Qt::NoModifier, {130, 120});
  // One wheel notch (delta 120) at (200, 100), between the drag and the choices, so the command
  // has to carry the zoomed window too.
  QWheelEvent wheel(QPointF(200, 100), view->Image->mapToGlobal(QPointF(200, 100)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->Image, &wheel);
  QCoreApplication::processEvents();
  Trigger(panel->Choices->HiddenDimmed());
  Trigger(panel->Choices->BothEnds());
  SceneOptions options = Options();
  options.CurvesR = 70;
  options.Color = Rgb{10, 20, 30};
  options.Background = Rgb{250, 240, 200};
  // Curve count and colours are set directly rather than through their dialogs.
  panel->Choices->SetOptions(options);
  // With the picture following the window, resizing to 640×360 changes the picture size, which the
  // ASSERT confirms before the command is copied.
  panel->Choices->PictureFollowsWindow()->trigger();
  view->resize(640, 360);
  QCoreApplication::processEvents();
  ASSERT_EQ(view->Draw.ImageWidth(), 640);
  ExpectRenderersPicture();
  ExpectCommandDrawsTheShownPicture();
}

TEST_F(CopyAsCommandTest, ShadedPicture) {
  ClickStart();
  ChooseFromPictureMenu(*view, panel->Choices->StyleMenu(),
                        panel->Choices->Style(desktop::PictureStyle::ShadedWithCurves));
  ChooseFromPictureMenu(*view, panel->Choices->ColourMapMenu(),
                        panel->Choices->ColourMap(Colormap::Coolwarm));
  ChooseFromPictureMenu(*view, panel->Choices->LightMenu(), panel->Choices->Light(Lighting::Kind::Direction));
  ClickThroughWindow(view->Image, Qt::RightButton, {200, 100});
  ChooseThroughMenu(view->PictureMenu(), panel->Choices->SmoothShading());
  // Smooth shading is chosen from the right-click menu; Shading 1 confirms it was applied before
  // the command is copied.
  ASSERT_EQ(Options().Shading, 1);
  ExpectCommandDrawsTheShownPicture();
}

TEST_F(CopyAsCommandTest, SceneOfTwoSurfaces) {
  const std::string path = ::testing::TempDir() + "axosurf_gui_two.scene";
  // Lines before the first [surface] header set the first surface; the section adds a plane, which
  // is why More must hold exactly one surface.
  std::ofstream(path) << "fill = z\nlines = false\n[surface]\nx = r\ny = s\nz = 0\nr1 = -5\nr2 = 5\n"
                         "s1 = -5\ns2 = 5\nfill = 8090a0\n";
  panel->Scenes->OpenScene(QString::fromStdString(path));
  ASSERT_EQ(Current().More.size(), 1u);
  ExpectCommandDrawsTheShownPicture();
  std::remove(path.c_str());
}

// Scene files: saved and opened back, and scenes that cannot be taken.
class SceneTest : public MenuTest {
 protected:
  // Files go in gtest's temporary directory; the names are chosen per test.
  std::string Path(const char* name) { return ::testing::TempDir() + name; }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is opened.
  void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
};

TEST_F(SceneTest, SavedSceneOpensToTheSamePicture) {
  panel->EditAlfa->setText("55");
  ClickStart();
  Trigger(panel->Choices->HiddenLines());
  const Settings saved = Current();
  const TDraw3D shown = view->Draw;
  const std::string path = Path("axosurf_gui_saved.scene");
  // SaveScene returns an error text, empty on success.
  ASSERT_EQ(panel->Scenes->SaveScene(QString::fromStdString(path)), "");

  // Hidden lines off and alfa 10 typed, so opening the scene has something to restore.
  Trigger(panel->Choices->HiddenLines());
  FocusEdit(panel->EditAlfa);
  panel->EditAlfa->setText("10");
  panel->Scenes->OpenScene(QString::fromStdString(path));
  EXPECT_EQ(panel->Fields().Alfa, "55");
  EXPECT_EQ(Options(), saved.Options);
  EXPECT_EQ(RasterDifference(view->Draw, shown), "");
  std::remove(path.c_str());
}

struct BadSceneCase {
  const char* Name;
  // Expected to appear inside the box's text: a line-numbered prefix such as ":3:" for the third
  // line, or the missing font's path.
  const char* Text;  // nullptr: no such file
  const char* Error;
};

std::ostream& operator<<(std::ostream& out, const BadSceneCase& c) {
  return out << c.Name;
}

const BadSceneCase kBadScenes[] = {
    {"Missing", nullptr, "cannot"},
    {"BadCurves", "alfa = 80\nhidden = true\ncurves = 0\n", ":3: curves: invalid value '0'"},
    {"UnknownName", "# a scene\nzoom = 2\n", ":2: unknown name 'zoom'"},
    {"NotALine", "alfa 80\n", ":1:"},
    {"FontNotThere", "axes = box\nfont = /nonexistent/font.ttf\n", "/nonexistent/font.ttf"},
};

class BadSceneTest : public SceneTest, public ::testing::WithParamInterface<BadSceneCase> {};

TEST_P(BadSceneTest, ShowsWhyAndChangesNothing) {
  const BadSceneCase& c = GetParam();
  // One file per case: the cases may run at the same time.
  const std::string path = Path("axosurf_gui_bad_") + c.Name + ".scene";
  // Clears a file left by an earlier run, so Missing really has no file.
  std::remove(path.c_str());
  if (c.Text != nullptr) Write(path, c.Text);
  ClickStart();
  boxesExpected = true;
  panel->Scenes->OpenScene(QString::fromStdString(path));
  // Exactly one box, titled Open scene, for each kind of failure.
  ASSERT_EQ(boxes->Seen().size(), 1u);
  EXPECT_EQ(boxes->Seen()[0].Title, "Open scene");
  EXPECT_TRUE(boxes->Seen()[0].Text.contains(c.Error)) << boxes->Seen()[0].Text.toStdString();
  // Fields stay at the defaults: a bad scene applies none of its earlier lines, such as alfa = 80
  // above the bad curves line.
  EXPECT_EQ(panel->Fields().Alfa, "30");
  EXPECT_TRUE(Options().IsDefault() ||
              (Options().Width == 750 && Options().Height == 450 && !Options().Hidden));
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Menu, BadSceneTest, ::testing::ValuesIn(kBadScenes),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SceneTest, FailedSaveSaysWhyAndKeepsTheOldFile) {
  const std::string path = Path("axosurf_gui_kept.scene");
  Write(path, "alfa = 1\n");
  // A newline inside a field cannot be written as one scene line, so the save must fail.
  panel->EditRovX->setText("a\nb");  // a value no scene line can hold
  const QString error = panel->Scenes->SaveScene(QString::fromStdString(path));
  EXPECT_FALSE(error.isEmpty());
  std::ifstream kept(path);
  // Reads the whole file back; the old contents must be intact after the failed save.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "alfa = 1\n");
  // A folder that does not exist fails too, with a non-empty error.
  EXPECT_FALSE(panel->Scenes->SaveScene("/nonexistent-axosurf-folder/a.scene").isEmpty());
  std::remove(path.c_str());
}

// A failed save, of a scene or an export, says why in a box, as a sentence.
struct FailedSaveCase {
  const char* Name;
  QAction* (*Entry)(desktop::TControl_Panel&);
  // Expected title of the box that reports the failure.
  const char* Box;
};

std::ostream& operator<<(std::ostream& out, const FailedSaveCase& c) {
  return out << c.Name;
}

const FailedSaveCase kFailedSaves[] = {
    {"Scene", [](desktop::TControl_Panel& p) { return p.Scenes->SaveSceneEntry(); }, "Save scene"},
    {"Svg", [](desktop::TControl_Panel& p) { return p.Exports->Entry(desktop::ExportKind::Svg); }, "Export"},
    {"Ply", [](desktop::TControl_Panel& p) { return p.Exports->Entry(desktop::ExportKind::Ply); }, "Export"},
};

class FailedSaveTest : public SceneTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSaveTest, SaysWhyInASentence) {
  boxesExpected = true;
  Trigger(GetParam().Entry(*panel));
  QFileDialog* dialog = nullptr;
  // The entry opens its file dialog as a visible top-level window; the last visible QFileDialog
  // found is the one used.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<QFileDialog*>(window); found != nullptr && found->isVisible())
      dialog = found;
  }
  ASSERT_NE(dialog, nullptr);
  // Emitting fileSelected hands an unwritable path to the entry's handler, as if the user had
  // chosen it; the dialog is then rejected to close it.
  emit dialog->fileSelected("/nonexistent-axosurf-folder/a");
  dialog->reject();
  ASSERT_EQ(boxes->Seen().size(), 1u);
  EXPECT_EQ(boxes->Seen()[0].Title, GetParam().Box);
  const QString text = boxes->Seen()[0].Text;
  ASSERT_FALSE(text.isEmpty());
  // The message must start with a capital letter, as a sentence.
  EXPECT_TRUE(text[0].isUpper()) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Menu, FailedSaveTest, ::testing::ValuesIn(kFailedSaves),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SceneTest, ExamplesListTheGalleryByName) {
  QStringList names;
  for (QAction* entry : panel->Scenes->Examples()->actions()) names << entry->text();
  // The gallery holds exactly twenty examples, listed by their full names.
  EXPECT_EQ(names.size(), 20);
  EXPECT_TRUE(names.contains("Torus"));
  EXPECT_TRUE(names.contains("Klein bottle"));
  EXPECT_TRUE(names.contains("Shaded torus as a figure for a paper"));
  EXPECT_TRUE(names.contains("Trefoil knot as a tube around the (2,3) torus knot"));
}

TEST_F(SceneTest, ChoosingAnExampleFillsFieldsAndOptionsAndDrawsTheRenderersPicture) {
  for (QAction* entry : panel->Scenes->Examples()->actions()) {
    // Triggers the entry directly, without opening the Examples menu.
    if (entry->text() == "Torus") entry->trigger();
  }
  EXPECT_EQ(panel->Fields().S1, "0");
  // 6.2831853 is 2π to seven decimals, as written in the example's text.
  EXPECT_EQ(panel->Fields().R2, "6.2831853");
  EXPECT_TRUE(Options().Hidden);
  EXPECT_TRUE(Options().BothEnds);
  EXPECT_EQ(Options().CurvesR, 48);
  EXPECT_EQ(Options().CurvesS, 24);
  EXPECT_EQ(Caption(), std::string(kCaption) + " — hidden, 48×24 curves, both ends");
  ExpectRenderersPicture();
  // The renderer given the scene file itself draws the same.
  const std::string scene = std::string(AXOSURF_SOURCE_EXAMPLES) + "/torus.scene";
  Settings settings;
  // Each line of the example's scene file is applied to default settings; SetSetting returns an
  // error text, empty on success.
  for (const SceneLine& line : ReadSceneFile(scene).Lines)
    ASSERT_EQ(SetSetting(settings, line.Name, line.Value), "");
  EXPECT_EQ(RasterDifference(view->Draw, RenderersPicture(settings)), "");
}

}  // namespace
}  // namespace axo::guitest
