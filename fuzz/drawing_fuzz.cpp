// A whole headless drawing from arbitrary field texts, one field per line in the order
// x1, x2, y1, y2, r1, r2, s1, s2, x(r,s), y(r,s), z(r,s), alfa, beta; missing lines keep
// the defaults. A drawing that would never end is stopped as the renderer stops it, and every
// input runs under the same budget of products.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_common.h"
#include "runtime/fp_fault.h"
#include "sweep/sweep.h"

namespace {

class FuzzHost : public axo::SweepHost {
 public:
  void ShowMessage(const std::string& message) override {
    if (message.empty()) std::abort();
  }
  bool ContinueEndless() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto lines = axo::fuzz::SplitLines(data, size);
  axo::FieldTexts fields;
  std::string* targets[] = {&fields.X1,   &fields.X2,   &fields.Y1,  &fields.Y2,   &fields.R1,
                            &fields.R2,   &fields.S1,   &fields.S2,  &fields.RovX, &fields.RovY,
                            &fields.RovZ, &fields.Alfa, &fields.Beta};
  for (size_t k = 0; k < lines.size() && k < std::size(targets); ++k) *targets[k] = std::string(lines[k]);

  // A fresh view state per input keeps every finding reproducible on its own.
  axo::TDraw3D draw;
  draw.InitImage(axo::kViewImageWidth, axo::kViewImageHeight);

  FuzzHost host;
  axo::fuzz::StartBudget();
  try {
    axo::Plocha(draw, fields, host);
  } catch (const axo::FpFault&) {
  } catch (const axo::Cancelled&) {
  }
  return 0;
}
