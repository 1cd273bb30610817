// Unit walking, UTF-8 encoding and the escape hand-off of the terminal writer.
#include "platform/console_output.h"

#include <cstring>

#include "platform/console_escapes.h"
#include "platform/output_channel.h"
#include "runtime/print_hooks.h"
#include "runtime/runtime_errors.h"
#include "runtime/code_units.h"

namespace zel::platform {

namespace {

constexpr u32 kEscape = 0x1B;
constexpr u32 kReplacement = 0xFFFD;
// A C0 control that the terminal does not receive is shown as this base plus its value, so escape
// 1Bh appears as U+241B.
constexpr u32 kControlPictures = 0x2400;

// Encodes without a range check; out_file_code_point and out_terminal_code_point replace anything
// above 10FFFFh before calling it.
void out_utf8(u32 cp) {
  char b[4];
  std::size_t n;
  if (cp < 0x80) {
    b[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    b[0] = static_cast<char>(0xC0 | (cp >> 6));
    b[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = static_cast<char>(0xE0 | (cp >> 12));
    b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<char>(0xF0 | (cp >> 18));
    b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  out_bytes(b, n);
}

// Only BEL, BS, TAB, LF and CR reach the terminal as themselves; every other C0 control becomes a
// control picture.
bool passes_to_terminal(u32 c) {
  return c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D;
}

void out_line_end(bool newline) {
  if (newline) out_byte('\n');
}

// Decodes one UTF-8 sequence at s (n bytes left); answers its length, 0 when malformed.
std::size_t utf8_decode(const u8* s, std::size_t n, u32& cp) {
  const u8 b = s[0];
  std::size_t len;
  u32 min;
  if (b < 0x80) { cp = b; return 1; }
  // C0 and C1 are refused as lead bytes because they can only start overlong two-byte forms; min
  // then refuses overlong longer forms, e.g. E0 80 80 decodes to 0, below 800h, and answers 0.
  if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; min = 0x80; }
  else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; min = 0x800; }
  else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; min = 0x10000; }
  else return 0;
  // A sequence cut off by the end of the text counts as malformed.
  if (len > n) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  // Surrogates and values past 10FFFFh, which an F4 lead byte can reach, are malformed too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void out_terminal_utf8(const u8* s, std::size_t n) {
  while (n > 0) {
    u32 cp = kReplacement;
    std::size_t len = utf8_decode(s, n, cp);
    // A malformed sequence costs one U+FFFD and one byte, so decoding resumes at the next byte: C3
    // 41 shows as U+FFFD then A.
    if (len == 0) {
      cp = kReplacement;
      len = 1;
    }
    out_terminal_code_point(cp);
    s += len;
    n -= len;
  }
}

void write_units(const u8* text, std::size_t size, u32 unit, void (*emit)(u32)) {
  // Stops before a trailing partial unit, so 5 bytes of unit-2 text write two code points and drop
  // the last byte.
  for (std::size_t i = 0; i + unit <= size; i += unit) emit(unicode::read_unit(text + i, unit));
}

}  // namespace

void out_file_code_point(u32 cp) { out_utf8(cp > 0x10FFFF ? kReplacement : cp); }

void out_terminal_code_point(u32 cp) {
  if (cp < 0x20) {
    out_utf8(passes_to_terminal(cp) ? cp : kControlPictures + cp);
  } else if ((cp >= 0x80 && cp < 0xA0) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    out_utf8(kReplacement);
  } else {
    out_utf8(cp);
  }
}

void write_text(const u8* text, std::size_t size, u32 unit, bool newline) {
  // Unit-4 text skips escape translation entirely, whether or not output is a terminal.
  if (unit == 4) {
    (newline ? print_ucs4_line : print_ucs4)(text, size);
  } else if (stdout_is_terminal()) {
    write_console_text(text, size, unit, newline);
  } else {
    write_file_text(text, size, unit, newline);
  }
}

void write_console_text(const u8* text, std::size_t size, u32 unit, bool newline) {
  if (unit != 1 && unit != 2) runtime::error(runtime::kErrorNoSwitchMatch, 0);
  std::size_t i = 0;
  // Same partial-unit rule as write_units: trailing bytes short of a whole unit are not written.
  while (i + unit <= size) {
    const u32 c = unicode::read_unit(text + i, unit);
    if (c == kEscape) {
      VtOut vt;
      const std::size_t used = ansi_sequence(text + i, size - i, unit, vt);
      // The translation is written even when used is 0; the escape then falls through below and
      // shows as U+241B.
      out_bytes(vt.data, vt.size);
      if (used > 0) {
        i += used;
        continue;
      }
    }
    out_terminal_code_point(c);
    i += unit;
  }
  // The line end is LF alone, written after the text and before the single flush.
  out_line_end(newline);
  flush_output();
}

void write_file_text(const u8* text, std::size_t size, u32 unit, bool newline) {
  if (unit != 1 && unit != 2 && unit != 4) runtime::error(runtime::kErrorNoSwitchMatch, 0);
  write_units(text, size, unit, out_file_code_point);
  out_line_end(newline);
  flush_output();
}

void print_latin1(const u8* text, std::size_t size) { write_text(text, size, 1, false); }
void print_latin1_line(const u8* text, std::size_t size) { write_text(text, size, 1, true); }
void print_ucs2(const u8* text, std::size_t size) { write_text(text, size, 2, false); }
void print_ucs2_line(const u8* text, std::size_t size) { write_text(text, size, 2, true); }

void print_ucs4(const u8* text, std::size_t size) {
  if (!stdout_is_terminal()) return write_file_text(text, size, 4, false);
  write_units(text, size, 4, out_terminal_code_point);
  flush_output();
}

void print_ucs4_line(const u8* text, std::size_t size) {
  if (!stdout_is_terminal()) return write_file_text(text, size, 4, true);
  write_units(text, size, 4, out_terminal_code_point);
  out_line_end(true);
  flush_output();
}

// The hooks receive the original bytes, not the cleaned form written to a terminal.
void print_bytes(const char* bytes, std::size_t length) {
  if (stdout_is_terminal()) {
    out_terminal_utf8(reinterpret_cast<const u8*>(bytes), length);
  } else {
    out_bytes(bytes, length);
  }
  flush_output();
  output::call_raw_hooks(bytes, length, 0);
}

const char* print_c_string(const char* s) {
  print_bytes(s, std::strlen(s));
  return s;
}

void print_number_buffer(const char* digits, std::size_t length) {
  // Written as unit-1 text, then handed unchanged to the raw hooks, as print_bytes does.
  write_text(reinterpret_cast<const u8*>(digits), length, 1, false);
  output::call_raw_hooks(digits, length, 0);
}

}  // namespace zel::platform
