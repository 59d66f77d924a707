// The view window's choices beyond the exact drawing: a picture that follows the window's
// size, and the caption that says what differs from the default.
#include "desktop/picture_choices.h"

#include <QApplication>
#include <QTest>
#include <ostream>

#include "gui_support.h"

namespace axo::guitest {
namespace {

constexpr char kCaption[] = "Orthographic Axonometry of Parametric Surface";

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
  void Follow() {
    for (QAction* action : view->PictureMenu()->actions()) {
      if (action->text() == "Picture follows window") return action->trigger();
    }
    FAIL() << "no menu entry";
  }
};

TEST_F(ChoicesTest, RasterKeepsItsSizeUnlessChosenToFollow) {
  view->resize(600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Draw.ImageWidth(), 750);
  EXPECT_EQ(view->Draw.ImageHeight(), 450);
  EXPECT_EQ(view->windowTitle(), kCaption);
  EXPECT_EQ(panel->EditY2->text(), "4.2");
}

TEST_F(ChoicesTest, FollowingRasterTakesTheClientSizeAndTheUpperEdgeFollows) {
  ClickStart();
  Follow();
  view->resize(600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Draw.ImageWidth(), 600);
  EXPECT_EQ(view->Draw.ImageHeight(), 400);
  EXPECT_EQ(panel->EditY2->text(), "5.13");
  EXPECT_EQ(view->windowTitle(), QString(kCaption) + " — 600×400");
  // Drawn again at once, and Start draws the same.
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawingSized(panel->Fields(), 600, 400)), "");
  ClickStart();
  EXPECT_EQ(RasterDifference(view->Draw, CoreDrawingSized(panel->Fields(), 600, 400)), "");
}

TEST_F(ChoicesTest, FollowingBeforeAnyDrawingLeavesThePictureBlank) {
  Follow();
  view->resize(10, 1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Draw.ImageWidth(), kMinPictureSide);
  EXPECT_EQ(view->Draw.ImageHeight(), 1000);
  EXPECT_EQ(InkedPixels(view->Draw), 0);
}

TEST_F(ChoicesTest, TurnedOffTheRasterKeepsItsLastSize) {
  Follow();
  view->resize(500, 300);
  Follow();
  view->resize(700, 700);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Draw.ImageWidth(), 500);
  EXPECT_EQ(view->Draw.ImageHeight(), 300);
}

struct SuffixCase {
  const char* Name;
  void (*Change)(SceneOptions&);
  const char* Suffix;
};

std::ostream& operator<<(std::ostream& out, const SuffixCase& c) {
  return out << c.Name;
}

const SuffixCase kSuffixes[] = {
    {"Default", [](SceneOptions&) {}, ""},
    {"Hidden", [](SceneOptions& o) { o.Hidden = true; }, " — hidden"},
    {"HiddenDimmedAndCurves",
     [](SceneOptions& o) {
       o.Hidden = true;
       o.HiddenColor = Rgb{255, 200, 200};
       o.CurvesR = 120;
       o.CurvesS = 120;
     },
     " — hidden dimmed, 120×120 curves"},
    {"OneColour",
     [](SceneOptions& o) {
       o.Background = Rgb{0, 0, 0};
     },
     " — colours"},
    {"BothEndsAndSize",
     [](SceneOptions& o) {
       o.BothEnds = true;
       o.Width = 800;
     },
     " — both ends, 800×450"},
};

class SuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(SuffixTest, NamesWhatDiffersFromTheDefault) {
  SceneOptions options;
  GetParam().Change(options);
  EXPECT_EQ(desktop::CaptionSuffix(options).toStdString(), GetParam().Suffix);
}

INSTANTIATE_TEST_SUITE_P(Choices, SuffixTest, ::testing::ValuesIn(kSuffixes),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace axo::guitest
