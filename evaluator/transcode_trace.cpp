// Lexer trace events delivered to a language handler (see transcode_trace.h).
#include "evaluator/transcode_trace.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/function.h"
#include "datatypes/logic.h"
#include "datatypes/registry.h"
#include "datatypes/system_fields.h"
#include "datatypes/word.h"
#include "evaluator/callbacks.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"
#include "services/lexer_tables.h"

namespace zel::transcode_trace {

namespace {

constexpr const char* kEventNames[lexer::kEventCount] = {"prescan", "scan", "load",
                                                         "open",    "close", "error"};

// Characters before a byte offset of the UTF-8 text; offsets mostly grow, so counting resumes
// from the last answer.
u32 to_index(Handler& h, u32 offset) {
  if (h.text == nullptr) return offset;
  const std::vector<u8>& t = *h.text;
  if (offset < h.byte) h.byte = h.index = 0;
  for (; h.byte < offset && h.byte < t.size(); ++h.byte) h.index += (t[h.byte] & 0xC0) != 0x80;
  return h.index;
}

u32 to_offset(Handler& h, u32 index) {
  if (h.text == nullptr) return index;
  const std::vector<u8>& t = *h.text;
  h.byte = h.index = 0;
  while (h.index < index && h.byte < t.size()) {
    ++h.byte;
    while (h.byte < t.size() && (t[h.byte] & 0xC0) == 0x80) ++h.byte;
    ++h.index;
  }
  return h.byte;
}

// A token without a datatype is named by its class in system/lexer/exit-states (the list runs
// in class order from the end-of-input class); none when that list is not a block.
Cell kind_word(i32 type) {
  const i32 token_class = -type - 1;
  Cell* states = system_fields::find({"lexer", "exit-states"});
  if (!states || type_of(states) != TYPE_BLOCK || token_class >= block::length_from_head(states)) {
    return constants::none_value;
  }
  return block::head_cell(states)[token_class];
}

// The number of arguments the handler's spec asks for (the words before its first refinement):
// a handler may take fewer than the five the events carry.
i32 arity(const Cell* handler) {
  Cell spec{TYPE_BLOCK, 0, handler->data2, 0};
  const i32 n = block::length_from_head(&spec);
  const Cell* v = block::head_cell(&spec);
  i32 count = 0;
  for (i32 i = 0; i < n && type_of(v + i) != TYPE_REFINEMENT; ++i) {
    const u32 t = type_of(v + i);
    if (t == TYPE_WORD || t == TYPE_LIT_WORD || t == TYPE_GET_WORD) ++count;
  }
  return count;
}

Cell type_cell(i32 type) {
  if (type > 0) return datatype::value(static_cast<u32>(type));
  return type < 0 ? kind_word(type) : constants::none_value;
}

bool deliver(void* data, lexer::EventArgs& a) {
  Handler& h = *static_cast<Handler*>(data);
  const u32 start = h.source.data1;
  const u32 at = to_index(h, a.input);
  Cell args[5];
  // The loaded value is copied first: making the words below may allocate, and the lexer's
  // cells move with a collection.
  if (a.event == lexer::Event::load && a.value != nullptr) {
    args[4] = *a.value;
  } else {
    const i32 first = static_cast<i32>(to_index(h, a.token_start)) + 1;
    const i32 last = static_cast<i32>(to_index(h, a.token_end)) + 1;
    args[4] = Cell{TYPE_PAIR, 0, static_cast<u32>(first), static_cast<u32>(last)};
  }
  const CellRoot keep_token(args[4]);
  args[0] = word::load(kEventNames[static_cast<int>(a.event)]);
  args[1] = h.source;
  args[1].data1 = start + at;
  args[2] = type_cell(a.type);
  args[3] = Cell{TYPE_INTEGER, 0, static_cast<u32>(a.line), 0};
  // A handler that takes more than the five event values gets none for each further one.
  const i32 takes = arity(&h.function);
  std::vector<Cell> passed(args, args + 5);
  passed.resize(static_cast<std::size_t>(std::max(takes, 5)), constants::none_value);
  const CellRoot keep_input(passed[1]), keep_passed_token(passed[4]);
  const Cell answer =
      callbacks::call_cells_back(&h.function, "<lexer-callback>", passed.data(), takes, 0);
  args[1] = passed[1];
  const Cell& input = args[1];
  if (type_of(&input) == type_of(&h.source) && input.data2 == h.source.data2 &&
      input.data1 != start + at) {
    a.input = to_offset(h, input.data1 > start ? input.data1 - start : 0);
  }
  return !logic::false_value_q(&answer);
}

// The events the handler asks for: the words of a block that opens its body, else all.
u32 event_mask(const Cell* function) {
  Cell* body = function::more(function, function::BODY);
  if (type_of(body) != TYPE_BLOCK || block::length_from_head(body) == 0) return lexer::kAllEvents;
  const Cell* filter = block::head_cell(body);
  if (type_of(filter) != TYPE_BLOCK) return lexer::kAllEvents;
  u32 mask = 0;
  const Cell* w = block::head_cell(const_cast<Cell*>(filter));
  for (i32 i = 0, n = block::length_from_head(filter); i < n; ++i, ++w) {
    if (type_of(w) != TYPE_WORD) continue;
    i32 length = 0;
    const char* name = symbol_table::name(static_cast<i32>(w->data2), &length);
    for (int e = 0; e < lexer::kEventCount; ++e) {
      if (std::strlen(kEventNames[e]) == static_cast<size_t>(length) &&
          std::strncmp(kEventNames[e], name, static_cast<size_t>(length)) == 0) {
        mask |= 1u << e;
      }
    }
  }
  return mask;
}

}  // namespace

lexer::Trace make(Handler& handler) {
  return lexer::Trace{&deliver, &handler, event_mask(&handler.function)};
}

}  // namespace zel::transcode_trace
