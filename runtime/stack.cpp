// The evaluation stack: frames, values, closing operations, the walks of the non-local exits
// and the collector roots of the stack.
#include "runtime/stack.h"

#include "runtime/collector.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/process_record.h"
#include "runtime/symbols.h"
#include "runtime/throw.h"

namespace zel::stack {

// The state every function here shares: the value stack bounds and top, the arguments base of the
// current frame, the frame stack bounds and top, and the frame of the first throw.
Record record{};

namespace {

// When this bit is set, a context's payload 2 is a value-stack slot number rather than a series,
// so mark_frames does not mark it.
constexpr u32 kStackValuesFlag = 0x00400000;  // context!: values live on the value stack
// The frame series is allocated in 16-byte units, so the frames' byte size is given as a cell
// count.
constexpr i32 kFrameCells = kFrames * static_cast<i32>(sizeof(Frame)) / 16;

// The context! cell heads its context's series; its payload 2 is the values pointer.
Cell* context_cell(u32 context_node) {
  return arena::as<Cell>(memory::series_of(context_node)->offset);
}

// Puts back the values pointer the callee had when its frame opened, so after a call its context
// refers to the values it had before; frames with no callee are left alone.
void restore_callee(const Frame* f) {
  if (f->callee) context_cell(f->callee)->data2 = f->saved_values;
}

Cell* cell_at(u32 address) { return arena::as<Cell>(address); }

// The arguments base frame f opened with.
Cell* own_base(const Frame* f) { return cell_at(f->base); }

// The cycle walks are reset first because fire does not return.
[[noreturn]] void overflow() {
  cycles::reset();
  fire(ErrorCategory::internal, internal_error::stack_overflow);
}

void mark_buffers() {
  // The node variables are passed by address so the collector can rewrite them if it moves the
  // nodes.
  collector::mark_node(&record.values_node);
  collector::mark_node(&record.frames_node);
}

// Only the live cells [bottom, top) are marked; cells above top are not roots.
void mark_values() { collector::mark_block(record.bottom, record.top); }

void mark_frames() {
  // Each frame roots its name context; a frame with a callee also roots the callee's context and,
  // unless the callee's values live on the value stack, the saved values series.
  for (Frame* f = record.cbottom; f < record.ctop; ++f) {
    collector::mark_series(&f->name_context);
    if (f->callee == 0) continue;
    collector::mark_context(&f->callee);
    if (f->saved_values && !(context_cell(f->callee)->header & kStackValuesFlag)) {
      collector::mark_series(&f->saved_values);
    }
  }
}

// Symbol 0 is never skipped; get_call passes over frames named by the body and anon role symbols.
bool skipped_name(u32 symbol) {
  return symbol != 0 && (symbol == record.roles.body || symbol == record.roles.anon);
}

[[noreturn]] void throw_error_id(int id, const Cell* arg = nullptr) {
  fire(ErrorCategory::throw_, id, arg);
}

}  // namespace

RoleSymbols intern_roles() {
  const auto intern = [](const char* name) {
    i32 length = 0;
    while (name[length]) ++length;
    return static_cast<u32>(symbol_table::make(name, length));
  };
  return RoleSymbols{intern("<body>"), intern("<anon>"), intern("<not-found>"), intern("self")};
}

// The value series holds kErrorRoomCells beyond end, room that value_overflow and unwind_error
// leave usable for the error that follows an overflow.
void init(const RoleSymbols& roles) {
  record = Record{};
  record.roles = roles;
  record.values_node = memory::alloc_fixed_series(kValueCells + kErrorRoomCells, 16, 0);
  record.frames_node = memory::alloc_fixed_series(kFrameCells, 16, 0);
  SeriesBuffer* v = memory::series_of(record.values_node);
  record.bottom = arena::as<Cell>(v->offset);
  record.end = record.bottom + kValueCells;
  record.top = record.bottom;
  record.arguments = record.bottom;
  SeriesBuffer* f = memory::series_of(record.frames_node);
  record.cbottom = arena::as<Frame>(f->offset);
  record.cend = record.cbottom + kFrames;
  record.ctop = record.cbottom;
  record.throw_frame = nullptr;
  // The collector roots are registered only after every pointer of the record is set.
  collector::set_root(collector::Root::stack_buffers, &mark_buffers);
  collector::set_root(collector::Root::stack_values, &mark_values);
  collector::set_root(collector::Root::call_frames, &mark_frames);
}

void frame_overflow() { overflow(); }

// Saves the callee's current values pointer in the frame so the unwinds can restore it; callee 0
// saves 0.
void mark_func(const Cell* word, u32 callee_context) {
  mark(word, FUNCTION << kTypeShift);
  Frame* f = current();
  f->callee = callee_context;
  f->saved_values = callee_context ? context_cell(callee_context)->data2 : 0;
}

void mark_native(const Cell* word) { mark(word, NATIVE << kTypeShift); }
void mark_try(const Cell* word) { mark(word, TRY << kTypeShift); }
void mark_try_all(const Cell* word) { mark(word, TRY_ALL << kTypeShift); }
void mark_catch(const Cell* word) { mark(word, CATCH << kTypeShift); }
void mark_loop(const Cell* word) { mark(word, LOOP << kTypeShift); }

// For example, with arguments at bottom + 5 the context's payload 2 becomes 6.
void mark_func_body(const Cell* word, u32 function_context) {
  // a stack context finds its values by 1-based value-stack slot number, never by address
  context_cell(function_context)->data2 = static_cast<u32>(record.arguments - record.bottom) + 1;
  mark(word, kInFunction | (NATIVE << kTypeShift));
}

void set_interp() { current()->header |= kInterp; }

// Returns null when fewer than two frames are open or the frame below is already marked, so
// clear_in_func only clears a mark this call set.
Frame* mark_caller_in_func() {
  if (record.ctop - record.cbottom < 2) return nullptr;
  Frame* below = record.ctop - 2;
  if (below->header & kInFunction) return nullptr;
  below->header |= kInFunction;
  return below;
}

void clear_in_func(Frame* frame) { frame->header &= ~kInFunction; }

// The cell just taken is given back; the ones below belong to the frames being unwound, whose
// handlers still read them (a branch block, the `near` of the error).
void value_overflow() {
  --record.top;
  overflow();
}

u32 top_type() { return type_of(get_top()); }

namespace {

// Removes the current frame; answers it.
Frame* close_frame() {
  // Only the frame stack shrinks; each caller resets top and arguments itself.
  Frame* f = --record.ctop;
  return f;
}

}  // namespace

void unwind_func() {
  const Frame* f = close_frame();
  restore_callee(f);
  // The result stays in the first cell of the closed frame's arguments, with top just above it,
  // and the caller's base comes back.
  record.top = record.arguments + 1;
  record.arguments = cell_at(f->saved_base);
}

void unwind_func_last() {
  const Frame* f = close_frame();
  restore_callee(f);
  Cell* result = record.arguments;
  record.top = result + 1;
  record.arguments = cell_at(f->saved_base);
  // The result is copied down to the caller's base while top stays one above the closed frame's
  // base.
  copy_cell(result, record.arguments);
}

// Drops the result too and restores no callee.
void unwind_reset() {
  const Frame* f = close_frame();
  record.arguments = cell_at(f->saved_base);
  record.top = record.arguments;
}

void unwind_func_reset() {
  const Frame* f = close_frame();
  restore_callee(f);
  record.arguments = cell_at(f->saved_base);
  record.top = record.arguments;
}

void unroll_frame() {
  const Frame* f = close_frame();
  if (frame_type(f) == FUNCTION) restore_callee(f);
  record.top = record.arguments;
  record.arguments = cell_at(f->saved_base);
  // With no frames left, both pointers go back to the bottom of the value stack.
  if (record.ctop == record.cbottom) record.top = record.arguments = record.bottom;
}

Frame* unroll(u32 type, bool keep_result) {
  if (record.ctop == record.cbottom) {
    record.top = record.arguments = record.bottom;
    return nullptr;
  }
  Frame* const start = record.ctop;
  Frame* f = start;
  do {
    --f;
    if (frame_type(f) == FUNCTION) restore_callee(f);
  } while (frame_type(f) != type && frame_type(f) != TRY_ALL && f != record.cbottom);
  record.ctop = f + 1;
  Cell* const old_arguments = record.arguments;
  if (keep_result) {
    // When the stopping frame is the current one, arguments is unchanged; otherwise the result is
    // left at the old arguments base and arguments moves to the stopping frame's own base.
    if (f == start - 1) {
      record.top = record.arguments + 1;
    } else {
      record.top = old_arguments + 1;
      record.arguments = own_base(f);
    }
  } else if (f == record.cbottom) {
    record.top = record.arguments = record.bottom;
  } else {
    record.top = old_arguments + 1;
    record.arguments = cell_at(f->saved_base);
  }
  return f;
}

void unroll_last(u32 type) {
  // The result is copied out before unroll moves arguments, then written at the new base.
  const Cell result = *record.arguments;
  unroll(type, true);
  *record.arguments = result;
  record.top = record.arguments;
}

bool unwind_error() {
  cycles::reset();  // the walks the error interrupted are over
  if (record.ctop == record.cbottom) return false;
  Cell* const saved_arguments = record.arguments;
  const Frame* const from = record.ctop;
  const Frame* const target = unroll(TRY, false);
  // When the target lies below the frame just under the old top, the values go back to the
  // target's own base; otherwise to the arguments base the error was raised with.
  Cell* const base = target + 1 < from ? own_base(target) : saved_arguments;
  const Frame* f = close_frame();
  // The cells up to the target's own base belong to the frames that go on; those above it to
  // the frames left, whose last readers (the handlers the error passed) are done. The catcher
  // pushes the error there, so a stack that overflowed has room for it.
  record.top = base;
  // Any frame still open means a handler remains below; with none left, only a closed TRY or
  // TRY_ALL frame counts as caught.
  if (record.ctop != record.cbottom) return true;
  return frame_type(f) == TRY || frame_type(f) == TRY_ALL;
}

void throw_break(bool value, bool continue_) {
  const int id = continue_ ? throw_error::continue_ : throw_error::break_;
  if (record.ctop == record.cbottom) throw_error_id(id);
  Frame* f = record.ctop - 1;  // the frame of the break or continue call
  for (;;) {
    // The break call's own frame is never taken as the loop, since the step down comes before the
    // LOOP test; a try/all barrier or the bottom frame ends the search with an error.
    if (frame_type(f) == TRY_ALL || f == record.cbottom) throw_error_id(id);
    --f;
    if (frame_type(f) == LOOP) break;
  }
  // Read before arguments moves to the loop's base; without a value the base cell is set unset
  // instead.
  const Cell result = *record.arguments;
  record.ctop = f + 1;
  record.arguments = own_base(f);
  record.top = record.arguments;
  if (value) *record.arguments = result;
  else cell::set_type(record.arguments, TYPE_UNSET);
  set_pending(continue_ ? kContinue : kBreak);
}

namespace {

// The function body an exit walking down from `f` ends, or null when a try/all barrier or the
// bottom frame comes first.
Frame* exit_target(Frame* f) {
  // The start frame itself counts when it is marked in-function.
  while (!(f->header & kInFunction)) {
    if (frame_type(f) == TRY_ALL || f == record.cbottom) return nullptr;
    --f;
  }
  return f;
}

}  // namespace

// Unlike throw_exit, this answers false instead of firing an error when no function body can be
// reached.
bool return_unframed(const Cell* value) {
  if (record.ctop == record.cbottom) return false;
  Frame* const f = exit_target(record.ctop - 1);
  if (f == nullptr) return false;
  const Cell result = *value;
  record.arguments = own_base(f);
  record.ctop = f + 1;
  record.top = record.arguments;
  *record.arguments = result;
  set_pending(kReturn);
  return true;
}

void throw_exit(bool value, bool in_place) {
  if (record.ctop == record.cbottom) throw_error_id(throw_error::return_);
  Frame* f = record.ctop - 1;
  // Unless in place, the exit call's own frame is passed first, with the same barrier check for
  // it.
  if (!in_place) {
    if (frame_type(f) == TRY_ALL || f == record.cbottom) throw_error_id(throw_error::return_);
    --f;
  }
  f = exit_target(f);
  if (f == nullptr) throw_error_id(throw_error::return_);
  const Cell result = *record.arguments;
  // When the target is the current frame, the result is written over its own arguments base.
  if (f != record.ctop - 1) record.arguments = own_base(f);
  record.ctop = f + 1;
  record.top = record.arguments;
  if (value) *record.arguments = result;
  else cell::set_type(record.arguments, TYPE_UNSET);
  set_pending(value ? kReturn : kExit);
}

void throw_value(u32 code) {
  // The thrown value and its name are copied out of the first two argument cells before the
  // arguments move to the catch frame's base.
  const Cell thrown = *record.arguments;
  const Cell name = record.arguments[1];
  if (record.ctop == record.cbottom) throw_error_id(throw_error::throw_, &thrown);
  // Only the first throw of a chain records its frame; get_call later names the call from there
  // and clears it.
  if (record.throw_frame == nullptr) record.throw_frame = record.ctop - 1;
  Frame* f = record.ctop - 1;  // the frame of the throw call
  for (;;) {
    if (frame_type(f) == TRY_ALL || f == record.cbottom)
      throw_error_id(throw_error::throw_, &thrown);
    --f;
    if (frame_type(f) == CATCH) break;
  }
  record.ctop = f + 1;
  record.arguments = own_base(f);
  record.top = record.arguments;
  push(&thrown);
  push(&name);
  runtime::throw_(code);
}

void adjust_post_try() {
  // An error left on top is moved to the arguments base, so exactly one result cell remains.
  if (top_type() == TYPE_ERROR) copy_cell(get_top(), record.arguments);
  record.top = record.arguments + 1;
}

// With one_level, only the frame just below the start is tested.
bool eval_q(Frame* frame, bool one_level) {
  Frame* f = frame ? frame : record.ctop;
  while (f > record.cbottom) {
    --f;
    if (f->header & kInterp) return true;
    if (one_level) return false;
  }
  return false;
}

Cell get_call() {
  Frame* start = record.ctop;
  // The recorded throw frame is used once: the walk starts from the lower of it and the frame top,
  // and the record is cleared.
  if (record.throw_frame) {
    if (record.throw_frame < start) start = record.throw_frame;
    record.throw_frame = nullptr;
  }
  for (Frame* f = start; f > record.cbottom;) {
    --f;
    if (!skipped_name(f->symbol)) return Cell{TYPE_WORD, f->name_context, f->symbol, kNoWordIndex};
  }
  // With no named frame, the answer is the not-found role word with context 0.
  return Cell{TYPE_WORD, 0, record.roles.not_found, kNoWordIndex};
}

void clear_throw_frame() { record.throw_frame = nullptr; }

}  // namespace zel::stack
