// The frame of a figure around the surfaces: which box edges carry the axes as the view turns,
// texts that keep clear of each other and of the box, the font's errors, and the pictures with
// and without a frame.
#include "scene/figure_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "scene/render_scene.h"
#include "scene/settings.h"
#include "tests/test_support.h"

namespace axo {
namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

class QuietHost final : public SweepHost {
 public:
  void ShowMessage(const std::string&) override {}
};

struct Framed {
  std::unique_ptr<TDraw3D> Draw = std::make_unique<TDraw3D>();
  std::optional<FigureFrame> Frame;
  SceneOutcome Outcome;
};

// The default torus, fitted, with the given settings.
Framed Frame(const Names& names) {
  Settings picture;
  EXPECT_EQ(SetSetting(picture, "fit", "true"), "");
  EXPECT_EQ(SetSetting(picture, "both-ends", "true"), "");
  for (const auto& [name, value] : names) EXPECT_EQ(SetSetting(picture, name, value), "") << name;
  Framed framed;
  QuietHost host;
  RenderRequest request;
  request.Figure = &framed.Frame;
  framed.Outcome = RenderPicture(*framed.Draw, picture, host, request);
  return framed;
}

struct View {
  double Alfa, Beta;
  int Width, Height;
  int AxesSeen;  // an axis seen end on has no ticks
};

std::ostream& operator<<(std::ostream& out, const View& v) {
  return out << "alfa " << v.Alfa << ", beta " << v.Beta << ", " << v.Width << "x" << v.Height;
}

struct Box {
  double X0, Y0, X1, Y1;
};

Box BoxOf(const LaidOutText& text) {
  return {text.BoundsMin.X, text.BoundsMin.Y, text.BoundsMax.X, text.BoundsMax.Y};
}

bool Overlap(const Box& a, const Box& b) {
  return a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
}

// Whether a rectangle meets the convex hull of the points: no line across the rectangle's sides
// or across the segments between any two points separates them (those include the hull's sides).
bool MeetsHull(const Box& box, const std::array<PathPoint, 8>& points) {
  const std::array<PathPoint, 4> corners{PathPoint{box.X0, box.Y0}, PathPoint{box.X1, box.Y0},
                                         PathPoint{box.X1, box.Y1}, PathPoint{box.X0, box.Y1}};
  std::vector<PathPoint> normals{{1, 0}, {0, 1}};
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = i + 1; j < points.size(); ++j)
      normals.push_back({points[i].Y - points[j].Y, points[j].X - points[i].X});
  }
  for (const PathPoint& n : normals) {
    double lowA = INFINITY, highA = -INFINITY, lowB = INFINITY, highB = -INFINITY;
    for (const PathPoint& p : points)
      lowA = std::min(lowA, n.X * p.X + n.Y * p.Y), highA = std::max(highA, n.X * p.X + n.Y * p.Y);
    for (const PathPoint& p : corners)
      lowB = std::min(lowB, n.X * p.X + n.Y * p.Y), highB = std::max(highB, n.X * p.X + n.Y * p.Y);
    if (highA <= lowB || highB <= lowA) return false;
  }
  return true;
}

std::string Text(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

class FigureViewTest : public testing::TestWithParam<View> {};

// The axes lie on edges of the faces farthest from the viewer that are outer edges of the box's
// picture (every corner on one side), and their texts overlap neither each other nor the box.
TEST_P(FigureViewTest, AxesOnOuterFarEdgesAndTextsApart) {
  const View& v = GetParam();
  const Framed framed = Frame({{"axes", "box"},
                               {"alfa", Text(v.Alfa)},
                               {"beta", Text(v.Beta)},
                               {"size", std::to_string(v.Width) + "x" + std::to_string(v.Height)},
                               {"title", "Průběh žluté plochy"}});
  ASSERT_EQ(framed.Outcome.Sweep, SweepOutcome::Completed);
  ASSERT_TRUE(framed.Frame.has_value());
  const FigureFrame& frame = *framed.Frame;
  const Vector3 toward = TowardViewer(*framed.Draw);
  ASSERT_EQ(static_cast<int>(frame.Axes.size()), v.AxesSeen);
  for (const AxisPlacement& axis : frame.Axes) {
    SCOPED_TRACE("axis " + std::to_string(axis.Axis));
    bool onFarFace = false;
    for (int c = 0; c < 3; ++c) {
      if (c == axis.Axis) continue;
      // A face seen edge on counts as far on either side.
      const bool farAtMax = toward[c] < 0;
      onFarFace = onFarFace || std::fabs(toward[c]) < 1e-9 || axis.AtMax[c] == farAtMax;
    }
    EXPECT_TRUE(onFarFace);
    const double dx = axis.To.X - axis.From.X, dy = axis.To.Y - axis.From.Y;
    double lowest = 0, highest = 0;
    for (const PathPoint& p : frame.Corners) {
      const double side = (p.X - axis.From.X) * dy - (p.Y - axis.From.Y) * dx;
      lowest = std::min(lowest, side), highest = std::max(highest, side);
    }
    EXPECT_LT(std::min(-lowest, highest), 1e-6 * std::hypot(dx, dy) * 1000) << "not an outer edge";
  }
  ASSERT_GE(frame.Texts.size(), 4u);
  for (size_t i = 0; i < frame.Texts.size(); ++i) {
    const Box a = BoxOf(frame.Texts[i]);
    EXPECT_FALSE(MeetsHull(a, frame.Corners)) << frame.Texts[i].Text;
    EXPECT_GE(a.X0, 0) << frame.Texts[i].Text;
    EXPECT_LE(a.X1, v.Width) << frame.Texts[i].Text;
    EXPECT_GE(a.Y0, 0) << frame.Texts[i].Text;
    EXPECT_LE(a.Y1, v.Height) << frame.Texts[i].Text;
    for (size_t j = i + 1; j < frame.Texts.size(); ++j) {
      EXPECT_FALSE(Overlap(a, BoxOf(frame.Texts[j]))) << frame.Texts[i].Text << " / " << frame.Texts[j].Text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Octants, FigureViewTest,
                         testing::Values(View{30, 20, 750, 450, 3}, View{120, 20, 750, 450, 3},
                                         View{210, 35, 750, 450, 3}, View{300, 60, 750, 450, 3},
                                         View{30, -20, 750, 450, 3}, View{120, -45, 750, 450, 3},
                                         View{210, -20, 750, 450, 3}, View{300, -70, 750, 450, 3},
                                         View{30, 20, 240, 180, 3}, View{45, 30, 1600, 600, 3},
                                         View{90, 20, 750, 450, 3}, View{180, -30, 750, 450, 3},
                                         View{90, 0.001, 750, 450, 2}, View{30, 90, 600, 600, 2},
                                         View{90, 90, 600, 600, 2}, View{45, -90, 600, 600, 2}));

// The axes move as the view turns: after half a turn x and y lie on the opposite edges of the
// same face.
TEST(FigureTest, AxesFollowTheView) {
  const Framed front = Frame({{"axes", "frame"}, {"alfa", "30"}});
  const Framed turned = Frame({{"axes", "frame"}, {"alfa", "210"}});
  for (const Framed* framed : {&front, &turned}) {
    ASSERT_TRUE(framed->Frame.has_value());
    ASSERT_EQ(framed->Frame->Axes.size(), 3u);
  }
  for (int axis = 0; axis < 2; ++axis) {
    const std::array<bool, 3>&a = front.Frame->Axes[axis].AtMax, &b = turned.Frame->Axes[axis].AtMax;
    EXPECT_NE(a[1 - axis], b[1 - axis]) << axis;
    EXPECT_EQ(a[2], b[2]) << axis;
  }
}

// Without a frame the picture is as before; the frame's options alone change nothing but their
// items, and only axes, a title or a colour bar ask for a frame.
TEST(FigureTest, OnlyAxesTitleOrBarAskForAFrame) {
  SceneOptions options;
  EXPECT_FALSE(HasFigure(options));
  options.XLabel = "délka", options.Ticks = 3, options.FontSize = 20, options.Font = "/nonexistent.ttf";
  EXPECT_FALSE(HasFigure(options));
  for (const auto& [name, value] : Names{{"axes", "frame"}, {"title", "T"}, {"colorbar", "true"}}) {
    Settings settings;
    ASSERT_EQ(SetSetting(settings, name, value), "");
    EXPECT_TRUE(HasFigure(settings.Options)) << name;
  }
}

// The colour bar shows the mapped range with the map's colours, lowest at the bottom; a fill
// that maps nothing has no bar.
TEST(FigureTest, ColourBarShowsTheMappedRange) {
  const Framed framed = Frame({{"fill", "z"}, {"colormap", "gray"}, {"colorbar", "true"}});
  ASSERT_TRUE(framed.Frame.has_value());
  const std::vector<ColourStrip>& strips = framed.Frame->Strips;
  ASSERT_FALSE(strips.empty());
  EXPECT_EQ(strips.front().Color, MapColour(Colormap::Gray, 1));
  EXPECT_EQ(strips.back().Color, MapColour(Colormap::Gray, 0));
  bool labelled = false;
  for (const LaidOutText& text : framed.Frame->Texts) labelled = labelled || text.Text == "-1.5";
  EXPECT_TRUE(labelled);  // the torus's heights run from -2 to 2
  const Framed plain = Frame({{"fill", "a0a0a0"}, {"colorbar", "true"}});
  ASSERT_TRUE(plain.Frame.has_value());
  EXPECT_TRUE(plain.Frame->Strips.empty());
}

// A font that cannot be used is an error naming its file, and the drawing throws it before it
// draws anything.
class FigureFontTest : public testing::TestWithParam<const char*> {};

TEST_P(FigureFontTest, BadFontNamesItsFile) {
  const std::filesystem::path path = test::UniqueTempPath(std::string("font_") + GetParam());
  const std::string kind = GetParam();
  if (kind == "text") std::ofstream(path) << "not a font at all\n";
  if (kind == "empty") std::ofstream{path};
  Settings picture;
  ASSERT_EQ(SetSetting(picture, "axes", "box"), "");
  ASSERT_EQ(SetSetting(picture, "font", path.string()), "");
  const FontLoad load = FigureFont(picture.Options);
  EXPECT_EQ(load.Loaded, nullptr);
  EXPECT_NE(load.Error.find(path.string()), std::string::npos) << load.Error;
  TDraw3D draw;
  QuietHost host;
  try {
    RenderPicture(draw, picture, host);
    ADD_FAILURE() << "no error";
  } catch (const FigureFontError& error) {
    EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
  }
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Files, FigureFontTest, testing::Values("missing", "text", "empty"));

}  // namespace
}  // namespace axo
