#include "expr/prepare.h"

#include <cstddef>
#include <string>

#include "expr/messages.h"

namespace axo {

const std::array<std::string_view, 14> KeywordTable = {
    "E", "ABS", "SIN", "SQR", "SQRT", "COS", "ARCTAN", "ARCSIN", "ARCCOS", "EXP", "LN", "TAN", "FA", "PI",
};

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The letters that occur in the keywords and the variable names; a word is a maximal run of them.
bool IsWordLetter(char c) {
  switch (c) {
    case 'A':
    case 'B':
    case 'C':
    case 'E':
    case 'F':
    case 'I':
    case 'K':
    case 'L':
    case 'N':
    case 'O':
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
    case 'T':
    case 'X':
    case 'Y':
    case 'Z':
      return true;
    default:
      return false;
  }
}

bool IsVariable(char c) {
  switch (c) {
    case 'K':
    case 'N':
    case 'R':
    case 'S':
    case 'T':
    case 'X':
    case 'Y':
    case 'Z':
      return true;
    default:
      return false;
  }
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

// A word of two or more letters must be PI or a keyword (entries 1 to 13) with its "(" right after.
bool WordPasses(std::string_view text, size_t start, size_t end) {
  const std::string_view word = text.substr(start, end - start);
  if (word.size() == 1) return IsVariable(word[0]);
  if (word == "PI") return true;
  for (size_t k = 0; k < 13; ++k) {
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

// Encodes checked text. Each keyword is followed by its "(", so the look-ahead below stays
// inside the text; At() still guards every index.
std::string Encode(std::string_view text) {
  const auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
  std::string coded;
  coded.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const bool signPosition = i == 0 || text[i - 1] == '(';
    size_t step = 1;
    switch (c) {
      case '+':
        if (!signPosition) coded += '+';
        break;
      case '-':
        coded += signPosition ? static_cast<char>(kCodeNegate) : '-';
        break;
      case 'A':
        if (at(i + 3) == 'C') {
          coded += static_cast<char>(kCodeArccos), step = 6;
        } else if (at(i + 3) == 'S') {
          coded += static_cast<char>(kCodeArcsin), step = 6;
        } else if (at(i + 3) == 'T') {
          coded += static_cast<char>(kCodeArctan), step = 6;
        } else {
          coded += static_cast<char>(kCodeAbs), step = 3;
        }
        break;
      case 'C':
        coded += static_cast<char>(kCodeCos), step = 3;
        break;
      case 'E':
        coded += static_cast<char>(kCodeExp), step = 3;
        break;
      case 'F':
        coded += static_cast<char>(kCodeFa), step = 2;
        break;
      case 'L':
        coded += static_cast<char>(kCodeLn), step = 2;
        break;
      case 'P':
        coded += 'P', step = 2;
        break;
      case 'S':
        if (!IsWordLetter(at(i + 1))) {
          coded += 'S';
        } else if (at(i + 2) == 'N') {
          coded += static_cast<char>(kCodeSin), step = 3;
        } else if (at(i + 3) == 'T') {
          coded += static_cast<char>(kCodeSqrt), step = 4;
        } else {
          coded += static_cast<char>(kCodeSqr), step = 3;
        }
        break;
      case 'T':
        if (at(i + 1) == 'A') {
          coded += static_cast<char>(kCodeTan), step = 3;
        } else {
          coded += 'T';
        }
        break;
      default:  // variables, digits, ".", parentheses, "*", "/", "^"
        coded += c;
        break;
    }
    i += step;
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
