// The bridge from the lexer's trace events to a handler function of the language
// [event input type line token], used by transcode/trace.
//
// The handler sees `input` as the source series positioned where the lexer stands (counted in
// characters for a string, bytes for a binary); moving it moves the lexer. A block of event
// words as the first value of its body limits the events it is called for. Its answer is
// true unless it returns none or false.
#pragma once
#include <vector>

#include "runtime/cell.h"
#include "services/lexer_events.h"

namespace zel::transcode_trace {

struct Handler {
  Cell function;  // rooted by the caller
  Cell source;    // the source series at the position the run starts from; rooted by the caller
  const std::vector<u8>* text;  // the UTF-8 copy the lexer reads, for a string source
  u32 byte = 0;   // the last byte offset converted to characters, and its character count
  u32 index = 0;
};

// The lexer trace that calls the handler.
lexer::Trace make(Handler& handler);

}  // namespace zel::transcode_trace
