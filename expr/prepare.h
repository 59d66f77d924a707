// Formula text -> coded text: upper case, "," as ".", character and syntax checks, and the
// encoding of functions, unary minus and PI into single bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace axo {

// Code bytes of the coded text.
enum CodeByte : unsigned char {
  kCodeNegate = 199,
  kCodeSin = 200,
  kCodeCos = 201,
  kCodeExp = 202,
  kCodeLn = 203,
  kCodeArctan = 204,
  kCodeTan = 205,
  kCodeSqr = 206,
  kCodeSqrt = 207,
  kCodeAbs = 208,
  kCodeArcsin = 209,
  kCodeArccos = 210,
  kCodeFa = 211,
};

// The single letters that name the formula variables.
inline constexpr std::string_view kVariableLetters = "KNRSTXYZ";

// The function keywords, which need a "(" right after them, come first; "PI" follows them.
inline constexpr size_t kFunctionKeywords = 13;
extern const std::array<std::string_view, kFunctionKeywords + 1> KeywordTable;

// The coded text, or exactly "Chybny vyraz" (also for an empty formula).
std::string PrepareExpression(std::string_view formula);

}  // namespace axo
