// Shaded pictures and pictures of several surfaces: the Style, Colour by, Colour map, Light and
// Smooth shading entries chosen through the menus' windows, scenes of several surfaces opened,
// turned, saved and exported, and the messages that name a surface. Every picture is the one
// the renderer draws for the settings then in force.
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <fstream>
#include <ostream>

#include "desktop/scene_commands.h"
#include "export/scene_io.h"
#include "gui_support.h"
#include "scene/render_scene.h"

namespace axo::guitest {
namespace {

using desktop::PictureChoices;
using desktop::PictureStyle;

constexpr char kCaption[] = "Orthographic Axonometry of Parametric Surface";

// The default torus, filled by height, with a plane through its middle in one colour.
constexpr char kTorusAndPlane[] =
    "fill = z\n"
    "[surface]\n"
    "x = r\n"
    "y = s\n"
    "z = 0\n"
    "r1 = -5\n"
    "r2 = 5\n"
    "s1 = -5\n"
    "s2 = 5\n"
    "curves = 10\n"
    "fill = 8090a0\n";

class ShadedTest : public PictureTest {
 protected:
  // Turns the picture by a drag through the window; the frames are drawn on the way.
  void Drag() {
    PressThroughWindow(view->Image, Qt::LeftButton, {100, 100});
    MoveThroughWindow(view->Image, {115, 105});
    QCoreApplication::processEvents();
    MoveThroughWindow(view->Image, {130, 110});
    ReleaseThroughWindow(view->Image, Qt::LeftButton, {130, 110});
    QCoreApplication::processEvents();
  }
  // Opens a scene of this text through the menu's "Open scene…" and its dialog.
  void OpenScene(const std::string& text) {
    const std::string path = scenes.filePath("opened.scene").toStdString();
    std::ofstream(path) << text;
    ClickThroughWindow(view->Image, Qt::RightButton, {200, 100});
    ChooseThroughMenu(view->PictureMenu(), panel->Scenes->OpenSceneEntry());
    QFileDialog* dialog = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QFileDialog*>(window); found != nullptr && found->isVisible())
        dialog = found;
    }
    ASSERT_NE(dialog, nullptr);
    emit dialog->fileSelected(QString::fromStdString(path));
    dialog->reject();
    QCoreApplication::processEvents();
  }
  QTemporaryDir scenes;
};

// Entries of the shading menus chosen one after another after a Start.
struct Choice {
  QMenu* (PictureChoices::*Menu)() const;
  QAction* Entry;
};

struct StyleCase {
  const char* Name;
  std::vector<Choice> (*Choices)(const PictureChoices&);
  void (*Check)(const SceneOptions&);
  const char* Suffix;
};

std::ostream& operator<<(std::ostream& out, const StyleCase& c) {
  return out << c.Name;
}

Choice StyleChoice(const PictureChoices& c, PictureStyle style) {
  return {&PictureChoices::StyleMenu, c.Style(style)};
}

const StyleCase kStyles[] = {
    {"Shaded", [](const PictureChoices& c) { return std::vector{StyleChoice(c, PictureStyle::Shaded)}; },
     [](const SceneOptions& o) {
       EXPECT_EQ(o.Fill, (SurfaceFill{SurfaceFill::Kind::Z, {}}));
       EXPECT_FALSE(o.Lines);
     },
     " — shaded"},
    {"ShadedWithCurves",
     [](const PictureChoices& c) { return std::vector{StyleChoice(c, PictureStyle::ShadedWithCurves)}; },
     [](const SceneOptions& o) {
       EXPECT_EQ(o.Fill.What, SurfaceFill::Kind::Z);
       EXPECT_TRUE(o.Lines);
     },
     " — shaded with curves"},
    // Back to the wireframe: the default picture, byte for byte.
    {"ShadedThenWireframe",
     [](const PictureChoices& c) {
       return std::vector{StyleChoice(c, PictureStyle::Shaded), StyleChoice(c, PictureStyle::Wireframe)};
     },
     [](const SceneOptions& o) { EXPECT_EQ(o.Fill.What, SurfaceFill::Kind::None); }, ""},
    {"ShadedThenHiddenLines",
     [](const PictureChoices& c) {
       return std::vector{StyleChoice(c, PictureStyle::Shaded), StyleChoice(c, PictureStyle::HiddenLines)};
     },
     [](const SceneOptions& o) {
       EXPECT_EQ(o.Fill.What, SurfaceFill::Kind::None);
       EXPECT_TRUE(o.Hidden);
     },
     " — hidden"},
    // A colouring given to a wireframe fills it, the curves over the fill.
    {"ColourByR",
     [](const PictureChoices& c) {
       return std::vector{Choice{&PictureChoices::ColourByMenu, c.ColourBy(SurfaceFill::Kind::R)}};
     },
     [](const SceneOptions& o) {
       EXPECT_EQ(o.Fill.What, SurfaceFill::Kind::R);
       EXPECT_TRUE(o.Lines);
     },
     " — shaded with curves"},
    // A map chosen for a wireframe shows: the surface is filled by height.
    {"ColourMapFillsAWireframe",
     [](const PictureChoices& c) {
       return std::vector{Choice{&PictureChoices::ColourMapMenu, c.ColourMap(Colormap::Magma)}};
     },
     [](const SceneOptions& o) {
       EXPECT_EQ(o.Fill.What, SurfaceFill::Kind::Z);
       EXPECT_EQ(o.Colormap, static_cast<int>(Colormap::Magma));
     },
     " — shaded with curves"},
    {"SmoothFromUpperLeft",
     [](const PictureChoices& c) {
       return std::vector{StyleChoice(c, PictureStyle::Shaded),
                          Choice{&PictureChoices::LightMenu, c.Light(Lighting::Kind::Direction)},
                          Choice{nullptr, c.SmoothShading()}};
     },
     [](const SceneOptions& o) {
       EXPECT_EQ(o.Light, (Lighting{Lighting::Kind::Direction, -45, 30}));
       EXPECT_EQ(o.Shading, 1);
     },
     " — shaded, smooth, light from upper left"},
    {"NoLight",
     [](const PictureChoices& c) {
       return std::vector{StyleChoice(c, PictureStyle::ShadedWithCurves),
                          Choice{&PictureChoices::LightMenu, c.Light(Lighting::Kind::None)}};
     },
     [](const SceneOptions& o) { EXPECT_EQ(o.Light.What, Lighting::Kind::None); },
     " — shaded with curves, no light"},
};

class StyleTest : public ShadedTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(StyleTest, DrawsTheRenderersPictureInStartFramesAndTheCaption) {
  const StyleCase& c = GetParam();
  ClickStart();
  for (const Choice& choice : c.Choices(*panel->Choices)) {
    if (choice.Menu == nullptr) {
      ClickThroughWindow(view->Image, Qt::RightButton, {200, 100});
      ChooseThroughMenu(view->PictureMenu(), choice.Entry);
    } else {
      ChooseFromPictureMenu(*view, (panel->Choices->*choice.Menu)(), choice.Entry);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(choice.Entry->isChecked()) << choice.Entry->text().toStdString();
    ExpectRenderersPicture();
  }
  c.Check(Options());
  EXPECT_EQ(Caption(), std::string(kCaption) + c.Suffix);
  EXPECT_TRUE(panel->Choices->Style(desktop::StyleOf(Current()))->isChecked());
  if (std::string(c.Suffix).empty()) {
    EXPECT_EQ(RasterDifference(view->Draw, CoreDrawing(FieldTexts{})), "");
  }
  Drag();
  EXPECT_NE(panel->Fields().Alfa, "30");
  ExpectRenderersPicture();
  ClickStart();
  ExpectRenderersPicture();
}

INSTANTIATE_TEST_SUITE_P(Shading, StyleTest, ::testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ShadedTest, OneColourFillsWithTheColourChosen) {
  ClickStart();
  ChooseFromPictureMenu(*view, panel->Choices->ColourByMenu(),
                        panel->Choices->ColourBy(SurfaceFill::Kind::Colour));
  QColorDialog* dialog = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<QColorDialog*>(window); found != nullptr && found->isVisible())
      dialog = found;
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Fill colour");
  dialog->setCurrentColor(QColor(0x20, 0x80, 0x40));
  dialog->accept();
  EXPECT_EQ(Options().Fill, (SurfaceFill{SurfaceFill::Kind::Colour, Rgb{0x20, 0x80, 0x40}}));
  EXPECT_TRUE(panel->Choices->ColourBy(SurfaceFill::Kind::Colour)->isChecked());
  EXPECT_FALSE(panel->Choices->ColourBy(SurfaceFill::Kind::Z)->isChecked());
  ExpectRenderersPicture();
}

TEST_F(ShadedTest, SceneOfTwoSurfacesOpensDrawsTurnsAndKeepsBoth) {
  OpenScene(kTorusAndPlane);
  ASSERT_EQ(Current().More.size(), 1u);
  EXPECT_EQ(Current().More[0].Fields.RovZ, "0");
  EXPECT_EQ(Caption(), std::string(kCaption) + " — 2 surfaces, shaded with curves");
  ExpectRenderersPicture();
  // The renderer given the scene file itself draws the same.
  Settings file;
  ASSERT_EQ(LoadScene(scenes.filePath("opened.scene").toStdString(), file), "");
  EXPECT_EQ(RasterDifference(view->Draw, RenderersPicture(file)), "");

  Drag();
  EXPECT_EQ(Current().More.size(), 1u);
  ExpectRenderersPicture();
  // The panel edits the first surface; the plane stays as the scene gave it.
  FocusEdit(panel->EditRovZ);
  panel->EditRovZ->setText("3*sin(s)");
  ClickStart();
  EXPECT_EQ(Current().Fields.RovZ, "3*sin(s)");
  EXPECT_EQ(Current().More[0].Fields.RovZ, "0");
  ExpectRenderersPicture();

  const std::string saved = scenes.filePath("saved.scene").toStdString();
  ASSERT_EQ(panel->Scenes->SaveScene(QString::fromStdString(saved)), "");
  Settings reread;
  ASSERT_EQ(LoadScene(saved, reread), "");
  ASSERT_EQ(reread.More.size(), 1u);
  EXPECT_EQ(reread.More[0].Options.Fill, (SurfaceFill{SurfaceFill::Kind::Colour, Rgb{0x80, 0x90, 0xa0}}));
  EXPECT_EQ(reread.More[0].Options.CurvesR, 10);
  EXPECT_EQ(RasterDifference(view->Draw, RenderersPicture(reread)), "");
}

// The style is the picture's: every surface takes it, and keeps the colours it has.
TEST_F(ShadedTest, StyleAppliesToEverySurface) {
  OpenScene(kTorusAndPlane);
  ChooseFromPictureMenu(*view, panel->Choices->StyleMenu(), panel->Choices->Style(PictureStyle::Shaded));
  ASSERT_EQ(Current().More.size(), 1u);
  EXPECT_FALSE(Current().Options.Lines);
  EXPECT_FALSE(Current().More[0].Options.Lines);
  EXPECT_EQ(Current().More[0].Options.Fill.What, SurfaceFill::Kind::Colour);
  EXPECT_EQ(Caption(), std::string(kCaption) + " — 2 surfaces, shaded");
  ExpectRenderersPicture();
  ChooseFromPictureMenu(*view, panel->Choices->StyleMenu(), panel->Choices->Style(PictureStyle::Wireframe));
  EXPECT_EQ(Current().More[0].Options.Fill.What, SurfaceFill::Kind::None);
  EXPECT_EQ(Caption(), std::string(kCaption) + " — 2 surfaces");
  ExpectRenderersPicture();
}

// A message or fault of the second surface, in Start's box and in a frame's: it names the
// surface as the renderer does.
struct SurfaceFailureCase {
  const char* Name;
  const char* SecondZ;
  const char* Title;
  const char* Text;
};

std::ostream& operator<<(std::ostream& out, const SurfaceFailureCase& c) {
  return out << c.Name;
}

const SurfaceFailureCase kSurfaceFailures[] = {
    {"Message", "1/(r-r)", "Error", "surface 2: Dělení nulou"},
    {"Fault", "exp(1000)", "axosurf", "surface 2: Floating point overflow."},
};

class SurfaceFailureTest : public ShadedTest, public ::testing::WithParamInterface<SurfaceFailureCase> {};

TEST_P(SurfaceFailureTest, NamesTheSurfaceInTheBoxAndTheExport) {
  const SurfaceFailureCase& c = GetParam();
  boxesExpected = true;
  OpenScene(std::string("[surface]\nx = r\ny = s\nz = ") + c.SecondZ + "\n");
  ExpectOneErrorBox(boxes->Seen(), c.Title, QString::fromUtf8(c.Text));
  // A file says so in a sentence.
  QString why = QString::fromUtf8(c.Text);
  why[0] = why[0].toUpper();
  EXPECT_EQ(panel->Exports->Export(desktop::ExportKind::Svg, scenes.filePath("failed.svg")), why);
  EXPECT_FALSE(QFile::exists(scenes.filePath("failed.svg")));
}

INSTANTIATE_TEST_SUITE_P(Shading, SurfaceFailureTest, ::testing::ValuesIn(kSurfaceFailures),
                         [](const auto& info) { return std::string(info.param.Name); });

// The files of a shaded picture of two surfaces: the renderer's, fills, colours and all, byte for
// byte.
struct FileCase {
  const char* Suffix;
  desktop::ExportKind Kind;
  const char* Option;     // of the renderer: "output", or "mesh" beside a picture
  const char* More = "";  // further options of the renderer
};

std::ostream& operator<<(std::ostream& out, const FileCase& c) {
  return out << c.Suffix;
}

const FileCase kFiles[] = {
    {"svg", desktop::ExportKind::Svg, "output"},
    {"pdf", desktop::ExportKind::Pdf, "output"},
    {"obj", desktop::ExportKind::Obj, "mesh"},
    {"ply", desktop::ExportKind::Ply, "mesh"},
    {"stl", desktop::ExportKind::Stl, "mesh"},
    // Four frames of a whole turn, about three seconds long.
    {"gif", desktop::ExportKind::Gif, "output", " --turntable=4 --delay=750"},
};

class FileExportTest : public ShadedTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileExportTest, IsTheRenderersFile) {
  const FileCase& c = GetParam();
  OpenScene(kTorusAndPlane);
  const QString name = QString("picture.") + c.Suffix;
  // The same names in two folders: an OBJ names its materials file.
  ASSERT_TRUE(QDir(scenes.path()).mkdir("desktop"));
  ASSERT_TRUE(QDir(scenes.path()).mkdir("renderer"));
  ASSERT_EQ(panel->Exports->Export(c.Kind, scenes.filePath("desktop/" + name), 4).toStdString(), "");
  const bool mesh = std::string(c.Option) == "mesh";
  std::string command = desktop::RenderCommand(Current(), mesh ? "picture.png" : name.toStdString()) + c.More;
  if (mesh) command += " --mesh=" + name.toStdString();
  ASSERT_EQ(RunInShell(QString::fromStdString(command), scenes.filePath("renderer")), "");
  for (const QString& file : {name, QString("picture.mtl")}) {
    if (file.endsWith(".mtl") && c.Kind != desktop::ExportKind::Obj) continue;
    const std::string written = ReadAll(scenes.filePath("desktop/" + file).toStdString());
    EXPECT_GT(written.size(), 100u) << file.toStdString();
    EXPECT_TRUE(written == ReadAll(scenes.filePath("renderer/" + file).toStdString())) << file.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Shading, FileExportTest, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.Suffix); });

}  // namespace
}  // namespace axo::guitest
