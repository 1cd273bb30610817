// Entry points for the runtime's own callers that decide refinements, words and paths at run
// time: calling an action or native by index with refinement integers, the checked word and
// field accessors, refinement initialisation, compiled path evaluation and the switch lookup.
//
// The checked word accessors are inline: the interpreter reads and assigns words through them.
#pragma once
#include "evaluator/word_access.h"
#include "runtime/cell.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::word {

// Sets the word (change handlers included) to the value at the stack top; an unset! value
// raises `need-value` with the word.
inline void set_checked(Cell* word) {
  const Cell* value = stack::get_top();
  if (type_of(value) == TYPE_UNSET) {
    const Cell w = *word;
    fire(ErrorCategory::script, script_error::need_value, &w);
  }
  interpreter::assign(word, value);
}

// set_checked, then drops every value pushed since the current call began.
inline void set_checked_reset(Cell* word) {
  set_checked(word);
  stack::reset();
}

// The address of the word's value (valid until the next allocation); an unset! value raises
// `no-value` with the word.
inline Cell* get_checked(const Cell* word) {
  Cell* value = interpreter::word_value(word);
  if (type_of(value) == TYPE_UNSET) {
    const Cell w = *word;
    fire(ErrorCategory::script, script_error::no_value, &w);
  }
  return value;
}

}  // namespace zel::word

namespace zel::actions {

// Calls the stack entry of action `index` (1-based) with one integer per refinement; id 8 (the
// empty slot), id 9 (compare, no language-level action) and ids outside 1-62 raise internal
// `not-done`.
void call_entry(i32 index, const i32* refinements);

// A refinement of a call description: its value, its 1-based position among the callee's
// refinements, the index of its first argument cell and the number of its argument cells.
struct RefinementUse {
  const Cell* value;
  i32 position;
  i32 first;
  i32 count;
};

// Calls a native (native? true, with check? = 1) or an action whose refinements are known only
// now: truthy refinements pass their first argument's index, the others -1 with their argument
// cells set to none!.
void call_with_refinements(i32 index, bool native, i32 refinement_count,
                           const RefinementUse* uses, i32 uses_count);

}  // namespace zel::actions

namespace zel::path {

// Evaluates a path whose elements are known apart (`elements`, n >= 2 cells, the first the
// head): a word head is replaced by its value, each further element selects from the value so
// far through its type's eval-path action; with `set` the value at arguments[0] is stored
// through the last element (owners told of the change as the interpreter tells them). `path`
// names the path in errors. The result goes into arguments[0].
void eval_compiled(bool set, const Cell* path, const Cell* elements, i32 n);

}  // namespace zel::path

namespace zel::natives {

// After an error was caught in a try frame of compiled code, with the error! the last value on
// the stack: with keep? its call words are filled in; an uncaught throw (category and id both
// `throw`) is raised on; any other error becomes the result.
void try_compiled(bool keep);

// Looks the value at arguments[0] up in the cases block at arguments[1]: steps of one cell
// (push?) or two; a match needs the same type and equality. With to-block? the answer is the
// next block! after the match, else the cell after it (the match itself when last). Pushed
// (push?) or copied into arguments[0]; none! without a match. Answers the cell.
Cell* switch_find(bool push, bool to_block);

}  // namespace zel::natives

namespace zel::function {

// When the value is truthy, sets payload 1 of the cell at arguments + index (the refinement is
// true); else writes none! into the n argument cells after it.
void init_refinement(const Cell* value, i32 index, i32 n);

}  // namespace zel::function
