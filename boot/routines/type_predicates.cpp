// The type predicates: one routine per datatype (`block?` ...) answering whether its argument
// is of that type, and one per standard typeset (`series?` ...) answering whether the
// argument's type is in the typeset that the global word of the same stem holds at the time of
// the call, so that redefining `number!` changes what `number?` answers. A word that no longer
// holds a typeset answers false for every value.
//
// Neither kind allocates: the datatype predicates compare the type id of the argument cell, and
// the typeset predicates find their word's global slot once per runtime (the global context
// never drops a word, so its slot index does not change).
#include "boot/routines/type_predicates.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

#include "boot/routines/routine_tables.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/typeset.h"
#include "datatypes/word.h"
#include "evaluator/routine_code.h"
#include "evaluator/word_access.h"
#include "runtime/stack.h"

namespace zel::routines {

namespace {

void answer(bool v) { stack::set_last(v ? &constants::true_value : &constants::false_value); }

template <TypeId T>
void type_predicate() {
  answer(type_of(stack::arguments()) == T);
}

// The typeset words, in the order of the typeset predicates below.
constexpr const char* kTypesetWords[] = {
    "any-list!", "any-block!", "any-function!", "any-object!", "any-path!",
    "any-string!", "any-word!", "series!", "number!", "immediate!",
    "scalar!", "all-word!", "any-point!", "planar!",
};
constexpr int kTypesetCount = sizeof kTypesetWords / sizeof kTypesetWords[0];
constexpr int kSeriesTypeset = 7;
static_assert(std::string_view(kTypesetWords[kSeriesTypeset]) == "series!");

// The slot index of each typeset word in the global context, -1 until first used in the
// runtime (reset_type_predicates forgets them when a runtime starts anew).
i32 slots[kTypesetCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The global word of typeset predicate i.
Cell typeset_word(int i) {
  if (slots[i] < 0) slots[i] = static_cast<i32>(word::load(kTypesetWords[i]).data3);
  const addr_t global = context::global();
  return Cell{TYPE_WORD, global, context::get_word_at(global, slots[i])->data2,
              static_cast<u32>(slots[i])};
}

bool in_global_typeset_q(int i, u32 type) {
  const Cell word = typeset_word(i);
  const Cell* set = interpreter::word_value(&word);
  return type_of(set) == TYPE_TYPESET && typeset::has_q(set, type);
}

template <int I>
void typeset_predicate() {
  answer(in_global_typeset_q(I, type_of(stack::arguments())));
}

// The datatype predicates, in the order of the table below.
struct Datatype {
  const char* name;
  TypeId type;
};
constexpr Datatype kDatatypes[] = {
    {"bitset?", TYPE_BITSET},     {"binary?", TYPE_BINARY},
    {"block?", TYPE_BLOCK},       {"char?", TYPE_CHAR},
    {"email?", TYPE_EMAIL},       {"file?", TYPE_FILE},
    {"float?", TYPE_FLOAT},       {"get-path?", TYPE_GET_PATH},
    {"get-word?", TYPE_GET_WORD}, {"hash?", TYPE_HASH},
    {"integer?", TYPE_INTEGER},   {"issue?", TYPE_ISSUE},
    {"lit-path?", TYPE_LIT_PATH}, {"lit-word?", TYPE_LIT_WORD},
    {"logic?", TYPE_LOGIC},       {"map?", TYPE_MAP},
    {"none?", TYPE_NONE},         {"pair?", TYPE_PAIR},
    {"paren?", TYPE_PAREN},       {"path?", TYPE_PATH},
    {"percent?", TYPE_PERCENT},   {"refinement?", TYPE_REFINEMENT},
    {"set-path?", TYPE_SET_PATH}, {"set-word?", TYPE_SET_WORD},
    {"string?", TYPE_STRING},     {"tag?", TYPE_TAG},
    {"time?", TYPE_TIME},         {"typeset?", TYPE_TYPESET},
    {"tuple?", TYPE_TUPLE},       {"unset?", TYPE_UNSET},
    {"url?", TYPE_URL},           {"word?", TYPE_WORD},
    {"image?", TYPE_IMAGE},       {"date?", TYPE_DATE},
    {"money?", TYPE_MONEY},       {"ref?", TYPE_REF},
    {"point2D?", TYPE_POINT2D},   {"point3D?", TYPE_POINT3D},
    {"handle?", TYPE_HANDLE},     {"error?", TYPE_ERROR},
    {"action?", TYPE_ACTION},     {"native?", TYPE_NATIVE},
    {"datatype?", TYPE_DATATYPE}, {"function?", TYPE_FUNCTION},
    {"object?", TYPE_OBJECT},     {"op?", TYPE_OP},
    {"routine?", TYPE_ROUTINE},   {"vector?", TYPE_VECTOR},
};
constexpr std::size_t kDatatypeCount = sizeof kDatatypes / sizeof kDatatypes[0];

constexpr Entry kTypesets[] = {
    {"any-list?", &typeset_predicate<0>},     {"any-block?", &typeset_predicate<1>},
    {"any-function?", &typeset_predicate<2>}, {"any-object?", &typeset_predicate<3>},
    {"any-path?", &typeset_predicate<4>},     {"any-string?", &typeset_predicate<5>},
    {"any-word?", &typeset_predicate<6>},     {"series?", &typeset_predicate<kSeriesTypeset>},
    {"number?", &typeset_predicate<8>},       {"immediate?", &typeset_predicate<9>},
    {"scalar?", &typeset_predicate<10>},      {"all-word?", &typeset_predicate<11>},
    {"any-point?", &typeset_predicate<12>},   {"planar?", &typeset_predicate<13>},
};

template <std::size_t... I>
constexpr std::array<Entry, sizeof...(I) + std::size(kTypesets)> table(std::index_sequence<I...>) {
  std::array<Entry, sizeof...(I) + std::size(kTypesets)> t{
      Entry{kDatatypes[I].name, &type_predicate<kDatatypes[I].type>}...};
  for (std::size_t i = 0; i < std::size(kTypesets); ++i) t[sizeof...(I) + i] = kTypesets[i];
  return t;
}
constexpr auto kPredicates = table(std::make_index_sequence<kDatatypeCount>());
static_assert(kPredicates.size() == 48 + kTypesetCount);

}  // namespace

std::span<const Entry> type_predicates_table() { return kPredicates; }

void reset_type_predicates() { std::fill(std::begin(slots), std::end(slots), -1); }

bool series_type_q(u32 type) { return in_global_typeset_q(kSeriesTypeset, type); }

PredicateIndexes predicate_indexes;

void find_predicate_indexes() {
  // The predicates' table is one unit's table, so their indexes are consecutive in the
  // registry, which never changes once made.
  static const std::array<u8, kDatatypeCount> types = [] {
    std::array<u8, kDatatypeCount> t{};
    for (std::size_t i = 0; i < kDatatypeCount; ++i) t[i] = static_cast<u8>(kDatatypes[i].type);
    return t;
  }();
  const std::span<const Entry> all = all_tables();
  i32 first = 0;
  for (std::size_t i = 0; i < all.size() && first == 0; ++i) {
    if (all[i].code == kPredicates[0].code) first = static_cast<i32>(i) + 1;
  }
  predicate_indexes =
      PredicateIndexes{first, first == 0 ? 0u : static_cast<u32>(kDatatypeCount), types.data()};
}

}  // namespace zel::routines
