// URLs of the schemes registered in `system/schemes`: the boot library's URL parser
// (`url-parser/parse-url`) splits the URL into a spec object, a port is made from it through the
// scheme registry, and `open`, `read` and `write` on the URL are those of the port. The http
// branch of read and write belongs to the HTTP client, which calls `read` and `write` here for
// every other scheme.
//
// A URL the parser rejects (any answer but an object) raises script `invalid-arg` with the URL;
// scheme and actor errors are the port's.
#pragma once
#include "runtime/cell.h"

namespace zel::url_port {

// Makes the port for the URL; opens it (with those refinements) when `open` is set.
Cell* open_port(Cell* url, bool new_, bool read, bool write, bool seek, Cell* allow, bool open);

// The url! actions: `open`, and read and write through the port of the URL's scheme.
Cell* open(Cell* url, bool new_, bool read, bool write, bool seek, Cell* allow);
Cell* read(Cell* url, Cell* part, Cell* seek, bool binary, bool lines, bool info, Cell* as);
Cell* write(Cell* url, Cell* data, bool binary, bool lines, bool info, bool append, Cell* part,
            Cell* seek, Cell* allow, Cell* as);

}  // namespace zel::url_port
