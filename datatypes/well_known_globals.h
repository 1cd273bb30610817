// The well-known words: the global words, refinements and issue of the runtime's fixed
// vocabulary (action words and their past forms passed to change handlers, event words, names of
// special call frames, error categories and fields ...), made once at start-up in a fixed order
// right after the well-known symbols, so that later comparisons are comparisons of word cells.
//
// Invariants: `build` runs once, after the global context exists and the well-known symbols are
// built; creation order decides global-context indexes, so the lists never change order. The
// word cells kept here are collector roots (their context node is kept current).
#pragma once
#include "runtime/cell.h"

namespace zel::words {

// One entry per distinct global word. `|` is `bar`, names in angle brackets take `_frame`,
// C++ keywords a trailing `_`.
// clang-format off
enum class Word : u8 {
  windows, syllable, macos, linux, netbsd, to, thru, not_, remove, while_, collect, keep, ahead,
  bar, any, some, copy, opt, into, insert, if_, quote, set, case_, at, back, find, head, head_q,
  index_q, length_q, next, pick, skip, select, tail, tail_q, change, changed, clear, cleared,
  set_path, append, appended, move, moved, poke, poked, put, put_ed, removed, random, randomized,
  reverse, reversed, sort, sorted, swap, swaped, take, taken, trim, trimmed, inserted, uppercase,
  lowercase, checksum, push, pop, fetch, match, iterate, paren, anon_frame, body_frame,
  not_found_frame, end, add, subtract, divide, on_parse_event, on_change_star,
  on_deep_change_star, type, id, try_, catch_, name, multiply, browse, open, create, close,
  delete_, modify, query, read, rename, update, write, prescan, scan, load, error, comment, init,
  exec, call, return_, enter, exit, prolog, epilog, throw_, expr, interp_callback_frame,
  lexer_callback_frame, parse_callback_frame, compare_callback_frame, note, syntax, script, math,
  access, user, internal, invalid_error, local, applied_frame, reduce, form,
  count
};
// clang-format on

enum class Refinement : u8 { local, extern_, compare, part, skip, with, count };

// Makes the global words (`globals`), then the refinements and the issue #ooo; installs the
// collector root of the kept cells.
void build_globals();
void reset_globals();

// A copy of the well-known word, refinement or issue.
Cell word(Word w);
Cell refinement(Refinement r);
Cell issue_ooo();

}  // namespace zel::words
