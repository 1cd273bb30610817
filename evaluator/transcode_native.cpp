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
#include "evaluator/lexer_trace_callback.h"
#include "evaluator/native_errors.h"
#include "evaluator/stack.h"
#include "evaluator/value_natives.h"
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
    if (type_of(part) != type_of(src)) fire(ErrorCategory::script, native_error::not_same_type);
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

void answer_type(Cell* slot, i32 type, const lexer::ScanOptions& options) {
  if (!options.scan && !options.prescan) return;
  if (type == 0) *slot = constants::none_value;
  else *slot = Cell{TYPE_DATATYPE, type < 0 ? static_cast<u32>(TYPE_ERROR)
                                            : static_cast<u32>(type), 0, 0};
}

u32 run_lexer(Cell* slot, const Source& source, const lexer::ScanOptions& options) {
  u32 consumed = 0;
  try {
    answer_type(slot, lexer::scan(slot, source.bytes.data(),
                                  static_cast<u32>(source.bytes.size()), options, &consumed),
                options);
  } catch (const lexer::SyntaxError& e) {
    lexer::raise(e);
  }
  return consumed;
}

// With a trace handler the run reads the source series itself, so that the handler sees and
// moves positions in it (characters of a string, bytes of a binary).
u32 run_traced(Cell* slot, Cell* source, i32 length, const Cell* handler,
               lexer::ScanOptions options) {
  lexer_trace::Handler h{handler, source};
  options.trace = lexer_trace::trace_for(h);
  u32 consumed = 0;
  answer_type(slot, lexer::scan_series(slot, source, length, options, &consumed), options);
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
  const i32 length = part_length(args, r[PART] == -1 ? nullptr : &args[r[PART]]);
  const Source source = read_source(args, length);
  Cell* slot = stack::push(&constants::none_value);
  if ((options.scan || options.prescan) && source.bytes.empty()) {
    args[0] = constants::none_value;
    return stack::keep();
  }
  const u32 consumed =
      r[TRACE] == -1 ? run_lexer(slot, source, options)
                     : run_traced(slot, stack::push(args), length, &args[r[TRACE]], options);
  // Loading a whole source builds a block through the lexer's level builder; without the
  // loaders installed nothing is built, which is not an answer.
  const bool load = !options.scan && !options.prescan;
  if (load && !options.one && type_of(slot) != TYPE_BLOCK) {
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
  if (r[INTO] != -1) {
    Cell* into = &args[r[INTO]];
    if (type_of(slot) == TYPE_BLOCK && !options.one) block::append_all(into, slot);
    else block::append_cell(into, slot);
    *slot = *into;
  }
  args[0] = *slot;
  stack::keep();
}

}  // namespace zel::natives
