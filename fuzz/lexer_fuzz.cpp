// Fuzz target for the lexer: any byte string, in load, scan and prescan modes, with a trace
// callback that declines errors and moves the input. The lexer must never crash, read outside
// its input or loop forever; syntax errors are its normal answer.
#include <cstddef>
#include <cstdint>

#include "services/lexer.h"
#include "services/number_text.h"

namespace {

using namespace zel;
using namespace zel::lexer;

// Stands in for a datatype's loader: one cell of the recognised kind.
void any_loader(LexerState& s, const Token&, const Scanned& scanned) {
  new_cell(s)->header |= static_cast<u32>(scanned.kind) & kTypeMask;
}

void any_builder(Cell* target, const Cell*, u32, u8 type) { target->header = type; }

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

void run(const u8* data, size_t size, ScanOptions options) {
  Cell result{};
  u32 consumed = 0;
  try {
    scan(&result, data, static_cast<u32>(size), options, &consumed);
  } catch (const SyntaxError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    init();
    for (u8 cls = 0; cls < 36; ++cls) set_loader(cls, any_loader);
    set_level_builder(any_builder);
    return true;
  }();
  (void)ready;
  if (size > 1 << 16) return 0;
  ScanOptions load;
  run(data, size, load);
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

  i32 error = 0;
  const i32 count = static_cast<i32>(size < 400 ? size : 400);
  text_to_integer(data, count, 1, &error);
  text_to_float(data, count, 1, &error);
  MoneyText parts;
  money_text_parts(data, count / 4, 4, &error, &parts);
  return 0;
}
