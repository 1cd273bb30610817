// Face flag words and their bits (face_flags.h). Words match without regard to ASCII case, as
// the keyword dialects compare them: a case variant may be the first spelling of its symbol.
#include "view/backends/terminal/face_flags.h"

#include <string_view>

#include "datatypes/block.h"
#include "datatypes/series_errors.h"
#include "datatypes/word.h"
#include "runtime/symbols.h"

namespace zel::gui {

namespace {

struct FlagBit {
  std::string_view word;
  u32 bit;
};

constexpr FlagBit kFlags[] = {
    {"all-over", 0x00000001},   {"focusable", 0x00000002},  {"tri-state", 0x00020000},
    {"scrollable", 0x00040000}, {"password", 0x00080000},   {"no-sync", 0x00100000},
    {"fullscreen", 0x00200000}, {"popup", 0x01000000},      {"modal", 0x02000000},
    {"resize", 0x04000000},     {"no-buttons", 0x08000000}, {"no-max", 0x10000000},
    {"no-min", 0x20000000},     {"no-title", 0x40000000},   {"no-border", 0x80000000},
};

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != b[i]) return false;
  }
  return true;
}

u32 flag_bit(const Cell* value) {
  if (word::any_word_q(type_of(value))) {
    i32 length = 0;
    const char* name = symbol_table::name(static_cast<i32>(value->data2), &length);
    const std::string_view spelled(name, static_cast<std::size_t>(length));
    for (const FlagBit& f : kFlags) {
      if (same_name(spelled, f.word)) return f.bit;
    }
  }
  series_errors::invalid_arg(value);
}

}  // namespace

u32 get_flags(const Cell* value) {
  const u32 type = type_of(value);
  if (word::any_word_q(type)) return flag_bit(value);
  if (type != TYPE_BLOCK) return 0;
  Cell* block = const_cast<Cell*>(value);
  u32 flags = 0;
  for (Cell *v = block::zs_head(block), *end = block::zs_tail(block); v < end; ++v) {
    flags |= flag_bit(v);
  }
  return flags;
}

}  // namespace zel::gui
