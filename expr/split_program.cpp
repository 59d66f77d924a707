#include "expr/split_program.h"

#include <algorithm>
#include <string_view>

#include "expr/messages.h"
#include "expr/operations.h"
#include "expr/prepare.h"
#include "runtime/fp_fault.h"

namespace axo {

using detail::SplitOp;
using detail::SplitStep;
using detail::SplitSteps;

namespace {

constexpr unsigned char kEnd = '%';
constexpr unsigned char kNumber = '$';

// Which parameters a cell's value depends on.
constexpr unsigned char kUsesR = 1;
constexpr unsigned char kUsesS = 2;
constexpr unsigned char kUsesBoth = kUsesR | kUsesS;

enum class Where : unsigned char { Sample, RPart, SPart };

// The step that does what a cell of a split program does; the variables other than r and s read 0.
SplitStep StepOf(const TPostfixCell& cell) {
  switch (cell.Kind) {
    case kNumber:
      return {SplitOp::Number, 0, 0, cell.Value};
    case 'R':
      return {SplitOp::R, 0, 0, 0.0};
    case 'S':
      return {SplitOp::S, 0, 0, 0.0};
    case '+':
      return {SplitOp::Add, 0, 0, 0.0};
    case '-':
      return {SplitOp::Subtract, 0, 0, 0.0};
    case '*':
      return {SplitOp::Multiply, 0, 0, 0.0};
    case '/':
      return {SplitOp::Divide, 0, 0, 0.0};
    case '^':
      return {SplitOp::Power, 0, 0, 0.0};
    default:
      if (detail::IsFunctionCell(cell.Kind)) return {SplitOp::Function, cell.Kind, 0, 0.0};
      return {SplitOp::Number, 0, 0, 0.0};  // K N T X Y Z
  }
}

// The top two values A and B replaced by operation(A, B).
template <typename Operation>
[[gnu::always_inline]] inline void Binary(double* stack, int& top, Operation operation) {
  --top;
  stack[top - 1] = operation(stack[top - 1], stack[top]);
}

// Runs steps up to their end and leaves their values at the bottom of stack; false when a check
// fails, with failure naming its message. The operands always add up here: the split is made
// only from programs whose operands do.
[[gnu::always_inline]] inline bool RunSteps(const SplitStep* step, double r, double s, const double* rParts,
                                            const double* sParts, double* stack, std::string_view& failure) {
  int top = 0;
  for (;; ++step) {
    switch (step->Op) {
      case SplitOp::End:
        return true;
      case SplitOp::Number:
        stack[top++] = step->Value;
        break;
      case SplitOp::R:
        stack[top++] = r;
        break;
      case SplitOp::S:
        stack[top++] = s;
        break;
      case SplitOp::RPart:
        stack[top++] = rParts[step->Index];
        break;
      case SplitOp::SPart:
        stack[top++] = sParts[step->Index];
        break;
      case SplitOp::Add:
        Binary(stack, top, [](double a, double b) { return detail::Add(a, b); });
        break;
      case SplitOp::Subtract:
        Binary(stack, top, [](double a, double b) { return detail::Subtract(a, b); });
        break;
      case SplitOp::Multiply:
        Binary(stack, top, [](double a, double b) { return detail::Multiply(a, b); });
        break;
      case SplitOp::Divide:
        Binary(stack, top, [&failure](double a, double b) { return detail::Divide(a, b, failure); });
        if (!failure.empty()) [[unlikely]]
          return false;
        break;
      case SplitOp::Power:
        Binary(stack, top, [&failure](double a, double b) { return detail::Power(a, b, failure); });
        if (!failure.empty()) [[unlikely]]
          return false;
        break;
      case SplitOp::Function:
        stack[top - 1] = detail::ApplyFunction(step->Kind, stack[top - 1], failure);
        if (!failure.empty()) [[unlikely]]
          return false;
        break;
    }
  }
}

}  // namespace

SplitProgram::SplitProgram(const TPostfixProgram& program) : program_(program) {
  // The program's tree: the cell that takes each cell's value, and what each value depends on.
  // The variables other than r and s read 0, so they count as numbers.
  constexpr int kNone = -1;
  std::array<int, 256> consumer;
  consumer.fill(kNone);
  std::array<unsigned char, 256> uses{};
  std::array<bool, 256> leaf{};
  std::array<int, 256> pending;  // the cells whose values are on the stack
  int depth = 0;
  int end = kNone;
  for (int i = 0; i < static_cast<int>(program.size()) && end == kNone; ++i) {
    const unsigned char kind = program[i].Kind;
    if (kind == kEnd) {
      end = i;
    } else if (kind == kNumber || kVariableLetters.find(static_cast<char>(kind)) != std::string_view::npos) {
      uses[i] = kind == 'R' ? kUsesR : kind == 'S' ? kUsesS : 0;
      leaf[i] = true;
      pending[depth++] = i;
    } else {
      const int operands = detail::IsOperatorCell(kind) ? 2 : detail::IsFunctionCell(kind) ? 1 : 0;
      if (operands == 0 || depth < operands) return;
      for (int k = 0; k < operands; ++k) {
        const int operand = pending[--depth];
        consumer[operand] = i;
        uses[i] |= uses[operand];
      }
      pending[depth++] = i;
    }
  }
  if (end == kNone || depth != 1) return;

  // From the root down: a value of both parameters is taken per sample; one of r alone (s alone)
  // goes to the r part (s part), whole subtrees at a time. A lone number or parameter stays with
  // the sample, where pushing it costs no more than reading a part.
  std::array<Where, 256> where{};
  for (int i = end - 1; i >= 0; --i) {
    const int c = consumer[i];
    if (uses[i] == kUsesBoth) {
      where[i] = Where::Sample;
    } else if (c != kNone && where[c] != Where::Sample) {
      where[i] = where[c];
    } else if (leaf[i]) {
      where[i] = Where::Sample;
    } else {
      where[i] = uses[i] == kUsesS ? Where::SPart : Where::RPart;
    }
  }

  // In program order, so that each part runs its cells in the order the program does. A subtree
  // is a contiguous run of cells, so a part's values end up on its stack in the order the sample
  // reads them.
  for (int i = 0; i < end; ++i) {
    const SplitStep step = StepOf(program[i]);
    if (where[i] == Where::Sample) {
      sample_.Add(step);
      continue;
    }
    SplitSteps& part = where[i] == Where::RPart ? rPart_ : sPart_;
    part.Add(step);
    if (consumer[i] == kNone || where[consumer[i]] == Where::Sample) {
      sample_.Add(
          SplitStep{where[i] == Where::RPart ? SplitOp::RPart : SplitOp::SPart, 0, part.Count++, 0.0});
    }
  }
  for (SplitSteps* steps : {&rPart_, &sPart_, &sample_}) steps->Add(SplitStep{SplitOp::End, 0, 0, 0.0});
  whole_ = false;
}

bool SplitProgram::EvaluateParts(const SplitSteps& part, double r, double s, double* values) const {
  if (part.Count == 0) return true;
  double stack[256];
  std::string_view failure;
  try {
    if (!RunSteps(part.List.data(), r, s, nullptr, nullptr, stack, failure)) return false;
  } catch (const FpFault&) {
    return false;
  }
  std::copy_n(stack, part.Count, values);
  return true;
}

bool SplitProgram::EvaluateRParts(double r, double* values) const {
  return EvaluateParts(rPart_, r, 0.0, values);
}

bool SplitProgram::EvaluateSParts(double s, double* values) const {
  return EvaluateParts(sPart_, 0.0, s, values);
}

double SplitProgram::EvaluatePlainly(double r, double s, std::string& message) const {
  const double zero = 0.0;
  const TVariableSlots slots{&zero, &zero, &r, &s, &zero, &zero, &zero, &zero};
  return EvaluatePostfix(program_, message, slots);
}

double SplitProgram::Evaluate(double r, double s, const double* rParts, const double* sParts,
                              std::string& message) const {
  // A part that failed fails every sample of its r or s; which failure comes first is decided by
  // running the cells in the program's order.
  if (whole_ || (rParts == nullptr && rPart_.Count > 0) || (sParts == nullptr && sPart_.Count > 0)) {
    return EvaluatePlainly(r, s, message);
  }
  if (message == kMsgBadExpression || message == kMsgBadNumber) return 0.0;
  message.clear();
  double stack[256];
  std::string_view failure;
  if (!RunSteps(sample_.List.data(), r, s, rParts, sParts, stack, failure)) [[unlikely]] {
    message = failure;
    return 0.0;
  }
  return stack[0];
}

}  // namespace axo
