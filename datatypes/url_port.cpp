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
  // A missing word and a value that is not an object! both raise no-value naming url-parser.
  if (parser == nullptr || type_of(parser) != TYPE_OBJECT) {
    fire(ErrorCategory::script, script_error::no_value, &parser_word);
  }
  const Cell name = names::word("parse-url");
  const Cell fn = *object::get_field(parser, &name);
  // A field that is not a function! raises no-value naming parse-url.
  if (type_of(&fn) != TYPE_FUNCTION) fire(ErrorCategory::script, script_error::no_value, &name);
  return fn;
}

}  // namespace

// Parses the URL with parse-url into an object and makes a port from it. When open is true, it
// also runs the port's open action. The URL, the function and the spec are rooted so the collector
// keeps them through the evaluator call and the port's creation.
Cell* open_port(Cell* url, const OpenArgs& args, bool open) {
  Cell u = *url;
  CellRoot keep_url(u);
  Cell fn = parse_url_function();
  CellRoot keep_fn(fn);
  Cell spec = evaluator_calls::call(&fn, "parse-url", {&u}, 0);
  // A parse result other than an object! raises invalid-arg with the URL.
  if (type_of(&spec) != TYPE_OBJECT) fire(ErrorCategory::script, script_error::invalid_arg, &u);
  CellRoot keep_spec(spec);
  Cell* port = port::make(nullptr, &spec, TYPE_PORT);
  if (open) actions::lookup<&ActionRow::open>(TYPE_PORT)(port, args);
  return stack::set_last(port);
}

Cell* open(Cell* url, const OpenArgs& args) { return open_port(url, args, true); }

Cell* read(Cell* url, const ReadArgs& args) {
  // Makes the port without opening it and hands it to the port's read action.
  Cell* port = open_port(url, OpenArgs{}, false);
  return actions::lookup<&ActionRow::read>(TYPE_PORT)(port, args);
}

Cell* write(Cell* url, Cell* data, const WriteArgs& args) {
  Cell d = *data;
  // The data is copied and rooted before open_port runs the evaluator, and that copy is what gets
  // passed on.
  CellRoot keep_data(d);
  Cell* port = open_port(url, OpenArgs{}, false);
  return actions::lookup<&ActionRow::write>(TYPE_PORT)(port, &d, args);
}

}  // namespace zel::url_port
