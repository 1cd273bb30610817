// The type predicates: one routine per datatype (`block?` ...) answering whether its argument
// is of that type, and one per standard typeset (`series?` ...) answering whether the
// argument's type is in the typeset that the global word of the same stem holds at the time of
// the call, so that redefining `number!` changes what `number?` answers. A word that no longer
// holds a typeset answers false for every value.
//
// Neither kind allocates: the datatype predicates compare the type id of the argument cell, and
// the typeset predicates find their word's global slot once, then only check that it is still
// the same word (the global context never drops a word, so its slot index does not change).
#include "boot/routines/type_predicates.h"

#include <strings.h>

#include <cstring>
#include <string_view>

#include "boot/routines/routine_tables.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/typeset.h"
#include "datatypes/word.h"
#include "evaluator/word_access.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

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

// The slot index of each typeset word in the global context, -1 until first used.
i32 slots[kTypesetCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Whether global word i is named `name` (in any letter case, as words compare).
bool global_word_named_q(addr_t global, i32 i, const char* name) {
  if (i < 0 || i >= context::word_count(global)) return false;
  i32 length = 0;
  const char* text =
      symbol_table::name(static_cast<i32>(context::get_word_at(global, i)->data2), &length);
  return static_cast<std::size_t>(length) == std::strlen(name) &&
         strncasecmp(text, name, static_cast<std::size_t>(length)) == 0;
}

// The global word of typeset predicate i; its slot is looked up again when the cached one is
// stale (a first call, or a new runtime).
Cell typeset_word(int i) {
  if (!global_word_named_q(context::global(), slots[i], kTypesetWords[i])) {
    slots[i] = static_cast<i32>(word::load(kTypesetWords[i]).data3);
  }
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

constexpr Entry kPredicates[] = {
    {"bitset?", &type_predicate<TYPE_BITSET>},
    {"binary?", &type_predicate<TYPE_BINARY>},
    {"block?", &type_predicate<TYPE_BLOCK>},
    {"char?", &type_predicate<TYPE_CHAR>},
    {"email?", &type_predicate<TYPE_EMAIL>},
    {"file?", &type_predicate<TYPE_FILE>},
    {"float?", &type_predicate<TYPE_FLOAT>},
    {"get-path?", &type_predicate<TYPE_GET_PATH>},
    {"get-word?", &type_predicate<TYPE_GET_WORD>},
    {"hash?", &type_predicate<TYPE_HASH>},
    {"integer?", &type_predicate<TYPE_INTEGER>},
    {"issue?", &type_predicate<TYPE_ISSUE>},
    {"lit-path?", &type_predicate<TYPE_LIT_PATH>},
    {"lit-word?", &type_predicate<TYPE_LIT_WORD>},
    {"logic?", &type_predicate<TYPE_LOGIC>},
    {"map?", &type_predicate<TYPE_MAP>},
    {"none?", &type_predicate<TYPE_NONE>},
    {"pair?", &type_predicate<TYPE_PAIR>},
    {"paren?", &type_predicate<TYPE_PAREN>},
    {"path?", &type_predicate<TYPE_PATH>},
    {"percent?", &type_predicate<TYPE_PERCENT>},
    {"refinement?", &type_predicate<TYPE_REFINEMENT>},
    {"set-path?", &type_predicate<TYPE_SET_PATH>},
    {"set-word?", &type_predicate<TYPE_SET_WORD>},
    {"string?", &type_predicate<TYPE_STRING>},
    {"tag?", &type_predicate<TYPE_TAG>},
    {"time?", &type_predicate<TYPE_TIME>},
    {"typeset?", &type_predicate<TYPE_TYPESET>},
    {"tuple?", &type_predicate<TYPE_TUPLE>},
    {"unset?", &type_predicate<TYPE_UNSET>},
    {"url?", &type_predicate<TYPE_URL>},
    {"word?", &type_predicate<TYPE_WORD>},
    {"image?", &type_predicate<TYPE_IMAGE>},
    {"date?", &type_predicate<TYPE_DATE>},
    {"money?", &type_predicate<TYPE_MONEY>},
    {"ref?", &type_predicate<TYPE_REF>},
    {"point2D?", &type_predicate<TYPE_POINT2D>},
    {"point3D?", &type_predicate<TYPE_POINT3D>},
    {"handle?", &type_predicate<TYPE_HANDLE>},
    {"error?", &type_predicate<TYPE_ERROR>},
    {"action?", &type_predicate<TYPE_ACTION>},
    {"native?", &type_predicate<TYPE_NATIVE>},
    {"datatype?", &type_predicate<TYPE_DATATYPE>},
    {"function?", &type_predicate<TYPE_FUNCTION>},
    {"object?", &type_predicate<TYPE_OBJECT>},
    {"op?", &type_predicate<TYPE_OP>},
    {"routine?", &type_predicate<TYPE_ROUTINE>},
    {"vector?", &type_predicate<TYPE_VECTOR>},
    {"any-list?", &typeset_predicate<0>},
    {"any-block?", &typeset_predicate<1>},
    {"any-function?", &typeset_predicate<2>},
    {"any-object?", &typeset_predicate<3>},
    {"any-path?", &typeset_predicate<4>},
    {"any-string?", &typeset_predicate<5>},
    {"any-word?", &typeset_predicate<6>},
    {"series?", &typeset_predicate<kSeriesTypeset>},
    {"number?", &typeset_predicate<8>},
    {"immediate?", &typeset_predicate<9>},
    {"scalar?", &typeset_predicate<10>},
    {"all-word?", &typeset_predicate<11>},
    {"any-point?", &typeset_predicate<12>},
    {"planar?", &typeset_predicate<13>},
};
static_assert(sizeof kPredicates / sizeof kPredicates[0] == 48 + kTypesetCount);

}  // namespace

std::span<const Entry> type_predicates_table() { return kPredicates; }

bool series_type_q(u32 type) { return in_global_typeset_q(kSeriesTypeset, type); }

}  // namespace zel::routines
