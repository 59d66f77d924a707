// The fixed message texts of the expression language (UTF-8). A message is a value, never
// an exception; an empty text means success.
#pragma once

#include <string_view>

namespace axo {

// Compilation messages, written without diacritics.
inline constexpr std::string_view kMsgBadExpression = "Chybny vyraz";
inline constexpr std::string_view kMsgBadNumber = "Chybne cislo";
// Evaluation messages. "Chybný výraz" is a different text from "Chybny vyraz".
inline constexpr std::string_view kMsgEvalBadExpression = "Chybný výraz";
inline constexpr std::string_view kMsgDivisionByZero = "Dělení nulou";
inline constexpr std::string_view kMsgBadPowerBase = "Nepřípustný základ reálné mocniny";
inline constexpr std::string_view kMsgBadLogArgument = "Nepřípustný argument logaritmu";
inline constexpr std::string_view kMsgUndefinedTangent = "Nedefinovaný tangens";
inline constexpr std::string_view kMsgNegativeRoot = "Záporný argument odmocniny";
inline constexpr std::string_view kMsgBadArcsin = "Nepřípustný argument arcsin";
inline constexpr std::string_view kMsgBadArccos = "Nepřípustný argument arccos";
inline constexpr std::string_view kMsgBadFactorial = "Nepřípustný argument faktoriálu";

}  // namespace axo
