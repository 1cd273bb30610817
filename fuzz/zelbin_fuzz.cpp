// Fuzz target for the Zelbin reader in user mode: the first byte is the container's flags (bit
// 0 compact, bit 1 crushed, bit 2 symbol table), the rest follows the magic and version. What
// decodes is encoded again in both forms and molded, and a full collection walks the heap, so a
// malformed value that slipped through shows. Errors are the reader's normal answer; a crash, a
// hang, a sanitizer report or a huge allocation is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/process_record.h"
#include "runtime/stack.h"
#include "services/zelbin.h"
#include "startup/start.h"

namespace {

using namespace zel;

void start_runtime() {
  static std::string name = "zel";
  static char* argv[] = {name.data(), nullptr};
  runtime::get_cmdline_args(1, argv);
  startup::boot();
}

void exercise(const Bytes& payload) {
  Cell* const top = stack::record.top;
  stack::Frame* const ctop = stack::record.ctop;
  Cell* const arguments = stack::record.arguments;
  try {
    Cell* target = block::push_only_star(1);
    if (zelbin::decode(payload, target, zelbin::Mode::user) == zelbin::Container::ok) {
      collector::do_cycle();
      zelbin::encode(target, true);
      zelbin::encode(target, false);
      const Cell word{TYPE_WORD, 0, 0, 0};
      stack::mark_native(&word);
      stack::push(target);
      actions::mold_star(-1, -1, -1, -1);
      stack::unwind();
    }
  } catch (const FiredError&) {
  }
  stack::record.top = top;
  stack::record.ctop = ctop;
  stack::record.arguments = arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (start_runtime(), true);
  (void)started;
  if (size == 0) return 0;
  Bytes payload = {'Z', 'E', 'L', 'B', 'I', 'N', 2, data[0]};
  payload.insert(payload.end(), data + 1, data + size);
  exercise(payload);
  return 0;
}
