// The evaluator fixture with the encoding and host natives defined under their global words
// (specs without type blocks, so the natives' own argument guards are what the tests meet), and
// helpers that build paths, binaries and files and read results back.
#pragma once
#include <string>

#include "datatypes/binary.h"
#include "eval_fixture.h"

namespace zel::test {

class HostNatives : public Eval {
 protected:
  // Eval::SetUp runs before any define, so each word below is registered in the state the base
  // fixture has just prepared.
  void SetUp() override {
    Eval::SetUp();
    // a gives a plain argument word and r a refinement word; the plain words after a refinement
    // are that refinement's arguments, so debase's base-value is only supplied with /base.
    const auto a = [](const char* t) { return word(t); };
    const auto r = [](const char* t) { return word(t, TYPE_REFINEMENT); };
    // The second argument is the native's 1-based position in the natives table, the same index
    // the table test reads back as kInfo[index - 1].
    define("dehex", 47, {a("value")});
    define("enhex", 48, {a("value")});
    define("debase", 84, {a("value"), r("base"), a("base-value")});
    define("to-local-file", 85, {a("path"), r("full")});
    define("wait", 86, {a("value"), r("all")});
    define("checksum", 87, {a("data"), a("method"), r("with"), a("spec")});
    define("enbase", 91, {a("value"), r("base"), a("base-value")});
    define("set-env", 93, {a("var"), a("value")});
    define("get-env", 94, {a("var")});
    define("list-env", 95, {});
    define("now", 96,
           {r("year"), r("month"), r("day"), r("time"), r("zone"), r("date"), r("weekday"),
            r("yearday"), r("precise"), r("utc")});
    define("call", 99,
           {a("cmd"), r("wait"), r("show"), r("console"), r("shell"), r("input"), a("in"),
            r("output"), a("out"), r("error"), a("err")});
    define("browse", 102, {a("url")});
    define("compress", 103, {a("data"), a("method")});
    define("decompress", 104, {a("data"), a("method"), r("size"), a("sz")});
    define("recycle", 105, {r("on"), r("off")});
  }

  // Wraps the spec list in a block and binds the name as a native! at that table index; the spec
  // holds only words, so no type check happens before the native runs.
  static void define(const char* name, i32 index, std::initializer_list<Cell> spec) {
    eval_harness::define(name, TYPE_NATIVE, index, code(spec));
  }
  // Evaluates the values as one block and returns the value of its last expression.
  static Cell run(std::initializer_list<Cell> values) { return eval(code(values)); }
};

// Reuses the storage of a freshly built block as a path! that starts at its head, because data1 is
// 0.
inline Cell path(std::initializer_list<Cell> elements) {
  return Cell{TYPE_PATH, 0, code(elements)->data2, 0};
}
inline u32 type(const Cell& c) { return type_of(&c); }
inline Cell s(const std::string& utf8) { return *str(utf8); }
inline Cell typed(const std::string& utf8, u32 type) { return as_type(*str(utf8), type); }
// The byte count is narrowed to i32, which is the length type binary::load takes.
inline Cell bin(const std::string& bytes) {
  return *binary::load(reinterpret_cast<const u8*>(bytes.data()), static_cast<i32>(bytes.size()));
}
// The bytes of a binary! from its head.
inline std::string bytes(const Cell& b) {
  // The copy gives the binary helpers the mutable cell they take, so b stays untouched; the bytes
  // are read from the head, so b's position does not affect the result.
  Cell v = b;
  const i32 n = binary::length_from_head(&v);
  const u8* p = arena::at(binary::head_address(&v));
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
}
// Writes two lowercase digits per byte, high nibble first: a byte of 165 gives "a5".
inline std::string hex(const Cell& b) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes(b)) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace zel::test
