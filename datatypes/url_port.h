// URLs of the schemes registered in `system/schemes`: the boot library's URL parser
// (`url-parser/parse-url`) splits the URL into a spec object, a port is made from it through the
// scheme registry, and `open`, `read` and `write` on the URL are those of the port. The http
// branch of read and write belongs to the HTTP client, which calls `read` and `write` here for
// every other scheme.
//
// A URL the parser rejects (any answer but an object) raises script `invalid-arg` with the URL;
// scheme and actor errors are the port's.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::url_port {

// Makes the port for the URL; opens it (with those refinements) when `open` is set.
Cell* open_port(Cell* url, const OpenArgs& args, bool open);

// The url! actions: `open`, and read and write through the port of the URL's scheme.
Cell* open(Cell* url, const OpenArgs& args);
Cell* read(Cell* url, const ReadArgs& args);
Cell* write(Cell* url, Cell* data, const WriteArgs& args);

}  // namespace zel::url_port
