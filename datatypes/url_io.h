// Reading and writing url! values. A URL whose text begins with "http" (so https as well) is
// one synchronous request of the host's HTTP client; the request goes out as the URL molds (its
// percent-encoded form), never as its decoded text.
//
// read: a GET without headers of our own beyond the defaults; write: a block [method headers
// body] (each part optional, an empty block a GET) or any other data as the body of a POST.
// The answer is the response body (string!, binary! with /binary, a block of lines with /lines)
// or, with /info, [status headers body] with the headers as a map! of words to strings (a block
// of strings for a header that came more than once). An HTTP error status is an answer like any
// other; no answer at all raises access `no-connect` with the URL and the reason (a string).
//
// Other schemes reach the port of their scheme; until the URL ports exist they raise the error
// of a type without the action.
#pragma once
#include <vector>

#include "datatypes/action_types.h"
#include "platform/http.h"
#include "runtime/cell.h"

namespace zel::url_io {

// One request: method text, the URL, a header block (null: the default headers), a body
// (null: none). The answer pushed on the stack; access `no-connect` when no response came.
Cell* request_http(const std::string& method, Cell* url, Cell* headers, Cell* body,
                   const ReadArgs& answer);

// The map! of response headers, pushed on the stack.
Cell* push_headers_map(const std::vector<platform::HttpHeader>& headers);

// The url! actions.
Cell* read(Cell* url, const ReadArgs& args);
Cell* write(Cell* url, Cell* data, const WriteArgs& args);

}  // namespace zel::url_io
