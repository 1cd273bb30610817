// Builders for series tests: a block from a small notation, refinement arguments for the
// stack entries, and the mold of a value at its head or of the whole series.
//
// Notation: integers, words, set-words (a:), refinement words (/a), "strings", %files,
// none (a none! value), true/false, and nested [blocks] and (parens).
#pragma once
#include <string>

#include "value_fixture.h"

namespace zel::test {

namespace builders_detail {

inline Cell parse_one(const std::string& s, size_t& i);

inline Cell parse_seq(const std::string& s, size_t& i, char close, u32 type) {
  Cell* b = block::push_only_star(4);
  cell::set_type(b, type);
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    if (s[i] == close) {
      ++i;
      break;
    }
    const Cell v = parse_one(s, i);
    block::append_cell(b, &v);
  }
  return *b;
}

inline Cell parse_one(const std::string& s, size_t& i) {
  if (s[i] == '[') return parse_seq(s, ++i, ']', TYPE_BLOCK);
  if (s[i] == '(') return parse_seq(s, ++i, ')', TYPE_PAREN);
  if (s[i] == '"' || s[i] == '%') {
    const bool file = s[i] == '%';
    size_t j = s.find(file ? ' ' : '"', i + 1);
    if (j == std::string::npos) j = s.size();
    Cell v = *str(s.substr(i + 1, j - i - 1));
    if (file) cell::set_type(&v, TYPE_FILE);
    i = file ? j : j + 1;
    return v;
  }
  size_t j = i;
  while (j < s.size() && s[j] != ' ' && s[j] != ']' && s[j] != ')') ++j;
  std::string t = s.substr(i, j - i);
  i = j;
  if (t == "none") return none();
  if (t == "true" || t == "false") return logic(t == "true");
  if (std::isdigit(static_cast<unsigned char>(t[0])) || (t[0] == '-' && t.size() > 1)) {
    return integer(std::stoi(t));
  }
  if (t[0] == '/') return word(t.substr(1).c_str(), TYPE_REFINEMENT);
  if (t.back() == ':') return word(t.substr(0, t.size() - 1).c_str(), TYPE_SET_WORD);
  return word(t.c_str());
}

}  // namespace builders_detail

// A block on the stack built from the notation.
inline Cell* build(const std::string& notation, u32 type = TYPE_BLOCK) {
  size_t i = 0;
  const Cell b = builders_detail::parse_seq(notation, i, 0, type);
  return stack::push(&b);
}

// One value from the notation.
inline Cell value(const std::string& notation) {
  size_t i = 0;
  return builders_detail::parse_one(notation, i);
}

// The mold of the series from its head index 0 (the whole series).
inline std::string whole(Cell s) {
  s.data1 = 0;
  return mold(s);
}

// Refinement argument positions for the stack entries: -1 absent, else the argument index.
inline constexpr i32 kNo = -1;

}  // namespace zel::test
