// The plan table (keyed by the block's node and index, emptied at each collection), the
// decoding of a block into its plan and the check mode's comparison.
#include "evaluator/block_plan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "datatypes/actions.h"
#include "datatypes/context.h"
#include "datatypes/field_cache.h"
#include "datatypes/function.h"
#include "datatypes/map.h"
#include "datatypes/natives.h"
#include "datatypes/typeset.h"
#include "evaluator/code_access.h"
#include "evaluator/conditional_call.h"
#include "evaluator/infix_fast.h"
#include "evaluator/interpreter.h"
#include "evaluator/native_entries.h"
#include "evaluator/path_direct.h"
#include "evaluator/routine_code.h"
#include "evaluator/spec_layout.h"
#include "evaluator/straight_loop.h"
#include "evaluator/word_access.h"
#include "runtime/collector.h"

namespace zel::interpreter::plan {

bool check_mode = false;

namespace {

// The slots, the plans dropped while one was running, and which slots hold a key.
struct Table {
  Slots slots;
  std::vector<u32> used;
  std::vector<std::unique_ptr<Plan>> dropped;
};

Table& table() {
  static Table* t = new Table();  // lives as long as the process, like the arena
  return *t;
}

void drop(Slot& s) {
  if (s.plan) {
    table().dropped.push_back(std::move(s.plan));
    running.dropped = true;
  }
  s.node = 0;
  s.seen = 0;
}

void drop_all() {
  Table& t = table();
  for (const u32 i : t.used) drop(t.slots.slot[i]);
  t.used.clear();
}

// The function (a native, action, routine or function) a word holds when the plan may call it
// directly (its layout already built, its
// arguments the leading layout entries), else null. Reads without raising.
const Cell* plannable_callee(const Cell* word) {
  const Cell* v = direct_value(word);
  if (v == nullptr) return nullptr;
  const u32 t = type_of(v);
  if (t != TYPE_FUNCTION && t != TYPE_ROUTINE && !native_like_q(t)) return nullptr;
  const Cell* layout = more_cell(v, 1);
  if (type_of(layout) != TYPE_BLOCK || !plan_direct_q(layout->data3)) return nullptr;
  if (plan_arity(layout->data3) > kMaxArgs) return nullptr;
  return v;
}

bool accepts_all_q(const Cell* typeset) {
  for (u32 t = TYPE_DATATYPE; t < TYPE_COUNT; ++t) {
    if (!typeset::has_q(typeset, t)) return false;
  }
  return true;
}

// The 1-based id of the action named `name` in the action table.
constexpr u32 action_id(std::string_view name) {
  u32 id = 0;
#define ZEL_ACTION_ID(action, type) \
  ++id;                             \
  if (name == #action) return id;
  ZEL_ACTION_ENTRIES(ZEL_ACTION_ID)
#undef ZEL_ACTION_ID
  return 0;
}
constexpr u32 kPickAction = action_id("pick");
constexpr u32 kLengthAction = action_id("length_q");
constexpr u32 kMakeAction = action_id("make");

// True for the action pick (a function of the plannable kinds, or null).
bool pick_q(const Cell* fn) {
  return fn != nullptr && type_of(fn) == TYPE_ACTION && fn->data1 == kPickAction;
}

// True for the action length? (any value, or null).
bool length_q(const Cell* fn) {
  return fn != nullptr && type_of(fn) == TYPE_ACTION && fn->data1 == kLengthAction;
}

void decode_call(Plan& p, Op& op, const Cell* fn) {
  const Cell* layout = more_cell(fn, 1);
  const i32 arity = plan_arity(layout->data3);
  op.kind = CALL;
  op.callee = *fn;
  op.arity = static_cast<u8>(arity);
  op.blocks = static_cast<u8>(literal_block_args(fn));
  op.locals = static_cast<u8>(plan_locals(layout->data3));
  op.typesets = static_cast<u32>(p.typesets.size());
  const Cell* ts = cells_of(layout);  // the typesets lead the layout
  for (i32 i = 0; i < arity; ++i) {
    p.typesets.push_back(ts[i]);
    if (!accepts_all_q(&ts[i])) op.checked |= static_cast<u8>(1u << i);
  }
  if (type_of(fn) == TYPE_ROUTINE && arity == 1) {
    const auto index = static_cast<i32>(function::more(fn, function::CODE)->data2);
    const i32 type = routines::predicate_datatype_at(index);
    if (type >= 0) {
      op.kind = PREDICATE;
      op.pure = static_cast<u32>(type);
    }
  }
  if (const Conditional which = conditional_of(op); which != NOT_ONE) {
    op.kind = CONDITIONAL;
    op.pure = which;
  }
  if (type_of(fn) == TYPE_NATIVE && op.blocks > 0 && op.arity == op.blocks) {
    op.kind = BLOCKS;
    // op.pure may still hold what an earlier decoding of this cell set (a pure expression's
    // index): only case's own call may keep the mark
    op.pure = natives::entry(static_cast<i32>(fn->data1)) == &natives::case_star ? kCaseBlocks : 0;
  }
  if (pick_q(fn)) op.kind = PICK;
  if (type_of(fn) == TYPE_ACTION && fn->data1 == kLengthAction) op.kind = LENGTH;
  if (type_of(fn) == TYPE_ACTION && fn->data1 == kMakeAction && arity == 2) op.kind = MAKE_MAP;
}

bool self_evaluating_q(u32 type) {
  switch (type) {
    case TYPE_PAREN:
    case TYPE_SET_WORD:
    case TYPE_SET_PATH:
    case TYPE_GET_WORD:
    case TYPE_LIT_WORD:
    case TYPE_WORD:
    case TYPE_PATH:
    case TYPE_GET_PATH:
    case TYPE_LIT_PATH:
    case TYPE_OP:
    case TYPE_FUNCTION:
    case TYPE_ROUTINE:
    case TYPE_NATIVE:
    case TYPE_ACTION:
    case TYPE_ISSUE: return false;
    default: return true;
  }
}

}  // namespace

const Cell* field_of(const Cell* path) {
  const i32 head = static_cast<i32>(path->data1);
  if (tail_index(path) - head != 2) return nullptr;
  const Cell* holder = direct_holder(path, head, head + 2);
  return holder != nullptr ? integer_field(holder, cell_at(path, head + 1)) : nullptr;
}

namespace {

// Decodes a pure integer expression (see block_plan.h) from cells[i] on, before `end`, at the
// given level into its loads and operators; answers the index after it, or -1 when the cells do
// not form one. An operand is a register, or an integer literal not loaded yet (an operator takes
// one as its right operand directly). `lengths`: a set-word's value, which may take a series'
// length.
class PureDecoder {
 public:
  explicit PureDecoder(PureExpr& e, bool lengths = false) : e_(e), lengths_(lengths) {}
  // A function body's expression: a word bound to the context `node` by a slot below `arity` is
  // an argument, an integer when run; no field is read.
  PureDecoder(PureExpr& e, u32 node, u32 arity) : e_(e), args_node_(node), arity_(arity) {}

  // The whole expression at `cells`: level 0 and its copies recorded once its span is known.
  i32 top(const Cell* cells, i32 end) {
    e_.levels.push_back(PureLevel{});
    const i32 span = expression(cells, 0, 0, end);
    // a length alone is the walker's call as fast: kept only with an operator
    if (span <= 0 || (e_.length && e_.operators.empty())) return -1;
    e_.levels[0] = PureLevel{0, 0, span, static_cast<u32>(e_.copies.size())};
    e_.copies.insert(e_.copies.end(), cells, cells + span);
    if (e_.operators.empty()) load(operands_.back());  // one operand alone is delivered as loaded
    e_.flat = e_.levels.size() == 1 && e_.operators.size() == 1 && !e_.field && !e_.length;
    if (!e_.operators.empty()) e_.operator_node = e_.operators[0].node;
    for (const PureOperator& o : e_.operators) {
      if (o.node != e_.operator_node) e_.operator_node = 0;
    }
    return span;
  }

 private:
  struct Operand {
    i32 reg;  // -1: the literal below, not loaded
    const Cell* cell;
    u8 level;
    u16 index;
  };

  i32 expression(const Cell* cells, u8 level, i32 i, i32 end) {
    i = term(cells, level, i, end);
    while (i >= 0 && i < end) {
      const Cell* word = cells + i;
      // a word of the function's frame holds its argument, whatever a running call holds there
      const bool argument = args_node_ != 0 && word->data1 == args_node_;
      const Cell* op = type_of(word) == TYPE_WORD && !argument ? direct_value(word) : nullptr;
      if (op == nullptr || type_of(op) != TYPE_OP) break;
      if (!infix_fast_op_q(op)) return -1;
      const i32 next = term(cells, level, i + 1, end);
      if (next < 0) return -1;
      const Operand right = operands_.back();
      operands_.pop_back();
      const u8 left = load(operands_.back());
      PureOperator o{infix_step(op), left, 0, right.reg < 0, 0, word->data1, word->data3, *op};
      if (o.literal) o.value = static_cast<i32>(right.cell->data2);
      else o.right = static_cast<u8>(right.reg);
      e_.operators.push_back(o);
      ++steps_;
      i = next;
    }
    return i;
  }

  i32 term(const Cell* cells, u8 level, i32 i, i32 end) {
    if (i >= end || steps_ >= kMaxPureSteps) return -1;
    const Cell* c = cells + i;
    const auto index = static_cast<u16>(i);
    ++steps_;
    switch (type_of(c)) {
      case TYPE_INTEGER: operands_.push_back(Operand{-1, c, level, index}); return i + 1;
      case TYPE_WORD: {
        if (args_node_ != 0 && c->data1 == args_node_) {
          if (c->data3 >= arity_) return -1;  // a word of the frame that is no argument
          add(PureLoad{LOAD_WORD, 0, level, index, 0, c->data1, c->data3, {}, {}});
          return i + 1;
        }
        const Cell* v = direct_value(c);
        if (lengths_ && length_q(v)) return length_term(cells, level, i, end);
        if (v == nullptr || type_of(v) != TYPE_INTEGER) return -1;
        add(PureLoad{LOAD_WORD, 0, level, index, 0, c->data1, c->data3, {}, {}});
        return i + 1;
      }
      case TYPE_PATH: {
        if (args_node_ != 0 || field_of(c) == nullptr) return -1;
        const Cell* path = cell_at(c, static_cast<i32>(c->data1));
        add(PureLoad{LOAD_FIELD, 0, level, index, 0, 0, 0, path[0], path[1]});
        e_.field = true;
        return i + 1;
      }
      case TYPE_PAREN: {
        if (e_.levels.size() > static_cast<std::size_t>(kMaxPureParens)) return -1;
        const i32 head = static_cast<i32>(c->data1);
        const i32 length = tail_index(c) - head;
        if (length <= 0) return -1;
        const Cell* inner = cells_of(c) + head;
        const auto tail = static_cast<u32>((head + length) * static_cast<i32>(sizeof(Cell)));
        e_.levels.push_back(
            PureLevel{level, index, length, static_cast<u32>(e_.copies.size()), tail});
        e_.copies.insert(e_.copies.end(), inner, inner + length);
        const auto at = static_cast<u8>(e_.levels.size() - 1);
        return expression(inner, at, 0, length) == length ? i + 1 : -1;
      }
      default: return -1;
    }
  }

  // `length? name` at cells[i]: the word holding that action (its layout built), the argument a
  // word now holding a series it takes without the walk, and no operator after it, which the
  // call's argument would take.
  i32 length_term(const Cell* cells, u8 level, i32 i, i32 end) {
    const Cell* word = cells + i;
    const Cell* fn = plannable_callee(word);
    if (fn == nullptr || i + 1 >= end || type_of(word + 1) != TYPE_WORD) return -1;
    const Cell* series = direct_value(word + 1);
    const Cell* typeset = cells_of(more_cell(fn, 1));  // the argument's, leading the layout
    if (series == nullptr || !length_series_q(type_of(series)) ||
        !typeset::has_q(typeset, type_of(series))) {
      return -1;
    }
    if (i + 2 < end && type_of(word + 2) == TYPE_WORD) {
      const Cell* next = direct_value(word + 2);
      if (next != nullptr && type_of(next) == TYPE_OP) return -1;
    }
    ++steps_;
    add(PureLoad{LOAD_LENGTH, 0, level, static_cast<u16>(i), 0, word->data1, word->data3, *fn,
                 *typeset});
    e_.length = true;
    return i + 2;
  }

  void add(PureLoad load) {
    load.reg = static_cast<u8>(e_.loads.size());
    e_.loads.push_back(load);
    operands_.push_back(Operand{load.reg, nullptr, load.level, load.index});
  }

  // The operand's register, a literal being loaded into one.
  u8 load(Operand& o) {
    if (o.reg < 0) {
      const auto value = static_cast<i32>(o.cell->data2);
      o.reg = static_cast<i32>(e_.loads.size());
      e_.loads.push_back(
          PureLoad{LOAD_INTEGER, static_cast<u8>(o.reg), o.level, o.index, value, 0, 0, {}, {}});
    }
    return static_cast<u8>(o.reg);
  }

  PureExpr& e_;
  bool lengths_ = false;
  std::vector<Operand> operands_;
  i32 steps_ = 0;
  u32 args_node_ = 0;  // 0: no arguments
  u32 arity_ = 0;
};

// Makes `op` a `kind` op running the pure expression `e` of `span` cells, its own kind the
// alternative.
void add_pure(Plan& p, Op& op, Kind kind, PureExpr&& e, i32 span) {
  e.span = span;
  op.alt = op.kind;
  op.kind = kind;
  op.pure = static_cast<u32>(p.pures.size());
  p.pures.push_back(std::move(e));
}

// The pure expression starting at `pos`, kept when it has at least one operator.
void decode_pure(Plan& p, Op& op, const Cell* code, i32 pos, i32 end) {
  if (end - pos > 0xFFFF) end = pos + 0xFFFF;
  PureExpr e;
  const i32 span = PureDecoder(e).top(cell_at(code, pos), end - pos);
  // without a paren or a field the walker's in-place operators do as well
  const bool worth = e.levels.size() > 1 || e.field;
  // a field path alone is read as fast by the path evaluation
  if (span <= 0 || !worth || (op.kind == PATH && span == 1)) return;
  add_pure(p, op, PURE, std::move(e), span);
}

// An integer operand as the in-place infix step takes it: an integer literal or a word holding
// an integer.
bool integer_operand_q(const Cell* c) {
  if (type_of(c) == TYPE_INTEGER) return true;
  if (type_of(c) != TYPE_WORD) return false;
  const Cell* v = direct_value(c);
  return v != nullptr && type_of(v) == TYPE_INTEGER;
}

// Records the step of `left op right` starting at ops[i] when the operator is one the in-place
// infix step does and both operands are integers now.
void decode_step(Plan& p, std::size_t i) {
  if (i + 2 >= p.ops.size()) return;
  Op& left = p.ops[i];
  Op& word = p.ops[i + 1];
  if ((left.kind != CONST && left.kind != VALUE_WORD) || word.kind != VALUE_WORD ||
      !integer_operand_q(&left.source) || !integer_operand_q(&p.ops[i + 2].source)) {
    return;
  }
  const Cell* op = direct_value(&word.source);
  if (op == nullptr || type_of(op) != TYPE_OP) return;
  left.step = infix_step(op);
  if (left.step.kind == InfixStep::none) return;
  left.callee = *op;
  left.alt = left.kind;
  left.kind = STEP;
}

// A set-path of words (`point/x:`; a map's key may be a get-word: `counts/:colour:`), followed
// by a pure expression of any length (`point/x + 1`, `i`): the two run as one op.
void decode_set_field(Plan& p, Op& op, const Cell* code, i32 pos, i32 end) {
  if (!direct_set_path_q(&op.source) || pos + 1 >= end) return;
  if (end - pos > 0xFFFF) end = pos + 0xFFFF;
  PureExpr e;
  const i32 span = PureDecoder(e).top(cell_at(code, pos + 1), end - pos - 1);
  if (span > 0) add_pure(p, op, SET_FIELD, std::move(e), span);
}

// A set-word followed by a pure expression with an operator, a paren or a field (`j: j + 1`),
// which runs as a SET_PURE op, or by one cell that is a self-evaluating value or a word now
// holding a plain value (`j: 0`, `a: i`), which runs as a SET_VALUE op.
void decode_set_word(Plan& p, Op& op, const Cell* code, i32 pos, i32 end) {
  if (pos + 1 >= end) return;
  if (end - pos > 0xFFFF) end = pos + 0xFFFF;
  const Cell* value = cell_at(code, pos + 1);
  PureExpr e;
  const i32 span = PureDecoder(e, true).top(value, end - pos - 1);
  if (span > 0 && (!e.operators.empty() || e.levels.size() > 1 || e.field)) {
    add_pure(p, op, SET_PURE, std::move(e), span);
    return;
  }
  const u32 t = type_of(value);
  if (t == TYPE_WORD && pick_q(plannable_callee(value))) {
    op.alt = op.kind;
    op.kind = SET_PICK;
    return;
  }
  if ((self_evaluating_q(t) && t != TYPE_UNSET) ||
      (t == TYPE_WORD && plain_value(value) != nullptr)) {
    op.alt = op.kind;
    op.kind = SET_VALUE;
    op.callee = *value;
  }
}

// Marks the paren at ops[i] when an operator on integer arithmetic and a paren follow it,
// recording the op!: its run then takes the operator without the look-ahead's decoding.
void decode_paren_operator(Plan& p, std::size_t i) {
  if (i + 2 >= p.ops.size() || p.ops[i].kind != PAREN || p.ops[i + 1].kind != VALUE_WORD ||
      type_of(&p.ops[i + 2].source) != TYPE_PAREN) {
    return;
  }
  const Cell* op = direct_value(&p.ops[i + 1].source);
  if (op == nullptr || type_of(op) != TYPE_OP) return;
  Cell fn = *op;
  fn.header = (fn.header >> 16) & kTypeMask;  // the action it wraps
  if (!integer_action_q(&fn)) return;
  p.ops[i].kind = PAREN_OPERATOR;
  p.ops[i].callee = *op;
}

// The exit of a branch block holding the one word `break` or `continue` (as their natives): its
// code, word and native; false for any other block.
bool exit_branch(const Cell* branch, StraightExit& exit) {
  const i32 head = static_cast<i32>(branch->data1);
  if (tail_index(branch) - head != 1) return false;
  const Cell* word = cell_at(branch, head);
  if (type_of(word) != TYPE_WORD) return false;
  const Cell* fn = direct_value(word);
  if (fn == nullptr || type_of(fn) != TYPE_NATIVE) return false;
  const natives::Entry e = natives::entry(static_cast<i32>(fn->data1));
  if (e != &natives::break_star && e != &natives::continue_star) return false;
  exit.code = e == &natives::break_star ? stack::kBreak : stack::kContinue;
  exit.word = *word;
  exit.fn = *fn;
  return true;
}

// How the value at ops[at] is taken without the walk (its index set), with its span; 0 for none:
// a pure expression, a step, a self-evaluating value or a word holding a plain value.
i32 straight_value(const Plan& p, i32 at, StraightExpr& x) {
  if (at >= static_cast<i32>(p.ops.size())) return 0;
  const Op& op = p.ops[static_cast<std::size_t>(at)];
  if (op.kind == PURE) {
    x.value = VALUE_PURE;
    x.index = op.pure;
    return p.pures[op.pure].span;
  }
  if (op.kind == STEP) {
    x.value = VALUE_STEP;
    x.index = static_cast<u32>(at);
    return 3;
  }
  if ((op.kind == CONST && type_of(&op.source) != TYPE_UNSET) || op.kind == VALUE_WORD) {
    x.value = VALUE_CELL;
    return 1;
  }
  return 0;
}

// A SET_FIELD op at ops[at] whose set-path has two elements (see StraightExpr): the cell after
// it, or 0.
i32 straight_set_field(const Plan& p, i32 at, StraightExpr& x) {
  const Cell& path = p.ops[static_cast<std::size_t>(at)].source;
  if (tail_index(&path) - static_cast<i32>(path.data1) != 2 || !direct_set_path_q(&path)) return 0;
  x.value = VALUE_PURE;
  x.index = p.ops[static_cast<std::size_t>(at)].pure;
  x.set = true;
  x.path = true;
  return at + 1 + p.pures[x.index].span;
}

// A SET_PICK op at ops[at] (see StraightExpr): the cell after it, or 0.
i32 straight_set_pick(const Plan& p, i32 at, StraightExpr& x) {
  const auto op = [&p](i32 i) -> const Op& { return p.ops[static_cast<std::size_t>(i)]; };
  if (at + 3 >= static_cast<i32>(p.ops.size()) || op(at + 1).kind != PICK ||
      type_of(&op(at + 2).source) != TYPE_WORD) {
    return 0;
  }
  const Op& index = op(at + 3);
  i32 span = 1;
  if (index.kind == PURE) {
    x.pick_pure = true;
    x.pick_index = index.pure;
    span = p.pures[index.pure].span;
  } else if (!(index.kind == CONST && type_of(&index.source) == TYPE_INTEGER) &&
             index.kind != VALUE_WORD) {
    return 0;
  }
  x.value = VALUE_PICK;
  x.index = static_cast<u32>(at + 1);
  x.set = true;
  return at + 3 + span;
}

// The expression of the straight part at ops[at]: the cell after it, or 0 when it is not one.
i32 straight_expr(Plan& p, const Cell* code, i32 at, StraightExpr& x) {
  const Op& op = p.ops[static_cast<std::size_t>(at)];
  x.value_at = static_cast<u16>(at + 1);
  if (op.kind == SET_FIELD) return straight_set_field(p, at, x);
  if (op.kind == SET_PICK) return straight_set_pick(p, at, x);
  if (op.kind == SET_PURE) {
    x.value = VALUE_PURE;
    x.index = op.pure;
    x.set = true;
    return at + 1 + p.pures[op.pure].span;
  }
  if (op.kind == SET_VALUE) {
    x.value = VALUE_CELL;
    x.set = true;
    return at + 2;
  }
  if (op.kind == SET_WORD) {
    x.set = true;
    const i32 span = straight_call(p, at + 1, x);
    return span > 0 ? at + 1 + span : 0;
  }
  if (op.kind != CONDITIONAL || op.pure != IF) {
    x.value_at = static_cast<u16>(at);
    if (straight_loop(p, at, x)) return at + 2;
    i32 span = straight_value(p, at, x);
    if (span == 0) span = straight_call(p, at, x);
    return span > 0 ? at + span : 0;
  }
  i32 span = straight_value(p, at + 1, x);
  if (span == 0) span = straight_call(p, at + 1, x);
  const i32 branch = at + 1 + span;
  StraightExit exit{static_cast<u32>(at), 0, {}, {}};
  if (span == 0 || branch >= static_cast<i32>(p.ops.size()) ||
      type_of(&p.ops[static_cast<std::size_t>(branch)].source) != TYPE_BLOCK ||
      !exit_branch(cell_at(code, p.head + branch), exit)) {
    return 0;
  }
  x.exit = true;
  x.exit_index = static_cast<u32>(p.straight.exits.size());
  p.straight.exits.push_back(exit);
  return branch + 1;
}

// The straight part of the plan (see block_plan.h): its leading expressions of those shapes,
// up to one that an operator word after it (now) would extend.
void decode_straight(Plan& p, const Cell* code) {
  Straight& s = p.straight;
  const i32 count = std::min(static_cast<i32>(p.ops.size()), 0xFFFF);
  i32 at = 0;
  while (at < count) {
    StraightExpr x{};
    const i32 after = straight_expr(p, code, at, x);
    if (after == 0 || after > count) break;
    x.after = static_cast<u16>(after);
    x.word_after =
        after < count && type_of(&p.ops[static_cast<std::size_t>(after)].source) == TYPE_WORD;
    if (x.word_after) {
      const Cell* v = direct_value(&p.ops[static_cast<std::size_t>(after)].source);
      if (v == nullptr || type_of(v) == TYPE_OP) break;
    }
    s.exprs.push_back(x);
    at = after;
  }
  s.end = at;
  const i32 copied = !s.exprs.empty() && s.exprs.back().word_after ? at + 1 : at;
  for (i32 i = 0; i < copied; ++i) s.copies.push_back(p.ops[static_cast<std::size_t>(i)].source);
  s.blocks.push_back(code->data2);
  const auto add_blocks = [&s](const std::vector<Cell>& cells) {
    for (const Cell& c : cells) {
      const u32 t = type_of(&c);
      if (t == TYPE_PAREN || t == TYPE_BLOCK || t == TYPE_PATH || t == TYPE_SET_PATH) {
        s.blocks.push_back(c.data2);
      }
    }
  };
  add_blocks(s.copies);
  for (const StraightExpr& x : s.exprs) {
    if (x.value == VALUE_PURE) add_blocks(p.pures[x.index].copies);
    if (x.value == VALUE_PICK && x.pick_pure) add_blocks(p.pures[x.pick_index].copies);
    if (x.value == VALUE_CALL) {
      const StraightCall& c = s.calls[x.index];
      s.blocks.push_back(c.body.data2);
      add_blocks(p.pures[c.pure].copies);
    }
  }
}

// Marks the call at ops[i] `stepped` when a step is recorded in the cells its arguments may take.
void note_steps(Plan& p, std::size_t i) {
  Op& op = p.ops[i];
  if (op.kind != CALL && op.kind != PREDICATE && op.kind != CONDITIONAL && op.kind != PICK &&
      op.kind != LENGTH && op.kind != MAKE_MAP)
    return;  // BLOCKS: none
  // an argument with a step takes at least three cells
  const std::size_t last = std::min(p.ops.size(), i + 1 + 3u * op.arity);
  for (std::size_t j = i + 1; j < last; ++j) {
    if (p.ops[j].step.kind != InfixStep::none) op.stepped = true;
  }
}

// Decodes every cell from the block's index. Nothing here allocates in the arena.
std::unique_ptr<Plan> build(const Cell* code) {
  auto p = std::make_unique<Plan>();
  const i32 head = static_cast<i32>(code->data1);
  p->head = head;
  const i32 end = tail_index(code);
  p->ops.resize(static_cast<std::size_t>(end - head));
  for (i32 i = head; i < end; ++i) {
    Op& op = p->ops[static_cast<std::size_t>(i - head)];
    op = Op{};
    op.source = *cell_at(code, i);
    const u32 t = type_of(&op.source);
    if (self_evaluating_q(t)) {
      op.kind = CONST;
    } else if (t == TYPE_SET_WORD) {
      op.kind = SET_WORD;
      decode_set_word(*p, op, code, i, end);
    } else if (t == TYPE_SET_PATH) {
      op.kind = SET_PATH;
      decode_set_field(*p, op, code, i, end);
    } else if (t == TYPE_GET_WORD) {
      op.kind = GET_WORD;
    } else if (t == TYPE_PAREN) {
      op.kind = PAREN;
    } else if (t == TYPE_PATH) {
      op.kind = PATH;
    } else if (t == TYPE_WORD) {
      if (const Cell* fn = plannable_callee(&op.source)) decode_call(*p, op, fn);
      else op.kind = VALUE_WORD;
    }
    if (op.kind == CONST || op.kind == VALUE_WORD || op.kind == PAREN || op.kind == PATH) {
      decode_pure(*p, op, code, i, end);
    }
  }
  for (std::size_t i = 0; i < p->ops.size(); ++i) {
    decode_step(*p, i);
    decode_paren_operator(*p, i);
  }
  for (std::size_t i = 0; i < p->ops.size(); ++i) note_steps(*p, i);
  decode_straight(*p, code);
  return p;
}

}  // namespace

bool decode_body_expression(PureExpr& e, const Cell* cells, i32 length, u32 node, u32 arity) {
  const i32 span = PureDecoder(e, node, arity).top(cells, length);
  return span == length && !e.operators.empty();
}

Slots* slots = &table().slots;
RunningCount running;
const u32* collector_epoch = &collector::state.epoch;

void report_mismatch(const char* what, const Cell* live) {
  std::fprintf(stderr, "plan check: %s (cell %08x %08x %08x %08x)\n", what, live->header,
               live->data1, live->data2, live->data3);
  std::abort();
}

Plan* find_slow(const Cell* code) {
  Table& t = table();
  if (t.slots.epoch != collector::state.epoch) {
    drop_all();
    t.slots.epoch = collector::state.epoch;
  }
  const i32 head = static_cast<i32>(code->data1);
  Slot& s = t.slots.slot[slot_of(code->data2, head)];
  if (s.node == code->data2 && s.head == head) {
    if (s.plan) return s.plan.get();
    if (++s.seen < 2) return nullptr;
    s.plan = build(code);
    return s.plan.get();
  }
  if (s.node == 0) t.used.push_back(static_cast<u32>(&s - t.slots.slot));
  drop(s);
  s.node = code->data2;
  s.head = head;
  s.seen = 1;
  if (!check_mode) return nullptr;
  s.plan = build(code);
  return s.plan.get();
}

bool redecode_call(Plan& p, Op& op, const Cell* live) {
  const Cell* fn = plannable_callee(live);
  if (fn == nullptr) return false;
  decode_call(p, op, fn);
  note_steps(p, static_cast<std::size_t>(&op - p.ops.data()));
  return true;
}

Plan* paren_plan(Plan& p, Op& op) {
  if (op.sub == nullptr) {
    p.subs.push_back(build(&op.source));
    op.sub = p.subs.back().get();
  }
  return op.sub;
}

void free_dropped() {
  if (running.depth != 0) return;
  table().dropped.clear();
  running.dropped = false;
}

void init() {
  const char* v = std::getenv("ZEL_PLAN_CHECK");
  check_mode = v != nullptr && v[0] == '1';
  map::check_adopted = check_mode;
  drop_all();
  free_dropped();
}

void check_call(const Plan& p, const Op& op, const Cell* live) {
  const Cell* v = word_value(live);
  if (!same_cell(v, &op.callee)) report_mismatch("the callee is not the word's value", live);
  const Cell* layout = spec_layout(v);
  const u32 bits = layout->data3;
  if (!plan_direct_q(bits)) report_mismatch("the walker would not take the planned call", live);
  if (plan_arity(bits) != op.arity) report_mismatch("the arity differs", live);
  if (plan_locals(bits) != op.locals) report_mismatch("the locals differ", live);
  if (literal_block_args(v) != op.blocks)
    report_mismatch("the literal-block arguments differ", live);
  const Cell* ts = cells_of(layout);  // the typesets lead the layout
  for (i32 i = 0; i < op.arity; ++i) {
    if (!same_cell(&p.typesets[op.typesets + static_cast<u32>(i)], &ts[i])) {
      report_mismatch("an argument typeset differs", live);
    }
  }
}

void check_step(const Op& left, const Cell* op, const Cell* live) {
  const InfixStep step = infix_step(op);
  if (step.kind != left.step.kind || step.code != left.step.code) {
    report_mismatch("the operator's step differs", live);
  }
}

}  // namespace zel::interpreter::plan
