// Face flag words and their bits (face_flags.h), matched without regard to ASCII case.
#include "view/backends/terminal/face_flags.h"

#include <string_view>

#include "datatypes/block.h"
#include "datatypes/series_errors.h"
#include "datatypes/word.h"
#include "view/backends/terminal/keyword_names.h"

namespace zel::gui {

namespace {

// Links one flag word to its bit; the word is compared with word_named_q, so any ASCII case
// matches.
struct FlagBit {
  std::string_view word;
  u32 bit;
};

// Fifteen words, each with a distinct single bit, so OR-ing a block's words never mixes two flags:
// [all-over focusable] gives 0x3, and a repeated word changes nothing.
constexpr FlagBit kFlags[] = {
    {"all-over", 0x00000001},   {"focusable", 0x00000002},  {"tri-state", 0x00020000},
    {"scrollable", 0x00040000}, {"password", 0x00080000},   {"no-sync", 0x00100000},
    {"fullscreen", 0x00200000}, {"popup", 0x01000000},      {"modal", 0x02000000},
    {"resize", 0x04000000},     {"no-buttons", 0x08000000}, {"no-max", 0x10000000},
    {"no-min", 0x20000000},     {"no-title", 0x40000000},   {"no-border", 0x80000000},
};

// Searches the table in order for a word value; a non-word, or a word not in the table, falls
// through to invalid_arg, which raises instead of answering.
u32 flag_bit(const Cell* value) {
  if (word::any_word_q(type_of(value))) {
    for (const FlagBit& f : kFlags) {
      if (word_named_q(value, f.word)) return f.bit;
    }
  }
  series_errors::invalid_arg(value);
}

}  // namespace

// A lone word answers its own bit. A block ORs the bit of each value from its position to its
// tail, so an empty block gives 0, and the first value that is no flag word raises.
u32 get_flags(const Cell* value) {
  const u32 type = type_of(value);
  if (word::any_word_q(type)) return flag_bit(value);
  if (type != TYPE_BLOCK) return 0;
  Cell* block = const_cast<Cell*>(value);
  u32 flags = 0;
  for (Cell *v = block::head_cell(block), *end = block::tail_cell(block); v < end; ++v) {
    flags |= flag_bit(v);
  }
  return flags;
}

}  // namespace zel::gui
