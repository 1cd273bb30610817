// Percent coding of text as URLs and the enhex/dehex natives use it, over UTF-8 bytes.
//
// Encoding writes every byte that may stand bare in the chosen set as itself and every other
// byte (all of 80h and above included) as "%" and two upper-case hexadecimal digits:
//   component set: the letters, the digits and - . _ ~;
//   URL set: the component set and ! # $ & ' ( ) * + , / : = ? @.
//
// Decoding answers code points. An escape ("%" and two hexadecimal digits of either case)
// standing for a byte below C0h gives that byte as a code point (so %80 gives 80h); an escape
// for a UTF-8 lead byte followed by escapes for the rest of its sequence gives the sequence's
// code point, or FFFEh when those bytes are not a valid sequence; a lead escape without enough
// escapes after it, a lone "%" and every other byte are read as raw UTF-8, so "%E9" alone stays
// three characters. A raw byte that does not start a valid (and whole) UTF-8 sequence gives
// FFFEh and is passed over alone.
//
// Valid UTF-8 here is what the runtime's validating decoder accepts: overlong forms and
// D800h-DBFFh pass; a stray continuation byte, F8h and above, DC00h-DCFFh and values above
// 10FFFFh do not.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/arena.h"
#include "services/bytes.h"

namespace zel::url {

// The numbers are the mode codes the natives and url! pass.
enum class PercentSet : u8 { component = 254, url = 255 };

// One byte as it is written in encoded text: itself or its escape.
struct PercentEscape {
  std::array<char, 3> chars;
  u8 length;  // 1 or 3
  std::string_view text() const { return {chars.data(), length}; }
};

PercentEscape encode_char(PercentSet set, u8 byte);

// The byte of the escape at the start of `text`, or nothing when no escape stands there.
std::optional<u8> decode_escape(ByteView text);

std::string encode(ByteView utf8, PercentSet set);

std::u32string decode(ByteView utf8);

}  // namespace zel::url
