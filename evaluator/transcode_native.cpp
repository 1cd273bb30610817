// transcode: the lexer's front for string! and binary! sources. The source's bytes (a string
// as UTF-8) are copied out of the arena before the run, since loading allocates and the
// collector moves buffers. Results: the loaded block, one value, a scanned datatype, or with
// /next a block of the value and the source advanced past what was read; /into appends the
// values to the given block instead.
#include <cstring>
#include <string>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/series.h"
#include "evaluator/transcode_trace.h"
#include "evaluator/value_natives.h"
#include "runtime/fire.h"
#include "runtime/stack.h"
#include "runtime/string_encoding.h"
#include "runtime/string_loading.h"
#include "services/lexer.h"
#include "services/lexer_entry.h"

namespace zel::natives {

namespace {

enum Refinement { NEXT, ONE, PRESCAN, SCAN, PART, INTO, TRACE };

struct Source {
  std::vector<u8> bytes;
  bool string;
};

// The length /part asks for, in units of the source from its head (-1: the whole rest).
i32 part_length(const Cell* src, const Cell* part) {
  if (part == nullptr) return -1;
  i32 n;
  if (type_of(part) == TYPE_INTEGER) {
    n = static_cast<i32>(part->data2);
  } else {
    if (type_of(part) != type_of(src)) fire(ErrorCategory::script, script_error::not_same_type);
    n = series::head_index(part) - series::head_index(src);
  }
  return n < 0 ? 0 : n;
}

Source read_source(Cell* src, i32 length) {
  series::clamp_head(src);
  if (type_of(src) == TYPE_STRING) {
    i32 n = length;
    const u8* utf8 = unicode::to_utf8_part(src, n, false);
    return Source{std::vector<u8>(utf8, utf8 + n), true};
  }
  const i32 left = series::abs_length_q(src) - series::head_index(src);
  const i32 n = length < 0 || length > left ? left : length;
  const u8* start = arena::at(series::first_of(src)) + series::head_index(src);
  Source s{std::vector<u8>(start, start + n), false};
  if (n >= 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) {
    s.bytes.erase(s.bytes.begin(), s.bytes.begin() + 3);
    src->data1 += 3;
  }
  return s;
}

u32 run_lexer(Cell* slot, const Source& source, const lexer::ScanOptions& options) {
  u32 consumed = 0;
  try {
    const i32 type = lexer::scan(slot, source.bytes.data(), static_cast<u32>(source.bytes.size()),
                                 options, &consumed);
    if (options.scan || options.prescan) {
      if (type == 0) *slot = constants::none_value;
      else *slot = Cell{TYPE_DATATYPE, type < 0 ? static_cast<u32>(TYPE_ERROR)
                                                : static_cast<u32>(type), 0, 0};
    }
  } catch (const lexer::SyntaxError& e) {
    lexer::raise(e);
  }
  return consumed;
}

}  // namespace

void transcode_star(bool, const i32* r) {
  Cell* const args = stack::arguments();
  lexer::ScanOptions options;
  options.one = r[NEXT] != -1 || r[ONE] != -1 || r[SCAN] != -1;
  options.prescan = r[PRESCAN] != -1;
  options.scan = r[SCAN] != -1;
  options.string_source = type_of(args) == TYPE_STRING;
  const bool two_cells = r[NEXT] != -1 && (r[ONE] == -1 || r[SCAN] != -1);
  const Source source = read_source(args, part_length(args, r[PART] == -1 ? nullptr
                                                                          : &args[r[PART]]));
  transcode_trace::Handler handler{constants::none_value, args[0],
                                   source.string ? &source.bytes : nullptr};
  if (r[TRACE] != -1) {
    handler.function = args[r[TRACE]];
    if (type_of(&handler.function) != TYPE_FUNCTION) {
      fire(ErrorCategory::script, script_error::invalid_arg, &handler.function);
    }
    options.trace = transcode_trace::make(handler);
  }
  // A whole source loaded with /into goes straight to the target, so that the values read
  // before a syntax error stay there (load/trap answers them).
  const bool into_direct = r[INTO] != -1 && !options.one && !options.scan && !options.prescan;
  if (into_direct) options.into = &args[r[INTO]];
  Cell* slot = stack::push(&constants::none_value);
  if ((options.scan || options.prescan) && source.bytes.empty()) {
    args[0] = constants::none_value;
    return stack::keep();
  }
  const u32 consumed = run_lexer(slot, source, options);
  // Loading a whole source builds a block through the lexer's level builder; without the
  // loaders installed nothing is built, which is not an answer. A traced run whose handler
  // declined the error of an unclosed level answers none.
  const bool load = !options.scan && !options.prescan;
  const bool declined = r[TRACE] != -1 && type_of(slot) == TYPE_NONE;
  if (load && !options.one && !declined && type_of(slot) != TYPE_BLOCK) {
    fire(ErrorCategory::internal, internal_error::not_done);
  }
  if (two_cells) {
    Cell* pair = stack::push(&constants::none_value);
    block::make_at(pair, 2);
    block::append_cell(pair, slot);
    Cell rest = args[0];
    rest.data1 += consumed;
    block::append_cell(pair, &rest);
    *slot = *pair;
  }
  if (r[INTO] != -1 && !into_direct) {
    Cell* into = &args[r[INTO]];
    if (type_of(slot) == TYPE_BLOCK && !options.one) block::append_all(into, slot);
    else block::append_cell(into, slot);
    *slot = *into;
  }
  args[0] = *slot;
  stack::keep();
}

}  // namespace zel::natives
