// Boot routines that reach the process and the interpreter's own state: leaving the process at
// once, setting words and block slots without change events, the bit shifts, the print flag and
// the description of the operating system.
//
// `quit-return` skips every clean-up of the runtime on purpose (the console's own `quit` saves
// its settings first); it only makes sure that what was printed reaches the output and that the
// terminal is back in its normal mode before the process ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "boot/routines/routine_tables.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/object.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "datatypes/tuple.h"
#include "datatypes/word.h"
#include "evaluator/value_natives.h"
#include "platform/fault_signals.h"
#include "platform/os_info.h"
#include "platform/output_channel.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::routines {

namespace {

Cell* arg(i32 i) { return stack::arguments() + i; }

void set_logic(bool v) { stack::set_last(v ? &constants::true_value : &constants::false_value); }

// The word naming the running routine, for the argument errors it raises itself.
Cell call_name() {
  const stack::Frame* f = stack::current();
  return Cell{TYPE_WORD, f->name_context, f->symbol, kNoWordIndex};
}

// The argument check's error: the routine, the type it refuses and the argument's name.
[[noreturn]] void refuse_arg(const Cell* value, const char* argument) {
  const Cell name = call_name();
  const Cell type = datatype::value(type_of(value));
  const Cell word = word::load(argument);
  fire(ErrorCategory::script, script_error::expect_arg, &name, &type, &word);
}

// Linux keeps only the low 8 bits of a status; a failure whose low byte is 0 (256, -256) would
// read as success there, so it ends with 255 instead.
int process_status(i32 status) {
  const int low = status & 0xFF;
  return status != 0 && low == 0 ? 255 : low;
}

void quit_return() {
  const i32 status = static_cast<i32>(arg(0)->data2);
  platform::flush_output();
  std::fflush(nullptr);
  platform::restore_terminal();
  std::_Exit(process_status(status));
}

void set_quiet() {
  Cell* word = arg(0);
  const u32 t = type_of(word);
  if (t < TYPE_WORD || t > TYPE_GET_WORD) refuse_arg(word, "word");
  if (word->data1 == 0) fire(ErrorCategory::script, script_error::not_defined, word);
  low_context::set_in(word, arg(1), word->data1, false);
  stack::set_last(arg(1));
}

void set_slot_quiet() {
  Cell* series = arg(0);
  const u32 t = type_of(series);
  if (t != TYPE_BLOCK && t != TYPE_PAREN && !block::path_q(t)) refuse_arg(series, "series");
  if (!block::at_tail_q(series)) *block::head_cell(series) = *arg(1);
  stack::set_last(&constants::unset_value);
}

// The shift native with the refinement slots it reads: -1 absent, anything else present.
void shift(i32 left, i32 logical) {
  const i32 refinements[2] = {left, logical};
  natives::shift_star(false, refinements);
}

void shift_right() { shift(-1, -1); }
void shift_left() { shift(2, -1); }
void shift_logical() { shift(-1, 2); }

void last_lf_q() { set_logic(natives::last_lf_q != 0); }

// Adds a field to the object in the routine's result slot; the value is at the stack top.
void add_field(const char* name) {
  const i32 symbol = symbol_table::make(name, static_cast<i32>(std::strlen(name)));
  const Cell w{TYPE_WORD, 0, static_cast<u32>(symbol), kNoWordIndex};
  context::set_by_word(arg(0)->data1, &w, stack::get_top());
  stack::pop(1);
}

void os_info() {
  const platform::OsInfo info = platform::os_info();
  stack::reset();
  object::create(stack::alloc_slot(), 8);
  string::load_utf8(reinterpret_cast<const u8*>(info.name.data()),
                    static_cast<i32>(info.name.size()));
  add_field("name");
  const Cell arch = word::load(info.arch.c_str());
  stack::push(&arch);
  add_field("arch");
  u32 packed = 0;  // a tuple byte holds at most 255: a larger kernel number shows as 255
  for (int i = 0; i < 3; ++i) {
    const i32 n = info.version[i] < 0 ? 0 : (info.version[i] > 255 ? 255 : info.version[i]);
    packed |= static_cast<u32>(n) << (8 * i);
  }
  tuple::push(3, packed, 0, 0);
  add_field("version");
  const Cell build{TYPE_INTEGER, 0, static_cast<u32>(info.build), 0};
  stack::push(&build);
  add_field("build");
}

constexpr Entry kProcess[] = {
    {"quit-return", &quit_return},     {"set-quiet", &set_quiet},
    {"set-slot-quiet", &set_slot_quiet}, {"shift-right", &shift_right},
    {"shift-left", &shift_left},       {"shift-logical", &shift_logical},
    {"last-lf?", &last_lf_q},          {"os-info", &os_info},
};

}  // namespace

std::span<const Entry> process_table() { return kProcess; }

}  // namespace zel::routines
