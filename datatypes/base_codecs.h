// The text codecs of binary!: bytes to ASCII digits and back in bases 2, 16, 58 and 64.
//
// Encoders take any bytes and answer the text: base 2 eight digits per byte, most significant
// bit first; base 16 two upper-case digits per byte; base 58 the big-endian number over the
// alphabet "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz", one "1" per leading
// zero byte; base 64 the standard alphabet with "=" padding. No line breaks are written.
//
// Decoders read the characters of a string buffer as they are stored (1, 2 or 4 bytes per
// character, little-endian) and answer the bytes, or nothing when the text is not valid in the
// base. Every decoder skips a ";" and everything after it up to and including the next line
// feed; a text ending inside such a comment ends normally. They never read past the view and
// never accept a character above 7Fh. They differ in the rest of what they skip:
//   base 2 and 16: every code 0-32;
//   base 58 and 64: backspace, tab, line feed, form feed, carriage return, space and the
//   apostrophe (code 11 and the other control codes are invalid).
// Base 2 refuses bits left over at the end; base 16 drops a single digit left over; base 64
// stops at the first "=" (text after it is not examined) and drops digits left over when the
// text ends without one.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "runtime/arena.h"
#include "services/bytes.h"

namespace zel::binary {

enum class Base : u8 { base2 = 2, base16 = 16, base58 = 58, base64 = 64 };

// The codec for a base number, or nothing when the base has none.
std::optional<Base> base_of(i32 number);

// Room an encoder's caller reserves for n input bytes, computed in 32-bit signed arithmetic:
// nothing when that overflows. Every encoder's text fits in it.
std::optional<i32> encoded_capacity(Base base, std::size_t n);

std::string encode_2(ByteView bytes);
std::string encode_16(ByteView bytes);
std::string encode_58(ByteView bytes);
std::string encode_64(ByteView bytes);
std::string encode(Base base, ByteView bytes);

// `text` holds the characters' units, `unit` bytes each; a unit other than 1, 2 or 4 means a
// corrupted buffer and ends the process with a runtime error. A partial unit at the end of the
// view is not read.
std::optional<Bytes> decode_2(ByteView text, u32 unit);
std::optional<Bytes> decode_16(ByteView text, u32 unit);
std::optional<Bytes> decode_58(ByteView text, u32 unit);
std::optional<Bytes> decode_64(ByteView text, u32 unit);
std::optional<Bytes> decode(Base base, ByteView text, u32 unit);

}  // namespace zel::binary
