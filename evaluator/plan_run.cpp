// Running one expression through a block plan: the first value of the expression done as the
// walker does it without its decoding (a self-evaluating value, a word's value, a call whose
// word still holds the planned function, a set-word, a paren with its own plan), then the
// walker's infix look-ahead. Anything else, or any failed check, is the walker's.
#include <algorithm>
#include <cstddef>

#include "datatypes/action_entries.h"
#include "datatypes/constants.h"
#include "datatypes/natives.h"
#include "datatypes/typeset.h"
#include "datatypes/word.h"
#include "evaluator/block_plan.h"
#include "evaluator/block_run.h"
#include "evaluator/call_close.h"
#include "evaluator/code_access.h"
#include "evaluator/compiled_support.h"
#include "evaluator/conditional_call.h"
#include "evaluator/infix_fast.h"
#include "evaluator/interpreter.h"
#include "evaluator/literal_blocks.h"
#include "evaluator/native_depth.h"
#include "evaluator/native_frame.h"
#include "evaluator/path_direct.h"
#include "evaluator/pick_plan.h"
#include "evaluator/planned_return.h"
#include "evaluator/straight_call.h"
#include "evaluator/straight_loop.h"
#include "evaluator/straight_program.h"
#include "evaluator/trace_events.h"
#include "evaluator/word_access.h"
#include "evaluator/word_values.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/throw.h"

namespace zel::interpreter::plan {

namespace {

// The paren's own value area leaves its result where a push would put it (push?) or also in
// arguments[0] (chained), so no second area is needed around it. Run as the expression's first
// value, no trace run is active; inside a held run (the common case: a planned block runs it) the
// paren's run needs no hold of its own.
i32 run_paren(Plan& p, Op& op, const Cell& live, i32 pos, bool push) {
  Plan* sub = paren_plan(p, op);
  Cell paren = live;
  const CellRoot paren_root(paren);
  if (running.depth > 0) run_block_nested(paren, !push, sub, false);
  else run_block(paren, !push, sub, false);
  return pos;
}

// The operator's call after its left operand (at `start` when pushed, else in arguments[0]), as
// infix_integer_action makes it for an integer operand, when its right operand is the paren at
// `pos + 1` the plan saw (`+ (fib n - 2)`): the paren runs through its op with no expression
// entry of its own (no trace run is active, the operator takes no look-ahead after its operand).
// Else infix_integer_action's, through the entry.
[[gnu::noinline]] i32 run_operator_paren(Plan& p, Cell action, const Cell* code, i32 pos, i32 end,
                                         bool push, Cell* start) {
  Op* const right = op_at(p, pos + 1);
  const Cell* const paren = cell_at(code, pos + 1);
  if (right == nullptr || right->kind != PAREN || trace::state.trace ||
      !same_cell(paren, &right->source)) {
    return infix_integer_action(action, code, pos, end, push, start, &p);
  }
  Cell held[2] = {action, *cell_at(code, pos)};  // the action and the operator word: one guard
  const CellsRoot held_root(held, 2);
  *start = *(push ? start : stack::arguments());  // the left operand
  stack::record.top = start;
  stack::mark_interp_native(&held[1]);
  stack::record.top = stack::arguments() + 1;
  check_native_depth();  // where the operand's entry would test it
  const Cell live = *paren;
  pos = run_paren(p, *right, live, pos + 2, true);
  if (exiting()) return pos;
  Cell* const args = stack::arguments();
  if (!integer_action_in_place(&held[0], &args[0], &args[1])) {
    finish_infix_action(&held[0], &held[1]);
  }
  if (push) stack::unwind();
  else stack::unwind_last();
  return pos;
}

// A paren the plan saw followed by an operator on integer arithmetic and another paren
// (`(fib n - 1) + (fib n - 2)`): after the first paren, the walker's look-ahead would find the
// in-place step failing on the second and, for an integer left operand, open the operator's
// frame for the evaluated right operand. When the operator word still holds such an operator
// (the action and its kind the plan recorded) with a paren after it, that is done directly;
// else, or with no_infix?, the answer is the position after the first paren, for the look-ahead.
[[gnu::noinline]] i32 run_paren_operator(Plan& p, Op& op, const Cell& live, const Cell* code,
                                         i32 pos, i32 end, bool push, bool no_infix) {
  Cell* const start = stack::record.top;
  pos = run_paren(p, op, live, pos + 1, push);
  if (no_infix || exiting()) return pos;
  end = std::min(end, tail_index(code));
  const Cell* word = cell_at(code, pos);
  if (pos + 1 >= end || type_of(word) != TYPE_WORD || type_of(word + 1) != TYPE_PAREN ||
      trace::tracing_q() || type_of(push ? start : stack::arguments()) != TYPE_INTEGER) {
    return pos;
  }
  const Cell* fn = direct_value(word);
  if (fn == nullptr || fn->header != op.callee.header || fn->data1 != op.callee.data1) return pos;
  if (check_mode && infix_op(code, pos) != fn) {
    report_mismatch("the walker takes another operator", word);
  }
  Cell action = *fn;
  action.header = (action.header >> 16) & kTypeMask;  // the action it wraps
  return run_operator_paren(p, action, code, pos, end, push, start);
}

// A store into the series `node` cannot change the cells a trusted straight run no longer
// compares (Straight::blocks).
bool apart_q(const Straight& s, u32 node) {
  return std::find(s.blocks.begin(), s.blocks.end(), node) == s.blocks.end();
}

// The first field a pure expression read: its load, the object or map it was read from, the
// cell and, for an object, the field (see integer_field). A set-path storing into the
// same field stores over that cell while nothing has allocated since (store_found).
struct FoundField {
  const PureLoad* load = nullptr;
  const Cell* holder = nullptr;
  Cell* value = nullptr;
  field_cache::Field field;
};

// The length a LOAD_LENGTH takes (`length? name`, the word `length?` at `word`) as the action
// takes it, in a cell of its own read at once: null when the walker must call it (the word no
// longer holding the action, a value that is not a series the load reads or its typeset accepts).
// Where the walker's levels of a set-word, an operator and a call could meet a stack's end, it
// runs them, to raise there.
[[gnu::noinline]] const Cell* series_length(const PureLoad& load, const Cell* word) {
  static thread_local Cell length{TYPE_INTEGER, 0, 0, 0};
  // the walker's levels down to the call's check
  if (!native_room_q(4096) || !stack::room_q(3, 8)) return nullptr;
  const Cell* fn = direct_value(word);
  if (fn == nullptr || !same_cell(fn, &load.head)) return nullptr;
  const Cell* v = direct_value(word + 1);
  if (v == nullptr || !length_series_q(type_of(v)) || !typeset::has_q(&load.field, type_of(v))) {
    return nullptr;
  }
  Cell series = *v;  // the action may clamp its index to the tail
  const i32 n = actions::length_q(&series);
  if (n < 0) return nullptr;
  length.data2 = static_cast<u32>(n);
  return &length;
}

// The field a LOAD_FIELD reads, when the path still holds the words it held; noted in `found`
// when the caller asks (for the first one read). A LOAD_LENGTH, which the runs take alike, reads
// its length (series_length).
[[gnu::noinline]] const Cell* load_field(const PureLoad& load, const Cell* path, WordValues& words,
                                         FoundField* found) {
  if (load.kind == LOAD_LENGTH) return series_length(load, path);
  const i32 head = static_cast<i32>(path->data1);
  if (tail_index(path) - head != 2) return nullptr;
  const Cell* cells = cell_at(path, head);
  static_assert(offsetof(PureLoad, field) == offsetof(PureLoad, head) + sizeof(Cell));
  if (!same_cells(cells, &load.head, 2)) return nullptr;  // the copies of both, at once
  const Cell* holder = words.of(cells[0].data1, cells[0].data3);
  if (holder == nullptr) return nullptr;
  field_cache::Field field;
  Cell* value = integer_field(holder, &cells[1], &field);
  if (found != nullptr) *found = FoundField{&load, holder, value, field};
  return value;
}

// Where a run takes the value cells its words reach. FoundCells finds them, each context's values
// once per run. A loop body's straight part (run_straight) is found by ResolvingCells, which notes
// each cell it reads or stores into, in the order it asks; the next run of the same loop, when
// trusted (Straight::owner), runs the part's register list over them (straight_program.h), with
// none of the comparisons of cells that cannot have changed. The cells whose value a run only
// tests (holds: an operator word's op!, if and the exit native, a word after an expression
// holding no operator) are noted apart: when nothing the run or its loop stores into is among
// them, their values cannot change either, and a trusted run takes the tests as passed.
// kFound: every operator word's value is found through the context its operators share
// (PureExpr::operator_node).
struct FoundCells {
  static constexpr bool kFound = true;
  WordValues words;
  [[gnu::always_inline]] const Cell* word(u32 node, u32 slot) { return words.of(node, slot); }
  // The word's value is `value` (null: a value that is no op!).
  [[gnu::always_inline]] bool holds(u32 node, u32 slot, const Cell* value) {
    return held_q(words.of(node, slot), value);
  }
  [[gnu::always_inline]] bool store(const Cell* word, const Cell* value) {
    return assign_direct(word, value);
  }
  // The integer field a LOAD_FIELD reads (load_field).
  [[gnu::always_inline]] const Cell* field(const PureLoad& load, const Cell* path,
                                           FoundField* found) {
    return load_field(load, path, words, found);
  }
  // A set-path of two words (StraightExpr::path) stores as a SET_FIELD op's fallback does.
  [[gnu::always_inline]] bool store_path(const Cell* path, const Cell& value) {
    return store_path_apart(path, value);
  }
  void refuse() {}
  void restart() { words = WordValues{}; }
  void absorb(const Straight*) {}

  [[gnu::always_inline]] static bool held_q(const Cell* v, const Cell* value) {
    if (v == nullptr) return false;
    return value == nullptr ? type_of(v) != TYPE_OP : same_cell(v, value);
  }
};
inline constexpr i32 kMaxTested = 24, kMaxStored = 8;
inline constexpr std::size_t kMaxStraightBlocks = 32;
struct ResolvingCells {
  static constexpr bool kFound = false;
  explicit ResolvingCells(Straight& s) : straight(s) {}
  WordValues words;
  Straight& straight;
  i32 noted = 0;
  bool trustable = true;  // nothing met that a resolved run does not take (a lone value)
  i32 tested_count = 0, stored_count = 0;
  const Cell* tested[kMaxTested];
  const Cell* stored[kMaxStored];
  u32 nodes[kMaxStored];  // the series of each store (0: a frame's values)

  [[gnu::always_inline]] void note(const Cell* v) {
    if (noted < kMaxStraightCells) straight.cells[noted++] = v;
    else trustable = false;
  }
  const Cell* word(u32 node, u32 slot) {
    const Cell* v = words.of(node, slot);
    note(v);
    return v;
  }
  // A cell tested to hold no op! is not noted: no store of the part or of its loop puts an op!
  // there (the part stores integers, logic!, float! and plain values, the loop its counter).
  [[gnu::always_inline]] bool holds(u32 node, u32 slot, const Cell* value) {
    const Cell* v = words.of(node, slot);
    if (value == nullptr) return FoundCells::held_q(v, value);
    test(v);
    return FoundCells::held_q(v, value);
  }
  // A field read by a word (not a map's key a get-word gives): its cell is noted, the holder
  // word's value cell tested (the holder stays the object or map found here, and its field or
  // entry the cell noted: a trusted run neither adds nor removes a field or key).
  // A length (LOAD_LENGTH) is found afresh at every run: the part is never trusted.
  [[gnu::noinline]] const Cell* field(const PureLoad& load, const Cell* path, FoundField* found) {
    if (load.kind == LOAD_LENGTH) refuse();
    const Cell* v = load_field(load, path, words, found);
    if (v == nullptr || type_of(&load.field) != TYPE_WORD) return v;
    note(v);
    test(words.of(load.head.data1, load.head.data3));
    return v;
  }
  // A cell no store of the part or of its loop may change.
  [[gnu::always_inline]] void test(const Cell* v) {
    if (tested_count < kMaxTested) tested[tested_count++] = v;
    else trustable = false;
  }
  // The store of a set-path of two words: a trusted run stores through the path again, finding
  // the holder and the field or entry as this run does (store_path_direct), so the holder word's
  // value cell is tested (the holder stays the object or map found here, the field the cell
  // found here) and the cell stored into, with its series, noted among the stores.
  [[gnu::noinline]] bool store_path(const Cell* path, const Cell& value) {
    const i32 head = static_cast<i32>(path->data1);
    if (tail_index(path) - head != 2) return false;  // edited since it was decoded
    const Cell* holder_cell = direct_value(cell_at(path, head));
    if (holder_cell == nullptr) return false;
    field_cache::Field found;
    const Cell* target = element_cell(holder_cell, cell_at(path, head + 1), &found);
    const u32 series = found.index >= 0 ? found.values : holder_cell->data2;  // a map's entries
    if (target == nullptr || !store_path_direct(path, value)) return false;
    test(holder_cell);
    if (!apart_q(straight, series)) trustable = false;
    add_stored(target, series);
    return true;
  }
  bool store(const Cell* word, const Cell* value) {
    if (!assign_direct(word, value)) return false;
    note(stored_cell(word));
    return true;
  }
  // The cell assign_direct stores into for the word (which it took), noted among the stores
  // (its series checked to be none a trusted run does not compare).
  const Cell* stored_cell(const Cell* word) {
    const Cell* context = context_cell(word->data1);
    const u32 index = word->data3;
    const Cell* cell = nullptr;
    u32 node = 0;
    if (context->header & context::kOnStack) {
      cell = stack::record.bottom + (context->data2 - 1) + index;
    } else {
      node = context->data2;
      cell = arena::as<Cell>(memory::series_of(node)->offset) + index;
      if (!apart_q(straight, node)) trustable = false;
    }
    add_stored(cell, node);
    return cell;
  }
  // A cell stored into and its series (0: a frame's values on the stack), kept side by side: a
  // part calling this one's loop checks each series against its own (absorb).
  void add_stored(const Cell* cell, u32 node) {
    if (stored_count < kMaxStored) {
      nodes[stored_count] = node;
      stored[stored_count++] = cell;
    } else {
      trustable = false;
    }
  }
  void refuse() { trustable = false; }
  void restart() { words = WordValues{}; }

  // What a loop call's inner body part (null: not left trusted) tests and stores, taken as the
  // run's own: its stores checked to lie outside the series this part does not compare, which
  // take in its own (added for the next resolution, this one not trusted).
  void absorb(const Straight* inner) {
    if (inner == nullptr) return refuse();
    for (const Cell* c : inner->trust_tested) {
      if (tested_count < kMaxTested) tested[tested_count++] = c;
      else trustable = false;
    }
    for (std::size_t i = 0; i < inner->trust_stored.size(); ++i) {
      const u32 node = inner->trust_nodes[i];
      if (node != 0 && !apart_q(straight, node)) trustable = false;
      add_stored(inner->trust_stored[i], node);
    }
    for (u32 node : inner->blocks) {
      if (!apart_q(straight, node)) continue;
      if (straight.blocks.size() < kMaxStraightBlocks) straight.blocks.push_back(node);
      trustable = false;
    }
  }
  // Keeps what the run found for a part calling this one's loop (see absorb).
  void keep_trust() const {
    straight.trust_tested.assign(tested, tested + tested_count);
    straight.trust_stored.assign(stored, stored + stored_count);
    straight.trust_nodes.assign(nodes, nodes + stored_count);
  }

  // No cell the run stores into is one whose value the run tests.
  bool tests_hold_q() const {
    for (i32 i = 0; i < tested_count; ++i) {
      for (i32 j = 0; j < stored_count; ++j) {
        if (tested[i] == stored[j]) return false;
      }
    }
    return true;
  }
};
// The cells of a level are their copies; three cells (an operator and its two operands, the
// commonest level) are compared unrolled.
[[gnu::always_inline]] inline bool same_level(const Cell* live, const Cell* copy, i32 length) {
  return length == 3 ? same_cells(live, copy, 3) : same_cells(live, copy, length);
}

// Runs a pure integer expression whose first cell is at `pos`: answers false, having changed
// nothing, when a cell is not its copy, a word no longer holds an integer or its operator, or a
// step does not apply (a zero divisor, an operand that is not an integer: a comparison's logic!
// or the float! of a result leaving 32 bits are taken only as the expression's value). Nothing
// here allocates, so the cell addresses hold throughout.
// pure_value_from is the run once level 0's cells (from `first`) are known to be their copies;
// `found`, when given, receives the first field it reads (see FoundField).
// levels_found finds the bases of the levels from 1 on, each compared with its copies.
[[gnu::always_inline]] inline bool levels_found(const PureExpr& e, const Cell** bases) {
  const PureLevel* levels = e.levels.data();
  const Cell* copies = e.copies.data();
  const std::size_t count = e.levels.size();
  for (std::size_t k = 1; k < count; ++k) {
    const PureLevel& level = levels[k];
    const Cell* paren = bases[level.holder] + level.index;  // compared with its copy
    const SeriesBuffer* buffer = memory::series_of(paren->data2);
    if (buffer->tail - buffer->offset != level.end) return false;  // its cells exactly the level
    bases[k] = arena::as<Cell>(buffer->offset) + paren->data1;
    if (!same_level(bases[k], copies + level.copy, level.length)) return false;
  }
  return true;
}

template <class Cells>
[[gnu::always_inline]] inline bool pure_value_from(const PureExpr& e, const Cell* first,
                                                   Cells& cells, Cell* result, FoundField* found) {
  const Cell* bases[kMaxPureParens + 1];
  bases[0] = first;
  if (!levels_found(e, bases)) return false;
  i32 regs[kMaxPureSteps];
  const Cell* v = nullptr;  // the last operand's cell
  for (const PureLoad& load : e.loads) {
    switch (load.kind) {
      case LOAD_INTEGER:
        v = bases[load.level] + load.index;
        regs[load.reg] = load.value;
        continue;
      case LOAD_WORD:
        v = cells.word(load.node, load.slot);
        if (v == nullptr || type_of(v) != TYPE_INTEGER) return false;
        break;
      case LOAD_LENGTH:  // read as a field is, into a cell of its own (load_field)
      case LOAD_FIELD:   // a trusted run reads it afresh or from the cell noted here (field)
        // integer or null
        v = cells.field(load, bases[load.level] + load.index, found);
        if (v == nullptr) return false;
        found = nullptr;  // the first field is noted
        break;
    }
    regs[load.reg] = static_cast<i32>(v->data2);
  }
  if (e.operators.empty()) {
    cells.refuse();
    *result = *v;  // a lone value (a paren around a word) is delivered as the word holds it
    return true;
  }
  const PureOperator* const last = &e.operators.back();
  Cell other{TYPE_INTEGER, 0, 0, 0};  // a result that is not an integer; a float! leaves payload 1
  // operators' words usually share one context, whose values are then found once
  u32 held = 0;
  const Cell* values = nullptr;
  if constexpr (Cells::kFound) {
    if (e.operator_node != 0) values = cells.words.of(e.operator_node, &held);
  }
  for (const PureOperator& o : e.operators) {
    if (values != nullptr) {
      if (o.slot >= held || !same_cell(values + o.slot, &o.op)) return false;
    } else if (!cells.holds(o.node, o.slot, &o.op)) {
      return false;
    }
    const i32 right = o.literal ? o.value : regs[o.right];
    switch (integer_step(o.infix, regs[o.left], right, &regs[o.left], &other)) {
      case StepResult::integer: continue;
      case StepResult::other:
        if (&o != last) return false;
        *result = other;
        return true;
      default: return false;
    }
  }
  *result = Cell{TYPE_INTEGER, 0, static_cast<u32>(regs[last->left]), 0};
  return true;
}
[[gnu::noinline]] bool run_pure(const PureExpr& e, const Cell* code, i32 pos, i32 end, Cell* result,
                                FoundField* found) {
  const i32 span = e.span;
  if (pos + span > end || pos + span > tail_index(code)) return false;
  const Cell* first = cell_at(code, pos);
  if (!same_level(first, e.copies.data() + e.levels[0].copy, span)) return false;
  FoundCells cells;
  return pure_value_from(e, first, cells, result, found);
}

// An integer operand of a flat expression: its literal, or the integer its word holds.
template <class Cells>
[[gnu::always_inline]] inline bool flat_operand(const PureLoad& load, Cells& cells, i32* n) {
  if (load.kind == LOAD_INTEGER) {
    *n = load.value;
    return true;
  }
  const Cell* v = cells.word(load.node, load.slot);
  if (v == nullptr || type_of(v) != TYPE_INTEGER) return false;
  *n = static_cast<i32>(v->data2);
  return true;
}

// run_pure for a flat expression (see block_plan.h): one operator on two cells of the block.
// flat_value is the run once the three cells are known to be their copies.
template <class Cells>
[[gnu::always_inline]] inline bool flat_value(const PureExpr& e, Cells& cells, Cell* result) {
  const PureOperator& o = e.operators[0];
  i32 a = 0, b = o.value;
  if (!flat_operand(e.loads[o.left], cells, &a)) return false;
  if (!o.literal && !flat_operand(e.loads[o.right], cells, &b)) return false;
  if (!cells.holds(o.node, o.slot, &o.op)) return false;
  i32 r = 0;
  *result = Cell{TYPE_INTEGER, 0, 0, 0};  // a float! leaves payload 1 as it finds it
  switch (integer_step(o.infix, a, b, &r, result)) {
    case StepResult::integer: result->data2 = static_cast<u32>(r); return true;
    case StepResult::other: return true;
    default: return false;
  }
}
[[gnu::noinline]] bool run_flat(const PureExpr& e, const Cell* code, i32 pos, i32 end,
                                Cell* result) {
  if (pos + 3 > end || pos + 3 > tail_index(code)) return false;
  if (!same_cells(cell_at(code, pos), e.copies.data(), 3)) return false;
  FoundCells cells;
  return flat_value(e, cells, result);
}

// pure_value_from out of line, for the straight run.
template <class Cells>
[[gnu::noinline]] bool compared_pure_value(const PureExpr& e, const Cell* first, Cells& cells,
                                           Cell* result) {
  return pure_value_from(e, first, cells, result, nullptr);
}

// The exit branch block at `branch` holds the one word it held.
[[gnu::always_inline]] inline bool exit_branch_holds_q(const StraightExit& exit,
                                                       const Cell* branch) {
  const i32 head = static_cast<i32>(branch->data1);
  return tail_index(branch) - head == 1 && same_cell(cell_at(branch, head), &exit.word);
}

// The value of a VALUE_PICK expression (`pick colours n`, its cells from `first` known to be
// their copies) as a SET_PICK op takes it: false when the walker must evaluate it (the word no
// longer holding the action, an index that is no integer, no block, an unset! value picked).
template <class Cells>
[[gnu::noinline]] bool picked_straight(const Plan& p, const StraightExpr& x, const Cell* first,
                                       Cells& cells, Cell* value) {
  if (!cells.holds(first->data1, first->data3, &p.ops[x.index].callee)) return false;
  const Cell* at = first + 2;
  Cell index = *at;
  if (x.pick_pure) {
    const PureExpr& e = p.pures[x.pick_index];
    if (!(e.flat ? flat_value(e, cells, &index) : compared_pure_value(e, at, cells, &index))) {
      return false;
    }
  } else if (type_of(at) == TYPE_WORD) {
    const Cell* v = cells.word(at->data1, at->data3);
    if (v == nullptr) return false;
    index = *v;
  }
  if (type_of(&index) != TYPE_INTEGER) return false;
  const Cell* picked = picked_value(first + 1, static_cast<i32>(index.data2));
  // an unset! or a function (an op! stored before a word the part tested once would make that
  // word an operator): the walker's pick
  if (picked == nullptr || plain_of(picked) == nullptr) return false;
  *value = *picked;
  return true;
}

// The cells a called function's expression reads (straight_call.h): a word of the function's
// frame is the call's argument in that slot, the literal's own cell or the value cell of the word
// given, found through the run's cells, which also find every other word and test the operators.
template <class Cells>
struct ArgumentCells {
  static constexpr bool kFound = false;
  Cells& cells;
  const Cell* args;  // the call's argument cells, known to be their copies
  u32 frame;         // the function's context node
  [[gnu::always_inline]] const Cell* word(u32 node, u32 slot) {
    if (node != frame) return cells.word(node, slot);
    const Cell* arg = args + slot;
    return type_of(arg) == TYPE_WORD ? cells.word(arg->data1, arg->data3) : arg;
  }
  [[gnu::always_inline]] bool holds(u32 node, u32 slot, const Cell* value) {
    return cells.holds(node, slot, value);
  }
  const Cell* field(const PureLoad&, const Cell*, FoundField*) { return nullptr; }  // none read
  void refuse() { cells.refuse(); }
};

// The value of a VALUE_CALL expression (its cells from the call's word at `first` known to be
// their copies): the function's expression over the arguments, as the walker's call gives it;
// false when the walker must call it (see straight_call.h). The cells are found in the order the
// register list names them: the expression's loads, then the arguments it does not read.
template <class Cells>
[[gnu::noinline]] bool called_straight(const Plan& p, const StraightExpr& x, const Cell* first,
                                       Cells& cells, Cell* value) {
  const StraightCall& c = p.straight.calls[x.index];
  if (!cells.holds(first->data1, first->data3, &c.fn) ||
      (c.returns && !cells.holds(c.return_word.data1, c.return_word.data3, &c.return_fn))) {
    return false;
  }
  const Cell* body = callee_expression(p, c);
  if (body == nullptr || !call_room_q(c)) return false;
  ArgumentCells<Cells> args{cells, first + 1, c.fn.data1};
  if (!pure_value_from(p.pures[c.pure], body, args, value, nullptr)) return false;
  for (u32 k = 0; k < c.arity; ++k) {  // the walker still takes it, an integer for its typeset
    const Cell* arg = first + 1 + k;
    if (!((c.unused >> k) & 1u) || type_of(arg) != TYPE_WORD) continue;
    const Cell* v = cells.word(arg->data1, arg->data3);
    if (v == nullptr || type_of(v) != TYPE_INTEGER) return false;
  }
  return true;
}

// The value of a straight expression (see block_plan.h), its cells known to be their copies:
// false, having changed nothing, when the walker must evaluate it.
template <class Cells>
[[gnu::always_inline]] inline bool straight_value(const Plan& p, const StraightExpr& x,
                                                  const Cell* first, Cells& cells, Cell* value) {
  if (x.value == VALUE_CELL) {
    const Cell* v = first;
    if (type_of(first) == TYPE_WORD) {
      v = cells.word(first->data1, first->data3);
      if (v != nullptr) v = plain_of(v);
    }
    if (v == nullptr) return false;
    *value = *v;  // the walker's lock step may move the context's values
    return true;
  }
  if (x.value == VALUE_PURE) {
    const PureExpr& e = p.pures[x.index];
    return e.flat ? flat_value(e, cells, value) : compared_pure_value(e, first, cells, value);
  }
  if (x.value == VALUE_PICK) return picked_straight(p, x, first, cells, value);
  if (x.value == VALUE_CALL) [[unlikely]] {  // a trusted run takes it from its list
    return called_straight(p, x, first, cells, value);
  }
  // a step: an integer (literal or word), an operator word still holding its op!, an integer
  const Op& op = p.ops[x.index];
  const Cell* left = op.alt == CONST ? first : cells.word(first->data1, first->data3);
  if (!cells.holds(first[1].data1, first[1].data3, &op.callee)) return false;
  const Cell* right =
      type_of(&first[2]) == TYPE_WORD ? cells.word(first[2].data1, first[2].data3) : &first[2];
  if (left == nullptr || type_of(left) != TYPE_INTEGER || right == nullptr ||
      type_of(right) != TYPE_INTEGER) {
    return false;
  }
  if (check_mode) check_step(op, &op.callee, &first[1]);  // the op! the word holds
  *value = Cell{TYPE_INTEGER, 0, 0, 0};  // a float! leaves payload 1 as it finds it
  i32 r = 0;
  switch (integer_step(op.step, static_cast<i32>(left->data2), static_cast<i32>(right->data2), &r,
                       value)) {
    case StepResult::integer: value->data2 = static_cast<u32>(r); return true;
    case StepResult::other: return true;
    default: return false;
  }
}

// An exit expression's `if` word (at `word`) still holds the if native and its branch block (at
// `branch`) still holds one word, holding the exit native, with the loop frame current: the
// walker's call of if would run that branch, whose native would leave the loop.
template <class Cells>
[[gnu::always_inline]] inline bool exit_holds_q(const Plan& p, const StraightExit& exit,
                                                const Cell* word, const Cell* branch,
                                                Cells& cells) {
  if (stack::frame_type(stack::current()) != stack::LOOP || !exit_branch_holds_q(exit, branch)) {
    return false;
  }
  // the branch's word is its copy
  return cells.holds(word->data1, word->data3, &p.ops[exit.op].callee) &&
         cells.holds(exit.word.data1, exit.word.data3, &exit.fn);
}

// The value of the PURE op's expression at `pos` (checked against the walker in check mode);
// false when the walker must evaluate it, the op then taking its cell alone from now on.
// `found`, when given, receives the first field the expression read (see FoundField).
bool pure_value(Plan& p, Op& op, const Cell* code, i32 pos, i32 end, Cell* result,
                FoundField* found = nullptr) {
  const PureExpr& e = p.pures[op.pure];
  if (!(e.flat ? run_flat(e, code, pos, end, result)
               : run_pure(e, code, pos, end, result, found))) {
    op.kind = op.alt;
    return false;
  }
  if (check_mode) check_value(code, pos, e.span, result);
  return true;
}

// True when the walker's look-ahead after a value the plan ran ending before `after` could take
// an operator there: a word holding an op!, or one whose value is not at hand.
bool operator_may_follow(const Cell* code, i32 after, i32 end) {
  if (after >= end || after >= tail_index(code)) return false;
  const Cell* next = cell_at(code, after);
  if (type_of(next) != TYPE_WORD) return false;
  const Cell* v = direct_value(next);
  return v == nullptr || type_of(v) == TYPE_OP;
}

// Stores the value over the field the set-path's value expression read first, when the set-path
// names that field (its two cells are the load's path cells: the same word selecting from the
// same holder) and nothing can have moved it: in check mode the walker's lock step ran in
// between.
[[gnu::always_inline]] inline bool store_over_found(const Cell& path, const FoundField& found,
                                                    const Cell& value) {
  if (found.load == nullptr || check_mode) return false;
  const i32 head = static_cast<i32>(path.data1);
  if (tail_index(&path) - head != 2) return false;
  const Cell* cells = cell_at(&path, head);
  return same_but_line(&cells[0], &found.load->head) &&
         same_but_line(&cells[1], &found.load->field) &&
         store_found(found.holder, found.field, found.value, value);
}

// A SET_FIELD op: the value expression after the set-path at `pos` is pure, so nothing can
// raise and no frame is opened; the value is stored into the field without the walk. -1 when
// the walker must run the set-path: for this run only near a stack's end; from now on (a
// SET_PATH op) when the expression fails, an operator the plan did not see follows it, the store
// is not a plain field store.
[[gnu::noinline]] i32 run_set_field(Plan& p, Op& op, const Cell& live, const Cell* code, i32 pos,
                                    i32 end, bool push) {
  if (!stack::room_q(1, 2)) return -1;  // the walker's frame and two values: it raises there
  Cell value;
  FoundField found;
  if (!pure_value(p, op, code, pos + 1, end, &value, &found)) return -1;
  const i32 after = pos + 1 + p.pures[op.pure].span;
  if (operator_may_follow(code, after, end) ||
      !(store_over_found(live, found, value) || store_path_direct(&live, value))) {
    op.kind = op.alt;
    return -1;
  }
  deliver_untraced(&value, push);
  return after;
}

// A SET_VALUE or SET_PURE op (see block_plan.h): the value taken and stored without the walk.
// -1 when the walker must run the set-word: for good (a SET_WORD op from now on) when the value
// cell is not its copy, the expression fails, an operator the plan did not see follows or the
// word's value cell is not directly at hand; for this run only when the value word holds no
// plain value now. Inline: it is run_expression's own path for these ops.
[[gnu::always_inline]] inline i32 run_set_direct(Plan& p, Op& op, const Cell& live,
                                                 const Cell* code, i32 pos, i32 end, bool push) {
  if (!stack::room_q(1, 2)) return -1;  // the walker's frame and two values: it raises there
  Cell value;
  i32 after = pos + 2;
  if (op.kind == SET_PURE) {
    if (!pure_value(p, op, code, pos + 1, end, &value)) return -1;
    after = pos + 1 + p.pures[op.pure].span;
  } else {
    if (after > end || after > tail_index(code)) return -1;
    const Cell* cell = cell_at(code, pos + 1);
    if (!same_cell(cell, &op.callee)) {
      op.kind = op.alt;
      return -1;
    }
    const Cell* v = type_of(cell) == TYPE_WORD ? plain_value(cell) : cell;
    if (v == nullptr) return -1;
    value = *v;  // the walker's lock step below may move the context's values
    if (check_mode) check_value(code, pos + 1, 1, &value);
  }
  if (operator_may_follow(code, after, end) || !assign_direct(&live, &value)) {
    op.kind = op.alt;
    return -1;
  }
  deliver_untraced(&value, push);
  return after;
}

// A PREDICATE op (see block_plan.h): its answer when the argument is a word holding a plain value
// with no operator after it (which the argument would take), else the planned call.
[[gnu::noinline]] i32 run_predicate(Plan& p, const Op& op, const Cell& live, const Cell* code,
                                    i32 pos, i32 end, bool push) {
  if (!callee_held_q(p, op, &live)) return -1;
  end = std::min(end, tail_index(code));
  const Cell* value = lone_argument(code, pos + 1, end, &p.typesets[op.typesets]);
  if (value == nullptr) return run_call(p, op, code, pos + 1, end, push, &live);
  const Cell answer = type_of(value) == op.pure ? constants::true_value : constants::false_value;
  if (check_mode) check_value(code, pos, 2, &answer);
  deliver_untraced(&answer, push);
  return pos + 2;
}

// A STEP op, a CONST or VALUE_WORD with a recorded step (`j = 1`, `n - 1`): the integer value, the
// operator and its integer right operand done as the walker's in-place step does them, the
// operator word checked to still hold the op! the plan saw. -1, having done nothing, when any of
// that no longer holds (the op then runs as its own kind, the look-ahead taking the operator).
[[gnu::always_inline]] inline i32 run_step(const Op& op, const Cell& live, const Cell* code,
                                           i32 pos, i32 end, Cell* result) {
  if (pos + 2 >= end || pos + 2 >= tail_index(code)) return -1;
  const Cell* left = op.alt == CONST ? &live : direct_value(&live);
  const Cell* word = cell_at(code, pos + 1);
  if (left == nullptr || type_of(left) != TYPE_INTEGER || type_of(word) != TYPE_WORD) return -1;
  const Cell* fn = direct_value(word);
  if (fn == nullptr || !same_cell(fn, &op.callee)) return -1;
  const Cell* right = word + 1;
  if (type_of(right) == TYPE_WORD) right = direct_value(right);
  if (right == nullptr || type_of(right) != TYPE_INTEGER) return -1;
  i32 r = 0;
  switch (integer_step(op.step, static_cast<i32>(left->data2), static_cast<i32>(right->data2), &r,
                       result)) {
    case StepResult::integer: *result = Cell{TYPE_INTEGER, 0, static_cast<u32>(r), 0}; break;
    case StepResult::other: break;
    default: return -1;
  }
  if (check_mode) {
    check_step(op, fn, word);
    check_value(code, pos, 3, result);
  }
  return pos + 3;
}

// The whole expression of a STEP op: the step, then the look-ahead for an operator after it.
// -1, having done nothing, when the step does not apply.
[[gnu::noinline]] i32 run_stepped(Plan& p, const Op& op, const Cell& live, const Cell* code,
                                  i32 pos, i32 end, bool push, Cell* start) {
  Cell result{TYPE_INTEGER, 0, 0, 0};  // a float! result leaves payload 1 as it finds it
  pos = run_step(op, live, code, pos, end, &result);
  if (pos < 0) return -1;
  deliver_untraced(&result, push);
  if (pos < end && pos < tail_index(code) && type_of(cell_at(code, pos)) == TYPE_WORD) {
    return finish_expression(code, pos, end, false, push, start, &p);
  }
  if (!push) stack::keep();
  return pos;
}

[[gnu::always_inline]] inline i32 run_const(const Cell& live, const Cell* code, i32 pos,
                                            bool push) {
  if (check_mode) check_value(code, pos, 1, &live);
  deliver_untraced(&live, push);
  return pos + 1;
}

[[gnu::always_inline]] inline i32 run_value_word(const Cell& live, const Cell* code, i32 pos,
                                                 bool push) {
  const Cell* v = plain_value(&live);
  if (v == nullptr) return -1;
  const Cell value = *v;  // the walker's lock step below may move the context's values
  if (check_mode) check_value(code, pos, 1, &value);
  deliver_untraced(&value, push);
  return pos + 1;
}

// A BLOCKS op (see block_plan.h) whose word `live` holds the native still: its `op.blocks`
// arguments from `pos` on, when they are literal blocks with no operator after the last, pushed
// as the general call pushes them, and the native run in the frame the general call opens for
// it (the function cell below it), an exit thrown across C++ becoming pending as there. -1,
// having done nothing, when they are not, or while tracing (the general call gives the events).
[[gnu::noinline]] i32 run_block_native(const Op& op, const Cell& live, const Cell* code, i32 pos,
                                       i32 end, bool push) {
  if (trace::tracing_q()) return -1;
  const i32 count = op.blocks;
  if (literal_blocks(code, pos, end, count) == nullptr) return -1;
  PlannedNativeFrame frame(op.callee, live);
  for (i32 i = 0; i < count; ++i) stack::push(cell_at(code, pos + i));
  frame.run([&] { natives::entry(static_cast<i32>(op.callee.data1))(false, kNoRefinements); },
            push);
  return pos + count;
}

// A CALL op's call, its word `live` at `pos`: -1 when the word no longer holds the callee.
[[gnu::always_inline]] inline i32 run_call_op(Plan& p, const Op& op, const Cell& live,
                                              const Cell* code, i32 pos, i32 end, bool push) {
  // a word whose value is not at hand (unbound, a context not running) is the walker's
  if (!callee_held_q(p, op, &live)) return -1;
  if (type_of(&op.callee) == TYPE_NATIVE) {  // a return goes without the call's set-up when it can
    const i32 returned = run_return(p, op, code, pos + 1, end);
    if (returned >= 0) return returned;
  }
  return run_call(p, op, code, pos + 1, end, push, &live);
}

i32 run_set_word(Plan& p, const Cell& word, const Cell* code, i32 pos, i32 end, bool push);

// The first value of the expression; -1 when the walker must evaluate the whole expression.
i32 run_first(Plan& p, Op& op, const Cell& live, const Cell* code, i32 pos, i32 end, bool push,
              bool no_infix) {
  switch (op.kind) {
    case CONST: return run_const(live, code, pos, push);
    case VALUE_WORD: return run_value_word(live, code, pos, push);
    case STEP:  // the step did not apply (or no_infix?)
      return op.alt == CONST ? run_const(live, code, pos, push)
                             : run_value_word(live, code, pos, push);
    case GET_WORD: deliver_untraced(word_value(&live), push); return pos + 1;
    case CALL: return run_call_op(p, op, live, code, pos, end, push);
    case CONDITIONAL: {
      if (!callee_held_q(p, op, &live)) return -1;
      const i32 after = run_conditional(p, op, code, pos + 1, end, push, &live);
      return after >= 0 ? after : run_call(p, op, code, pos + 1, end, push, &live);
    }
    case BLOCKS: {
      if (!callee_held_q(p, op, &live)) return -1;
      if (op.pure == kCaseBlocks) {
        const i32 chosen = run_case(op, live, code, pos + 1, end, push);
        if (chosen >= 0) return chosen;
      }
      const i32 after = run_block_native(op, live, code, pos + 1, end, push);
      return after >= 0 ? after : run_call(p, op, code, pos + 1, end, push, &live);
    }
    case MAKE_MAP: {
      if (!callee_held_q(p, op, &live)) return -1;
      return run_make_map(p, op, code, pos + 1, end, push, &live);
    }
    case PICK: return run_pick(p, op, live, code, pos, end, push);
    case LENGTH: return run_length(p, op, live, code, pos, end, push);
    case PREDICATE: return run_predicate(p, op, live, code, pos, end, push);
    case SET_WORD:
    case SET_VALUE:  // as for SET_FIELD
    case SET_PURE:
    case SET_PICK: return run_set_word(p, live, code, pos + 1, end, push);
    case SET_PATH:
    case SET_FIELD:  // run_expression tried the direct store
      return eval_set_path(code, pos + 1, end, live, push, &p);
    case PATH: return eval_path(&live, code, pos + 1, end, {.push = push});
    case PURE: {
      // an operator's right operand is one value, not the expression the plan saw from here
      if (no_infix) return -1;
      Cell result;
      if (!pure_value(p, op, code, pos, end, &result)) return -1;
      deliver_untraced(&result, push);
      return pos + p.pures[op.pure].span;
    }
    case PAREN_OPERATOR: return run_paren_operator(p, op, live, code, pos, end, push, no_infix);
    default: return run_paren(p, op, live, pos + 1, push);
  }
}

// The end of a planned call's expression (a call, a conditional, a native taking blocks) when a
// word follows it (the walker's look-ahead, no trace run being active): the call mostly ends
// before the next call's word, which holds no operator. The argument look-ahead's answer may be
// stale (the call can change the word), so the word is looked up again; holding no operator, the
// look-ahead has nothing to take.
[[gnu::noinline]] i32 finish_after_call(Plan& p, const Cell* code, i32 pos, i32 end, bool push,
                                        Cell* start) {
  const Cell* v = direct_value(cell_at(code, pos));
  if (v == nullptr || type_of(v) == TYPE_OP) {
    return finish_expression(code, pos, end, false, push, start, &p);
  }
  if (!push) stack::keep();
  return pos;
}

// The set-word `word` whose value starts at `pos`, as eval_set_word runs it; a value led by a
// call the plan decoded (`acc: step acc i`) runs through that op with no expression entry of its
// own, its cell being the op's copy (no trace run is active, as for the set-word's entry).
[[gnu::noinline]] i32 run_set_word(Plan& p, const Cell& word, const Cell* code, i32 pos, i32 end,
                                   bool push) {
  Op* const value = op_at(p, pos);
  const Cell* const at = cell_at(code, pos);
  if (value == nullptr || value->kind != CALL || !same_cell(at, &value->source)) {
    return eval_set_word(code, pos, end, word, push, &p);
  }
  stack::mark_interp_native(&word);
  stack::push(&word);
  check_native_depth();  // where the value's entry would test it
  Cell* const start = stack::record.top;
  const Cell live = *at;
  i32 after = run_call_op(p, *value, live, code, pos, end, true);
  if (after < 0) {
    after = eval_expression(code, pos, end, false, true, false);
  } else if (!exiting() && after < end && after < tail_index(code) &&
             type_of(cell_at(code, after)) == TYPE_WORD) {
    after = finish_after_call(p, code, after, end, true, start);
  }
  if (exiting()) return after;
  finish_set_word<false>(push);
  return after;
}

// The walker's evaluation of the expression at `pos`, whose op did not run it. A word that came
// to hold a function after the plan was made (its op a VALUE_WORD) is decoded again as the call
// once the walker's call has made the function's layout: the next run takes the planned call.
[[gnu::noinline]] i32 walk_expression(Plan& p, Op& op, const Cell* code, i32 pos, i32 end,
                                      bool no_infix, bool push) {
  const bool value_word = op.kind == VALUE_WORD;
  const i32 after = eval_expression(code, pos, end, no_infix, push, false);
  if (value_word && pos < tail_index(code)) {
    const Cell* const at = cell_at(code, pos);  // the walker may have changed the block
    if (same_cell(at, &op.source)) redecode_call(p, op, at);
  }
  return after;
}

// A set-word or set-path op, which needs a value after it.
bool needs_value_q(u8 kind) {
  constexpr u32 kSets =
      1u << SET_WORD | 1u << SET_PATH | 1u << SET_VALUE | 1u << SET_PURE | 1u << SET_PICK;
  return (kSets >> kind) & 1u;
}

}  // namespace

void check_value(const Cell* code, i32 pos, i32 span, const Cell* planned) {
  const i32 after = eval_expression(code, pos, pos + span, span == 1, true, false);
  const Cell walked = *stack::get_top();
  stack::pop(1);
  // a logic! is its header and truth: a comparison done in place by an action leaves the rest
  // of the cell as it was
  const bool same = type_of(&walked) == TYPE_LOGIC
                        ? walked.header == planned->header && walked.data1 == planned->data1
                        : same_cell(&walked, planned);
  if (after != pos + span || !same) {
    report_mismatch("the walker answers another value", cell_at(code, pos));
  }
}

bool pure_value_at(Plan& p, Op& op, const Cell* code, i32 pos, i32 end, Cell* result) {
  return pure_value(p, op, code, pos, end, result);
}

bool step_value_at(const Op& op, const Cell* code, i32 pos, i32 end, Cell* result) {
  const Cell* at = cell_at(code, pos);
  *result = Cell{TYPE_INTEGER, 0, 0, 0};  // a float! result leaves payload 1 as it finds it
  return same_cell(at, &op.source) && run_step(op, *at, code, pos, end, result) >= 0;
}

bool operator_after_q(const Cell* code, i32 after, i32 end) {
  return operator_may_follow(code, after, end);
}

namespace {

// A loop call of the part (straight_loop.h), its cells known to be their copies, in a run that
// does not trust the part: its word checked to hold the native and the word after it, if any,
// to hold no operator (which would take the block), then called with a new owner number for its
// inner body; what the inner body's part tests and stores is taken as the run's own.
template <class Cells>
[[gnu::always_inline]] inline LoopRun straight_loop_expr(Plan& p, const StraightExpr& x,
                                                         const Cell* code, i32 head,
                                                         const Cell* base, Cells& cells) {
  const Op& op = p.ops[x.index];
  const Cell* word = base + x.value_at;
  if (!cells.holds(word->data1, word->data3, &op.callee)) return LOOP_NOT_RUN;
  if (x.word_after) {
    const Cell* next = base + x.after;
    if (!cells.holds(next->data1, next->data3, nullptr)) return LOOP_NOT_RUN;
  }
  if (check_mode) check_call(p, op, word);
  u64& owner = p.straight.loop_owners[x.loop];
  owner = ++straight_owners;
  const Straight* inner = nullptr;
  const LoopRun r = call_straight_loop(p, x, code, head, owner, &inner);
  if (r == LOOP_WHOLE) cells.absorb(inner);
  return r;
}

// The straight part's expressions run through `cells`, the block's cells from `head` known to
// be their copies: the position of the first expression not run, or, `left` set, of the one
// after the exit taken.
template <class Cells>
[[gnu::always_inline]] inline i32 straight_exprs(Plan& p, const Cell* code, i32 head, Cells& cells,
                                                 bool* left) {
  const Straight& s = p.straight;
  const Cell* base = cell_at(code, head);
  i32 done = head;
  // nothing here allocates: the contexts' values stay where they are (save for the lock step)
  for (const StraightExpr& x : s.exprs) {
    const Cell* first = base + x.value_at;
    if (x.value == VALUE_LOOP) {
      const LoopRun r = straight_loop_expr(p, x, code, head, base, cells);
      if (r == LOOP_NOT_RUN) break;
      done = head + x.after;
      if (r != LOOP_WHOLE) {
        note_loop_stop(p.straight);
        return done;
      }
      if (check_mode) {
        base = cell_at(code, head);
        cells.restart();
      }
      continue;
    }
    Cell value;
    if (!straight_value(p, x, first, cells, &value)) break;
    if (x.word_after) {  // the word is one of the copies: its binding is known
      const Cell* next = base + x.after;
      if (!cells.holds(next->data1, next->data3, nullptr)) break;
    }
    // an exit's value cells end before its branch, the other expressions' at `after`
    const i32 value_end = x.after - x.exit;
    if (x.exit && !exit_holds_q(p, s.exits[x.exit_index], first - 1, base + value_end, cells))
      break;
    if (check_mode) {
      check_value(code, head + x.value_at, value_end - x.value_at, &value);
      base = cell_at(code, head);
      cells.restart();
    }
    if (x.exit) {
      done = head + x.after;
      if (natives::true_q(&value)) {
        leave_loop(p, s.exits[x.exit_index]);
        *left = true;
        return done;
      }
      stack::set_last_keep(&constants::none_value);
      continue;
    }
    if (x.set && !(x.path ? cells.store_path(first - 1, value) : cells.store(first - 1, &value))) {
      break;
    }
    stack::set_last_keep(&value);
    done = head + x.after;
  }
  return done;
}

// A pure expression's levels from `first` and the paths its fields are read through (whose
// copies a trusted run reads them by) are still its copies.
bool pure_same_q(const PureExpr& e, const Cell* first) {
  const Cell* bases[kMaxPureParens + 1] = {first};
  if (!levels_found(e, bases)) return false;
  for (const PureLoad& load : e.loads) {
    if (load.kind != LOAD_FIELD) continue;
    const Cell* path = bases[load.level] + load.index;
    const i32 head = static_cast<i32>(path->data1);
    if (tail_index(path) - head != 2 || !same_cells(cell_at(path, head), &load.head, 2)) {
      return false;
    }
  }
  return true;
}

// The word at `word` still calls the function of `c` through its body's expression as copied.
bool callee_same_q(const Plan& p, const StraightCall& c, const Cell* word) {
  const Cell* fn = direct_value(word);
  const Cell* body = fn != nullptr && same_cell(fn, &c.fn) ? callee_expression(p, c) : nullptr;
  if (body == nullptr || !pure_same_q(p.pures[c.pure], body)) return false;
  if (!c.returns) return true;
  const Cell* native = direct_value(&c.return_word);
  return native != nullptr && same_cell(native, &c.return_fn);
}

}  // namespace

void check_trusted(const Plan& p, const Cell* code, i32 head) {
  const Straight& s = p.straight;
  const Cell* base = cell_at(code, head);
  bool same = same_cells(base, s.copies.data(), static_cast<i32>(s.copies.size()));
  for (const StraightExpr& x : s.exprs) {
    if (!same) break;
    if (x.value == VALUE_PURE) same = pure_same_q(p.pures[x.index], base + x.value_at);
    if (x.value == VALUE_PICK && x.pick_pure) {
      same = pure_same_q(p.pures[x.pick_index], base + x.value_at + 2);
    }
    if (x.exit && same) same = exit_branch_holds_q(s.exits[x.exit_index], base + x.after - 1);
    if (x.value == VALUE_CALL && same) {
      same = callee_same_q(p, s.calls[x.index], base + x.value_at);
    }
  }
  if (!same) report_mismatch("a trusted straight part changed", base);
}

namespace {

// The part's register list is made (at the first run that resolves it): false when the list
// cannot hold the part, which is then never trusted.
bool program_q(Plan& p, i32 noted) {
  Straight& s = p.straight;
  if (s.program_state == 0) s.program_state = compile_straight(p, noted) ? 1 : -1;
  return s.program_state > 0;
}

// After a run that stopped at `done`, short of its end: a check that failed may well fail again,
// the walker's part from now on.
[[gnu::noinline]] i32 give_up(Straight& s, i32 done) {
  s.copies.clear();
  s.end = 0;
  return done;
}

// Whether the run stopped after a loop call (straight_loop.h), the note taken: every run that
// notes it answers it before it returns.
bool loop_stopped_q(Straight& s) {
  const bool stopped = s.loop_stopped;
  s.loop_stopped = false;
  return stopped;
}

}  // namespace

i32 run_straight(Plan& p, const Cell* code, i32 head, i32 end, u64 owner, const Cell* written,
                 const LoopAgain* again) {
  Straight& s = p.straight;
  const bool trusted = owner != 0 && s.owner == owner;
  s.owner = 0;  // trusted again only when this run resolves it whole
  bool left = false;
  i32 done = head;
  // A trusted run starts where the run before it started, in the same C++ level, frame and value
  // area, over the same cells: the tests below hold as they held then.
  if (trusted) {
    if (check_mode) check_trusted(p, code, head);
    done = run_program(p, code, head, &left, again);
    if (done == head + s.end && !left) {
      s.owner = owner;
      return done;
    }
    if (loop_stopped_q(s)) return done;  // even at the part's end: other code ran
    if (left) s.owner = owner;
    return left ? done : give_up(s, done);
  }
  const i32 count = static_cast<i32>(s.copies.size());
  // Where the walker could raise a stack overflow (the frames and values of a set-word or of
  // `if` and its exit, a C++ level near the limit, with a margin for the levels it would take),
  // it runs the expressions.
  if (count == 0 || head + count > end || !native_room_q() ||
      stack::record.ctop + 2 >= stack::record.cend || stack::record.top + 8 >= stack::record.end) {
    return head;
  }
  if (!same_cells(cell_at(code, head), s.copies.data(), count)) return give_up(s, done);
  if (owner == 0 || head + s.end != end) {  // no trust to be had: the cells are only found
    FoundCells cells;
    done = straight_exprs(p, code, head, cells, &left);
  } else {
    if (s.cells.empty()) s.cells.resize(kMaxStraightCells);
    s.keys.clear();  // the runs it may trust find them anew
    ResolvingCells cells(s);
    done = straight_exprs(p, code, head, cells, &left);
    if (loop_stopped_q(s)) return done;
    if (written != nullptr) cells.stored_cell(written);  // the loop's store, as the run's
    // an exit taken at the part's end has found every cell: trusted for a loop call handing
    // its owner to the next call (straight_loop.h)
    if (done == end && cells.trustable && cells.tests_hold_q() && program_q(p, cells.noted)) {
      s.owner = owner;
      cells.keep_trust();
    }
  }
  if (left || loop_stopped_q(s)) return done;
  return done != head + s.end ? give_up(s, done) : done;
}

i32 push_pure(Plan& p, Op& op, const Cell* code, i32 pos, i32 end) {
  Cell result;
  if (!pure_value(p, op, code, pos, end, &result)) return -1;
  stack::push(&result);
  pos += p.pures[op.pure].span;
  // the walker's look-ahead would chain an operator the plan did not see
  if (pos < end && pos < tail_index(code) && type_of(cell_at(code, pos)) == TYPE_WORD) {
    return eval_infix_pushed(code, pos, end);
  }
  return pos;
}

i32 run_expression(Plan& p, const Cell* code, i32 pos, i32 end, bool no_infix, bool push) {
  Op* op = op_at(p, pos);
  const Cell* at = cell_at(code, pos);
  if (op == nullptr || op->kind == WALK || trace::state.trace || !same_cell(at, &op->source) ||
      (pos + 1 >= end && needs_value_q(op->kind))) {
    return eval_expression(code, pos, end, no_infix, push, false);
  }
  check_native_depth();
  Cell* const start = stack::record.top;
  const Cell live = *at;
  // a stored value or a step ends the expression without run_first: nothing ran to exit
  if (op->kind >= SET_VALUE) {
    const i32 stored = run_set_direct(p, *op, live, code, pos, end, push);
    if (stored >= 0) return stored;
  } else if (op->kind >= SET_FIELD) {
    const i32 stored = op->kind == SET_FIELD ? run_set_field(p, *op, live, code, pos, end, push)
                                             : run_set_pick(p, *op, live, code, pos, end, push);
    if (stored >= 0) return stored;
  } else if (op->kind == STEP && !no_infix) {
    const i32 stepped = run_stepped(p, *op, live, code, pos, end, push, start);
    if (stepped >= 0) return stepped;
  }
  const i32 after = run_first(p, *op, live, code, pos, end, push, no_infix);
  if (after < 0) return walk_expression(p, *op, code, pos, end, no_infix, push);
  pos = after;
  if (exiting()) return pos;
  // only a word can be an operator; past the tail the look-ahead finds nothing either
  const bool word_follows =
      pos < end && pos < tail_index(code) && type_of(cell_at(code, pos)) == TYPE_WORD;
  if (!no_infix && word_follows) {
    constexpr u32 kCalls = 1u << CALL | 1u << CONDITIONAL | 1u << BLOCKS | 1u << MAKE_MAP;
    return (kCalls >> op->kind) & 1u ? finish_after_call(p, code, pos, end, push, start)
                                     : finish_expression(code, pos, end, false, push, start, &p);
  }
  if (!push) stack::keep();  // no trace run is active: no event
  return pos;
}

}  // namespace zel::interpreter::plan
