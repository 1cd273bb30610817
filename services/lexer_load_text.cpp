// Value loaders of the text tokens: strings (quoted, braced, raw), files, urls, emails, tags,
// refs and characters. The scanner has validated the content and measured its length and unit,
// so a loader only decodes it into a new string buffer of the token's kind.
//
// Unit-1 content without escapes is copied byte for byte; anything else is decoded to code
// points first (caret escapes, UTF-8 sequences, and "%xx" sequences of unquoted files and urls)
// and stored in the widest unit any of them needs.
#include <cstring>
#include <string>

#include "datatypes/percent_coding.h"
#include "datatypes/string.h"
#include "runtime/memory.h"
#include "services/lexer_load.h"

namespace zel::lexer {

namespace {

u8 unit_for(u32 code_point) { return code_point > 0xFFFF ? 4 : code_point > 0xFF ? 2 : 1; }

std::u32string decode_content(const TextContent& text) {
  if (text.percent_coded) {
    return url::decode(ByteView(text.start, static_cast<size_t>(text.end - text.start)));
  }
  std::u32string out;
  out.reserve(text.length);
  for (const u8* p = text.start; p < text.end;) {
    if (text.escapes && *p == '^') {
      const Escape e = decode_escape(p + 1, text.end);
      out.push_back(static_cast<char32_t>(e.code_point));
      p = e.next;
    } else {
      const Decoded d = decode_utf8(p, text.end);
      out.push_back(static_cast<char32_t>(d.code_point));
      p += d.length;
    }
  }
  return out;
}

// Fills a new buffer of `count` units of `unit` bytes; `write` stores the units at a data
// address. The cell is the run's new cell (a collector root), typed `kind` once it is built.
template <class Write>
void make_text(Cell* cell, i32 kind, u32 count, u8 unit, Write write) {
  const u32 new_line = cell->header & kNewLineFlag;
  string::make_at_unit(cell, static_cast<i32>(count), unit);
  SeriesBuffer* buffer = memory::series_of(cell->data2);
  write(arena::at(buffer->offset));
  buffer->tail = buffer->offset + count * unit;
  cell->header = new_line | static_cast<u32>(kind);
}

void store_code_points(const std::u32string& cps, u8 unit, u8* out) {
  for (size_t i = 0; i < cps.size(); ++i) {
    const u32 cp = cps[i];
    if (unit == 1) {
      out[i] = static_cast<u8>(cp);
    } else if (unit == 2) {
      const u16 v = static_cast<u16>(cp);
      std::memcpy(out + i * 2, &v, 2);
    } else {
      std::memcpy(out + i * 4, &cp, 4);
    }
  }
}

}  // namespace

void load_text(LexerState& s, i32 kind, const TextContent& text) {
  Cell* cell = new_cell(s);
  if (text.unit == 1 && !text.escapes && !text.percent_coded) {
    const u32 count = static_cast<u32>(text.end - text.start);
    make_text(cell, kind, count, 1, [&](u8* out) { std::memcpy(out, text.start, count); });
    return;
  }
  const std::u32string cps = decode_content(text);
  u8 unit = text.percent_coded ? 1 : text.unit;
  for (const char32_t cp : cps) {
    if (unit_for(cp) > unit) unit = unit_for(cp);
  }
  make_text(cell, kind, static_cast<u32>(cps.size()), unit,
            [&](u8* out) { store_code_points(cps, unit, out); });
}

namespace {

void load_string_token(LexerState& s, const Token&, const Scanned& v) {
  load_text(s, v.kind > 0 ? v.kind : TYPE_STRING, v.text);
}

void load_char(LexerState& s, const Token&, const Scanned& v) {
  Cell* cell = new_cell(s);
  cell->header |= TYPE_CHAR;
  cell->data2 = static_cast<u32>(v.integer);
}

}  // namespace

void register_text_loaders(Loader* table) {
  for (const u8 cls : {T_STRING, T_BRACE_CLOSE, T_RAW_STRING, T_FILE, T_URL, T_EMAIL, T_TAG,
                       T_REF}) {
    table[cls] = load_string_token;
  }
  table[T_CHAR] = load_char;
}

}  // namespace zel::lexer
