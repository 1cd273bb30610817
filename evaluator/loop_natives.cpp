// The loop natives while, until, loop, repeat, forever, foreach, forall and remove-each. Each
// opens a loop frame (the target of break and continue) and consumes those pending exits; a
// return, exit or throw passes through with the frames left to its walk, errors unwind as
// exceptions. The loop state lives in the native's own stack cells.
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "evaluator/interpreter.h"
#include "evaluator/loop_support.h"
#include "evaluator/truth.h"
#include "evaluator/value_natives.h"
#include "evaluator/whole_cell.h"
#include "evaluator/word_access.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::natives {

namespace {

using loop::Outcome;

i32 counter_of(Cell* cell) {
  loop::coerce_counter(cell);
  return static_cast<i32>(cell->data2);
}

void answer(const Cell* value) { stack::set_last_keep(value); }

// Closes the loop frame with its result as the native's result.
void close_loop() { stack::unwind_last(); }

bool series_type_q(u32 t) {
  return block::any_block_q(t) || t == TYPE_STRING || t == TYPE_FILE || t == TYPE_URL ||
         t == TYPE_TAG || t == TYPE_EMAIL || t == TYPE_REF || t == TYPE_BINARY ||
         t == TYPE_VECTOR || t == TYPE_IMAGE;
}

// Runs the body of foreach and remove-each until the values run out; `step` sets the words.
template <class Step, class After>
void iterate(Cell* cell, Step step, After after) {
  loop::Body body(cell);
  while (step()) {
    bool continued = false;
    const Outcome o = body.run(&continued);
    if (o == loop::LEFT) return;
    if (o == loop::BROKEN) break;
    if (!continued) after();
  }
  close_loop();
}

Cell named(const char* text) {
  i32 length = 0;
  while (text[length]) ++length;
  return Cell{TYPE_WORD, 0, static_cast<u32>(symbol_table::make(text, length)), kNoWordIndex};
}

bool series_at_end_q(const Cell* s) { return series::head_index(s) >= series::abs_length_q(s); }

// Re-reads the forall word: it must still refer to the loop's series; its index moves by one.
void advance_word(Cell* word, const Cell* origin) {
  Cell* now = stack::record.top;
  stack::record.top = now + 1;
  *now = *interpreter::word_value(word);
  if (type_of(now) != type_of(origin) || now->data2 != origin->data2) {
    fire(ErrorCategory::script, script_error::bad_loop_series, now);
  }
  now->data1 += 1;
  interpreter::assign(word, now);
  stack::record.top = now;
}

// Between two runs of the bodies of loop and repeat (interpreter::plan::LoopAgain): their step.

// loop's count: runs `made` of `count`, the body's value left alone.
struct Counted {
  i32 made;
  i32 count;
};
bool counted_again(void* loop, const Cell*) {
  auto* c = static_cast<Counted*>(loop);
  if (c->made + 1 >= c->count) return false;
  ++c->made;
  return true;
}

// repeat's count, its word (`args[0]`) given the next value as repeat_star gives it when that
// store is direct; any other store is the native's. The value cell the first direct store of a
// run of runs reached (`slot`) is the one the next stores reach: the runs between them move no
// value cell (they allocate nothing), and the native forgets it once the runs end. The check
// mode's lock steps run the walker, which may allocate: it stores afresh each time.
struct Repeating {
  Cell* args;
  i32 at;
  i32 count;
  Cell* slot = nullptr;
};
bool repeating_again(void* loop, const Cell*) {
  auto* r = static_cast<Repeating*>(loop);
  if (r->at >= r->count) return false;
  Cell next;
  interpreter::write_whole(&next, TYPE_INTEGER, 0, static_cast<u32>(r->at + 1));
  if (r->slot != nullptr) {
    *r->slot = next;
  } else {
    if (!interpreter::assign_direct(&r->args[0], &next)) return false;
    if (!interpreter::plan::check_mode) {
      r->slot = const_cast<Cell*>(interpreter::direct_value(&r->args[0]));
    }
  }
  r->args[1] = next;
  ++r->at;
  return true;
}

}  // namespace

void while_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  loop::open_frame();
  loop::Body cond(&args[0]);
  loop::Body body(&args[1]);
  for (;;) {
    bool continued = false;
    const Outcome c = cond.run(&continued);
    if (c == loop::LEFT) return;
    if (c == loop::BROKEN || continued) fire(ErrorCategory::throw_, throw_error::while_cond);
    if (!strict_true_q(stack::arguments())) break;
    const Outcome o = body.run();
    if (o == loop::LEFT) return;
    if (o == loop::BROKEN) break;
  }
  stack::unwind();
  answer(&constants::unset_value);
}

void until_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  loop::open_frame();
  loop::Body body(&args[0], true);
  const interpreter::plan::LoopAgain again{interpreter::plan::AGAIN_UNTIL};
  for (;;) {
    bool continued = false;
    const Outcome o = body.run(&continued, &again);
    if (o == loop::LEFT) return;
    if (o == loop::BROKEN) break;
    if (!continued && strict_true_q(stack::arguments())) break;
  }
  close_loop();
}

void loop_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const i32 count = counter_of(&args[0]);
  if (count <= 0) return answer(&constants::none_value);
  loop::open_frame();
  loop::Body body(&args[1], true);
  Counted counted{0, count};
  const interpreter::plan::LoopAgain again{interpreter::plan::AGAIN_STEP, counted_again, &counted};
  for (; counted.made < count; ++counted.made) {
    const Outcome o = body.run(nullptr, &again);
    if (o == loop::LEFT) return;
    if (o == loop::BROKEN) break;
  }
  close_loop();
}

void repeat_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const i32 count = counter_of(&args[1]);
  if (count <= 0) return answer(&constants::none_value);
  loop::open_frame();
  loop::Body body(&args[2], true);
  body.stores_into(&args[0]);
  Repeating repeating{args, 1, count};
  const interpreter::plan::LoopAgain again{interpreter::plan::AGAIN_STEP, repeating_again,
                                           &repeating};
  for (; repeating.at <= count; ++repeating.at) {
    interpreter::write_whole(&args[1], TYPE_INTEGER, 0, static_cast<u32>(repeating.at));
    if (!interpreter::assign_direct(&args[0], &args[1])) {
      interpreter::assign(&args[0], &args[1]);  // a change handler may run
      body.distrust();
    }
    const Outcome o = body.run(nullptr, &again);
    repeating.slot = nullptr;
    if (o == loop::LEFT) return;
    if (o == loop::BROKEN) break;
  }
  close_loop();
}

void forever_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  loop::open_frame();
  loop::Body body(&args[0], true);
  const interpreter::plan::LoopAgain again{interpreter::plan::AGAIN_ALWAYS};
  for (;;) {
    const Outcome o = body.run(nullptr, &again);
    if (o == loop::LEFT) return;
    if (o == loop::BROKEN) break;
  }
  close_loop();
}

void foreach_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const bool many = type_of(&args[0]) == TYPE_BLOCK;
  const i32 n = many ? block::length_from_head(&args[0]) : 1;
  if (many && n == 0) fire(ErrorCategory::script, script_error::invalid_arg, &args[0]);
  if (!many && type_of(&args[1]) == TYPE_MAP) {
    fire(ErrorCategory::script, script_error::invalid_arg, &args[1]);
  }
  stack::push(&args[1]);
  stack::push(&args[0]);
  loop::open_frame();
  answer(&constants::unset_value);
  if (many && n == 2 && type_of(&args[1]) == TYPE_MAP) {  // the common map loop, its own step
    return iterate(
        &args[2], [] { return loop::foreach_next_pair(); }, [] {});
  }
  const auto step = [&] { return many ? loop::foreach_next_block(n) : loop::foreach_next(); };
  iterate(&args[2], step, [] {});
}

void remove_each_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const bool many = type_of(&args[0]) == TYPE_BLOCK;
  const i32 n = many ? block::length_from_head(&args[0]) : 1;
  if (many && n == 0) fire(ErrorCategory::script, script_error::invalid_arg, &args[0]);
  const Cell count{TYPE_INTEGER, 0, static_cast<u32>(n), 0};
  stack::push(&count);
  stack::push(&args[1]);
  stack::push(&args[0]);
  loop::open_frame();
  answer(&constants::unset_value);
  const auto step = [&] { return many ? loop::foreach_next_block(n) : loop::foreach_next(); };
  iterate(&args[2], step, [&] { loop::remove_each_next(n); });
  args[0] = args[1];
  stack::keep();
}

void forall_star(bool, const i32*) {
  Cell* const args = stack::arguments();
  const Cell* start = interpreter::word_value(&args[0]);
  if (!series_type_q(type_of(start))) {
    const Cell name = named("forall");
    const Cell type{TYPE_DATATYPE, type_of(start), 0, 0};
    const Cell argument = named("word");
    fire(ErrorCategory::script, script_error::expect_arg, &name, &type, &argument);
  }
  Cell* origin = stack::push(start);
  stack::push(&args[0]);
  loop::open_frame();
  answer(&constants::unset_value);
  bool broken = false;
  loop::Body body(&args[1]);
  while (!series_at_end_q(interpreter::word_value(&args[0]))) {
    const Outcome o = body.run();
    if (o == loop::LEFT) return;
    if (o == loop::BROKEN) {
      broken = true;
      break;
    }
    advance_word(&args[0], origin);
  }
  if (!broken) interpreter::assign(&args[0], origin);
  close_loop();
}

}  // namespace zel::natives
