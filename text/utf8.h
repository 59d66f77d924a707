// The characters of a UTF-8 text as they are shown: any byte sequence is accepted, and every
// byte that does not belong to a well-formed character shows as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace axo {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code points of the text. An ill-formed sequence becomes one U+FFFD for each maximal part
// of it that could begin a character (so "\xE2\x82" is one, "\xFF\xFF" two). Control characters
// and the noncharacters U+FFFE and U+FFFF, which have no picture and may not stand in XML, show
// as U+FFFD too; a tab shows as a space.
std::u32string ShownCodePoints(std::string_view utf8);

// The code points written as UTF-8.
std::string EncodeUtf8(std::u32string_view codePoints);

}  // namespace axo
