// Hook lists in tracked-heap arrays that grow by five entries.
#include "runtime/print_hooks.h"

#include <cstdio>
#include <cstring>

#include "platform/console_output.h"
#include "runtime/tracked_heap.h"
#include "runtime/typed_print.h"

namespace zel::output {

namespace {

// Lists grow by a fixed 5 entries, not by doubling: 5 slots after reset, 10 once a sixth hook is
// added.
constexpr u32 kHookGrowth = 5;

// This state is shared by every function below. entries stays null until init resets both lists.
HookList<ValuePrinter> values;
HookList<RawPrinter> raws;
void (*before_print)() = nullptr;
void (*after_print)() = nullptr;

// Drops every registered hook and starts again with 5 empty slots. Because init resets both lists,
// calling it again loses every hook added since.
template <class Hook>
void reset(HookList<Hook>& list) {
  runtime::free(list.entries);
  list.entries = static_cast<Hook*>(runtime::allocate(kHookGrowth * sizeof(Hook)));
  list.count = 0;
  list.capacity = kHookGrowth;
}

template <class Hook>
void add_hook(Hook hook, HookList<Hook>& list) {
  // Null is ignored, so add_hooks and remove_hooks can pass null for one member of the pair.
  if (hook == nullptr) return;
  if (list.count == list.capacity) {
    const u32 capacity = list.capacity + kHookGrowth;
    auto* grown = static_cast<Hook*>(runtime::allocate(capacity * sizeof(Hook)));
    // Grows by copying the count live entries into the larger array and then freeing the old one.
    if (list.count > 0) std::memcpy(grown, list.entries, list.count * sizeof(Hook));
    runtime::free(list.entries);
    list.entries = grown;
    list.capacity = capacity;
  }
  // Duplicates are not checked: a hook added twice is called twice per print.
  list.entries[list.count++] = hook;
}

template <class Hook>
void remove_hook(Hook hook, HookList<Hook>& list) {
  if (hook == nullptr) return;
  // Only the first match is removed, so a hook added twice stays registered once.
  for (u32 i = 0; i < list.count; ++i) {
    if (list.entries[i] != hook) continue;
    // Shifting the later entries down keeps them in registration order.
    for (u32 j = i + 1; j < list.count; ++j) list.entries[j - 1] = list.entries[j];
    --list.count;
    return;
  }
}

}  // namespace

void init() {
  reset(values);
  reset(raws);
  add_hook<ValuePrinter>(console_print, values);
}

void add_hooks(ValuePrinter value_printer, RawPrinter raw_printer) {
  add_hook(value_printer, values);
  add_hook(raw_printer, raws);
}

void remove_hooks(ValuePrinter value_printer, RawPrinter raw_printer) {
  remove_hook(value_printer, values);
  remove_hook(raw_printer, raws);
}

void call_value_hooks(const Text& text, bool newline) {
  // Hooks run in registration order. After init, console_print comes first.
  for (u32 i = 0; i < values.count; ++i) values.entries[i](text, newline);
}

void call_raw_hooks(const char* bytes, std::size_t length, i32 flag) {
  for (u32 i = 0; i < raws.count; ++i) raws.entries[i](bytes, length, flag);
}

const HookList<ValuePrinter>& value_hooks() { return values; }
const HookList<RawPrinter>& raw_hooks() { return raws; }

void console_print(const Text& text, bool newline) {
  notify_before_print();
  const auto* units = static_cast<const u8*>(text.units);
  // unit picks the Latin-1, UCS-2 or UCS-4 printer. Any other unit prints an error line naming the
  // unit, and none of the text.
  switch (text.unit) {
    case 1: (newline ? platform::print_latin1_line : platform::print_latin1)(units, text.size); break;
    case 2: (newline ? platform::print_ucs2_line : platform::print_ucs2)(units, text.size); break;
    case 4: (newline ? platform::print_ucs4_line : platform::print_ucs4)(units, text.size); break;
    default:
      runtime::print_line({runtime::PrintItem::text("Error: unknown string encoding: "),
                           runtime::PrintItem::int32(static_cast<i32>(text.unit))});
      break;
  }
  // Flushes every output stream before the after-notice, so a view that redraws does so after the
  // text is out.
  std::fflush(nullptr);
  notify_after_print();
}

void set_print_notice(void (*before)(), void (*after)()) {
  // Only one pair is kept: a later call replaces it, and null clears either notice.
  before_print = before;
  after_print = after;
}

void notify_before_print() {
  if (before_print != nullptr) before_print();
}

void notify_after_print() {
  if (after_print != nullptr) after_print();
}

}  // namespace zel::output
