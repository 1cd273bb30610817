// PARSE over a few megabytes of text with realistic grammars: key=value lines matched with
// charsets and repetitions, and comma-separated fields gathered with collect/keep.
#include <benchmark/benchmark.h>

#include <string>

#include "datatypes/bitset.h"
#include "datatypes/string.h"
#include "evaluator/parse.h"
#include "evaluator/parse_stacks.h"
#include "tests/harness/eval_setup.h"

namespace zel {
namespace {

using namespace eval_harness;

Cell w(const char* text) { return global(text); }
// Makes a character value from a Unicode code point; it is used for the comma and newline literals
// in the rules.
Cell ch(u32 cp) { return Cell{TYPE_CHAR, 0, cp, 0}; }

void fresh() {
  start_runtime();
  start_evaluator();
  parse::init();
}

Cell* text_value(const std::string& text) {
  return string::load(reinterpret_cast<const u8*>(text.data()), static_cast<i32>(text.size()),
                      nullptr, 0);
}

// Builds a bitset from a string of its member characters and binds it to a global word that the
// rules refer to by name.
void define_charset(const char* word, const std::string& members) {
  Cell proto = type_value(TYPE_BITSET);
  Cell spec = *text_value(members);
  set_global(word, *bitset::make(&proto, &spec, TYPE_BITSET));
}

// Runs the parse native on the input and rules; answers its result.
Cell run_parse(Cell* input, Cell* rules) {
  const Cell word = name("parse");
  // Sets up a native frame with the two arguments and calls the parse native directly. The result
  // is copied out of the frame's first argument slot before unwind discards the frame.
  stack::mark_native(&word);
  stack::push(input);
  stack::push(rules);
  natives::parse_star(false, -1, -1, -1);
  const Cell result = *stack::arguments();
  stack::unwind();
  return result;
}

std::string key_value_lines(size_t bytes) {
  std::string out;
  // The same 977 keys repeat through the text; for n = 2 the line is "setting_2=15838".
  for (u32 n = 0; out.size() < bytes; ++n) {
    out += "setting_" + std::to_string(n % 977) + "=" + std::to_string(n * 7919u % 100000) + "\n";
  }
  return out;
}

std::string csv_rows(size_t bytes) {
  std::string out;
  // For n = 14 the row is "alpha1,beta,gamma14"; every field is lowercase letters and digits, all
  // of which field-char matches.
  for (u32 n = 0; out.size() < bytes; ++n) {
    out += "alpha" + std::to_string(n % 13) + ",beta,gamma" + std::to_string(n % 101) + "\n";
  }
  return out;
}

// some [some name-char "=" some digit newline]
void BM_ParseKeyValueLines(benchmark::State& state) {
  fresh();
  define_charset("name-char", "abcdefghijklmnopqrstuvwxyz_0123456789");
  define_charset("digit", "0123456789");
  // About 4 MB of lines. The input string and the rules are built once, outside the timing loop.
  const std::string text = key_value_lines(4 << 20);
  Cell* input = text_value(text);
  Cell* line = block_of({w("some"), w("name-char"), *text_value("="), w("some"), w("digit"),
                         ch('\n')});
  Cell* rules = block_of({w("some"), *line});
  for (auto _ : state) {
    const Cell r = run_parse(input, rules);
    // Checking the result on every iteration keeps a grammar that stopped matching from being
    // timed as a fast failure.
    if (r.data1 != 1) state.SkipWithError("the grammar did not match");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(text.size()));
}
BENCHMARK(BM_ParseKeyValueLines)->Unit(benchmark::kMillisecond);

// collect [some [keep some field-char [#"," | #"^/"]]]
void BM_ParseCsvCollect(benchmark::State& state) {
  fresh();
  define_charset("field-char", "abcdefghijklmnopqrstuvwxyz0123456789");
  const std::string text = csv_rows(2 << 20);
  Cell* input = text_value(text);
  // A field ends at a comma or at a newline, so keep gathers all three fields of each row.
  Cell* separator = block_of({ch(','), w("|"), ch('\n')});
  Cell* field = block_of({w("keep"), w("some"), w("field-char"), *separator});
  Cell* rules = block_of({w("collect"), *block_of({w("some"), *field})});
  for (auto _ : state) {
    const Cell r = run_parse(input, rules);
    if (type_of(&r) != TYPE_BLOCK) state.SkipWithError("collect gave no block");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<i64>(text.size()));
}
BENCHMARK(BM_ParseCsvCollect)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zel
