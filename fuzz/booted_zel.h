// The booted runtime that the fuzz targets of boot-library decoders share: the boot library
// and `system` as `zel` has them (in a private APPDATA), Zel source evaluated once to define
// the target's driver function, and a call of that function with the input as a binary!.
#pragma once
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "datatypes/binary.h"
#include "datatypes/context.h"
#include "datatypes/word.h"
#include "evaluator/callbacks.h"
#include "evaluator/interpreter.h"
#include "runtime/memory.h"
#include "runtime/process_record.h"
#include "runtime/stack.h"
#include "startup/boot_load.h"
#include "startup/start.h"

namespace zel::fuzz {

// Boots once, evaluates `source` and answers the function the global word `driver` then
// holds. The driver catches the language's errors itself: one escaping it is a fault.
inline Cell boot_with(const std::string& source, const char* driver) {
  static char home[] = "/tmp/zel-fuzz-XXXXXX";
  if (mkdtemp(home) == nullptr) __builtin_trap();
  setenv("APPDATA", home, 1);
  setenv("HOME", home, 1);
  static char arg0[] = "zel";
  static char* argv[] = {arg0, nullptr};
  runtime::get_cmdline_args(1, argv);
  startup::boot();
  Cell* block = boot_load::push_text(reinterpret_cast<const unsigned char*>(source.data()),
                                     static_cast<unsigned>(source.size()));
  const Cell frame_word{TYPE_WORD, 0, 0, 0};
  stack::mark_native(&frame_word);
  interpreter::eval_block(block, true);
  stack::unwind();
  stack::pop(1);
  const Cell name = word::load(driver);
  return *context::get_address(&name);
}

// Calls the driver with the bytes (up to 64 KB) as a binary!; anything but true is a fault.
inline void run_driver(const Cell& driver, const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return;
  Cell* const top = stack::record.top;
  Cell* input = stack::alloc_slot();
  binary::make_at(input, static_cast<i32>(size));
  SeriesBuffer* buffer = memory::series_of(input->data2);
  for (std::size_t i = 0; i < size; ++i) arena::at(buffer->offset)[i] = data[i];
  buffer->tail = buffer->offset + static_cast<u32>(size);
  const Cell result = callbacks::call(&driver, "fuzz-driver", {input}, 0);
  stack::record.top = top;
  if (type_of(&result) != TYPE_LOGIC || result.data1 == 0) __builtin_trap();
}

}  // namespace zel::fuzz
