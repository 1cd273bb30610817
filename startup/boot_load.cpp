// Loading and evaluating boot sources.
#include "startup/boot_load.h"

#include <string>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/string_utf8.h"
#include "evaluator/action_entries.h"
#include "evaluator/interpreter.h"
#include "evaluator/stack.h"
#include "platform/output_channel.h"
#include "runtime/symbols.h"
#include "services/lexer.h"
#include "services/lexer_entry.h"

namespace zel::boot_load {

Cell* push_text(const unsigned char* text, unsigned size) {
  Cell* slot = stack::push(&constants::unset_value);
  try {
    lexer::scan(slot, text, size, lexer::ScanOptions{}, nullptr);
  } catch (const lexer::SyntaxError& e) {
    lexer::raise(e);
  }
  if (type_of(slot) != TYPE_BLOCK) {  // a source without any value
    *slot = *block::push_only_star(0);
    stack::pop(1);
  }
  return slot;
}

void eval_top(Cell* block, std::string_view frame_name) {
  const Cell name{TYPE_WORD, 0,
                  static_cast<u32>(symbol_table::make(frame_name.data(),
                                                      static_cast<i32>(frame_name.size()))),
                  0xFFFFFFFF};
  stack::mark_native(&name);
  interpreter::eval_block(block, true);
  stack::unwind();
  stack::set_pending(0);
}

void run_segments() {
  for (int i = 0; i < boot_sources::kSegmentCount; ++i) {
    Cell* block = push_source(boot_sources::kSegments[i]);
    eval_top(block, "boot");
    stack::pop(1);
  }
}

void print_error(const FiredError& error) {
  std::string text;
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
