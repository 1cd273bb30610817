// Print hooks: the language's printing hands each formed string to every registered value
// printer (the console printer by default); the runtime's low-level printers hand every byte
// string and number they write to the raw printers (none by default; used to mirror or capture
// output). The text-UI backend registers one notice pair that is told before and after every
// print, so that an inline view can step aside and redraw.
//
// Hook lists keep registration order; removing shifts the later entries down.
#pragma once
#include <cstddef>

#include "runtime/arena.h"

namespace zel::output {

// The text of a string value: `size` bytes of `unit`-byte code units (1, 2 or 4) from `units`.
// The `print` native resolves a string cell into this (head to tail of its series).
struct Text {
  const void* units;
  std::size_t size;
  u32 unit;
};

using ValuePrinter = void (*)(const Text& text, bool newline);
using RawPrinter = void (*)(const char* bytes, std::size_t length, i32 flag);

template <class Hook>
struct HookList {
  Hook* entries = nullptr;
  u32 count = 0;
  u32 capacity = 0;
};

// Allocates both lists and registers `console_print` as the only value printer.
void init();
void add_hooks(ValuePrinter value_printer, RawPrinter raw_printer);
void remove_hooks(ValuePrinter value_printer, RawPrinter raw_printer);
void call_value_hooks(const Text& text, bool newline);
void call_raw_hooks(const char* bytes, std::size_t length, i32 flag);

const HookList<ValuePrinter>& value_hooks();
const HookList<RawPrinter>& raw_hooks();

// The default value printer: writes the text through the string printers by unit size.
void console_print(const Text& text, bool newline);

// The before/after notice of the text-UI backend; null functions are skipped.
void set_print_notice(void (*before)(), void (*after)());
void notify_before_print();
void notify_after_print();

}  // namespace zel::output
