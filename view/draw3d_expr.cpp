// The expression language over the view state's variable slots. Kept in its own file so that
// code using only the drawing part of TDraw3D links without the expression module.
#include "expr/postfix.h"
#include "view/draw3d.h"

namespace axo {

void TDraw3D::CompilePostfix(std::string_view text, std::string& message, TPostfixProgram& program) const {
  axo::CompilePostfix(text, message, program);
}

double TDraw3D::EvaluatePostfix(const TPostfixProgram& program, std::string& message) const {
  // The evaluator reads the slots when it reaches a variable cell, so it sees current values.
  const TVariableSlots slots{&VarK, &VarN, &VarR, &VarS, &VarT, &VarX, &VarY, &VarZ};
  return axo::EvaluatePostfix(program, message, slots);
}

}  // namespace axo
