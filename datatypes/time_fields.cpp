// time! fields: hour, minute and second by word or index, read through paths and pick, set
// through paths. Getters and setters share one decomposition: hours rounded toward zero,
// minutes counted away from zero, seconds signed like the time.
#include <cmath>

#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/time.h"
#include "runtime/fire.h"
#include "runtime/symbols.h"
#include "runtime/well_known_words.h"

namespace zel::time {

namespace {

// Any of the four word kinds can name a field.
bool word_q(const Cell* c) {
  const u32 t = type_of(c);
  return t == TYPE_WORD || t == TYPE_LIT_WORD || t == TYPE_GET_WORD || t == TYPE_SET_WORD;
}

// Ids are compared after resolve, so an alias of hour names the field as well. A well-known word
// whose id is 0 never matches.
bool names_q(const Cell* word, words::Symbol s) {
  const i32 id = words::symbol(s);
  if (id == 0) return false;
  return symbol_table::resolve(static_cast<i32>(word->data2)) == symbol_table::resolve(id);
}

// Without a path, the error reports none! in its place.
[[noreturn]] void invalid_path(const Cell* path, const Cell* element) {
  const Cell p = path ? *path : Cell{TYPE_NONE, 0, 0, 0};
  const Cell e = *element;
  fire(ErrorCategory::script, script_error::invalid_path, &p, &e);
}

// Integers 1-3 and field words are accepted. field_index is given no value, so an unknown word
// answers -1 instead of raising cannot-use, and then falls through to invalid-path.
i32 element_index(const Cell* element, const Cell* path) {
  if (type_of(element) == TYPE_INTEGER) {
    const i32 n = integer::get(element);
    if (n >= 1 && n <= 3) return n;
  } else if (word_q(element)) {
    const i32 n = field_index(element, nullptr);
    if (n > 0) return n;
  }
  invalid_path(path, element);
}

}  // namespace

// Checks hour, minute and second in that order, giving 1, 2 or 3.
i32 field_index(const Cell* word, const Cell* value) {
  if (names_q(word, words::Symbol::hour)) return 1;
  if (names_q(word, words::Symbol::minute)) return 2;
  if (names_q(word, words::Symbol::second)) return 3;
  if (value != nullptr && type_of(value) == TYPE_TIME) {
    const Cell w = *word;
    const Cell v = *value;
    fire(ErrorCategory::script, script_error::cannot_use, &w, &v);
  }
  return -1;
}

// For -5445.5 s this gives hour -1, minute 30 and second -45.5. Any n other than 1 or 2 reads the
// seconds.
Cell* pick_field(const Cell* value, i32 n) {
  const double t = float_::get(value);
  if (n == 1) return integer::push(get_hours(t));
  if (n == 2) return integer::push(get_minutes(t));
  return float_::push(std::fmod(t, kSecondsPerMinute));
}

double set_field(double t, i32 n, const Cell* value) {
  const u32 type = type_of(value);
  if (type != TYPE_INTEGER && !(n == 3 && type == TYPE_FLOAT)) {
    const Cell v = *value;
    fire(ErrorCategory::script, script_error::invalid_arg, &v);
  }
  const double v = type == TYPE_INTEGER ? static_cast<i32>(value->data2) : float_::get(value);
  switch (n) {
    case 1: return t - (get_hours(t) - v) * kSecondsPerHour;
    case 2: {
      const double step = (get_minutes(t) - v) * kSecondsPerMinute;
      return t < 0 ? t + step : t - step;
    }
    default: return t - (std::fmod(t, kSecondsPerMinute) - v);
  }
}

// A null value means a read. Otherwise the parent cell is changed in place and the value written
// is answered.
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  const i32 n = element_index(element, args.path);
  if (value == nullptr) return pick_field(parent, n);
  float_::set(parent, set_field(float_::get(parent), n, value));
  return value;
}

// A word index replaces the numeric one. On a time!, a word that is not a field raises cannot-use
// inside field_index.
Cell* pick(Cell* value, i32 index, Cell* index_cell) {
  i32 n = index;
  if (word_q(index_cell)) n = field_index(index_cell, value);
  if (n < 1 || n > 3) {
    const Cell i = *index_cell;
    fire(ErrorCategory::script, script_error::out_of_range, &i);
  }
  return pick_field(value, n);
}

}  // namespace zel::time
