// file! values: OS paths both ways, the current directory, mold and the registration.
#include "datatypes/file.h"

#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "evaluator/stack.h"
#include "platform/current_dir.h"
#include "runtime/tracked_heap.h"

namespace zel::file {

namespace {

constexpr u32 kEscapeBase = 0xDC00;

// Allowed bare in a mold: letters, digits, ! # $ & ' ( ) * + , - . / : = ? @ _ ~ and 7Fh up.
bool bare_q(u32 cp) {
  if (cp >= 0x7F) return true;
  if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) {
    return true;
  }
  for (const char* p = "!#$&'()*+,-./:=?@_~"; *p; ++p) {
    if (cp == static_cast<u8>(*p)) return true;
  }
  return false;
}

void put_utf8(std::string& out, u32 cp) {
  if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) {
    out += static_cast<char>(cp - kEscapeBase);
  } else if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The length of the valid UTF-8 sequence at i (strict: shortest form, no surrogates, at most
// 10FFFFh), or 0.
int sequence_at(const std::string& s, size_t i, u32& cp) {
  const u8 b = static_cast<u8>(s[i]);
  int n;
  u32 min;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    n = 2; cp = b & 0x1F; min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3; cp = b & 0x0F; min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4; cp = b & 0x07; min = 0x10000;
  } else {
    return 0;
  }
  if (i + static_cast<size_t>(n) > s.size()) return 0;
  for (int k = 1; k < n; ++k) {
    const u8 c = static_cast<u8>(s[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

Cell* push(const Cell* value) { return stack::push(value); }

void to_local(Cell* path, Cell* out, bool full) {
  string::zs_head(path);
  const i32 head = static_cast<i32>(path->data1) < 0 ? 0 : static_cast<i32>(path->data1);
  const i32 n = string::abs_length_q(path);
  const bool absolute = head < n && string::char_at(path, head) == '/';
  if (full && !absolute) {
    Cell* dir = get_current_dir();
    string::concatenate(out, dir, -1, 0, true, 0);
    stack::pop(1);
  }
  string::concatenate(out, path, -1, 0, true, 0);
}

std::string to_os_path(Cell* path) {
  string::zs_head(path);
  const i32 head = static_cast<i32>(path->data1) < 0 ? 0 : static_cast<i32>(path->data1);
  const i32 n = string::abs_length_q(path);
  std::string out;
  for (i32 i = head; i < n; ++i) put_utf8(out, string::char_at(path, i));
  return out;
}

Cell* from_os_path(const std::string& bytes) {
  Cell* out = stack::alloc_slot();
  string::make_at_unit(out, static_cast<i32>(bytes.size()) + 1, 1);
  cell::set_type(out, TYPE_FILE);
  for (size_t i = 0; i < bytes.size();) {
    u32 cp = 0;
    const int n = sequence_at(bytes, i, cp);
    if (n == 0) {
      cp = kEscapeBase + static_cast<u8>(bytes[i]);
      i += 1;
    } else {
      i += static_cast<size_t>(n);
    }
    string::append_char_to(out, cp);
  }
  return out;
}

Cell* get_current_dir() {
  std::size_t length = 0;
  char* dir = platform::get_current_dir(length);
  const std::string bytes = dir ? std::string(dir, length) : std::string();
  if (dir) runtime::free(dir);
  Cell* out = from_os_path(bytes);
  cell::set_type(out, TYPE_STRING);
  if (bytes.empty() || bytes.back() != '/') string::append_char_to(out, '/');
  return out;
}

i32 mold(Cell* value, Cell* out, bool, bool, bool, Cell* part, i32 budget, i32) {
  string::zs_head(value);
  const i32 head = static_cast<i32>(value->data1) < 0 ? 0 : static_cast<i32>(value->data1);
  i32 end = string::abs_length_q(value);
  if (stack::present_q(part) && budget != 0) {
    const i64 limit = static_cast<i64>(head) + (budget < 0 ? 0 : budget);
    if (limit < end) end = static_cast<i32>(limit);
  }
  string::append_char_to(out, '%');
  if (head >= end && head >= string::abs_length_q(value)) {
    string::concatenate_literal(out, "\"\"");
    return budget - 1;
  }
  bool quoted = false;
  for (i32 i = head; i < end && !quoted; ++i) quoted = !bare_q(string::char_at(value, i));
  if (quoted) string::append_char_to(out, '"');
  for (i32 i = head; i < end; ++i) string::append_char_to(out, string::char_at(value, i));
  if (quoted) string::append_char_to(out, '"');
  return budget - (end - head) - 1;
}

void init() {
  using datatype::absent;
  datatype::register_(
      TYPE_FILE, TYPE_URL, "file!",
      datatype::entries({{Slot::mold, &mold}, {Slot::random, absent}, {Slot::sort, absent},
                         {Slot::trim, absent}, {Slot::open, absent}, {Slot::delete_, absent},
                         {Slot::query, absent}, {Slot::read, absent}, {Slot::rename, absent},
                         {Slot::write, absent}},
                        datatype::inherit));
}

}  // namespace zel::file
