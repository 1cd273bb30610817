// transcode: the lexer's front for string! and binary! sources. The source's bytes (a string
// as UTF-8) are copied out of the arena before the run, since loading allocates and the
// collector moves buffers. Results: the loaded block, one value, a scanned datatype, or with
// /next a block of the value and the source advanced past what was read; /into appends the
// values to the given block instead. With /trace the run reports its events to a handler
// function [event input type line token]; a handler that moves `input` moves the run.
#include <cstring>
#include <string>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/object.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "evaluator/callbacks.h"
#include "evaluator/native_errors.h"
#include "evaluator/stack.h"
#include "evaluator/value_natives.h"
#include "runtime/string_encoding.h"
#include "runtime/string_loading.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"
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

// The handler of a traced run and the source it reads (both stack slots, so collector roots).
struct Tracer {
  Cell* handler;
  Cell* source;
  u32 head;  // the source's index when the run began
};

constexpr const char* kEventNames[lexer::kEventCount] = {"prescan", "scan", "load",
                                                         "open",    "close", "error"};

// The events the handler asks for: the words of a block that starts its body, else all.
u32 event_mask(const Cell* handler) {
  const Cell* body = function::more(handler, function::BODY);
  if (type_of(body) != TYPE_BLOCK || block::zs_length_q(body) <= 0) return lexer::kAllEvents;
  const Cell* words = block::zs_head(const_cast<Cell*>(body));
  if (type_of(words) != TYPE_BLOCK || block::zs_length_q(words) <= 0) return lexer::kAllEvents;
  u32 mask = 0;
  const Cell* tail = block::zs_tail(words);
  for (const Cell* w = block::zs_head(const_cast<Cell*>(words)); w < tail; ++w) {
    if (type_of(w) != TYPE_WORD) continue;
    const i32 s = symbol_table::resolve(static_cast<i32>(w->data2));
    for (int e = 0; e < lexer::kEventCount; ++e) {
      const Cell name = word::load(kEventNames[e]);
      if (symbol_table::resolve(static_cast<i32>(name.data2)) == s) mask |= 1u << e;
    }
  }
  return mask;
}

// The word system/lexer/exit-states names for a token class without a datatype, or none.
Cell exit_state(i32 token_class) {
  const Cell system_word = word::load("system");
  const Cell* system = context::get_address(&system_word);
  const Cell lexer_word = word::load("lexer");
  const Cell* lexer = system && type_of(system) == TYPE_OBJECT
                          ? object::get_field(system, &lexer_word) : nullptr;
  const Cell states_word = word::load("exit-states");
  Cell* states = lexer && type_of(lexer) == TYPE_OBJECT
                     ? object::get_field(lexer, &states_word) : nullptr;
  if (!states || type_of(states) != TYPE_BLOCK || token_class >= block::zs_length_q(states)) {
    return constants::none_value;
  }
  return block::zs_head(states)[token_class];
}

Cell type_argument(i32 type) {
  if (type > 0) return datatype::value(type);
  if (type < 0) return exit_state(-type - 1);
  return constants::none_value;
}

bool deliver(void* data, lexer::EventArgs& e) {
  auto* t = static_cast<Tracer*>(data);
  Cell args[5] = {word::load(kEventNames[static_cast<int>(e.event)]), constants::none_value,
                  type_argument(e.type),
                  Cell{TYPE_INTEGER, 0, static_cast<u32>(e.line), 0},
                  Cell{TYPE_PAIR, 0, e.token_start + 1, e.token_end + 1}};
  if (e.value) args[4] = *e.value;
  const CellRoot keep_token(args[4]);
  args[1] = *t->source;
  args[1].data1 = t->head + e.input;
  const CellRoot keep_input(args[1]);
  const Cell answer = callbacks::call_args(t->handler, "<lexer-callback>", args, 5, 0);
  if (args[1].data1 != t->head + e.input && args[1].data1 >= t->head) {
    e.input = args[1].data1 - t->head;
  }
  return type_of(&answer) != TYPE_NONE &&
         !(type_of(&answer) == TYPE_LOGIC && answer.data1 == 0);
}

// In scan and prescan modes the answer is the last token's datatype (none for no token).
void set_scan_answer(Cell* slot, i32 type, const lexer::ScanOptions& options) {
  if (!options.scan && !options.prescan) return;
  if (type == 0) *slot = constants::none_value;
  else *slot = Cell{TYPE_DATATYPE, type < 0 ? static_cast<u32>(TYPE_ERROR)
                                            : static_cast<u32>(type), 0, 0};
}

u32 run_lexer(Cell* slot, const Source& source, const lexer::ScanOptions& options) {
  u32 consumed = 0;
  try {
    const i32 type = lexer::scan(slot, source.bytes.data(), static_cast<u32>(source.bytes.size()),
                                 options, &consumed);
    set_scan_answer(slot, type, options);
  } catch (const lexer::SyntaxError& e) {
    lexer::raise(e);
  }
  return consumed;
}

// A traced run reads the source through the entry that speaks to the handler in the source's
// own units (characters of a string, bytes of a binary).
u32 run_traced(Cell* slot, Cell* src, const Source& source, const lexer::ScanOptions& options) {
  i32 units = 0;
  if (source.string) {
    for (const u8 byte : source.bytes) units += (byte & 0xC0) != 0x80;
  } else {
    units = static_cast<i32>(source.bytes.size());
  }
  u32 consumed = 0;
  set_scan_answer(slot, lexer::scan_series(slot, src, units, options, &consumed), options);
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
  Cell* slot = stack::push(&constants::none_value);
  if ((options.scan || options.prescan) && source.bytes.empty()) {
    args[0] = constants::none_value;
    return stack::keep();
  }
  Tracer tracer{nullptr, args, args->data1};
  if (r[TRACE] != -1) {
    tracer.handler = &args[r[TRACE]];
    if (type_of(tracer.handler) != TYPE_FUNCTION) {
      fire(ErrorCategory::script, script_error::invalid_arg, tracer.handler);
    }
    options.trace = lexer::Trace{&deliver, &tracer, event_mask(tracer.handler)};
  }
  const u32 consumed = r[TRACE] != -1 ? run_traced(slot, args, source, options)
                                       : run_lexer(slot, source, options);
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
