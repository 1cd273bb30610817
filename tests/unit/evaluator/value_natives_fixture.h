// The evaluator fixture with the value natives defined under their global words (loops,
// conditionals, output, comparison, reducing, numbers, words, apply), and the print hooks
// captured into a string.
#pragma once
#include <string>

#include "eval_fixture.h"
#include "evaluator/print_buffer.h"
#include "evaluator/value_natives.h"
#include "runtime/print_hooks.h"

namespace zel::test {

// One buffer for the whole test binary, shared by capture and the tests; SetUp clears it, so each
// test reads only what it printed itself.
inline std::string& printed() {
  static std::string text;
  return text;
}

// Turns printed units into UTF-8: text.size counts bytes and text.unit is 1, 2 or 4, so the loop
// runs size / unit times and builds each code point from little-endian bytes; with unit 2 the
// bytes E9 00 give U+00E9, appended as C3 A9.
inline void capture(const output::Text& text, bool newline) {
  for (std::size_t k = 0; k < text.size / text.unit; ++k) {
    const u8* p = static_cast<const u8*>(text.units) + k * text.unit;
    u32 cp = p[0];
    if (text.unit >= 2) cp |= static_cast<u32>(p[1]) << 8;
    if (text.unit == 4) cp |= static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[3]) << 24;
    append_utf8(printed(), cp);
  }
  // The hook's newline flag becomes a single LF in the buffer.
  if (newline) printed() += '\n';
}

class ValueNatives : public Eval {
 protected:
  // Order matters: the evaluator comes up first, the print buffer and output layer are initialised
  // before any hook is touched, the console printer is swapped for capture so nothing reaches the
  // terminal, and the natives are defined last over the fresh globals.
  void SetUp() override {
    Eval::SetUp();
    natives::print_buffer::init();
    output::init();
    output::remove_hooks(output::console_print, nullptr);
    output::add_hooks(capture, nullptr);
    printed().clear();
    define_natives();
  }
  // capture is removed before the evaluator goes down, so nothing printed during teardown lands in
  // the buffer.
  void TearDown() override {
    output::remove_hooks(capture, nullptr);
    Eval::TearDown();
  }

  // Each native is bound to its global word with the index that selects its implementation and a
  // spec block of argument words, each optionally followed by the typeset it accepts.
  static void define_natives() {
    using eval_harness::any_type;
    using eval_harness::define;
    using eval_harness::types;
    // w gives a plain argument word, lit a literal-word argument, r a refinement; block() is a
    // typeset holding block! alone.
    const auto w = [](const char* t) { return eval_harness::name(t); };
    const auto lit = [](const char* t) { return eval_harness::name(t, TYPE_LIT_WORD); };
    const auto r = [](const char* t) { return eval_harness::name(t, TYPE_REFINEMENT); };
    const auto block = [] { return *types({TYPE_BLOCK}); };
    const auto n = [](const char* t, i32 index, std::initializer_list<Cell> spec) {
      define(t, TYPE_NATIVE, index, eval_harness::block_of(spec));
    };
    n("if", 1, {w("cond"), *any_type(), w("then-blk"), block()});
    n("unless", 2, {w("cond"), *any_type(), w("then-blk"), block()});
    n("either", 3, {w("cond"), *any_type(), w("true-blk"), block(), w("false-blk"), block()});
    n("any", 4, {w("conds"), block()});
    n("all", 5, {w("conds"), block()});
    n("while", 6, {w("cond"), block(), w("body"), block()});
    n("until", 7, {w("body"), block()});
    n("loop", 8, {w("count"), *types({TYPE_INTEGER, TYPE_FLOAT}), w("body"), block()});
    n("repeat", 9, {lit("word"), w("value"), *types({TYPE_INTEGER, TYPE_FLOAT}), w("body"),
                    block()});
    n("forever", 10, {w("body"), block()});
    n("foreach", 11, {lit("word"), *types({TYPE_WORD, TYPE_BLOCK}), w("series"), w("body"),
                      block()});
    n("forall", 12, {lit("word"), *types({TYPE_WORD}), w("body"), block()});
    n("remove-each", 13, {lit("word"), *types({TYPE_WORD, TYPE_BLOCK}), w("data"), w("body"),
                          block()});
    n("print", 23, {w("value"), *any_type()});
    n("prin", 24, {w("value"), *any_type()});
    const char* comparisons[] = {"equal?", "not-equal?", "strict-equal?", "lesser?",
                                 "greater?", "lesser-or-equal?", "greater-or-equal?", "same?"};
    const char* operators[] = {"=", "<>", "==", "<", ">", "<=", ">=", "=?"};
    // The two arrays pair by position: comparisons[k] gets index 25 + k and operators[k] becomes
    // an operator over the same native, so "<" runs lesser? at index 28.
    for (i32 k = 0; k < 8; ++k) {
      const Cell fn = define(comparisons[k], TYPE_NATIVE, 25 + k,
                             eval_harness::block_of({w("value1"), *any_type(), w("value2"),
                                                     *any_type()}));
      eval_harness::define_op(operators[k], fn);
    }
    n("not", 33, {w("value"), *any_type()});
    n("type?", 34, {w("value"), *any_type(), r("word")});
    n("reduce", 35, {w("value"), *any_type(), r("into"), w("out"), block()});
    n("compose", 36, {w("value"), *any_type(), r("deep"), r("only"), r("into"), w("out"),
                      block()});
    // Numeric natives take one value; with a refinement_count other than zero they gain the single
    // named refinement, as the trig words do with /radians.
    const auto num = [&](const char* t, i32 index, i32 refinement_count = 0,
                         const char* refinement = nullptr) {
      if (refinement_count == 0) n(t, index, {w("value")});
      else n(t, index, {w("value"), r(refinement)});
    };
    num("negative?", 49);
    num("positive?", 50);
    num("sign?", 97);
    num("zero?", 100);
    num("NaN?", 62);
    n("max", 51, {w("value1"), w("value2")});
    n("min", 52, {w("value1"), w("value2")});
    n("shift", 53, {w("data"), w("bits"), r("left"), r("logical")});
    n("to-hex", 54, {w("value"), r("size"), w("length")});
    const char* trig[] = {"sine", "cosine", "tangent", "arcsine", "arccosine", "arctangent"};
    // The six trig words take indices 55 to 60 in array order, each with /radians.
    for (i32 k = 0; k < 6; ++k) num(trig[k], 55 + k, 1, "radians");
    n("arctangent2", 61, {w("y"), w("x"), r("radians")});
    const char* logs[] = {"log-2", "log-10", "log-e", "exp", "square-root"};
    for (i32 k = 0; k < 5; ++k) num(logs[k], 63 + k);
    const char* sets[] = {"union", "intersect", "unique", "difference", "exclude"};
    for (i32 k = 0; k < 5; ++k) {
      // unique, at index 43, is the one set native over a single series; the other four take two.
      if (k == 2) n(sets[k], 41 + k, {w("set"), r("case"), r("skip"), w("size")});
      else n(sets[k], 41 + k, {w("set1"), w("set2"), r("case"), r("skip"), w("size")});
    }
    n("complement?", 46, {w("bits")});
    n("stats", 37, {r("show"), r("info")});
    n("bind", 38, {w("word"), w("context"), r("copy")});
    n("in", 39, {w("object"), w("word")});
    n("unset", 88, {w("word")});
    n("new-line", 89, {w("position"), w("value"), r("all"), r("skip"), w("size")});
    n("new-line?", 90, {w("position")});
    n("context?", 92, {w("word")});
    n("as", 98, {w("type"), w("spec")});
    n("uppercase", 71, {w("string"), r("part"), w("limit")});
    n("lowercase", 72, {w("string"), r("part"), w("limit")});
    n("as-pair", 73, {w("x"), w("y")});
    n("as-point2D", 74, {w("x"), w("y")});
    n("as-point3D", 75, {w("x"), w("y"), w("z")});
    n("as-money", 76, {w("currency"), *types({TYPE_WORD}), w("amount")});
    n("transcode", 106, {w("src"), r("next"), r("one"), r("prescan"), r("scan"), r("part"),
                         w("length"), r("into"), w("dst"), r("trace"), w("callback")});
    n("size?", 101, {w("file")});
    n("apply", 107, {w("func"), w("args"), block(), r("all"), r("safer")});
  }

  // Evaluates the code and molds the result; an error is reported with its category and id.
  static std::string run(Cell* code) {
    try {
      return mold(eval(code));
    } catch (const FiredError& e) {
      // After the category and id are recorded as a failure, the error is rethrown, so the caller
      // never gets a result string for the failed evaluation.
      ADD_FAILURE() << "error category " << static_cast<int>(e.category) << " id " << e.id;
      throw;
    }
  }
};

}  // namespace zel::test
