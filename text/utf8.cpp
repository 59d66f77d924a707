/*
 * Decodes UTF-8 into the code points a text shows, and encodes code points back into UTF-8.
 * Decoding never fails: each malformed or truncated sequence, stray byte and unshowable control
 * becomes U+FFFD, so the decoded points contain no surrogates and none above U+10FFFF and encode
 * back to valid UTF-8.
 */
#include "text/utf8.h"

#include <cstdint>

namespace axo {
namespace {

// The character as it is shown, or U+FFFD for one that cannot be.
char32_t Shown(char32_t c) {
  // A tab is shown as a space; the C0 controls, DEL, the C1 controls and the noncharacters U+FFFE
  // and U+FFFF all become U+FFFD.
  if (c == '\t') return ' ';
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFE || c == 0xFFFF) return kReplacementCharacter;
  return c;
}

}  // namespace

std::u32string ShownCodePoints(std::string_view utf8) {
  std::u32string out;
  // Each byte gives at most one code point, so this reserve is enough.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t lead = static_cast<uint8_t>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(Shown(lead));
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must lie in; the bounds on the
    // second byte exclude overlong forms, surrogates and code points above U+10FFFF.
    int length = 0;
    uint8_t low = 0x80, high = 0xBF;
    char32_t c = 0;
    // The leads C0 and C1 are refused because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      // E0 needs a second byte of at least A0 (else below U+0800), ED at most 9F (else a
      // surrogate), F0 at least 90 (else below U+10000), F4 at most 8F (else above U+10FFFF).
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out.push_back(kReplacementCharacter);
      ++i;
      continue;
    }
    int taken = 1;
    // After the second byte the allowed range returns to 80 through BF.
    while (taken < length && i + taken < utf8.size()) {
      const uint8_t b = static_cast<uint8_t>(utf8[i + taken]);
      if (b < low || b > high) break;
      c = (c << 6) | (b & 0x3F);
      low = 0x80;
      high = 0xBF;
      ++taken;
    }
    // A broken sequence gives one U+FFFD for the bytes taken, and the byte that broke it is read
    // again as a lead: E2 82 41 gives U+FFFD, then 'A'.
    out.push_back(taken == length ? Shown(c) : kReplacementCharacter);
    i += taken;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (const char32_t c : codePoints) {
    // One to four bytes by the size of the code point; anything from 0x10000 upward takes four.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace axo
