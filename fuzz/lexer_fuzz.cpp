// Fuzz target for the lexer: any byte string, loaded into values by the installed loaders with
// the collector active (it runs at every allocation under ZEL_GC_STRESS=1), in load, scan and
// prescan modes, as a binary! source through the language-level entry, and with a trace
// callback that declines events and moves the input. The lexer must never crash, read outside
// its input or loop forever; syntax errors are its normal answer.
#include <cstddef>
#include <cstdint>

#include "datatypes/binary.h"
#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "services/lexer_entry.h"
#include "services/number_text.h"
#include "startup/runtime_init.h"

namespace {

using namespace zel;
using namespace zel::lexer;

void start_runtime() {
  runtime::init();
  collector::state.active = true;
}

struct Steering {
  const u8* data;
  size_t size;
  size_t calls = 0;
};

bool steer(void* context, EventArgs& args) {
  auto* s = static_cast<Steering*>(context);
  const u8 choice = s->size ? s->data[s->calls++ % s->size] : 0;
  if (args.event == Event::error) {
    if (choice & 1) args.input += choice >> 4;
    return false;
  }
  return (choice & 3) != 0;
}

void run(const u8* data, size_t size, const ScanOptions& options) {
  Cell result{TYPE_NONE, 0, 0, 0};
  const CellRoot keep(result);
  u32 consumed = 0;
  try {
    scan(&result, data, static_cast<u32>(size), options, &consumed);
  } catch (const SyntaxError&) {
  } catch (const FiredError&) {  // a maker's own language error
  }
}

// The bytes as a binary! value, loaded through the entry that raises language errors.
void run_series(const u8* data, size_t size) {
  Cell* const top = stack::record.top;
  Cell* source = stack::alloc_slot();
  binary::make_at(source, static_cast<i32>(size));
  SeriesBuffer* buffer = memory::series_of(source->data2);
  for (size_t i = 0; i < size; ++i) arena::at(buffer->offset)[i] = data[i];
  buffer->tail = buffer->offset + static_cast<u32>(size);
  Cell result{TYPE_NONE, 0, 0, 0};
  const CellRoot keep(result);
  try {
    scan_series(&result, source, -1, ScanOptions{}, nullptr);
  } catch (const FiredError&) {
  }
  stack::record.top = top;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    start_runtime();
    return true;
  }();
  (void)ready;
  if (size > 1 << 16) return 0;
  run(data, size, ScanOptions{});
  ScanOptions next;
  next.one = true;
  run(data, size, next);
  ScanOptions scan_one;
  scan_one.one = scan_one.scan = true;
  run(data, size, scan_one);
  ScanOptions prescan;
  prescan.prescan = true;
  run(data, size, prescan);
  Steering steering{data, size};
  ScanOptions traced;
  traced.trace = Trace{steer, &steering, kAllEvents};
  run(data, size, traced);
  run_series(data, size);

  i32 error = 0;
  const i32 count = static_cast<i32>(size < 400 ? size : 400);
  text_to_integer(data, count, 1, &error);
  text_to_float(data, count, 1, &error);
  MoneyText parts;
  money_text_parts(data, count / 4, 4, &error, &parts);
  return 0;
}
