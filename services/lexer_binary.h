// Decoders of binary literal content in bases 2, 16 and 64. Each checks the text and, when
// given a target, writes the decoded bytes there (the caller sizes it with `binary_capacity`).
#pragma once
#include "runtime/arena.h"

namespace zel::lexer {

struct BinaryDecode {
  const u8* bad;  // first bad byte, or null on success
  u32 count;      // bytes decoded
};

BinaryDecode decode_base2(const u8* start, const u8* end, u8* target);
BinaryDecode decode_base16(const u8* start, const u8* end, u8* target);
BinaryDecode decode_base64(const u8* start, const u8* end, u8* target);
BinaryDecode decode_base(int base, const u8* start, const u8* end, u8* target);

// Room to reserve for the content of a literal in `base`.
u32 binary_capacity(int base, u32 content_length);

}  // namespace zel::lexer
