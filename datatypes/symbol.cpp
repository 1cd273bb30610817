// Symbol values: interning from several sources, the lazy name string and name comparison.
#include "datatypes/symbol.h"

#include <cstring>
#include <string>

#include "datatypes/registry.h"
#include "runtime/case_folding.h"
#include "runtime/memory.h"
#include "runtime/string_encoding.h"
#include "runtime/string_loading.h"
#include "runtime/symbols.h"
#include "runtime/utf8_decoder.h"

namespace zel::symbol {

namespace {

// Ops 2, 8 and 10 compare names exactly; every other op folds both names.
bool case_sensitive_op(i32 op) { return op == 2 || op == 8 || op == 10; }

// The name's codepoints, each folded to upper case when asked.
std::u32string codepoints(i32 id, bool fold) {
  i32 length = 0;
  const char* name = symbol_table::name(id, &length);
  const std::string bytes(name, static_cast<std::size_t>(length));  // decoding does not allocate
  std::u32string out;
  const u8* p = reinterpret_cast<const u8*>(bytes.data());
  const u8* end = p + bytes.size();
  while (p < end) {
    i32 cp = 0;
    p = unicode::fast_decode_utf8_char(p, end, cp);
    // An undecodable sequence counts as U+FFFD, so two names with different bad bytes compare
    // equal.
    if (cp < 0) cp = 0xFFFD;
    out.push_back(static_cast<char32_t>(fold ? case_::change(cp, true) : cp));
  }
  return out;
}

}  // namespace

// Measures the name with strlen, so it must end with a NUL byte.
i32 make(const char* name) { return symbol_table::make(name, static_cast<i32>(std::strlen(name))); }

i32 make_case(const char* name) {
  return symbol_table::make_case(name, static_cast<i32>(std::strlen(name)));
}

i32 make_from_buffer(const u8* bytes, i32 count) {
  const std::string copy(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  return symbol_table::make(copy.data(), count);
}

i32 make_from_string(Cell* value, i32 length) {
  const u8* bytes = unicode::to_utf8_buffer(value, length, false);
  return make_from_buffer(bytes, length);
}

addr_t cache_string(i32 id) {
  // The name string is built on first use; a data2 of zero marks it as not yet built, and later
  // calls reuse the stored node.
  if (symbol_table::cell(id)->data2 == 0) {
    i32 length = 0;
    const std::string name(symbol_table::name(id, &length));
    const addr_t node = unicode::load_utf8_new(reinterpret_cast<const u8*>(name.data()), length);
    symbol_table::cell(id)->data2 = node;
  }
  return symbol_table::cell(id)->data2;
}

Cell* get(i32 id) {
  cache_string(id);
  return symbol_table::cell(id);
}

i32 resolve(i32 id) { return symbol_table::resolve(id); }
i32 get_alias(i32 id) { return symbol_table::alias_of(id); }

i32 compare_names(i32 id1, i32 id2, i32 op) {
  const bool fold = !case_sensitive_op(op);
  const std::u32string a = codepoints(id1, fold);
  const std::u32string b = codepoints(id2, fold);
  // Codepoint by codepoint, the shorter name first on a tie: "abc" against "ABD" under op 0 folds
  // to "ABC" and "ABD" and answers -1.
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

i32 id_of(const Cell* record) {
  // The name's bytes are read from the series in data3 and interned again to get the id.
  const SeriesBuffer* s = memory::series_of(record->data3);
  const std::string name(arena::as<char>(s->offset), s->tail - s->offset);
  return symbol_table::make(name.data(), static_cast<i32>(name.size()));
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  // A value that is not a symbol answers -2.
  if (type_of(value2) != TYPE_SYMBOL) return -2;
  return compare_names(id_of(value1), id_of(value2), op);
}

void init() {
  // Compare is the only action registered for symbol!.
  datatype::register_(TYPE_SYMBOL, 0, "symbol!",
                      datatype::entries({{Slot::compare, &compare}}, datatype::absent));
}

}  // namespace zel::symbol
