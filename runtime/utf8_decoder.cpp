// UTF-8 decoders. The fast one is a deterministic automaton over 12 byte classes whose states
// are multiples of 12 (0 accepts, 12 rejects), so one class lookup and one transition per byte.
#include "runtime/utf8_decoder.h"

#include "runtime/unicode_errors.h"

namespace zel::unicode {
namespace {

constexpr u8 kAccept = 0;
constexpr u8 kReject = 12;

// 256 byte classes, then 108 transitions indexed by state + class.
constexpr u8 kUtf8Automaton[256 + 108] = {
    // 00h-7Fh
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 80h-9Fh
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
    // A0h-BFh
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    // C0h-DFh
    8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    // E0h-FFh
    10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3,
    11, 6, 6, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    // transitions: one row of 12 classes per state
    0, 12, 24, 36, 60, 96, 84, 12, 12, 12, 48, 72,   // 0: start
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 12: rejected
    12, 0, 12, 12, 12, 12, 12, 0, 12, 0, 12, 12,     // 24: one continuation byte left
    12, 24, 12, 12, 12, 12, 12, 24, 12, 24, 12, 12,  // 36: two left
    12, 12, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12,  // 48: after E0h, A0h-BFh
    12, 24, 12, 12, 12, 12, 12, 12, 12, 24, 12, 12,  // 60: after EDh, 80h-9Fh
    12, 12, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12,  // 72: after F0h, 90h-BFh
    12, 36, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12,  // 84: after F1h-F3h, three left
    12, 36, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,  // 96: after F4h, 80h-8Fh
};

bool continuation(u8 b) { return (b & 0xC0) == 0x80; }

}  // namespace

const u8* fast_decode_utf8_char(const u8* p, const u8* end, i32& cp) {
  const u8 b = *p++;
  const u8 cls = kUtf8Automaton[b];
  i32 value = (0xFF >> cls) & b;
  u8 state = kUtf8Automaton[256 + cls];
  while (state != kAccept) {
    if (state == kReject || p >= end) {
      cp = -1;
      return p;
    }
    const u8 c = *p;
    value = (c & 0x3F) | (value << 6);
    state = kUtf8Automaton[256 + state + kUtf8Automaton[c]];
    ++p;
  }
  cp = value;
  return p;
}

i32 count_utf8_chars(const u8* start, const u8* end) {
  i32 n = 0;
  i32 cp;
  for (const u8* p = start; p < end; p = fast_decode_utf8_char(p, end, cp)) ++n;
  return n;
}

const u8* skip_utf8_chars(const u8* start, const u8* end, i32 n) {
  const u8* p = start;
  i32 cp;
  for (; n > 0 && p < end; --n) p = fast_decode_utf8_char(p, end, cp);
  return p;
}

i32 utf8_char_size(u8 lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 0;
}

i32 decode_utf8_checked(const u8* p, i32& length) {
  if (length < 1) return -1;
  const u8 b = p[0];
  if (b < 0x80) {
    length = 1;
    return b;
  }
  i32 need;
  i32 cp;
  if (b < 0xC0 || b >= 0xF8) invalid_utf8(p, length);
  if (b < 0xE0) {
    need = 2;
    cp = b - 0xC0;
  } else if (b < 0xF0) {
    need = 3;
    cp = b - 0xE0;
  } else {
    need = 4;
    cp = b - 0xF0;
  }
  if (length < need) return -1;
  for (i32 i = 1; i < need; ++i) {
    if (!continuation(p[i])) invalid_utf8(p, length);
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if ((need == 3 && cp >= 0xDC00 && cp <= 0xDCFF) || cp > 0x10FFFF) invalid_utf8(p, length);
  length = need;
  return cp;
}

}  // namespace zel::unicode
