// Typed print and number printers: numbers are formatted into one number buffer and written
// with `platform::print_number_buffer`, which also hands their text to the raw print hooks.
#include "runtime/typed_print.h"

#include <cstdio>

#include "platform/console_output.h"
#include "runtime/print_hooks.h"

namespace zel::runtime {

namespace {

char number_buffer[64];
char single_byte[2];

// The text of `value` with `digits` significant digits (16 for 64-bit floats, 7 for 32-bit ones)
// in out (capacity `size`, NUL-terminated); answers its length.
std::size_t format_float(double value, int digits, char* out, std::size_t size) {
  const int n = std::snprintf(out, size, "%.*g", digits, value);
  return n < 0 ? 0 : static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

void print_formatted(int length) {
  if (length < 0) return;
  const auto n = static_cast<std::size_t>(length);
  platform::print_number_buffer(number_buffer, n < sizeof number_buffer ? n : sizeof number_buffer - 1);
}

void print_float(double value, int digits) {
  const std::size_t n = format_float(value, digits, number_buffer, sizeof number_buffer);
  platform::print_number_buffer(number_buffer, n);
}

void print_item(const PrintItem& item) {
  switch (item.tag) {
    case PrintTag::logic: platform::print_c_string(item.value.bits != 0 ? "true" : "false"); break;
    case PrintTag::int32: print_integer(static_cast<i32>(item.value.bits)); break;
    case PrintTag::byte: print_char(static_cast<u8>(item.value.bits)); break;
    case PrintTag::float32: print_float32(item.value.f32); break;
    case PrintTag::float64: print_float64(item.value.f64); break;
    case PrintTag::c_string: platform::print_c_string(item.value.text); break;
    case PrintTag::address: print_address(static_cast<std::uintptr_t>(item.value.bits)); break;
    default: print_hex(static_cast<u32>(item.value.bits)); break;
  }
}

// The items, and a line end when asked, all between the two notices: a text UI shown inline
// asks where the cursor stands after the notice, so the line end must be out by then.
void print_notified(const PrintItem* items, std::size_t count, bool line_end) {
  output::notify_before_print();
  for (std::size_t i = 0; i < count; ++i) print_item(items[i]);
  if (line_end) print_char('\n');
  std::fflush(nullptr);
  output::notify_after_print();
}

}  // namespace

void print_typed(const PrintItem* items, std::size_t count) {
  print_notified(items, count, false);
}

void print(PrintItems items) { print_typed(items.begin(), items.size()); }

void print_line(PrintItems items) { print_notified(items.begin(), items.size(), true); }

u8 print_char(u8 byte) {
  single_byte[0] = static_cast<char>(byte);
  single_byte[1] = '\0';
  platform::print_bytes(single_byte, 1);
  return byte;
}

i32 print_integer(i32 value) {
  print_formatted(std::snprintf(number_buffer, sizeof number_buffer, "%i", value));
  return value;
}

u32 print_hex(u32 value) {
  print_formatted(std::snprintf(number_buffer, sizeof number_buffer, "%08X", value));
  return value;
}

std::uintptr_t print_address(std::uintptr_t value) {
  print_formatted(std::snprintf(number_buffer, sizeof number_buffer, "%016llX",
                                static_cast<unsigned long long>(value)));
  return value;
}

double print_float64(double value) {
  print_float(value, 16);
  return value;
}

float print_float32(float value) {
  print_float(value, 7);
  return value;
}

}  // namespace zel::runtime
