// Making and running the register list of a trusted straight part (straight_program.h). The list
// mirrors the order in which a resolving run (plan_run.cpp, ResolvingCells) finds the value
// cells: per expression its value's words, then its set-word's cell.
#include "evaluator/straight_program.h"

#include <algorithm>
#include <cstring>

#include "datatypes/constants.h"
#include "datatypes/logic.h"
#include "evaluator/block_plan.h"
#include "evaluator/fast_ops.h"
#include "evaluator/path_direct.h"
#include "evaluator/pick_plan.h"
#include "evaluator/straight_loop.h"
#include "evaluator/truth.h"
#include "evaluator/whole_cell.h"
#include "evaluator/word_values.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::interpreter::plan {

namespace {

// An operand the list loads: an integer literal, the integer a word holds or the integer field a
// path reads (load `load` of the pure expression `pure`), into `reg`.
struct Operand {
  bool word;
  u8 reg;
  i32 value;  // a literal
  u32 node;   // a word's binding
  u32 slot;
  bool field = false;
  u32 pure = 0;
  u8 load = 0;
  bool noted = false;  // a field read by a word: its cell noted
};
// An operator combining two registers (or a register and `value`, `literal`) into the left.
struct Operator {
  InfixStep infix;
  u8 left;
  u8 right;
  bool literal;
  i32 value;
};

// Builds the list, counting the cells it names in `noted`. An expression's operands are loaded
// as its operators take them: a right operand loaded by no other operator is read where its
// operator runs.
class Compiler {
 public:
  explicit Compiler(Plan& p) : p_(p), s_(p.straight) {}

  bool compile() {
    for (std::size_t i = 0; i < s_.exprs.size(); ++i) {
      const StraightExpr& x = s_.exprs[i];
      const std::size_t first = s_.program.size();
      if (!value(x) || s_.program.size() == first) return false;
      RegOp& end = s_.program.back();  // the op giving the expression's value
      end.ends = true;
      end.exit = x.exit;
      end.after = x.after;
      end.expr = static_cast<u16>(i);
      end.set = x.set;
      end.path = x.path;       // stored through the path (Machine::store_path): no cell noted
      if (x.set && !x.path) {  // the set-word's cell comes after its value's
        const Cell& word = s_.copies[x.value_at - 1u];
        end.store = static_cast<u8>(noted_++);
        end.store_node = word.data1;
        end.store_slot = word.data3;
      }
    }
    emit({.code = REG_STOP});
    return true;
  }
  i32 noted() const { return noted_; }

 private:
  struct Pending {
    bool loaded = true;  // in its register already (or never asked for)
    bool word = false;
    u8 cell = 0;
    i32 value = 0;
    u32 node = 0, slot = 0;
    bool field = false;
    u32 pure = 0;
    u8 load = 0;
    bool noted = false;
  };

  void emit(const RegOp& o) { s_.program.push_back(o); }

  // The outcomes of comparison `code` (actions.h) as RegOp::compare holds them.
  static i32 outcomes(i32 code) {
    i32 mask = 0;
    for (i32 k = 0; k < 3; ++k) {
      if (actions::integer_compare(code, 0, k - 1)) mask |= 1 << (2 - k);
    }
    return mask;
  }

  // The operands' cells counted in the order the resolving run finds them, none loaded yet.
  bool take(const Operand* operands, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const Operand& o = operands[i];
      if (o.reg >= kMaxPureSteps) return false;
      Pending& r = pending_[o.reg];
      r = Pending{false, o.word, 0, o.value, o.node, o.slot, o.field, o.pure, o.load, o.noted};
      if (o.word || o.noted) r.cell = static_cast<u8>(noted_++);
    }
    return true;
  }
  // The register holds its operand from here on.
  void load(u8 reg) {
    Pending& r = pending_[reg];
    if (r.loaded) return;
    r.loaded = true;
    if (r.word) {
      emit({.code = REG_LOAD, .a = reg, .cell = r.cell, .node = r.node, .slot = r.slot});
    } else if (r.field) {
      emit({.code = r.noted ? REG_FIELD_CELL : REG_FIELD,
            .a = reg,
            .b = r.load,
            .cell = r.cell,
            .value = static_cast<i32>(r.pure)});
    } else {
      emit({.code = REG_INTEGER, .a = reg, .value = r.value});
    }
  }
  bool combine(const Operator& o, bool last) {
    u8 code = 0;
    switch (o.infix.kind) {
      case InfixStep::math:
        code = o.infix.code == actions::FAST_ADD        ? REG_ADD
               : o.infix.code == actions::FAST_SUBTRACT ? REG_SUBTRACT
                                                        : REG_MULTIPLY;
        break;
      case InfixStep::remainder: code = REG_REMAINDER; break;
      case InfixStep::compare:
        if (!last) return false;  // a logic! operand: the walker's step declines it
        code = REG_COMPARE;
        break;
      default: return false;
    }
    RegOp op{.code = code, .a = o.left, .value = o.value, .last = last};
    if (code == REG_COMPARE) op.compare = outcomes(o.infix.code);
    Pending& left = pending_[o.left];
    if (!left.loaded && left.word) {  // read where the operator runs
      left.loaded = true;
      op.code += LEFT_CELL;
      op.left_cell = left.cell;
      op.left_node = left.node;
      op.left_slot = left.slot;
    } else {
      load(o.left);
    }
    Pending& right = pending_[o.right];
    if (o.literal) {
      op.code += MODE_LITERAL;
    } else if (!right.loaded && !right.field) {  // read where the operator runs
      right.loaded = true;
      op.code += right.word ? MODE_CELL : MODE_LITERAL;
      op.cell = right.cell;
      op.value = right.value;
      op.node = right.node;
      op.slot = right.slot;
    } else {
      load(o.right);  // a field: into its register first
      op.b = o.right;
    }
    emit(op);
    return true;
  }
  // The operators in the walker's order, each loading the operands it takes; an operand none
  // takes is loaded first (the walker checks it).
  bool run(const Operand* operands, std::size_t count, const Operator* operators,
           std::size_t steps) {
    if (steps == 0 || !take(operands, count)) return false;  // a lone value: no trust
    for (std::size_t i = 0; i < count; ++i) {
      const u8 reg = operands[i].reg;
      const auto takes = [reg](const Operator& o) {
        return o.left == reg || (!o.literal && o.right == reg);
      };
      if (std::none_of(operators, operators + steps, takes)) load(reg);
    }
    for (std::size_t i = 0; i < steps; ++i) {
      if (!combine(operators[i], i + 1 == steps)) return false;
    }
    return true;
  }
  // Load `load` of the pure expression `pure`.
  static bool operand_of(const PureExpr& e, u32 pure, u8 load, u8 reg, Operand* o) {
    const PureLoad& l = e.loads[load];
    const bool field = l.kind == LOAD_FIELD;
    *o = Operand{l.kind == LOAD_WORD,
                 reg,
                 l.value,
                 l.node,
                 l.slot,
                 field,
                 pure,
                 load,
                 field && type_of(&l.field) == TYPE_WORD};
    return true;
  }
  static Operator operator_of(const PureOperator& o) {
    return Operator{o.infix, o.left, o.right, o.literal, o.value};
  }
  bool pure(u32 index) {
    const PureExpr& e = p_.pures[index];
    // a series' length is read by no register op
    if (e.length || e.loads.size() > kMaxPureSteps) return false;
    std::vector<Operand> operands(e.loads.size());
    std::vector<Operator> operators;
    if (e.flat) {  // its operator names its loads, taken in its operands' order
      const PureOperator& o = e.operators[0];
      operands.resize(o.literal ? 1 : 2);
      operand_of(e, index, o.left, o.left, &operands[0]);
      if (!o.literal) operand_of(e, index, o.right, o.right, &operands[1]);
    } else {
      for (std::size_t i = 0; i < e.loads.size(); ++i) {
        operand_of(e, index, static_cast<u8>(i), e.loads[i].reg, &operands[i]);
      }
    }
    for (const PureOperator& o : e.operators) operators.push_back(operator_of(o));
    return run(operands.data(), operands.size(), operators.data(), operators.size());
  }
  // A step: the left operand (an integer literal or a word), its operator, the right operand.
  bool step(const StraightExpr& x) {
    const Cell* c = &s_.copies[x.value_at];
    Operand operands[2];
    for (u8 i = 0; i < 2; ++i) {
      const Cell& cell = c[i * 2];
      const bool word = type_of(&cell) == TYPE_WORD;
      if (!word && type_of(&cell) != TYPE_INTEGER) return false;
      operands[i] = Operand{word, i, static_cast<i32>(cell.data2), cell.data1, cell.data3};
    }
    const Operator o{p_.ops[x.index].step, 0, 1, false, 0};
    return run(operands, 2, &o, 1);
  }
  // A pick: its index into a register (as picked_straight takes it), then the pick.
  bool pick(const StraightExpr& x) {
    u8 reg = 0;
    const Cell& at = s_.copies[x.value_at + 2u];
    if (x.pick_pure) {
      if (!pure(x.pick_index)) return false;
      reg = s_.program.back().a;  // the last operator's left register
    } else if (type_of(&at) == TYPE_WORD) {
      emit({.code = REG_LOAD,
            .a = 0,
            .cell = static_cast<u8>(noted_++),
            .node = at.data1,
            .slot = at.data3});
    } else {
      emit({.code = REG_INTEGER, .a = 0, .value = static_cast<i32>(at.data2)});
    }
    emit({.code = REG_PICK, .a = reg, .value = x.value_at + 1});
    return true;
  }
  // A call of a small pure function (straight_call.h): the function's expression, each read of
  // an argument an operand of its own (the word or the literal the call gives), then each word
  // argument the expression does not read (loaded, its integer checked), as the resolving run
  // finds them (called_straight).
  bool call(const StraightExpr& x) {
    const StraightCall& c = s_.calls[x.index];
    const PureExpr& e = p_.pures[c.pure];
    const Cell* args = &s_.copies[x.value_at + 1u];
    std::vector<Operand> operands;
    for (const PureLoad& l : e.loads) {
      const bool argument = l.kind == LOAD_WORD && l.node == c.fn.data1;
      const Cell given = argument ? args[l.slot] : Cell{};
      if (argument && type_of(&given) == TYPE_WORD) {
        operands.push_back(Operand{true, l.reg, 0, given.data1, given.data3});
      } else if (argument) {
        operands.push_back(Operand{false, l.reg, static_cast<i32>(given.data2), 0, 0});
      } else {
        operands.push_back(Operand{l.kind == LOAD_WORD, l.reg, l.value, l.node, l.slot});
      }
    }
    auto reg = static_cast<u8>(e.loads.size());
    for (u8 k = 0; k < c.arity; ++k) {
      if (((c.unused >> k) & 1u) && type_of(&args[k]) == TYPE_WORD) {
        operands.push_back(Operand{true, reg++, 0, args[k].data1, args[k].data3});
      }
    }
    std::vector<Operator> operators;
    for (const PureOperator& o : e.operators) operators.push_back(operator_of(o));
    return run(operands.data(), operands.size(), operators.data(), operators.size());
  }
  bool value(const StraightExpr& x) {
    const Cell& first = s_.copies[x.value_at];
    switch (x.value) {
      case VALUE_CELL:
        if (type_of(&first) == TYPE_WORD) {
          emit({.code = REG_PLAIN,
                .cell = static_cast<u8>(noted_++),
                .node = first.data1,
                .slot = first.data3});
        } else {
          emit({.code = REG_CONST, .value = x.value_at});
        }
        return true;
      case VALUE_PURE: return pure(x.index);
      case VALUE_PICK: return pick(x);
      case VALUE_LOOP: emit({.code = REG_LOOP}); return true;
      case VALUE_CALL: return call(x);
      default: return step(x);
    }
  }

  Plan& p_;
  Straight& s_;
  Pending pending_[kMaxPureSteps];
  i32 noted_ = 0;
};

// The check mode's test that a cell the list names is still the value cell of its word.
[[gnu::noinline]] void check_cell(u32 node, u32 slot, const Cell* cell, const Cell* code) {
  WordValues words;
  if (words.of(node, slot) != cell) {
    report_mismatch("a trusted value cell is not the word's", code);
  }
}

// The check mode's test that a noted field cell is still the one the load's path reaches.
[[gnu::noinline]] void check_field_cell(const PureLoad& l, const Cell* cell, const Cell* code) {
  const Cell* holder = direct_value(&l.head);
  field_cache::Field found;
  const Cell* at = holder != nullptr ? element_cell(holder, &l.field, &found) : nullptr;
  if (at != cell) report_mismatch("a trusted field cell is not the path's", code);
}

// The check mode's lock step at an expression's end: the walker evaluates its value cells too.
[[gnu::noinline]] void check_expression(const Straight& s, const RegOp& o, const Cell* code,
                                        i32 head, const Cell* value) {
  const StraightExpr& x = s.exprs[o.expr];
  const i32 value_end = x.after - x.exit;
  check_value(code, head + x.value_at, value_end - x.value_at, value);
}

// The registers and the value of a run; `Check`: the check mode's (check_mode, read once per
// run of the list rather than at every test).
template <bool Check>
struct Machine {
  // its registers are written before they are read
  Machine(Plan& p, const Cell* block) : plan(&p), cells(p.straight.cells.data()), code(block) {}
  Plan* plan;
  const Cell* const* cells;
  const Cell* code;  // for the check mode's report
  i32 regs[kMaxPureSteps];
  Cell value;
  bool made = false;  // `value` is the expression's (a plain value, a float!, a logic!)
  // The first field the expression read (null: none yet): the set-path of the same field stores
  // over it, nothing having allocated since.
  // The rest is read only while `found_load` is set, by the op that set it.
  const PureLoad* found_load = nullptr;
  const Cell* found_holder;
  Cell* found_cell;
  i32 found_index;  // the field (field_cache::Field) of an object's field read afresh
  u32 found_values, found_words;
  bool found_noted;  // a noted cell, which the run that resolved the part stored into

  // The right operand of `o` in mode M: false when its cell holds no integer.
  template <u8 M>
  [[gnu::always_inline]] bool right(const RegOp& o, i32* b) {
    if constexpr (M == MODE_REGISTER) {
      *b = regs[o.b];
    } else if constexpr (M == MODE_LITERAL) {
      *b = o.value;
    } else {
      return integer_at(o.cell, o.node, o.slot, b);
    }
    return true;
  }
  // The integer in cell `index` (its word's binding for the check mode); false for another value.
  [[gnu::always_inline]] bool integer_at(u8 index, u32 node, u32 slot, i32* n) {
    const Cell* v = cells[index];
    if (Check) check_cell(node, slot, v, code);
    if (type_of(v) != TYPE_INTEGER) return false;
    *n = static_cast<i32>(v->data2);
    return true;
  }
  // An operator (`Kind`: add, subtract, multiply, remainder, compare) with its left operand in
  // mode L and its right one in mode R.
  template <u8 Kind, u8 L, u8 R>
  [[gnu::always_inline]] bool operate(const RegOp& o) {
    i32 a = 0, b = 0;
    if constexpr (L == LEFT_CELL) {
      if (!integer_at(o.left_cell, o.left_node, o.left_slot, &a)) return false;
    } else {
      a = regs[o.a];
    }
    if (!right<R>(o, &b)) return false;
    if constexpr (Kind == 3) {
      if (b == 0 || (a == INT32_MIN && b == -1)) return false;  // the call raises
      regs[o.a] = a % b;
      return true;
    } else if constexpr (Kind == 4) {
      const i32 k = (a > b) - (a < b) + 1;  // below, equal, above: 0, 1, 2
      write_whole(&value, TYPE_LOGIC, static_cast<u32>(o.compare >> k) & 1u, 0);
      made = true;
      return true;
    } else {
      constexpr i32 fast = Kind == 0   ? actions::FAST_ADD
                           : Kind == 1 ? actions::FAST_SUBTRACT
                                       : actions::FAST_MULTIPLY;
      const bool wide = Kind == 0   ? __builtin_add_overflow(a, b, &regs[o.a])
                        : Kind == 1 ? __builtin_sub_overflow(a, b, &regs[o.a])
                                    : __builtin_mul_overflow(a, b, &regs[o.a]);
      if (!wide) return true;
      if (!o.last) return false;
      value = Cell{TYPE_INTEGER, 0, 0, 0};  // a float! leaves payload 1 as it finds it
      actions::integer_math(fast, a, b, &value);
      made = true;
      return true;
    }
  }
  // The expression's value, made by an op or in register `a`.
  [[gnu::always_inline]] void finish(const RegOp& o) {
    if (!made) write_whole(&value, TYPE_INTEGER, 0, static_cast<u32>(regs[o.a]));
    made = false;
  }
  [[gnu::always_inline]] bool load(const RegOp& o) {
    const Cell* v = cells[o.cell];
    if (Check) check_cell(o.node, o.slot, v, code);
    if (type_of(v) != TYPE_INTEGER) return false;
    regs[o.a] = static_cast<i32>(v->data2);
    return true;
  }
  // The path's holder and field or entry found afresh, as load_field finds them once the path's
  // cells are its copies (a trusted run does not compare them: they cannot have changed).
  [[gnu::always_inline]] bool field(const RegOp& o) {
    const PureLoad& l = plan->pures[static_cast<std::size_t>(o.value)].loads[o.b];
    const Cell* holder = direct_value(&l.head);
    if (holder == nullptr) return false;
    field_cache::Field found;
    Cell* v = type_of(holder) == TYPE_MAP ? keyed_entry(holder, l.field)
                                          : integer_field(holder, &l.field, &found);
    if (v == nullptr || type_of(v) != TYPE_INTEGER) return false;
    regs[o.a] = static_cast<i32>(v->data2);
    if (found_load == nullptr) {
      found_load = &l;
      found_holder = holder;
      found_cell = v;
      found_index = found.index;
      found_values = found.values;
      found_words = found.words;
      found_noted = false;
    }
    return true;
  }
  [[gnu::always_inline]] bool field_cell(const RegOp& o) {
    const PureLoad& l = plan->pures[static_cast<std::size_t>(o.value)].loads[o.b];
    Cell* v = const_cast<Cell*>(cells[o.cell]);  // a field or entry: the part may store there
    if (Check) check_field_cell(l, v, code);
    if (type_of(v) != TYPE_INTEGER) return false;
    regs[o.a] = static_cast<i32>(v->data2);
    if (found_load == nullptr) {
      found_load = &l;
      found_cell = v;
      found_noted = true;
    }
    return true;
  }
  // The live entry of the map `holder` the path element `element` names (map_entry), through
  // the key cache for a get-word's key; in check mode compared with the lookup's.
  [[gnu::always_inline]] Cell* keyed_entry(const Cell* holder, const Cell& element) {
    if (type_of(&element) != TYPE_GET_WORD) return map_entry(holder, &element);
    const Cell* key = direct_value(&element);
    if (key == nullptr || !word_key_type_q(type_of(key))) return nullptr;
    const i32 symbol = static_cast<i32>(key->data2);
    KeyCache& keys = plan->straight.keys;
    KeyEntry& e = keys.slot[static_cast<u32>(symbol) % KeyCache::kEntries];
    Cell* entry = nullptr;
    if (e.map == holder->data2 && e.symbol == symbol && e.round == keys.round) {
      entry = e.entry;
    } else {
      entry = map_entry(holder, &element);
      if (entry != nullptr) e = KeyEntry{holder->data2, symbol, entry, keys.round};
    }
    if (Check && entry != map_entry(holder, &element)) {
      report_mismatch("a cached map entry is not the lookup's", code);
    }
    return entry;
  }
  // The store through the set-path `path` (its copy) of the expression's value: over the first
  // field it read when the path names it (its two cells the load's), else found afresh (as a
  // SET_FIELD op stores); in check mode always afresh, the walker's lock step having run since.
  [[gnu::always_inline]] bool store_path(const Cell& path) {
    const PureLoad* l = found_load;
    found_load = nullptr;
    if (l != nullptr && !Check) {
      const Cell* at = cell_at(&path, static_cast<i32>(path.data1));  // two, as decoded
      if (same_but_line(&at[0], &l->head) && same_but_line(&at[1], &l->field)) {
        if (!found_noted) {
          const field_cache::Field f{found_index, found_values, found_words};
          return store_found(found_holder, f, found_cell, value);
        }
        // the resolving run stored there through the same path: a quiet object's field, marked
        // assigned, or a map's entry, and nothing the part does changes that
        *found_cell = value;
        return true;
      }
    }
    return store_path_apart(&path, value);  // as a SET_FIELD op stores
  }
  [[gnu::always_inline]] bool pick(const RegOp& o) {
    if (made) return false;  // an index that is no integer: the walker's pick
    const Cell* word = &plan->straight.copies[static_cast<std::size_t>(o.value)];
    const Cell* v = picked_value(word, regs[o.a]);
    if (v == nullptr || plain_of(v) == nullptr) return false;  // as picked_straight
    value = *v;
    made = true;
    return true;
  }
  [[gnu::always_inline]] bool plain(const RegOp& o) {
    const Cell* v = cells[o.cell];
    if (Check) check_cell(o.node, o.slot, v, code);
    if (plain_of(v) == nullptr) return false;
    value = *v;
    made = true;
    return true;
  }
};

template <bool Check>
bool run_nested(Plan& inner, const Cell* block, AgainKind kind);

// A trusted run's loop call (straight_loop.h) of expression `o.expr`, its inner body's trust
// kept under the owner number of the call before: -1 when the list goes on, the loop's value
// now the value area's; else the position to answer, the list stopping there. The loop runs
// without its frames while it can (run_nested), else called.
[[gnu::noinline]] i32 run_loop(Plan& p, const RegOp& o, const Cell* code, i32 head) {
  Straight& s = p.straight;
  const StraightExpr& x = s.exprs[o.expr];
  if (check_mode) check_call(p, p.ops[x.index], cell_at(code, head + x.value_at));
  AgainKind kind = AGAIN_ALWAYS;
  if (Plan* body = nested_body(p, x, &kind)) {
    const Cell* block = &s.copies[x.value_at + 1u];
    if (check_mode ? run_nested<true>(*body, block, kind) : run_nested<false>(*body, block, kind)) {
      return -1;
    }
  }
  const Straight* inner = nullptr;
  switch (call_straight_loop(p, x, code, head, s.loop_owners[x.loop], &inner)) {
    case LOOP_NOT_RUN: return head + x.value_at;
    case LOOP_WHOLE:
      if (inner != nullptr) return -1;
      break;
    default: break;
  }
  note_loop_stop(s);
  return head + x.after;
}

// A run stopped before the op at `done`: the value of the last expression run delivered.
[[gnu::noinline]] i32 stopped(i32 head, i32 done, const Cell& kept) {
  if (done != head) stack::set_last_keep(&kept);
  return done;
}

}  // namespace

void leave_loop(const Plan& p, const StraightExit& exit) {
  const Cell& fn = p.ops[exit.op].callee;
  write_whole(stack::reset(), (fn.header & ~kTypeMask) | TYPE_UNSET, fn.data1, fn.data2, fn.data3);
  stack::set_pending(exit.code);
}

bool compile_straight(Plan& p, i32 noted) {
  Straight& s = p.straight;
  s.program.clear();
  Compiler c(p);
  if (c.compile() && c.noted() == noted) return true;
  s.program.clear();
  return false;
}

// The six operand shapes of one operator, each a case of its own so that one jump dispatches
// the operation with its shape.
#define ZEL_OPERATE_CASE(CODE, N, LEFT, RIGHT)   \
  case CODE + LEFT + RIGHT:                      \
    ok = m.template operate<N, LEFT, RIGHT>(*o); \
    break;
#define ZEL_OPERATE_CASES(CODE, N)                        \
  ZEL_OPERATE_CASE(CODE, N, LEFT_REGISTER, MODE_REGISTER) \
  ZEL_OPERATE_CASE(CODE, N, LEFT_REGISTER, MODE_LITERAL)  \
  ZEL_OPERATE_CASE(CODE, N, LEFT_REGISTER, MODE_CELL)     \
  ZEL_OPERATE_CASE(CODE, N, LEFT_CELL, MODE_REGISTER)     \
  ZEL_OPERATE_CASE(CODE, N, LEFT_CELL, MODE_LITERAL)      \
  ZEL_OPERATE_CASE(CODE, N, LEFT_CELL, MODE_CELL)

namespace {

// One run of the list, as run_program answers it, but for a run that reached the list's end
// (`whole` set): its value is left in `kept`, not delivered.
// One switch over every op: the dispatch is most of what a trusted run costs.
template <bool Check>
[[gnu::always_inline]] inline i32 run_list(Plan& p, Machine<Check>& m, const Cell* code, i32 head,
                                           bool* left, bool* whole, Cell& kept) {
  const Straight& s = p.straight;
  i32 done = head;
  for (const RegOp* o = s.program.data();; ++o) {
    bool ok = true;
    switch (o->code) {
      case REG_LOAD: ok = m.load(*o); break;
      case REG_INTEGER: m.regs[o->a] = o->value; break;
        ZEL_OPERATE_CASES(REG_ADD, 0)
        ZEL_OPERATE_CASES(REG_SUBTRACT, 1)
        ZEL_OPERATE_CASES(REG_MULTIPLY, 2)
        ZEL_OPERATE_CASES(REG_REMAINDER, 3)
        ZEL_OPERATE_CASES(REG_COMPARE, 4)
      case REG_PLAIN: ok = m.plain(*o); break;
      case REG_CONST:
        m.value = s.copies[static_cast<std::size_t>(o->value)];
        m.made = true;
        break;
      case REG_LOOP: {
        const i32 at = run_loop(p, *o, code, head);
        if (at == head + s.exprs[o->expr].value_at) {  // nothing done
          return stopped(head, done, kept);
        }
        if (at >= 0) {  // the loop's value delivered; the run left as by an exit
          *left = true;
          return at;
        }
        kept = *stack::arguments();
        done = head + o->after;
        continue;
      }
      case REG_FIELD: ok = m.field(*o); break;
      case REG_FIELD_CELL: ok = m.field_cell(*o); break;
      case REG_PICK: ok = m.pick(*o); break;
      default:  // REG_STOP
        *whole = true;
        return done;
    }
    if (!ok) return stopped(head, done, kept);
    if (!o->ends) continue;
    m.finish(*o);
    if (Check) check_expression(s, *o, code, head, &m.value);
    if (o->set) {  // an exit stores nothing
      if (o->path) {
        if (!m.store_path(s.copies[s.exprs[o->expr].value_at - 1u])) {
          return stopped(head, done, kept);
        }
      } else {
        Cell* target = const_cast<Cell*>(m.cells[o->store]);  // a resolving run stored there
        if (Check) check_cell(o->store_node, o->store_slot, target, code);
        *target = m.value;
      }
    }
    m.found_load = nullptr;  // the next expression's first field is its own
    done = head + o->after;
    if (o->exit) {
      if (natives::true_q(&m.value)) {
        leave_loop(p, s.exits[s.exprs[o->expr].exit_index]);
        *left = true;
        return done;
      }
      kept = constants::none_value;
      continue;
    }
    kept = m.value;
  }
}

// Whether the loop runs its body again after a whole run of value `value` (LoopAgain).
[[gnu::always_inline]] inline bool again_q(const LoopAgain& again, const Cell* value) {
  switch (again.kind) {
    case AGAIN_UNTIL: return logic::false_value_q(value);
    case AGAIN_ALWAYS: return true;
    default: return again.next(again.loop, value);
  }
}

// The value cells the trusted runs of a part store into, kept as they were before a run.
struct Stores {
  explicit Stores(const std::vector<const Cell*>& stored) : cells(stored) {}
  const std::vector<const Cell*>& cells;
  Cell before[kNestedStores];
  [[gnu::always_inline]] void save() {
    for (std::size_t i = 0; i < cells.size(); ++i) before[i] = *cells[i];
  }
  void restore() const {
    for (std::size_t i = 0; i < cells.size(); ++i) *const_cast<Cell*>(cells[i]) = before[i];
  }
};

// Runs a loop call of the part's list without the loop's frames: `inner`, the plan of the loop's
// body `block` (a copy of the live cell), is trusted under the owner the call would hand it
// (nested_body), so the call would run the list and nothing else until the body's value ends the
// loop (`kind`: until or forever) or an exit leaves it; nothing in those runs can raise, allocate
// or see a frame, and break or continue reaching the loop is taken as its native takes it. True
// when the loop ended so, its value delivered as the call delivers it. False when a run of the
// list stops short of the body's end (a check failed) or ends on an unset! value until refuses:
// the cells that run stored into are then set back as they were before it, and the call runs the
// loop on from there, as if the runs so far had been its own (nothing ties a run of until or
// forever to the runs before it). In check mode a collection ends the runs too (the call then
// finds the body's plan again).
template <bool Check>
[[gnu::noinline]] bool run_nested(Plan& inner, const Cell* block, AgainKind kind) {
  Straight& s = inner.straight;
  const i32 head = static_cast<i32>(block->data1);
  Machine<Check> m(inner, block);
  Stores stores(s.trust_stored);
  stores.save();
  // the check mode's lock steps may collect: the values a pass stored over stay alive
  const CellsRoot keep(stores.before, static_cast<u32>(s.trust_stored.size()));
  Cell kept;
  const u32 epoch = *collector_epoch;
  for (;; stores.save()) {
    if (Check) check_trusted(inner, block, head);
    bool whole = false;
    bool left = false;
    run_list(inner, m, block, head, &left, &whole, kept);
    if (left) {  // leave_loop left the exit pending, its value in the value area
      const u32 code = stack::pending();
      // a straight part's exits are break and continue only (exit_branch)
      ZEL_ASSERT(code == stack::kBreak || code == stack::kContinue);
      stack::set_pending(0);
      if (code == stack::kBreak) {
        stack::keep();
        return true;
      }
    } else if (!whole || (kind == AGAIN_UNTIL && type_of(&kept) == TYPE_UNSET)) {
      stores.restore();
      return false;
    } else if (kind == AGAIN_UNTIL && !logic::false_value_q(&kept)) {
      stack::set_last_keep(&kept);
      return true;
    }
    if (Check && *collector_epoch != epoch) return false;
  }
}

// The runs of run_program.
template <bool Check>
i32 run_runs(Plan& p, const Cell* code, i32 head, bool* left, const LoopAgain* again) {
  Machine<Check> m(p, code);
  Cell kept;  // the last expression's value
  // the check mode's lock steps run the walker, which may collect: the loop's own run then finds
  // the body's plan again before it trusts it
  const u32 epoch = *collector_epoch;
  for (;;) {
    bool whole = false;
    const i32 done = run_list(p, m, code, head, left, &whole, kept);
    if (!whole) return done;
    if (again == nullptr || (Check && *collector_epoch != epoch) || !again_q(*again, &kept)) {
      stack::set_last_keep(&kept);
      return done;
    }
    stack::reset();  // the next run's value area, as the loop's body run opens it
    if (Check) check_trusted(p, code, head);
  }
}

}  // namespace

i32 run_program(Plan& p, const Cell* code, i32 head, bool* left, const LoopAgain* again) {
  return check_mode ? run_runs<true>(p, code, head, left, again)
                    : run_runs<false>(p, code, head, left, again);
}

#undef ZEL_OPERATE_CASES
#undef ZEL_OPERATE_CASE

}  // namespace zel::interpreter::plan
