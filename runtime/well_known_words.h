// The well-known symbols: the fixed vocabulary the runtime compares against (type names of
// specs, PARSE keywords, event, date, pair and other field names, logic words, request methods,
// spec attributes), interned once at start-up in a fixed order, right after the datatype names,
// so that later comparisons are comparisons of symbol ids.
//
// Invariants: `build` runs once, after the symbol table exists and the datatype names are
// symbols; creation order decides the ids, so the order of the name list never changes. A name
// listed twice (code) is one symbol. The global words and refinements of the same vocabulary are
// made on top of these by the word and context modules.
#pragma once
#include "runtime/arena.h"

namespace zel::words {

// One entry per distinct well-known symbol. Names ending in `!` take `_type`, names that are
// C++ keywords a trailing `_`, `|` is `bar` and `-` is `dash`.
enum class Symbol : u8 {
  spec, body, words, class_, logic_type, integer_type, char_type, float_type, percent_type,
  any_type_type, exit, return_, windows, syllable, macos, linux_, netbsd, repeat, foreach,
  map_each, remove_each, any, break_, copy, end, fail, into, opt, not_, quote, case_, reject, set,
  skip, some, thru, to, none, bar, dash, if_, remove, while_, insert, only, collect, keep, pick,
  ahead, after, x, y, z, self, values, owner, owned, events_q, true_, false_, yes, no, on, off,
  type, face, window, offset, key, flag, code, picked, flags, away_q, ctrl_q, shift_q, down_q,
  mid_down_q, alt_down_q, aux_down_q, orientation, get, put, post, head, size, rgb, alpha, argb,
  date, year, month, day, zone, isoweek, week, weekday, yearday, julian, time, hour, minute,
  second, timezone, amount, user, host, system, system_global, stack, trace, no_trace,
  count
};

// Interns the vocabulary in its fixed order (113 names, 112 symbols).
void build();

// The symbol id of a well-known symbol (0 before `build`).
i32 symbol(Symbol s);

}  // namespace zel::words
