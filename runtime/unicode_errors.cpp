// The converters' failure exits; see unicode_errors.h.
#include "runtime/unicode_errors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/fault_signals.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/runtime_errors.h"
#include "runtime/typed_print.h"

namespace zel::unicode {

// Clamping to 0-4 keeps the copy inside the local array; a negative count copies nothing and gives
// an empty binary.
void invalid_utf8(const u8* p, i32 available) {
  const i32 n = std::clamp(available, 0, 4);
  u8 bytes[4];
  std::copy_n(p, n, bytes);
  const addr_t node = memory::alloc_bytes(n);
  SeriesBuffer* s = memory::series_of(node);
  std::copy_n(bytes, n, arena::at(s->offset));
  // The tail is set by hand to offset plus n, which gives the binary its length; index 0 in the
  // cell below puts its head at the first copied byte.
  s->tail = s->offset + static_cast<u32>(n);
  const Cell binary{TYPE_BINARY, 0, node, 0};
  fire(ErrorCategory::access, access_error::invalid_utf8, &binary);
}

void invalid_char(i32 cp) {
  const Cell integer{TYPE_INTEGER, 0, static_cast<u32>(cp), 0};
  fire(ErrorCategory::script, script_error::invalid_char, &integer);
}

void invalid_utf16() {
  // The message ends without a line feed; the terminal is restored and the runtime shut down
  // before the process exits.
  runtime::print({runtime::PrintItem::text("*** Input Error: invalid UTF-16LE codepoint")});
  platform::restore_terminal();
  runtime::quit();
  std::exit(1);
}

void bad_unit(u32) {
  // The detail passed with the error is the caller's address, taken from inside this function.
  runtime::error(runtime::kErrorNoSwitchMatch,
                 reinterpret_cast<std::uintptr_t>(runtime::caller_address()));
}

}  // namespace zel::unicode
