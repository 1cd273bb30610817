// The routine maker bound to `routine` (see routine_maker.h).
#include "boot/routines/routine_maker.h"

#include <string_view>

#include "boot/routines/routine_registry.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/routine.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "services/lexer.h"

namespace zel::routines {

namespace {

bool booting = false;

constexpr std::string_view kMakerSpec =
    "[\"Makes a routine from native code (only while the system starts)\" "
    "spec [block!] body [block!]]";

// The registry index named by a body block of one word; an unknown name is a boot fault.
i32 code_index(Cell* body) {
  const Cell* head = block::head_cell(body);
  if (block::length_from_head(body) != 1 || type_of(head) != TYPE_WORD) {
    fire(ErrorCategory::script, script_error::invalid_arg, body);
  }
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(head->data2), &length);
  const i32 index = find(std::string_view(name, static_cast<std::size_t>(length)));
  if (index == 0) fire(ErrorCategory::internal, internal_error::not_done, head);
  return index;
}

void make_routine() {
  if (!booting) fire(ErrorCategory::internal, internal_error::routines);
  Cell* args = stack::arguments();
  const i32 index = code_index(args + 1);
  stack::set_last(routine::push(args, args + 1, index, -1, false));
}

constexpr Entry kMaker[] = {{"routine", &make_routine}};

}  // namespace

std::span<const Entry> maker_table() { return kMaker; }

void install_maker() {
  booting = true;
  Cell* spec = stack::push(&constants::unset_value);
  lexer::scan(spec, reinterpret_cast<const u8*>(kMakerSpec.data()),
              static_cast<u32>(kMakerSpec.size()), lexer::ScanOptions{}, nullptr);
  *spec = *block::head_cell(spec);  // the text loads as a block holding the spec block
  Cell* maker = routine::push(spec, nullptr, find(kMaker[0].name), -1, false);
  Cell word = word::load("routine");
  context::set(&word, maker);
  stack::pop(2);
}

void end_boot() { booting = false; }

}  // namespace zel::routines
