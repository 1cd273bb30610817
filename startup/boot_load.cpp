// Loading and evaluating boot sources.
#include "startup/boot_load.h"
#include "startup/boot_payload.h"

#include <cstring>
#include <string>

#include "boot/routines/routine_maker.h"
#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/string_utf8.h"
#include "evaluator/boot_code.h"
#include "evaluator/interpreter.h"
#include "platform/output_channel.h"
#include "runtime/cycle_stack.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "services/lexer.h"
#include "services/lexer_entry.h"
#include "startup/system_environment.h"

namespace zel::boot_load {

Cell* push_text(const unsigned char* text, unsigned size) {
  // Unset is pushed first, so the scan result lands in a stack slot that stays reachable; a lexer
  // syntax error is turned into a language error by lexer::raise.
  Cell* slot = stack::push(&constants::unset_value);
  try {
    lexer::scan(slot, text, size, lexer::ScanOptions{}, nullptr);
  } catch (const lexer::SyntaxError& e) {
    lexer::raise(e);
  }
  // When the scan left no block, an empty block is pushed, copied into the slot and its own cell
  // popped, so exactly one cell stays pushed either way.
  if (type_of(slot) != TYPE_BLOCK) {  // a source without any value
    *slot = *block::push_only_star(0);
    stack::pop(1);
  }
  return slot;
}

void skip_header(Cell* script) {
  // Needs at least two cells, a word then a block, and the word spelled exactly Zel, compared
  // case-sensitively; adding 2 to data1 moves the block's index past them without changing its
  // content.
  if (block::length_from_head(script) < 2) return;
  const Cell* head = block::head_cell(script);
  if (type_of(head) != TYPE_WORD || type_of(head + 1) != TYPE_BLOCK) return;
  i32 length = 0;
  const char* name = symbol_table::name(static_cast<i32>(head->data2), &length);
  if (length == 3 && std::strncmp(name, "Zel", 3) == 0) script->data1 += 2;
}

void eval_top(Cell* block, std::string_view frame_name) {
  const Cell name{
      TYPE_WORD, 0,
      static_cast<u32>(symbol_table::make(frame_name.data(), static_cast<i32>(frame_name.size()))),
      kNoWordIndex};
  // The three stack pointers are saved before the frame is marked, so a fired error can put them
  // back even when an overflow has filled the stacks.
  Cell* const top = stack::record.top;
  stack::Frame* const ctop = stack::record.ctop;
  Cell* const arguments = stack::record.arguments;
  try {
    stack::mark_native(&name);
    interpreter::eval_block(block, true);
    stack::unwind();
  } catch (const FiredError&) {
    // Nothing caught it: the stacks go back to where this evaluation began (a stack overflow
    // leaves them full), so the error can be reported.
    stack::record.top = top;
    stack::record.ctop = ctop;
    stack::record.arguments = arguments;
    cycles::reset();
    throw;
  }
  // Only a normal end reaches this, so a return, exit or break that got to the top level is
  // cleared here and does not carry into the next evaluation.
  stack::set_pending(0);
}

// The segment that makes the `system` object.
constexpr const char* kSystemSegment = "11-system.zel";

void run_segments() {
  routines::install_maker();
  const boot_payload::Payload* payload = boot_payload::in_use();
  // With a payload, the names and blocks come from it; otherwise each segment's embedded text is
  // parsed now.
  const int count = payload ? payload->segment_count : boot_sources::kSegmentCount;
  for (int i = 0; i < count; ++i) {
    const char* name = payload ? payload->segments[i] : boot_sources::kSegments[i].name;
    Cell* block =
        payload ? boot_payload::push_segment(i) : push_source(boot_sources::kSegments[i]);
    boot_code::mark(block);
    skip_header(block);
    eval_top(block, "boot");
    stack::pop(1);
    // The system object exists only once its segment has run, so the host's fields are filled
    // right then, before the next segment runs.
    if (std::strcmp(name, kSystemSegment) == 0) startup::fill_system_environment();
  }
  routines::end_boot();
}

void print_error(const FiredError& error) {
  std::string text;
  // With an error value, the value is formed in a native frame named by an empty word, and the
  // text is read from the frame's arguments before the frame is unwound; without one, a fixed line
  // with the category and id numbers is printed.
  if (Cell* value = error.value()) {
    const Cell word{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&word);
    stack::push(value);
    actions::form_star(-1);
    text = string_utf8::of(stack::arguments());
    stack::unwind();
  } else {
    text = "*** Internal Error: error " + std::to_string(static_cast<int>(error.category)) +
           " " + std::to_string(error.id) + " raised before the error catalog exists";
  }
  text += '\n';
  platform::out_bytes(text.data(), text.size());
  platform::flush_output();
}

}  // namespace zel::boot_load
