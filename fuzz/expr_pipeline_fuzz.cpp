// PrepareExpression -> CompilePostfix -> EvaluatePostfix on arbitrary text; the split form of the
// program gives the same outcome.
// Input: first line r, second line s (as the fields are read), the rest the formula.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "expr/messages.h"
#include "expr/postfix.h"
#include "expr/prepare.h"
#include "expr/split_program.h"
#include "fuzz_common.h"
#include "runtime/fp_fault.h"
#include "runtime/parse_real.h"

namespace {

double ReadVariable(std::string_view text) {
  try {
    return axo::FieldValue(text);
  } catch (const axo::FpFault&) {
    return 0;
  }
}

// How an evaluation ended: the value's bits and the message, or a fault; empty when cancelled.
struct Outcome {
  uint64_t bits = 0;
  std::string message;
  int fault = -1;
  bool operator==(const Outcome&) const = default;
};

template <typename F>
std::optional<Outcome> Record(F evaluate, const std::string& entry) {
  Outcome out;
  out.message = entry;
  try {
    out.bits = std::bit_cast<uint64_t>(evaluate(out.message));
  } catch (const axo::FpFault& fault) {
    out.fault = static_cast<int>(fault.Kind());
  } catch (const axo::Cancelled&) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto lines = axo::fuzz::SplitLines(data, size);
  if (lines.size() < 3) return 0;
  double vars[8] = {};  // K N R S T X Y Z
  vars[2] = ReadVariable(lines[0]);
  vars[3] = ReadVariable(lines[1]);
  const std::string_view formula(
      lines[2].data(), size - static_cast<size_t>(lines[2].data() - reinterpret_cast<const char*>(data)));

  // The coded text never holds a blank, and a failure is exactly the one message.
  const std::string coded = axo::PrepareExpression(formula);
  if (coded != axo::kMsgBadExpression && coded.find(' ') != std::string::npos) std::abort();

  axo::TPostfixProgram program;
  for (auto& cell : program) cell = {'%', 0};
  std::string message = "untouched";
  try {
    axo::CompilePostfix(formula, message, program);
  } catch (const axo::FpFault&) {
    return 0;  // a number token beyond the double range
  }
  if (message == "untouched") std::abort();
  // Every program the compiler hands on ends with an end marker within its cells.
  bool ended = false;
  for (const auto& cell : program) ended = ended || cell.Kind == '%';
  if (!ended) std::abort();

  const axo::TVariableSlots slots{&vars[0], &vars[1], &vars[2], &vars[3],
                                  &vars[4], &vars[5], &vars[6], &vars[7]};
  const std::string entry = message;
  axo::fuzz::StartBudget();
  const std::optional<Outcome> plain =
      Record([&](std::string& m) { return axo::EvaluatePostfix(program, m, slots); }, entry);
  try {
    for (int pass = 0; pass < 2; ++pass) {
      const std::string before = message;
      axo::EvaluatePostfix(program, message, slots);
      if ((before == axo::kMsgBadExpression || before == axo::kMsgBadNumber) && message != before)
        std::abort();
    }
  } catch (const axo::FpFault&) {
  } catch (const axo::Cancelled&) {
  }

  // The split form, its parts of this r and s evaluated first (a part that fails hands on null).
  const axo::SplitProgram split(program);
  std::vector<double> rParts(static_cast<size_t>(split.RPartCount()));
  std::vector<double> sParts(static_cast<size_t>(split.SPartCount()));
  axo::fuzz::StartBudget();
  const std::optional<Outcome> fromSplit = Record(
      [&](std::string& m) {
        const bool rOk = split.EvaluateRParts(vars[2], rParts.data());
        const bool sOk = split.EvaluateSParts(vars[3], sParts.data());
        return split.Evaluate(vars[2], vars[3], rOk ? rParts.data() : nullptr, sOk ? sParts.data() : nullptr,
                              m);
      },
      entry);
  if (plain && fromSplit && !(*plain == *fromSplit)) std::abort();
  return 0;
}
