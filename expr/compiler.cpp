#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "expr/messages.h"
#include "expr/postfix.h"
#include "expr/prepare.h"
#include "runtime/numbers.h"
#include "runtime/parse_real.h"

namespace axo {
namespace {

constexpr unsigned char kNumber = '$';
constexpr unsigned char kBadNumber = '#';
constexpr unsigned char kEnd = '%';
constexpr unsigned char kOpen = '(';
// A program keeps its last cell for the end marker; the operator stack has the same bound.
constexpr int kMaxCodeCells = 255;
constexpr int kMaxStackDepth = 255;

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

bool IsFunction(unsigned char kind) {
  return kind >= kCodeSin && kind <= kCodeFa;
}
bool IsMulDivPow(unsigned char kind) {
  return kind == '*' || kind == '/' || kind == '^';
}
bool IsBinary(unsigned char kind) {
  return kind == '+' || kind == '-' || IsMulDivPow(kind);
}

// The program under construction and the operator stack of one compilation. Every append and
// push checks its bound, so no input can write past either array.
class Builder {
 public:
  Builder() { program_.fill(TPostfixCell{kEnd, 0.0}); }

  bool Append(unsigned char kind, double value) {
    if (out_ == kMaxCodeCells) return false;
    program_[out_++] = TPostfixCell{kind, value};
    return true;
  }
  bool Push(unsigned char kind) {
    if (depth_ == kMaxStackDepth) return false;
    stack_[depth_++] = kind;
    return true;
  }
  // Moves entries to the output while the top one satisfies the predicate.
  template <typename Pred>
  bool PopWhile(Pred pred) {
    while (depth_ > 0 && pred(stack_[depth_ - 1])) {
      if (!Append(stack_[depth_ - 1], 0.0)) return false;
      --depth_;
    }
    return true;
  }
  bool Empty() const { return depth_ == 0; }
  void DropTop() { --depth_; }
  const TPostfixProgram& Program() const { return program_; }

 private:
  TPostfixProgram program_;
  std::array<unsigned char, kMaxStackDepth> stack_{};
  int out_ = 0;
  int depth_ = 0;
};

// Handles one operator, function or parenthesis token; false when the formula fails.
bool Shunt(Builder& b, unsigned char kind) {
  switch (kind) {
    case '(':
      return b.Push(kOpen);
    case ')':
      if (!b.PopWhile([](unsigned char top) { return top != kOpen; }) || b.Empty()) return false;
      b.DropTop();
      return true;
    case '+':
    case '-':
      return b.PopWhile([](unsigned char top) { return top != kOpen; }) && b.Push(kind);
    case '*':
    case '/':
      return b.PopWhile([](unsigned char top) { return IsMulDivPow(top) || IsFunction(top); }) &&
             b.Push(kind);
    case '^':
      return b.PopWhile([](unsigned char top) { return top == '^' || IsFunction(top); }) && b.Push(kind);
    case kCodeNegate:
      return b.PopWhile([](unsigned char top) { return IsBinary(top) || IsFunction(top); }) && b.Push(kind);
    default:
      if (IsFunction(kind)) return b.PopWhile(IsFunction) && b.Push(kind);
      return true;  // a byte that no coded text holds: skipped
  }
}

}  // namespace

bool ScanToken(std::string_view text, int position, double& value, unsigned char& kind, int& length) {
  if (position < 1 || static_cast<size_t>(position) > text.size()) return false;
  const size_t start = static_cast<size_t>(position) - 1;
  const auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
  if (!IsNumberChar(text[start])) {
    kind = static_cast<unsigned char>(text[start]);
    return true;
  }
  size_t i = start;
  do {
    ++i;
    if (at(i) == 'E') ++i;
    if ((at(i) == '+' || at(i) == '-') && at(i - 1) == 'E') ++i;
  } while (IsNumberChar(at(i)));
  const ParseRealResult parsed = ParseReal(text.substr(start, i - start));
  // The value is stored even when the token fails, as the conversion leaves it.
  value = StoreDouble(parsed.Value);
  kind = parsed.ErrorPos == 0 ? kNumber : kBadNumber;
  length = static_cast<int>(i - start);
  return true;
}

void CompilePostfix(std::string_view text, std::string& message, TPostfixProgram& program) {
  const std::string prepared = PrepareExpression(text);
  if (prepared == kMsgBadExpression || prepared == kMsgBadNumber) {
    message = prepared;
    return;
  }
  // Token positions are ints; a text they cannot address is refused rather than overrun.
  if (prepared.size() >= static_cast<size_t>(INT_MAX)) {
    message = kMsgBadExpression;
    return;
  }

  Builder b;
  int position = 1;
  double value = 0.0;
  unsigned char kind = 0;
  int length = 0;
  while (ScanToken(prepared, position, value, kind, length)) {
    bool ok = true;
    int step = 1;
    if (kind == kNumber) {
      ok = b.Append(kNumber, value);
      step = length;
    } else if (kind == kBadNumber) {
      message = kMsgBadNumber;
      return;
    } else if (kind == 'P') {
      ok = b.Append(kNumber, kPi);
    } else if (kVariableLetters.find(static_cast<char>(kind)) != std::string_view::npos) {
      ok = b.Append(kind, 0.0);
    } else {
      ok = Shunt(b, kind);
    }
    if (!ok) {
      message = kMsgBadExpression;
      return;
    }
    position += step;
  }
  if (!b.PopWhile([](unsigned char top) { return top != kOpen; })) {
    message = kMsgBadExpression;
    return;
  }
  program = b.Program();
  if (b.Empty()) {
    message.clear();
  } else {
    message = kMsgBadExpression;
  }
}

}  // namespace axo
