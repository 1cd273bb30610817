// Binary literal decoders (lexer_binary.h) and the binary token's scanner.
#include "services/lexer_binary.h"

#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

// Stops at the newline or at `end`; the caller's loop increment then steps past the newline.
const u8* skip_comment(const u8* p, const u8* end) {
  while (p < end && *p != '\n') ++p;
  return p;
}

int base64_value(u8 b) {
  if (b >= 'A' && b <= 'Z') return b - 'A';
  if (b >= 'a' && b <= 'z') return b - 'a' + 26;
  if (b >= '0' && b <= '9') return b - '0' + 52;
  if (b == '+') return 62;
  if (b == '/') return 63;
  return -1;
}

bool base64_skip_q(u8 b) {
  // Bytes 8 and 12 are backspace and form feed, and the apostrophe is skipped like white space.
  return b == 8 || b == '\t' || b == '\n' || b == 12 || b == '\r' || b == ' ' || b == '\'';
}

bool space_q(u8 b) { return b == '\t' || b == '\n' || b == '\r' || b == ' '; }

}  // namespace

// Hex digits pair up into bytes, high digit first. A digit left over at the end reports `end` as
// the bad byte: "0A 1" gives count 1 with bad = end.
BinaryDecode decode_base16(const u8* start, const u8* end, u8* target) {
  u32 count = 0;
  int high = -1;
  const u8* p = start;
  for (; p < end; ++p) {
    if (space_q(*p)) continue;
    if (*p == ';') {
      p = skip_comment(p, end);
      // A comment that reaches the end finishes the text; breaking here keeps the loop increment
      // from stepping past `end`.
      if (p == end) break;
      continue;
    }
    const int v = hex_value(*p);
    if (v < 0) return {p, count};
    if (high < 0) {
      high = v;
      continue;
    }
    // A null target only checks and counts, which is how the scanner sizes the literal.
    if (target) target[count] = static_cast<u8>(high << 4 | v);
    ++count, high = -1;
  }
  if (high >= 0) return {end, count};
  return {nullptr, count};
}

BinaryDecode decode_base2(const u8* start, const u8* end, u8* target) {
  u32 count = 0;
  int bits = 0;
  u32 byte = 0;
  for (const u8* p = start; p < end; ++p) {
    if (space_q(*p)) continue;
    if (*p == ';') {
      p = skip_comment(p, end);
      if (p == end) break;
      continue;
    }
    if (*p != '0' && *p != '1') return {p, count};
    // Bits enter from the right, so the first digit is the high bit: "0100 0001" gives 0x41.
    byte = byte << 1 | static_cast<u32>(*p - '0');
    if (++bits == 8) {
      if (target) target[count] = static_cast<u8>(byte);
      ++count, bits = 0, byte = 0;
    }
  }
  if (bits != 0) return {end, count};
  return {nullptr, count};
}

BinaryDecode decode_base64(const u8* start, const u8* end, u8* target) {
  u32 count = 0;
  int in_group = 0;
  u32 group = 0;
  for (const u8* p = start; p < end; ++p) {
    if (base64_skip_q(*p)) continue;
    if (*p == ';') {
      p = skip_comment(p, end);
      if (p == end) break;
      continue;
    }
    // Padding ends decoding. Two pending characters yield one byte and three yield two, while one
    // is too few. For "QQ==" the group 16<<6|16 = 1040 is shifted by 12 to 0x410000, giving the
    // byte 0x41. Text after the first '=' is not read.
    if (*p == '=') {
      if (in_group == 1) return {p, count};
      const int bytes = in_group == 0 ? 0 : in_group - 1;
      group <<= 6 * (4 - in_group);
      for (int i = 0; i < bytes; ++i) {
        if (target) target[count] = static_cast<u8>(group >> (16 - 8 * i));
        ++count;
      }
      return {nullptr, count};
    }
    const int v = base64_value(*p);
    if (v < 0) return {p, count};
    group = group << 6 | static_cast<u32>(v);
    // Four characters make a 24-bit group, written high byte first through the shifts 16, 8 and 0.
    if (++in_group == 4) {
      for (int i = 0; i < 3; ++i) {
        if (target) target[count] = static_cast<u8>(group >> (16 - 8 * i));
        ++count;
      }
      in_group = 0, group = 0;
    }
  }
  if (in_group != 0) return {end, count};
  return {nullptr, count};
}

BinaryDecode decode_base(int base, const u8* start, const u8* end, u8* target) {
  switch (base) {
    case 2: return decode_base2(start, end, target);
    case 16: return decode_base16(start, end, target);
    // Any base other than 2 and 16 decodes as base 64.
    default: return decode_base64(start, end, target);
  }
}

// Upper bounds from the raw content length, which also counts spaces and comments; for base 64,
// length 8 gives (8+3)*3/4 = 8 bytes.
u32 binary_capacity(int base, u32 length) {
  switch (base) {
    case 2: return length / 8;
    case 16: return length / 2;
    default: return (length + 3) * 3 / 4;
  }
}

namespace {

void scan_binary(LexerState& s, const Token& t, Scanned& scanned, bool) {
  int base = 16;
  const u8* hash = t.start;
  if (*t.start != '#') {
    base = 0;
    // The decimal base before '#' stops once past 64 so it cannot overflow, and such a base is
    // then rejected.
    for (; hash < t.end && digit_q(*hash); ++hash) {
      base = base * 10 + (*hash - '0');
      if (base > 64) break;
    }
    if (hash >= t.end || *hash != '#' || (base != 2 && base != 16 && base != 64)) {
      invalid(s, t, TYPE_BINARY);
    }
  }
  // Content starts after "#{" and runs to t.end, the closing brace, which `position` then steps
  // over.
  const u8* content = hash + 2;  // after "#{"
  const BinaryDecode d = decode_base(base, content, t.end, nullptr);
  if (d.bad) throw_error(s, d.bad, t.end, TYPE_BINARY);
  s.kind = scanned.kind = TYPE_BINARY;
  scanned.base = static_cast<u8>(base);
  scanned.byte_count = d.count;
  scanned.text = TextContent{content, t.end, 1, static_cast<u32>(t.end - content), false, false};
  s.position = t.end + 1;
}

}  // namespace

void register_binary_scanner(Scanner* table) { table[T_BINARY] = scan_binary; }

}  // namespace zel::lexer
