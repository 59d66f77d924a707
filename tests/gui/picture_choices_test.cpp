// The view window's choices beyond the exact drawing: a picture that follows the window's
// size, and the caption that says what differs from the default.
#include "desktop/picture_choices.h"

#include <QApplication>
#include <QTest>
#include <ostream>

#include "gui_support.h"

namespace axo::guitest {
namespace {

// The caption with no suffix, which is what the default settings give.
constexpr char kCaption[] = "Orthographic Axonometry of Parametric Surface";

// Builds a reference raster of the given size, cleared to white before Plocha draws the fields
// through a fresh CoreHost, so that the view's raster can be compared with it pixel for pixel.
TDraw3D CoreDrawingSized(const FieldTexts& fields, int32_t width, int32_t height) {
  TDraw3D draw;
  draw.InitImage(width, height);
  draw.ClearImage(255, 255, 255);
  CoreHost host;
  Plocha(draw, fields, host);
  return draw;
}

class ChoicesTest : public ProgramTest {
 protected:
  // Toggles the choice, so a second call turns following off again; FAIL is reached only when no
  // entry of the picture menu has that text.
  void Follow() {
    for (QAction* action : view->PictureMenu()->actions()) {
      if (action->text() == "Picture follows window") return action->trigger();
    }
    FAIL() << "no menu entry";
  }
};

TEST_F(ChoicesTest, RasterKeepsItsSizeUnlessChosenToFollow) {
  // Without following, a resize keeps the 750×450 raster, the plain caption and the upper edge in
  // EditY2 as they were.
  view->resize(600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Draw.ImageWidth(), 750);
  EXPECT_EQ(view->Draw.ImageHeight(), 450);
  EXPECT_EQ(view->windowTitle(), kCaption);
  EXPECT_EQ(panel->EditY2->text(), "4.2");
}

TEST_F(ChoicesTest, FollowingRasterTakesTheClientSizeAndTheUpperEdgeFollows) {
  // Start comes first so that there is a drawing to redo at the new size.
  ClickStart();
  Follow();
  view->resize(600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Draw.ImageWidth(), 600);
  EXPECT_EQ(view->Draw.ImageHeight(), 400);
  // The upper edge is recomputed for the new raster, from 4.2 to 5.13.
  EXPECT_EQ(panel->EditY2->text(), "5.13");
  EXPECT_EQ(view->windowTitle(), QString(kCaption) + " — 600×400");
  // Drawn again at once, and Start draws the same.
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawingSized(panel->Fields(), 600, 400)), "");
  // A fresh Start at the followed size must give the same pixels as the redraw on resize.
  ClickStart();
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawingSized(panel->Fields(), 600, 400)), "");
}

TEST_F(ChoicesTest, FollowingBeforeAnyDrawingLeavesThePictureBlank) {
  Follow();
  // The width of 10 is raised to kMinPictureSide while the height of 1000 is taken as it is; with
  // nothing drawn yet, no pixel is inked.
  view->resize(10, 1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Draw.ImageWidth(), kMinPictureSide);
  EXPECT_EQ(view->Draw.ImageHeight(), 1000);
  EXPECT_EQ(InkedPixels(view->Draw), 0);
}

TEST_F(ChoicesTest, TurnedOffTheRasterKeepsItsLastSize) {
  Follow();
  view->resize(500, 300);
  // The second Follow turns the choice off, so the later 700×700 resize leaves the 500×300 raster
  // it took while following.
  Follow();
  view->resize(700, 700);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Draw.ImageWidth(), 500);
  EXPECT_EQ(view->Draw.ImageHeight(), 300);
}

// One caption case: Name names the test instance, Change alters default Settings, and Suffix is
// what CaptionSuffix must then return.
struct SuffixCase {
  const char* Name;
  void (*Change)(Settings&);
  const char* Suffix;
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const SuffixCase& c) {
  return out << c.Name;
}

// Fill by height, with an empty colour.
constexpr SurfaceFill kByHeight{SurfaceFill::Kind::Z, {}};

const SuffixCase kSuffixes[] = {
    {"Default", [](Settings&) {}, ""},
    {"Hidden", [](Settings& p) { p.Options.Hidden = true; }, " — hidden"},
    {"HiddenDimmedAndCurves",
     [](Settings& p) {
       // A hidden colour turns "hidden" into "hidden dimmed", and the two curve counts show as
       // "120×120 curves".
       p.Options.Hidden = true;
       p.Options.HiddenColor = Rgb{255, 200, 200};
       p.Options.CurvesR = 120;
       p.Options.CurvesS = 120;
     },
     " — hidden dimmed, 120×120 curves"},
    {"OneColour",
     [](Settings& p) {
       // A changed background alone is reported only as "colours".
       p.Options.Background = Rgb{0, 0, 0};
     },
     " — colours"},
    {"BothEndsAndSize",
     [](Settings& p) {
       p.Options.BothEnds = true;
       // The width is 800 and the unchanged default height is 450, so the suffix reads "800×450".
       p.Options.Width = 800;
     },
     " — both ends, 800×450"},
    {"ShadedWithCurves", [](Settings& p) { p.Options.Fill = kByHeight; }, " — shaded with curves"},
    {"ShadedSmoothUnlit",
     [](Settings& p) {
       p.Options.Fill = kByHeight;
       // No lines drops "with curves", Shading 1 reads "smooth", and Kind::None reads "no light".
       p.Options.Lines = false;
       p.Options.Shading = 1;
       p.Options.Light = Lighting{Lighting::Kind::None};
     },
     " — shaded, smooth, no light"},
    {"LightFromUpperLeft",
     [](Settings& p) {
       p.Options.Fill = kByHeight;
       // This direction is named "from upper left", while the next case's 10,20 is given by its
       // numbers.
       p.Options.Light = Lighting{Lighting::Kind::Direction, -45, 30};
     },
     " — shaded with curves, light from upper left"},
    {"LightOfAScene",
     [](Settings& p) {
       p.Options.Fill = kByHeight;
       p.Options.Light = Lighting{Lighting::Kind::Direction, 10, 20};
     },
     " — shaded with curves, light 10,20"},
    // Light and shading change nothing in a wireframe.
    {"LightWithoutFill", [](Settings& p) { p.Options.Light = Lighting{Lighting::Kind::None}; }, ""},
    {"FurtherSurfaceFilled",
     [](Settings& p) {
       p.Options.Hidden = true;
       // The further surface's fill makes the picture "shaded" even though the first surface stays
       // a wireframe.
       p.More.emplace_back().Options.Fill = kByHeight;
       p.More.back().Options.Lines = false;
     },
     " — 2 surfaces, shaded, hidden"},
    {"SeveralWireframes", [](Settings& p) { p.More.resize(2); }, " — 3 surfaces"},
};

class SuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(SuffixTest, NamesTheStyleAndWhatDiffersFromTheDefault) {
  Settings picture;
  // Starts from default Settings, so the suffix reflects only what Change set.
  GetParam().Change(picture);
  EXPECT_EQ(desktop::CaptionSuffix(picture).toStdString(), GetParam().Suffix);
}

// Names each instance after its case's Name.
INSTANTIATE_TEST_SUITE_P(Choices, SuffixTest, ::testing::ValuesIn(kSuffixes),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace axo::guitest
