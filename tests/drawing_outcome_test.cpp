// How a drawing ended and whether a file may be made from it: real drawings of the sweep and the
// scene, ending each way, and the sentence that says why no file was written.
#include "scene/drawing_outcome.h"

#include <gtest/gtest.h>

#include <ostream>

#include "runtime/cancel.h"
#include "scene/render_scene.h"

namespace axo {
namespace {

// A host without a user: it keeps the message, knows the sweep of the last curve and ends a
// drawing that would repeat a curve forever.
class QuietHost : public SweepHost {
 public:
  // Keeps only the latest message; the test passes it to OutcomeOfSweep as the text of a Message
  // ending.
  void ShowMessage(const std::string& message) override { Message = message; }
  // The second argument is ignored; only the sweep of the most recent curve is kept, so
  // OutcomeOfSweep can name the variable that would repeat.
  void CurveDrawn(int sweep, int) override { LastSweep = sweep; }
  // Returning false ends any drawing that would repeat a curve forever, which the Endless cases
  // expect.
  bool ContinueEndless() override { return false; }
  std::string Message;
  int LastSweep = 0;
};

// Change edits the default fields to bring about one ending, Hidden sets options.Hidden, and
// WhyNoFile is the expected sentence, empty when a file may be written.
struct OutcomeCase {
  const char* Name;
  void (*Change)(FieldTexts&);
  bool Hidden;
  DrawingOutcome Expected;
  const char* WhyNoFile;
};

std::ostream& operator<<(std::ostream& out, const OutcomeCase& c) {
  return out << c.Name;
}

// Both Complete cases expect a default-constructed outcome. The Fault sentence is the fault's text
// with a final full stop added. In the Endless cases the two limits are so close at 1e16 that
// adding the step leaves r or s unchanged, so the sentence prints the starting value.
const OutcomeCase kOutcomes[] = {
    {"Complete", [](FieldTexts&) {}, false, {}, ""},
    {"CompleteWithHiddenLines", [](FieldTexts&) {}, true, {}, ""},
    {"Message",
     [](FieldTexts& f) { f.RovX = "ln(3-r)"; },
     false,
     {DrawingEnd::Message, "Nepřípustný argument logaritmu"},
     "Nepřípustný argument logaritmu"},
    {"CompileMessage",
     [](FieldTexts& f) { f.RovZ = "2..5"; },
     true,
     {DrawingEnd::Message, "Chybne cislo"},
     "Chybne cislo"},
    {"Fault",
     [](FieldTexts& f) { f.X2 = "-7"; },
     false,
     {DrawingEnd::Fault, "Floating point division by zero"},
     "Floating point division by zero."},
    {"EndlessInR",
     [](FieldTexts& f) { f.R1 = "1e16", f.R2 = "1.0000000000000002e16"; },
     false,
     {DrawingEnd::Endless, "", 'r', 1e16},
     "The drawing would never end: adding the step leaves r at 10000000000000000, within its limit."},
    {"EndlessInS",
     [](FieldTexts& f) { f.S1 = "-1e16", f.S2 = "-9.999999999999998e15"; },
     true,
     {DrawingEnd::Endless, "", 's', -1e16},
     "The drawing would never end: adding the step leaves s at -10000000000000000, within its limit."},
};

class OutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(OutcomeTest, DrawingTellsHowItEndedAndWhetherAFileMayBeWritten) {
  const OutcomeCase& c = GetParam();
  FieldTexts fields;
  c.Change(fields);
  SceneOptions options;
  options.Hidden = c.Hidden;
  TDraw3D draw;
  QuietHost host;
  // RunDrawing returns the lambda's outcome; the cancel test below shows that a cancellation
  // inside the lambda also comes back as an outcome rather than an exception.
  const DrawingOutcome outcome = RunDrawing([&] {
    const SweepOutcome result = RenderScene(draw, fields, true, options, host).Sweep;
    return OutcomeOfSweep(result, host.Message, draw, host.LastSweep);
  });
  EXPECT_EQ(outcome, c.Expected);
  EXPECT_EQ(WhyNoFile(outcome), c.WhyNoFile);
}

INSTANTIATE_TEST_SUITE_P(DrawingOutcome, OutcomeTest, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DrawingOutcome, CancelInsideAnEvaluationEndsTheDrawingWithoutAFile) {
  Interruption stop;
  // The interruption is requested before drawing starts, so the first point that checks it stops
  // the render.
  stop.Request();
  const InterruptionScope scope(stop);
  FieldTexts fields;
  fields.RovX = "r+1.0000000000000002^2147483647";
  TDraw3D draw;
  QuietHost host;
  const DrawingOutcome outcome = RunDrawing([&] {
    const SweepOutcome result = RenderScene(draw, fields, true, SceneOptions{}, host).Sweep;
    return OutcomeOfSweep(result, host.Message, draw, host.LastSweep);
  });
  EXPECT_EQ(outcome.End, DrawingEnd::Cancelled);
  EXPECT_EQ(WhyNoFile(outcome), "The drawing was cancelled before it was complete.");
}

TEST(DrawingOutcome, OtherExceptionsPass) {
  // Exceptions other than a cancellation are not turned into an outcome; they leave RunDrawing as
  // thrown.
  EXPECT_THROW(RunDrawing([]() -> DrawingOutcome { throw std::runtime_error("disk"); }), std::runtime_error);
}

}  // namespace
}  // namespace axo
