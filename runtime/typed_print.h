// The typed print of the runtime's own messages (runtime errors, loader and datatype errors,
// diagnostic dumps) and the number printers. A print writes its items in order with no
// separator, straight to the output, and tells the text-UI backend before and after.
//
// Floats are formatted by a hook that the float conversion installs; until then the C
// library's "%.16g" / "%.7g" (the documented formats) are used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "runtime/arena.h"

namespace zel::runtime {

enum class PrintTag : u32 {
  logic = 1,     // "true" / "false"
  int32 = 2,     // decimal
  byte = 3,      // that one byte
  float32 = 4,   // "%.7g"
  float64 = 5,   // "%.16g"
  c_string = 6,  // NUL-terminated UTF-8 bytes
  address = 7,   // 16 upper-case hexadecimal digits
  hex = 8,       // 8 upper-case hexadecimal digits (attributes, codes)
};

struct PrintItem {
  PrintTag tag;
  union {
    u64 bits;
    double f64;
    float f32;
    const char* text;
  } value;

  static PrintItem logic(bool v) { return with_bits(PrintTag::logic, v ? 1 : 0); }
  static PrintItem int32(i32 v) { return with_bits(PrintTag::int32, static_cast<u32>(v)); }
  static PrintItem byte(u8 v) { return with_bits(PrintTag::byte, v); }
  static PrintItem hex(u32 v) { return with_bits(PrintTag::hex, v); }
  static PrintItem address(std::uintptr_t v) { return with_bits(PrintTag::address, v); }
  static PrintItem float32(float v) {
    PrintItem item{PrintTag::float32, {0}};
    item.value.f32 = v;
    return item;
  }
  static PrintItem float64(double v) {
    PrintItem item{PrintTag::float64, {0}};
    item.value.f64 = v;
    return item;
  }
  static PrintItem text(const char* v) {
    PrintItem item{PrintTag::c_string, {0}};
    item.value.text = v;
    return item;
  }

 private:
  static PrintItem with_bits(PrintTag tag, u64 bits) { return PrintItem{tag, {bits}}; }
};

using PrintItems = std::initializer_list<PrintItem>;

// Body of `print` and `print_line`: notify, print every item by its tag, flush, notify.
void print_typed(const PrintItem* items, std::size_t count);
void print(PrintItems items);
// `print`, then a line feed (LF alone) as a single byte.
void print_line(PrintItems items);
u8 print_char(u8 byte);

i32 print_integer(i32 value);
u32 print_hex(u32 value);
std::uintptr_t print_address(std::uintptr_t value);
double print_float64(double value);
float print_float32(float value);

}  // namespace zel::runtime
