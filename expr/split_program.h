// A postfix program compiled once more for evaluation over a grid of r and s: what depends on r
// alone (or on no variable) is evaluated once per value of r, what depends on s alone once per
// value of s, and only the rest at every sample, with the same operations in the same order.
// Every value, message and fault is the one EvaluatePostfix gives at the same r and s with the
// other six variables reading 0. Evaluation only reads the object, so one serves any number of
// threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "expr/postfix.h"

namespace axo {
namespace detail {

// What a step of a split program does; numbered densely, so that running a step is one jump.
enum class SplitOp : unsigned char {
  End,
  Number,
  R,
  S,
  RPart,
  SPart,
  Add,
  Subtract,
  Multiply,
  Divide,
  Power,
  Function
};

// One step of a split program: a program cell, or the value of a part.
struct SplitStep {
  SplitOp Op;
  unsigned char Kind;  // the code of a Function step
  int Index;           // the part that an RPart or SPart step reads
  double Value;        // the number that a Number step pushes
};

// Steps up to an end marker, and how many values they leave.
struct SplitSteps {
  std::array<SplitStep, 256> List;
  int Length = 0;
  int Count = 0;
  void Add(const SplitStep& step) { List[Length++] = step; }
};

}  // namespace detail

class SplitProgram {
 public:
  // A program whose operands do not add up (too few for an operator, more than one value at the
  // end, no end marker) is kept whole: it has no parts and every sample evaluates it plainly.
  explicit SplitProgram(const TPostfixProgram& program);

  // How many values the parts of r alone (and of no variable), and of s alone, hand to a sample.
  int RPartCount() const { return rPart_.Count; }
  int SPartCount() const { return sPart_.Count; }

  // The parts for one value of r (of s), written to values[0 .. count). False when one of them
  // sets a message or raises a floating-point fault; the samples of that r (s) must then be
  // evaluated plainly. A long power still passes cancellation points, and Cancelled passes
  // through.
  bool EvaluateRParts(double r, double* values) const;
  bool EvaluateSParts(double s, double* values) const;

  // The value at (r, s): exactly what EvaluatePostfix gives there (the same double, the same
  // message, the same fault), message read on entry as EvaluatePostfix reads it. rParts and
  // sParts hold the parts of this r and s; null where their evaluation failed, which evaluates
  // the program plainly (a count of 0 reads nothing, so null is harmless there). Allocates
  // nothing unless it sets a message.
  double Evaluate(double r, double s, const double* rParts, const double* sParts, std::string& message) const;

 private:
  bool EvaluateParts(const detail::SplitSteps& part, double r, double s, double* values) const;
  double EvaluatePlainly(double r, double s, std::string& message) const;

  TPostfixProgram program_;
  bool whole_ = true;  // no parts: every sample runs the program plainly
  detail::SplitSteps rPart_;
  detail::SplitSteps sPart_;
  detail::SplitSteps sample_;
};

}  // namespace axo
