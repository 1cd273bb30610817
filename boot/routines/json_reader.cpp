// The JSON reader's quick road: well-formed JSON text read straight into the values the
// reader's PARSE rules build (blocks, maps, strings, words, numbers, logic and none), in one
// pass in native code.
//
// It answers a block holding the value, or none when the text is anything it does not take
// whole: malformed text, nesting past the depth limit, a lone surrogate escape, a key whose word
// form it would have to guess. The rules then read the text again and give their own result
// or error, so every answer is the rules' answer.
//
// The input's units are copied out of the arena first, so no address into it is held while
// values are made. Containers being filled are value-stack cells (collector roots).
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "boot/routines/json_text.h"
#include "boot/routines/routine_tables.h"
#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/hex_digits.h"
#include "datatypes/integer.h"
#include "datatypes/string.h"
#include "runtime/code_units.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "services/lexer.h"
#include "services/lexer_errors.h"

namespace zel::routines {

namespace {

constexpr u32 kEnd = 0xFFFFFFFF;

// The first value the lexer loads from the text, into `into` (a collector root); false for
// text it refuses.
bool load_one(const std::string& text, Cell* into) {
  lexer::ScanOptions options;
  options.one = true;
  try {
    lexer::scan(into, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()),
                options, nullptr);
  } catch (const lexer::SyntaxError&) {
    return false;
  }
  return true;
}

class Reader {
 public:
  explicit Reader(Cell* text) {
    const addr_t head = string::head_address(text);  // clamped to the tail
    const SeriesBuffer* s = memory::series_of(text->data2);
    unit_ = memory::unit_of(s);
    units_.assign(arena::at(head), arena::at(s->tail));
    end_ = static_cast<i32>(units_.size() / unit_);
  }

  // The whole text as one value, pushed; false (the stack as it was) for text not taken.
  bool read_all() {
    Cell* const base = stack::record.top;
    words_ = base;
    for (i32 i = 0; i < kKnownWords; ++i) stack::push(&constants::none_value);
    skip_space();
    if (!value(1)) {
      stack::record.top = base;
      return false;
    }
    skip_space();
    if (at_ == end_) return true;
    stack::record.top = base;
    return false;
  }

 private:
  std::vector<u8> units_;
  u32 unit_ = 1;
  i32 at_ = 0;
  i32 end_ = 0;
  std::u32string text_;  // the last string literal read
  // Keys repeat: the word each key text made is kept for the call, in stack cells (collector
  // roots) at words_, and found again by its text.
  static constexpr i32 kKnownWords = 64;
  Cell* words_ = nullptr;
  std::unordered_map<std::u32string, i32> known_;

  u32 unit_at(i32 i) const {
    return unicode::read_unit(units_.data() + static_cast<u32>(i) * unit_, unit_);
  }
  u32 peek() const { return at_ < end_ ? unit_at(at_) : kEnd; }
  bool take(u32 c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  bool take_word(const char* w) {
    const i32 n = static_cast<i32>(std::strlen(w));
    for (i32 i = 0; i < n; ++i) {
      if (at_ + i >= end_ || unit_at(at_ + i) != static_cast<u8>(w[i])) return false;
    }
    at_ += n;
    return true;
  }
  void skip_space() {
    for (u32 c = peek(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = peek()) ++at_;
  }

  // One value, pushed. `depth` is the nesting the value would open at.
  bool value(i32 depth) {
    const u32 c = peek();
    if (c == '{' || c == '[') {
      if (depth > json::kMaxDepth) return false;
      ++at_;
      return c == '{' ? object(depth) : array(depth);
    }
    if (c == '"') {
      if (!string_literal()) return false;
      push_text();
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    const Cell* literal = take_word("true")    ? &constants::true_value
                          : take_word("false") ? &constants::false_value
                          : take_word("null")  ? &constants::none_value
                                               : nullptr;
    if (literal == nullptr) return false;
    stack::push(literal);
    return true;
  }

  // Appends the value on the stack top to the block at `target` and drops it.
  static void settle(Cell* target) {
    block::append_cell(target, stack::get_top());
    stack::pop(1);
  }

  bool array(i32 depth) {
    Cell* made = block::make_at(stack::push(&constants::none_value), 4);
    skip_space();
    if (take(']')) return true;
    for (;;) {
      skip_space();
      if (!value(depth + 1)) return false;
      settle(made);
      skip_space();
      if (take(']')) return true;
      if (!take(',')) return false;
    }
  }

  bool object(i32 depth) {
    Cell* made = block::make_at(stack::push(&constants::none_value), 4);
    skip_space();
    if (!take('}')) {
      for (;;) {
        skip_space();
        if (peek() != '"' || !string_literal() || !push_key()) return false;
        settle(made);
        skip_space();
        if (!take(':')) return false;
        skip_space();
        if (!value(depth + 1)) return false;
        settle(made);
        skip_space();
        if (take('}')) break;
        if (!take(',')) return false;
      }
    }
    const Cell map_type{TYPE_DATATYPE, TYPE_MAP, 0, 0};
    Cell prototype = map_type;
    const Cell map = *actions::make(&prototype, made);
    stack::record.top = made + 1;
    *made = map;
    return true;
  }

  // A string literal from its opening quote, its escapes resolved into text_.
  bool string_literal() {
    ++at_;
    text_.clear();
    for (;;) {
      u32 c = peek();
      if (c == kEnd || c < 0x20) return false;
      ++at_;
      if (c == '"') return true;
      if (c == '\\') {
        const u32 kind = peek();
        ++at_;
        if (kind == 'u') {
          i32 code = hex4();
          if (code < 0) return false;
          if (code >= 0xD800 && code <= 0xDFFF) {
            // A pair joins into one code point; anything else is the rules' error to give.
            if (code > 0xDBFF || !take('\\') || !take('u')) return false;
            const i32 low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          c = static_cast<u32>(code);
        } else {
          c = json::simple_escape(kind);
          if (c == json::kNoEscape) return false;
        }
      }
      text_ += static_cast<char32_t>(c);
    }
  }

  i32 hex4() {
    if (at_ + 4 > end_) return -1;
    i32 v = 0;
    for (i32 i = 0; i < 4; ++i) {
      const int d = hex_digit_value(peek());
      if (d < 0) return -1;
      v = v * 16 + d;
      ++at_;
    }
    return v;
  }

  // text_ as a new string, pushed.
  void push_text() { string::make_from_codepoints(stack::push(&constants::none_value), text_); }

  // A key, pushed: a word when the rules would make one, else a string. Text that reads as
  // a word but not plainly (not ASCII letters, digits, "-" and "_" after a letter) is left
  // to the rules.
  bool push_key() {
    if (!word_shaped()) {
      push_text();
      return true;
    }
    for (const char32_t c : text_) {
      const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
      if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
    }
    if (!((text_[0] | 0x20) >= 'a' && (text_[0] | 0x20) <= 'z')) return false;
    if (const auto known = known_.find(text_); known != known_.end()) {
      stack::push(&words_[known->second]);
      return true;
    }
    const std::string name(text_.begin(), text_.end());
    Cell* word = stack::push(&constants::none_value);
    if (!load_one(name, word)) return false;
    i32 length = 0;
    const char* formed = symbol_table::name(static_cast<i32>(word->data2), &length);
    if (type_of(word) != TYPE_WORD || length != static_cast<i32>(name.size()) ||
        std::memcmp(formed, name.data(), name.size()) != 0) {
      return false;
    }
    if (const i32 n = static_cast<i32>(known_.size()); n < kKnownWords) {
      words_[n] = *word;
      known_.emplace(text_, n);
    }
    return true;
  }

  // Whether text_ is a first character that may start a word and then word characters, as
  // the rules' `word-1st any word-char` asks.
  bool word_shaped() const {
    if (text_.empty()) return false;
    const char32_t first = text_[0];
    if ((first >= '0' && first <= '9') || first == '\'' || stops_word(first)) return false;
    for (const char32_t c : text_) {
      if (stops_word(c)) return false;
    }
    return true;
  }
  static bool stops_word(char32_t c) {
    constexpr std::u32string_view kStops = U"/\\^,[](){}\"#%$@:;\n\u00A0 \t\r<>";
    return kStops.find(c) != std::u32string_view::npos;
  }

  // A number as JSON writes it, loaded as the lexer loads its text.
  bool number() {
    const i32 start = at_;
    take('-');
    if (take('0')) {
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++at_;
    } else {
      return false;
    }
    bool plain = true;
    if (take('.')) {
      plain = false;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      plain = false;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    std::string text;
    for (i32 i = start; i < at_; ++i) text += static_cast<char>(unit_at(i));
    const i32 sign = text[0] == '-' ? 1 : 0;
    if (plain && text.size() - sign <= 9) {
      i32 v = 0;
      for (size_t i = static_cast<size_t>(sign); i < text.size(); ++i) v = v * 10 + (text[i] - '0');
      const Cell n{TYPE_INTEGER, 0, static_cast<u32>(sign ? -v : v), 0};
      stack::push(&n);
      return true;
    }
    Cell* loaded = stack::push(&constants::none_value);
    return load_one(text, loaded) &&
           (type_of(loaded) == TYPE_INTEGER || type_of(loaded) == TYPE_FLOAT);
  }

  bool digits() {
    if (!(peek() >= '0' && peek() <= '9')) return false;
    while (peek() >= '0' && peek() <= '9') ++at_;
    return true;
  }
};

void json_read() {
  Cell* text = stack::arguments();
  Reader reader(text);
  if (!reader.read_all()) {
    stack::set_last(&constants::none_value);
    return;
  }
  Cell* holder = block::make_at(stack::push(&constants::none_value), 1);
  block::append_cell(holder, holder - 1);
  stack::set_last(holder);
}

constexpr Entry kJsonReader[] = {
    {"json-read", &json_read},
};

}  // namespace

std::span<const Entry> json_reader_table() { return kJsonReader; }

}  // namespace zel::routines
