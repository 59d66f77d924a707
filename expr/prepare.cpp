#include "expr/prepare.h"

#include <cstddef>
#include <string>

#include "expr/messages.h"

namespace axo {

const std::array<std::string_view, kFunctionKeywords + 1> KeywordTable = {
    "E", "ABS", "SIN", "SQR", "SQRT", "COS", "ARCTAN", "ARCSIN", "ARCCOS", "EXP", "LN", "TAN", "FA", "PI",
};

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The letters that occur in the keywords and the variable names; a word is a maximal run of them.
constexpr std::string_view kWordLetters = "ABCEFIKLNOPQRSTXYZ";

bool IsWordLetter(char c) {
  return kWordLetters.find(c) != std::string_view::npos;
}
bool IsVariable(char c) {
  return kVariableLetters.find(c) != std::string_view::npos;
}

bool IsOperator(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^';
}

bool IsAllowed(char c) {
  return IsDigit(c) || IsWordLetter(c) || IsOperator(c) || c == '(' || c == ')' || c == '.';
}

// Upper case and "," as "."; false when a character is outside the alphabet.
bool Normalise(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == ',') c = '.';
    if (!IsAllowed(c)) return false;
  }
  return true;
}

// A word of two or more letters must be PI or a function keyword with its "(" right after.
bool WordPasses(std::string_view text, size_t start, size_t end) {
  const std::string_view word = text.substr(start, end - start);
  if (word.size() == 1) return IsVariable(word[0]);
  if (word == "PI") return true;
  for (size_t k = 0; k < kFunctionKeywords; ++k) {
    if (word == KeywordTable[k]) return end < text.size() && text[end] == '(';
  }
  return false;
}

// Local checks of each character and word, then the balance of the parenthesis counts.
bool SyntaxPasses(std::string_view text) {
  const size_t n = text.size();
  size_t opened = 0;
  size_t closed = 0;
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '(') {
      ++opened;
    } else if (c == ')') {
      ++closed;
    } else if (IsOperator(c)) {
      if (i + 1 < n && (text[i + 1] == ')' || IsOperator(text[i + 1]))) return false;
    } else if (c == '.') {
      const auto partOfNumber = [](char d) { return IsDigit(d) || d == '.'; };
      if (i == 0 || i + 1 == n || !partOfNumber(text[i - 1]) || !partOfNumber(text[i + 1])) return false;
    } else if (IsWordLetter(c)) {
      size_t end = i + 1;
      while (end < n && IsWordLetter(text[end])) ++end;
      if (!WordPasses(text, i, end)) return false;
      i = end;
      continue;
    }
    ++i;
  }
  return opened == closed;
}

constexpr int kNothing = -1;

struct Encoded {
  int byte;  // the byte appended to the coded text, or kNothing
  size_t length;
};

// Encodes the item that starts at i of checked text. Each keyword is followed by its "(", so
// the look-ahead stays inside the text; at() still guards every index.
Encoded EncodeAt(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
  const bool signPosition = i == 0 || text[i - 1] == '(';
  switch (text[i]) {
    case '+':
      return {signPosition ? kNothing : '+', 1};
    case '-':
      return {signPosition ? int{kCodeNegate} : '-', 1};
    case 'A':
      if (at(i + 3) == 'C') return {kCodeArccos, 6};
      if (at(i + 3) == 'S') return {kCodeArcsin, 6};
      if (at(i + 3) == 'T') return {kCodeArctan, 6};
      return {kCodeAbs, 3};
    case 'C':
      return {kCodeCos, 3};
    case 'E':
      return {kCodeExp, 3};
    case 'F':
      return {kCodeFa, 2};
    case 'L':
      return {kCodeLn, 2};
    case 'P':
      return {'P', 2};
    case 'S':
      if (!IsWordLetter(at(i + 1))) return {'S', 1};
      if (at(i + 2) == 'N') return {kCodeSin, 3};
      return at(i + 3) == 'T' ? Encoded{kCodeSqrt, 4} : Encoded{kCodeSqr, 3};
    case 'T':
      return at(i + 1) == 'A' ? Encoded{kCodeTan, 3} : Encoded{'T', 1};
    default:  // variables, digits, ".", parentheses, "*", "/", "^"
      return {static_cast<unsigned char>(text[i]), 1};
  }
}

std::string Encode(std::string_view text) {
  std::string coded;
  coded.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Encoded item = EncodeAt(text, i);
    if (item.byte != kNothing) coded += static_cast<char>(item.byte);
    i += item.length;
  }
  return coded;
}

}  // namespace

std::string PrepareExpression(std::string_view formula) {
  // An empty formula has no coded form worth compiling; it is refused like any other wrong text.
  if (formula.empty()) return std::string(kMsgBadExpression);
  std::string text(formula);
  if (!Normalise(text) || !SyntaxPasses(text)) return std::string(kMsgBadExpression);
  return Encode(text);
}

}  // namespace axo
