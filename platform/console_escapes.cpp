// The escape-sequence state machine and its VT translation.
#include "platform/console_escapes.h"
#include "platform/console_escapes_probe.h"

#include <sys/ioctl.h>

#include <cstring>

#include "platform/output_channel.h"
#include "runtime/runtime_errors.h"
#include "runtime/typed_print.h"
#include "runtime/code_units.h"

namespace zel::platform {

namespace {

// Parameters are reduced at each digit, so a long run of digits stays bounded: 70000 arrives as 7,
// 70, 700, 7000, then 70000 % 65535 = 4465.
constexpr u32 kParameterWrap = 65535;

// The one attribute record shared by the parser, erase_console, set_text_attribute and the probe:
// current is what text is written with, default_attribute what code 0 returns to.
ConsoleAttributes attributes;

bool is_digit(u32 c) { return c >= '0' && c <= '9'; }
u32 accumulate(u32 p, u32 c) { return (p * 10 + (c - '0')) % kParameterWrap; }

// Console colour bits (blue 1, green 2, red 4) to the VT colour index (red 1, green 2, blue 4).
u32 vt_colour(u32 bits) { return ((bits & 1) << 2) | (bits & 2) | ((bits & 4) >> 2); }

// It always starts with a reset and then names only what differs from the default. With default
// 0x07, attribute 0x0C has bright set and colour bits 4, vt_colour(4) = 1, so it writes ESC[0;91m.
void add_sgr(i32 attribute, VtOut& out) {
  const auto a = static_cast<u32>(attribute);
  const auto d = static_cast<u32>(attributes.default_attribute);
  out.add("\x1b[0");
  if ((a & 0x0F) != (d & 0x0F)) {
    out.add(";");
    out.add_number(((a & 0x08) != 0 ? 90 : 30) + vt_colour(a & 7));
  }
  if ((a & 0xF0) != (d & 0xF0)) {
    out.add(";");
    out.add_number(((a & 0x80) != 0 ? 100 : 40) + vt_colour((a >> 4) & 7));
  }
  if ((a & 0x8000) != 0) out.add(";4");
  out.add("m");
}

// A count of zero writes nothing, so ESC[0A moves the cursor nowhere.
void move_cursor(u32 count, const char* direction, VtOut& out) {
  if (count == 0) return;
  out.add("\x1b[");
  out.add_number(count);
  out.add(direction);
}

struct TerminalSize {
  i32 columns = 0;
  i32 rows = 0;
};

// When the size cannot be read, both fields stay 0, and the dump then shows 0x0 with -1 as right
// and bottom.
TerminalSize terminal_size() {
  winsize ws{};
  if (ioctl(output_fd(), TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_col, ws.ws_row};
}

void dump_screen_buffer() {
  using runtime::PrintItem;
  const TerminalSize s = terminal_size();
  runtime::print_line({PrintItem::text("Screen buffer info:")});
  runtime::print_line({PrintItem::text("   size______ "), PrintItem::int32(s.columns),
                       PrintItem::text("x"), PrintItem::int32(s.rows)});
  runtime::print_line({PrintItem::text("   cursor____ unknown")});
  runtime::print_line({PrintItem::text("   attribute_ "), PrintItem::hex(static_cast<u32>(attributes.current)),
                       PrintItem::text(" "), PrintItem::hex(static_cast<u32>(attributes.default_attribute))});
  runtime::print_line({PrintItem::text("   left______ "), PrintItem::int32(0), PrintItem::text(" top: "),
                       PrintItem::int32(0)});
  runtime::print_line({PrintItem::text("   right_____ "), PrintItem::int32(s.columns - 1),
                       PrintItem::text(" bottom: "), PrintItem::int32(s.rows - 1)});
  runtime::print_line({PrintItem::text("   max_______ "), PrintItem::int32(s.columns),
                       PrintItem::text("x"), PrintItem::int32(s.rows)});
}

// Parser state between characters of one sequence.
struct Sequence {
  // State 1 follows the bracket or a ";" that closed a pair, 2 is inside the first number, 3
  // follows its ";", and 4 is inside the second; an attribute of -1 means the current one.
  int state = 1;
  u32 p1 = 0;
  u32 p2 = 0;
  i32 attribute = -1;
  bool done = false;
};

// p1 is applied first, then p2, so ESC[1;31m gives bright, then a red foreground over the carried
// attribute.
i32 apply_pair(const Sequence& s) {
  return sgr_attribute(sgr_attribute(s.attribute, static_cast<i32>(s.p1)), static_cast<i32>(s.p2));
}

void after_bracket(Sequence& s, u32 c, VtOut& out) {
  if (is_digit(c)) {
    s.p1 = accumulate(s.p1, c);
    s.state = 2;
    return;
  }
  // A ";" in state 1 is skipped with no state change, so ESC[;5m reads like ESC[5m.
  if (c == ';') return;
  s.done = true;
  switch (c) {
    case 's': save_cursor(out); break;
    case 'u': restore_cursor(out); break;
    // With no number, K maps to erase mode 4 (ESC[K) and J to mode 0.
    case 'K': erase_console(4, out); break;
    case 'J': erase_console(0, out); break;
    case 'H': case 'f': set_cursor(0, 0, out); break;
    case '?': dump_screen_buffer(); break;
    default: break;
  }
}

void in_first(Sequence& s, u32 c, VtOut& out) {
  if (is_digit(c)) {
    s.p1 = accumulate(s.p1, c);
    return;
  }
  if (c == ';') {
    s.state = 3;
    return;
  }
  s.done = true;
  switch (c) {
    case 'm': set_text_attribute(sgr_attribute(s.attribute, static_cast<i32>(s.p1)), out); break;
    case 'A': move_cursor(s.p1, "A", out); break;
    case 'B': move_cursor(s.p1, "B", out); break;
    case 'C': move_cursor(s.p1, "C", out); break;
    case 'D': move_cursor(s.p1, "D", out); break;
    // Only parameters 1 and 2 erase: J1 and J2 keep their numbers as modes, while K1 maps to mode
    // 5 and K2 to mode 3.
    case 'J': if (s.p1 == 1 || s.p1 == 2) erase_console(static_cast<i32>(s.p1), out); break;
    case 'K': if (s.p1 == 1 || s.p1 == 2) erase_console(s.p1 == 1 ? 5 : 3, out); break;
    default: break;
  }
}

void after_semicolon(Sequence& s, u32 c) {
  if (is_digit(c)) {
    s.p2 = accumulate(s.p2, c);
    s.state = 4;
  } else if (c != ';') {
    // Anything other than a digit or ";" after the semicolon ends the sequence with no output.
    s.done = true;
  }
}

void in_second(Sequence& s, u32 c, VtOut& out) {
  if (is_digit(c)) {
    s.p2 = accumulate(s.p2, c);
    return;
  }
  if (c == ';') {
    // The finished pair is folded into the carried attribute and parsing restarts as after the
    // bracket, so ESC[1;31;44m applies all three codes.
    s.attribute = apply_pair(s);
    s.p1 = s.p2 = 0;
    s.state = 1;
    return;
  }
  s.done = true;
  if (c == 'm') set_text_attribute(apply_pair(s), out);
  // The first number is taken as a zero-based column and the second as a zero-based row: ESC[5;10H
  // is written as ESC[11;6H.
  if (c == 'H' || c == 'f') set_cursor(s.p1, s.p2, out);
}

void step(Sequence& s, u32 c, VtOut& out) {
  switch (s.state) {
    case 1: after_bracket(s, c, out); break;
    case 2: in_first(s, c, out); break;
    case 3: after_semicolon(s, c); break;
    default: in_second(s, c, out); break;
  }
}

}  // namespace

void VtOut::add(const char* text) {
  const std::size_t n = std::strlen(text);
  // A piece that does not fit in what is left of data is dropped whole rather than cut.
  if (n > sizeof data - size) return;
  std::memcpy(data + size, text, n);
  size += n;
}

void VtOut::add_number(u32 n) {
  // Ten digits hold any u32, up to 4294967295, and the last byte holds the terminator; the digits
  // are filled from the right.
  char digits[11];
  std::size_t i = sizeof digits - 1;
  digits[i] = '\0';
  do {
    digits[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  add(digits + i);
}

ConsoleAttributes& probe::console_attributes() { return attributes; }

// It gives 0 unless there are two units and the second is "["; the first is not checked. Otherwise
// it gives the bytes consumed, and a sequence cut off by the end writes nothing.
std::size_t ansi_sequence(const u8* text, std::size_t size, u32 unit, VtOut& out) {
  if (size < 2 * unit || unicode::read_unit(text + unit, unit) != '[') return 0;
  std::size_t i = 2 * unit;
  Sequence s;
  while (!s.done && i + unit <= size) {
    const u32 c = unicode::read_unit(text + i, unit);
    i += unit;
    step(s, c, out);
  }
  return i;
}

i32 sgr_attribute(i32 a, i32 code) {
  // Foreground sits in bits 0-3 with 0x08 bright, background in bits 4-7 with 0x80 bright, and
  // 0x8000 is underline.
  if (a < 0) a = attributes.current;
  static constexpr i32 kForeground[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (code == 0) return attributes.default_attribute;
  if (code == 1) return a | 0x08 | 0x80;
  if (code == 4) return a | 0x8000;
  // Code 7 swaps the foreground and background nibbles, so 0x1E becomes 0xE1 and any underline bit
  // is lost.
  if (code == 7) return ((a & 0xF0) >> 4) | ((a & 0x0F) << 4);
  // kForeground turns a VT index into console bits (31, red, gives 4); the mask keeps the bright
  // bit and the background, and for 40-47 it keeps the foreground and the bright background bit.
  if (code >= 30 && code <= 37) return (a & 0xF8) | kForeground[code - 30];
  if (code == 39) return a | 0x08;
  if (code >= 40 && code <= 47) return (a & 0x8F) | (kForeground[code - 40] << 4);
  if (code == 49) return a | 0x80;
  return code;
}

void erase_console(i32 mode, VtOut& out) {
  static constexpr const char* kErase[6] = {
      "\x1b[2K\x1b[J", "\x1b[1J", "\x1b[2J\x1b[H", "\x1b[2K\x1b[G", "\x1b[K", "\x1b[D\x1b[1K\x1b[G"};
  if (mode < 0 || mode > 5) runtime::error(runtime::kErrorNoSwitchMatch, 0);
  // When the current attribute is not the default, the erase is done after a reset and the colours
  // are written again afterwards.
  const bool coloured = attributes.current != attributes.default_attribute;
  if (coloured) out.add("\x1b[0m");
  out.add(kErase[mode]);
  if (coloured) add_sgr(attributes.current, out);
}

void set_cursor(u32 column, u32 row, VtOut& out) {
  out.add("\x1b[");
  out.add_number(row + 1);
  out.add(";");
  out.add_number(column + 1);
  out.add("H");
}

void set_text_attribute(i32 attribute, VtOut& out) {
  attributes.current = attribute;
  add_sgr(attribute, out);
}

void save_cursor(VtOut& out) { out.add("\x1b[s"); }
void restore_cursor(VtOut& out) { out.add("\x1b[u"); }

// The current attribute becomes the reference that code 0, add_sgr and erase_console compare
// against.
void save_console_attributes() { attributes.default_attribute = attributes.current; }

}  // namespace zel::platform
