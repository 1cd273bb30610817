// url!: a uniform resource locator stored like a string (parent string!). It molds percent
// encoded (its UTF-8 bytes, every byte outside the URL set written as "%" and two hex digits),
// is built from a block (scheme, host, optional port, path segments, a final issue! as the
// fragment) and extended by a path step (u/b adds "/b" with exactly one slash between).
//
// `open` makes and opens a port of the URL's scheme (url_port.h). Reading and writing go through
// the HTTP client for http and https and through url_port for every other scheme.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::url {

Cell* push(const Cell* value);
// Appends the decoded text of the source (percent escapes, UTF-8 sequences of escapes) to the
// target string.
void decode(Cell* source, Cell* target);
// Appends the source's UTF-8 bytes percent encoded with the set of `mode` (254: component set,
// any other: URL set) to the target, one codepoint per byte.
void encode(Cell* source, Cell* target, i32 mode);

Cell* make(Cell* cell, Cell* spec, i32 type);
Cell* to(Cell* cell, Cell* spec, i32 type);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);

void init();

}  // namespace zel::url
