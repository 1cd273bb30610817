// Ports made for URLs through the URL parser and the scheme registry (see url_port.h).
#include "datatypes/url_port.h"

#include "datatypes/actions.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/evaluator_calls.h"
#include "datatypes/names.h"
#include "datatypes/object.h"
#include "datatypes/port.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::url_port {

namespace {

// The `parse-url` function of the boot library's `url-parser`; raises `no-value` naming the
// missing word when the library has none.
Cell parse_url_function() {
  const Cell parser_word = word::load("url-parser");
  const Cell* parser = context::get_address(&parser_word);
  if (parser == nullptr || type_of(parser) != TYPE_OBJECT) {
    fire(ErrorCategory::script, script_error::no_value, &parser_word);
  }
  const Cell name = names::word("parse-url");
  const Cell fn = *object::get_field(parser, &name);
  if (type_of(&fn) != TYPE_FUNCTION) fire(ErrorCategory::script, script_error::no_value, &name);
  return fn;
}

}  // namespace

Cell* open_port(Cell* url, bool new_, bool read, bool write, bool seek, Cell* allow, bool open) {
  Cell u = *url;
  CellRoot keep_url(u);
  Cell fn = parse_url_function();
  CellRoot keep_fn(fn);
  Cell spec = evaluator_calls::call(&fn, "parse-url", {&u}, 0);
  if (type_of(&spec) != TYPE_OBJECT) fire(ErrorCategory::script, script_error::invalid_arg, &u);
  CellRoot keep_spec(spec);
  Cell* port = port::make(nullptr, &spec, TYPE_PORT);
  if (open) actions::lookup<&ActionRow::open>(TYPE_PORT)(port, new_, read, write, seek, allow);
  return stack::set_last(port);
}

Cell* open(Cell* url, bool new_, bool read, bool write, bool seek, Cell* allow) {
  return open_port(url, new_, read, write, seek, allow, true);
}

Cell* read(Cell* url, Cell* part, Cell* seek, bool binary, bool lines, bool info, Cell* as) {
  Cell* port = open_port(url, false, false, false, false, nullptr, false);
  return actions::lookup<&ActionRow::read>(TYPE_PORT)(port, part, seek, binary, lines, info, as);
}

Cell* write(Cell* url, Cell* data, bool binary, bool lines, bool info, bool append, Cell* part,
            Cell* seek, Cell* allow, Cell* as) {
  Cell d = *data;
  CellRoot keep_data(d);
  Cell* port = open_port(url, false, false, false, false, nullptr, false);
  return actions::lookup<&ActionRow::write>(TYPE_PORT)(port, &d, binary, lines, info, append, part,
                                                         seek, allow, as);
}

}  // namespace zel::url_port
