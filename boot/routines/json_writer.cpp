// The JSON writer's quick road: the JSON text of values made of the kinds JSON data holds
// (none, logic, integers, floats, strings, words, blocks and parens, maps with word and string
// keys), written in one pass in native code, the same text the writer's functions write.
//
// It answers none for anything else: another type anywhere in the value, nesting past the
// depth limit (a cycle among them), a float with no JSON text. The writer's functions then
// write the value, or raise their error, so every answer is theirs.
//
// Nothing is allocated in the arena until the text is complete, so the values are read in
// place; the text grows in native memory as UTF-8 (a byte a character for the ASCII most JSON
// is) and becomes one string, in the narrowest unit that holds it, at the end.
#include <string>
#include <string_view>

#include "boot/routines/json_text.h"
#include "boot/routines/routine_tables.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/logic.h"
#include "datatypes/map.h"
#include "datatypes/string.h"
#include "runtime/code_units.h"
#include "runtime/float_text.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/utf8_decoder.h"
#include "runtime/utf8_encoder.h"

namespace zel::routines {

namespace {

// The text written so far: its UTF-8 bytes, its length in code points and the widest string
// unit one of them needs.
class Text {
 public:
  Text& operator+=(char32_t c) {
    u8 bytes[4];
    const i32 n = unicode::cp_to_utf8(static_cast<i32>(c), bytes);
    bytes_.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    ++count_;
    unit_ = string::unit_with(unit_, c);
    return *this;
  }
  Text& operator+=(std::u32string_view text) {
    for (const char32_t c : text) *this += c;
    return *this;
  }

  // A new string in `cell` holding the text (allocates).
  Cell* make_string(Cell* cell) const {
    const u8* p = reinterpret_cast<const u8*>(bytes_.data());
    return string::make_filled(cell, count_, unit_, [&] { return next_code_point(p); });
  }

 private:
  std::string bytes_;
  i32 count_ = 0;
  u32 unit_ = 1;

  // Reads back one sequence written by operator+= (surrogate code points included, which a
  // strict UTF-8 decoder would refuse).
  static u32 next_code_point(const u8*& p) {
    const u32 lead = *p++;
    if (lead < 0x80) return lead;
    const i32 more = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    u32 cp = lead & (0x3Fu >> more);
    for (i32 i = 0; i < more; ++i) cp = (cp << 6) | (*p++ & 0x3Fu);
    return cp;
  }
};

class Writer {
 public:
  Writer(const Cell* indent, bool ascii) : ascii_(ascii) {
    if (type_of(indent) == TYPE_STRING) {
      pretty_ = true;
      indent_ = text_of(indent);
    }
  }

  bool write(const Cell* value) { return value_of(value, 0); }
  const Text& text() const { return out_; }

 private:
  Text out_;
  std::u32string indent_;
  bool pretty_ = false;
  bool ascii_;

  static std::u32string text_of(const Cell* s) {
    Cell copy = *s;
    const addr_t head = string::head_address(&copy);
    const SeriesBuffer* b = memory::series_of(s->data2);
    const u32 unit = memory::unit_of(b);
    std::u32string text;
    for (addr_t p = head; p < b->tail; p += unit)
      text += static_cast<char32_t>(unicode::read_unit(arena::at(p), unit));
    return text;
  }

  void ascii_text(const char* text) {
    while (*text != 0) out_ += static_cast<char32_t>(*text++);
  }

  void line(i32 level) {
    if (!pretty_) return;
    out_ += U'\n';
    for (i32 i = 0; i < level; ++i) out_ += indent_;
  }

  void hex4(u32 code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out_ += U"\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
      out_ += static_cast<char32_t>(kHex[(code >> shift) & 15]);
  }

  void quoted(const std::u32string& text) {
    out_ += U'"';
    for (const char32_t c : text) {
      const bool normal = c >= 0x20 && c != '"' && c != '\\' && (!ascii_ || c <= 0x7F);
      if (normal) {
        out_ += c;
        continue;
      }
      switch (c) {
        case '"': out_ += U"\\\""; break;
        case '\\': out_ += U"\\\\"; break;
        case 0x08: out_ += U"\\b"; break;
        case 0x0C: out_ += U"\\f"; break;
        case '\n': out_ += U"\\n"; break;
        case '\r': out_ += U"\\r"; break;
        case '\t': out_ += U"\\t"; break;
        default:
          if (c > 0xFFFF) {
            const u32 code = static_cast<u32>(c) - 0x10000;
            hex4(0xD800 + (code >> 10));
            hex4(0xDC00 + (code & 1023));
          } else {
            hex4(static_cast<u32>(c));
          }
      }
    }
    out_ += U'"';
  }

  // The name of a word as code points into `text`; false for a name that is not UTF-8.
  static bool name_of(const Cell* word, std::u32string& text) {
    i32 length = 0;
    const u8* p =
        reinterpret_cast<const u8*>(symbol_table::name(static_cast<i32>(word->data2), &length));
    const u8* end = p + length;
    text.clear();
    while (p < end) {
      i32 cp = 0;
      p = unicode::fast_decode_utf8_char(p, end, cp);
      if (cp < 0) return false;
      text += static_cast<char32_t>(cp);
    }
    return true;
  }

  bool quoted_name(const Cell* word) {
    std::u32string text;
    if (!name_of(word, text)) return false;
    quoted(text);
    return true;
  }

  bool value_of(const Cell* v, i32 level) {
    switch (type_of(v)) {
      case TYPE_NONE: ascii_text("null"); return true;
      case TYPE_LOGIC: ascii_text(logic::false_value_q(v) ? "false" : "true"); return true;
      case TYPE_INTEGER: ascii_text(integer::form_c(integer::get(v))); return true;
      case TYPE_FLOAT: {
        const char* text = dtoa::form_float(float_::get(v), 0, true);
        for (const char* p = text; *p != 0; ++p) {
          if (*p == '#') return false;  // NaN and the infinities have no JSON text
        }
        ascii_text(text);
        return true;
      }
      case TYPE_STRING: quoted(text_of(v)); return true;
      case TYPE_WORD: return quoted_name(v);
      case TYPE_BLOCK:
      case TYPE_PAREN: return block_of(v, level);
      case TYPE_MAP: return map_of(v, level);
      default: return false;
    }
  }

  bool block_of(const Cell* v, i32 level) {
    Cell block = *v;
    const Cell* first = block::head_cell(&block);
    const Cell* tail = block::tail_cell(&block);
    if (first >= tail) {
      ascii_text("[]");
      return true;
    }
    if (level + 1 > json::kMaxDepth) return false;
    out_ += U'[';
    for (const Cell* c = first; c < tail; ++c) {
      if (c != first) out_ += U',';
      line(level + 1);
      if (!value_of(c, level + 1)) return false;
    }
    line(level);
    out_ += U']';
    return true;
  }

  bool map_of(const Cell* m, i32 level) {
    const i32 n = map::pair_cells(m);
    bool empty = true;
    for (i32 i = 0; i < n && empty; i += 2) empty = map::pairs_at(m, i + 1)->header == 0;
    if (empty) {
      ascii_text("{}");
      return true;
    }
    if (level + 1 > json::kMaxDepth) return false;
    out_ += U'{';
    bool first = true;
    for (i32 i = 0; i < n; i += 2) {
      const Cell* key = map::pairs_at(m, i);
      const Cell* value = key + 1;
      if (value->header == 0) continue;  // a removed pair
      if (!first) out_ += U',';
      first = false;
      line(level + 1);
      const u32 t = type_of(key);
      if (t == TYPE_STRING) quoted(text_of(key));
      else if ((t != TYPE_WORD && t != TYPE_SET_WORD) || !quoted_name(key)) return false;
      out_ += pretty_ ? U": " : U":";
      if (!value_of(value, level + 1)) return false;
    }
    line(level);
    out_ += U'}';
    return true;
  }
};

// json-write value indent ascii: the JSON text of the value, or none (see above).
void json_write() {
  Cell* args = stack::arguments();
  Writer writer(&args[1], !logic::false_value_q(&args[2]));
  if (!writer.write(&args[0])) {
    stack::set_last(&constants::none_value);
    return;
  }
  Cell* s = writer.text().make_string(stack::push(&constants::none_value));
  stack::set_last(s);
}

constexpr Entry kJsonWriter[] = {
    {"json-write", &json_write},
};

}  // namespace

std::span<const Entry> json_writer_table() { return kJsonWriter; }

}  // namespace zel::routines
