// Composing and measuring the line editor's text (line_display.h).
#include "console/line_display.h"

#include "platform/console_escapes.h"
#include "runtime/char_width.h"
#include "runtime/utf8_decoder.h"
#include "runtime/utf8_encoder.h"

namespace zel::terminal {

namespace {

constexpr u32 kEscape = 0x1B;
constexpr u32 kControlPictures = 0x2400;
constexpr u32 kDeletePicture = 0x2421;
constexpr u32 kReplacement = 0xFFFD;
constexpr i32 kTabSpaces = 4;

// Code points here are never above 10FFFFh (`shown` replaces them).
void put_utf8(u32 cp, std::string* out) {
  if (out == nullptr) return;
  u8 bytes[4];
  const i32 n = unicode::cp_to_utf8(static_cast<i32>(cp), bytes);
  out->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

// What shows for a character of the line (a tab aside).
u32 shown(u32 cp) {
  if (cp < 0x20) return kControlPictures + cp;
  if (cp == 0x7F) return kDeletePicture;
  if ((cp >= 0x80 && cp < 0xA0) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    return kReplacement;
  }
  return cp;
}

i32 compose_char(u32 cp, i32 pos, i32 columns, bool hidden, std::string* out) {
  if (hidden) {
    put_utf8('*', out);
    return advance(pos, 1, columns);
  }
  if (cp == '\t') {
    for (i32 i = 0; i < kTabSpaces; ++i) {
      put_utf8(' ', out);
      pos = advance(pos, 1, columns);
    }
    return pos;
  }
  const u32 c = shown(cp);
  const i32 width = display_width(c);
  // The blank is written, not left to the terminal: not every terminal wraps a wide character
  // that does not fit.
  if (width == 2 && columns > 0 && pos % columns == columns - 1) put_utf8(' ', out);
  put_utf8(c, out);
  return advance(pos, width, columns);
}

// Length of an ESC "(" sequence at text[i] (the escape): "(", then digits and ";" up to and
// including the first other character.
std::size_t charset_sequence(std::u32string_view text, std::size_t i) {
  std::size_t j = i + 2;
  while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
  return (j < text.size() ? j + 1 : j) - i;
}

}  // namespace

i32 display_width(u32 cp) { return unicode::char_width(static_cast<i32>(cp)); }

i32 advance(i32 pos, i32 width, i32 columns) {
  if (columns <= 0 || width <= 0) return pos + (width > 0 ? width : 0);
  if (width == 2 && pos % columns == columns - 1) return pos + 3;
  return pos + width;
}

i32 line_width(std::u32string_view text, i32 pos, i32 columns, bool hidden, std::string* out) {
  for (const char32_t cp : text) pos = compose_char(cp, pos, columns, hidden, out);
  return pos;
}

i32 compose_prompt(std::u32string_view text, i32 pos, i32 columns, std::string* out) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '(') {
      i += charset_sequence(text, i);
      continue;
    }
    if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '[') {
      platform::VtOut vt;
      const auto* units = reinterpret_cast<const u8*>(text.data() + i);
      const std::size_t used = platform::ansi_sequence(units, (text.size() - i) * 4, 4, vt);
      if (out != nullptr) out->append(vt.data, vt.size);
      i += used / 4;
      continue;
    }
    if (text[i] == '\n' && columns > 0) {  // a prompt of several lines
      if (out != nullptr) out->append("\r\n");
      pos = (pos / columns + 1) * columns;
    } else {
      pos = compose_char(text[i], pos, columns, false, out);
    }
    ++i;
  }
  return pos;
}

i32 output_column(std::string_view bytes, i32 columns) {
  const auto* p = reinterpret_cast<const u8*>(bytes.data());
  const u8* const end = p + bytes.size();
  i32 pos = 0;
  while (p < end) {
    if (*p == kEscape && p + 1 < end && p[1] == '[') {  // CSI: up to its final byte
      p += 2;
      while (p < end && !(*p >= 0x40 && *p <= 0x7E)) ++p;
      if (p < end) ++p;
      continue;
    }
    if (*p == kEscape && p + 1 < end && p[1] == ']') {  // OSC: up to BEL or ST
      p += 2;
      while (p < end && *p != 0x07 && *p != kEscape) ++p;
      if (p < end) p += (*p == kEscape && p + 1 < end) ? 2 : 1;
      continue;
    }
    if (*p == '\t') {
      pos = (pos / 8 + 1) * 8;
      ++p;
      continue;
    }
    i32 cp = -1;
    p = unicode::fast_decode_utf8_char(p, end, cp);
    if (cp >= 0x20) pos = advance(pos, display_width(static_cast<u32>(cp)), columns);
  }
  return columns > 0 ? pos % columns : pos;
}

}  // namespace zel::terminal
