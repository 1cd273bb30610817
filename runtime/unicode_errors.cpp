// The converters' failure exits; see unicode_errors.h.
#include "runtime/unicode_errors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zel::unicode {

void invalid_utf8(const u8* p, i32 available) {
  EncodingError e{EncodingError::kInvalidUtf8, {}, std::clamp(available, 0, 4), 0};
  std::copy_n(p, e.byte_count, e.bytes);
  throw e;
}

void invalid_char(i32 cp) { throw EncodingError{EncodingError::kInvalidChar, {}, 0, cp}; }

void invalid_utf16() {
  std::fputs("*** Input Error: invalid UTF-16LE codepoint", stdout);
  std::fflush(stdout);
  std::exit(1);
}

void bad_unit(u32 unit) {
  std::fprintf(stderr, "*** bad string unit size %u\n", unit);
  std::abort();
}

}  // namespace zel::unicode
