// read and write of url! values over HTTP (see url_io.h).
//
// Every cell read from a block is copied onto the value stack before anything that allocates, so
// the collector may move the block meanwhile. A header name that is not a token, a header value
// holding CR, LF or NUL, and a method that is not a token are refused with `invalid-arg` before
// anything is sent: they would split the request.
#include "datatypes/url_io.h"

#include <optional>
#include <string>
#include <string_view>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/io_values.h"
#include "datatypes/map.h"
#include "datatypes/percent_coding.h"
#include "datatypes/series.h"
#include "datatypes/series_errors.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "datatypes/url_port.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "services/file_read.h"
#include "services/io_status.h"

namespace zel::url_io {

namespace {

// Sent when a request has no header block of its own.
constexpr struct {
  // Each name and value pair is sent as written, in this order.
  const char* name;
  const char* value;
} kDefaultHeaders[] = {
    {"Content-Type", "application/x-www-form-urlencoded"},
    {"Accept-Charset", "UTF-8"},
    {"User-Agent", "Mozilla/5.0 (Windows NT 6.1; Win64; x64)"},
};

// Raises access no-connect with a copy of the URL and the reason pushed as a string!.
[[noreturn]] void no_connect(const Cell* url, const std::string& reason) {
  const Cell u = *url;
  Cell* why = io_values::push_text(reason);
  fire(ErrorCategory::access, access_error::no_connect, &u, why);
}

bool http_q(Cell* url) {
  series::clamp_head(url);
  const i32 head = series::head_index(url);
  constexpr std::string_view kPrefix = "http";
  if (string::length_from_head(url) < static_cast<i32>(kPrefix.size())) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    if (string::char_at(url, head + static_cast<i32>(i)) != static_cast<u32>(kPrefix[i])) {
      return false;
    }
  }
  return true;
}

// Relies on the word types having consecutive ids from TYPE_WORD to TYPE_GET_WORD.
bool word_type_q(u32 type) { return type >= TYPE_WORD && type <= TYPE_GET_WORD; }

// Forms value into a scratch string in a stack slot, marked unset before make_at. It then pops the
// slot and returns the slot's UTF-8 text.
std::string formed(Cell* value) {
  Cell* out = stack::alloc_slot();
  out->header = TYPE_UNSET;
  string::make_at(out, 16);
  actions::form(value, out, nullptr, INT32_MAX);
  std::string text = string_utf8::of(out);
  stack::pop(1);
  return text;
}

// Works like formed but molds with only set, so a block's items come out without the outer
// brackets.
std::string molded_only(Cell* value) {
  Cell* out = stack::alloc_slot();
  out->header = TYPE_UNSET;
  string::make_at(out, 16);
  actions::mold(value, out, MoldArgs{.only = true}, INT32_MAX, 0);
  std::string text = string_utf8::of(out);
  stack::pop(1);
  return text;
}

// A header name: a word's own text, anything else formed.
std::string name_text(Cell* name) {
  if (!word_type_q(type_of(name))) return formed(name);
  // Gets a word's spelling from the string that word::to_string pushes; this function pops it.
  Cell* s = word::to_string(name);
  std::string text = string_utf8::of(s);
  stack::pop(1);
  return text;
}

std::string value_text(Cell* value) {
  // A string! is taken as its own text; any other value is formed.
  return type_of(value) == TYPE_STRING ? string_utf8::of(value) : formed(value);
}

bool safe_value_q(std::string_view text) {
  // The explicit length of 3 keeps the NUL in the search set. A view built from the literal alone
  // would stop at the NUL and never search for it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The header block's pairs from its head; a last name without a value is left out.
std::vector<platform::HttpHeader> headers_of(Cell* block) {
  std::vector<platform::HttpHeader> out;
  series::clamp_head(block);
  const i32 end = series::abs_length_q(block);
  // Steps two items at a time; i + 1 < end drops an odd trailing name, so [A "1" B] sends only A.
  for (i32 i = series::head_index(block); i + 1 < end; i += 2) {
    // Both cells are copied out before the pushes and text conversions, which allocate.
    const Cell name_cell = *block::abs_cell_at(block, i);
    const Cell value_cell = *block::abs_cell_at(block, i + 1);
    Cell* name = stack::push(&name_cell);
    Cell* value = stack::push(&value_cell);
    platform::HttpHeader h{name_text(name), value_text(value)};
    // Each pair is checked as it is built, so a bad name or value raises before any request is
    // made, with the offending cell as the argument.
    if (!platform::http_token_q(h.name)) series_errors::invalid_arg(name);
    if (!safe_value_q(h.value)) series_errors::invalid_arg(value);
    out.push_back(std::move(h));
    stack::pop(2);
  }
  return out;
}

std::string body_of(Cell* body) {
  switch (type_of(body)) {
    // Binary bytes are sent raw, and string text as UTF-8.
    case TYPE_BINARY: return io_values::bytes_of(body);
    case TYPE_STRING: return string_utf8::of(body);
    default: return molded_only(body);  // a block!: its molded values
  }
}

std::string wire_url(Cell* url) {
  const std::string text = string_utf8::of(url);
  const ByteView bytes(reinterpret_cast<const u8*>(text.data()), text.size());
  // The URL is sent percent-encoded with the URL set, the same encoding mold uses.
  return zel::url::encode(bytes, zel::url::PercentSet::url);
}

Cell* push_body(const std::string& body, bool binary, bool lines) {
  // binary takes precedence when both binary and lines are set.
  if (binary) return io_values::push_binary(reinterpret_cast<const u8*>(body.data()), body.size());
  if (lines) return io_values::push_lines(simple_io::split_lines(body));
  return io_values::push_text(body);
}

Cell* push_answer(const platform::HttpResponse& r, const ReadArgs& args) {
  // Without /info only the body is returned. With /info the answer is a three-item block: the
  // status as an integer!, the headers map and the body.
  if (!args.info) return push_body(r.body, args.binary, args.lines);
  Cell* block = block::push_only_star(3);
  const Cell status{TYPE_INTEGER, 0, static_cast<u32>(static_cast<i32>(r.status)), 0};
  block::append_cell(block, &status);
  block::append_cell(block, push_headers_map(r.headers));
  block::append_cell(block, push_body(r.body, args.binary, args.lines));
  return block;
}

// The method text of a word: its name upper-cased.
std::string method_of(Cell* word) {
  std::string name = name_text(word);
  for (char& c : name) {
    // Only ASCII a to z are raised, so "post" becomes "POST". The token check then still refuses
    // names containing non-token characters.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (!platform::http_token_q(name)) series_errors::invalid_arg(word);
  return name;
}

bool body_type_q(u32 type) {
  // The body types write accepts; body_of molds a block!.
  return type == TYPE_BLOCK || type == TYPE_STRING || type == TYPE_BINARY;
}

// Other schemes go through the port of their scheme, which URLs do not reach yet.
}  // namespace

// Builds a map! from header names, loaded as words and normalised as keys, to strings. The first
// value for a name is stored as a string!. A second value replaces it with a two-item block
// holding both, and later values are appended to that block.
Cell* push_headers_map(const std::vector<platform::HttpHeader>& headers) {
  Cell* map = stack::alloc_slot();
  map->header = TYPE_UNSET;
  // Reserves room for 20 entries up front.
  map::make_at(map, nullptr, 20);
  for (const platform::HttpHeader& h : headers) {
    const Cell word = word::load(h.name.c_str());
    Cell* key = stack::push(&word);
    map::normalise_key(key, nullptr);
    Cell* value = io_values::push_text(h.value);
    Cell* stored = map::find_value(map, key, 0);
    if (stored == nullptr) {
      map::set_value(map, key, value, false, nullptr);
    } else if (type_of(stored) == TYPE_BLOCK) {
      Cell list = *stored;
      // Appends through a copy of the stored block cell and leaves the map entry in place.
      block::append_cell(&list, value);
    } else {
      const Cell first = *stored;
      Cell* list = block::push_only_star(2);
      block::append_cell(list, &first);
      block::append_cell(list, value);
      map::set_value(map, key, list, false, nullptr);
      // Pops the pair block once it is stored in the map.
      stack::pop(1);
    }
    // Pops the key and value; the map slot stays on the stack as the result.
    stack::pop(2);
  }
  return map;
}

Cell* request_http(const std::string& method, Cell* url, Cell* headers, Cell* body,
                   const ReadArgs& answer) {
  // Assembles the request: the method as given and the URL in wire form. Headers come from the
  // block or else from all three defaults. The body is optional, and the response body is capped
  // at kMaxContentBytes.
  platform::HttpRequest request;
  request.method = method;
  request.url = wire_url(url);
  if (headers != nullptr) {
    request.headers = headers_of(headers);
  } else {
    for (const auto& h : kDefaultHeaders) request.headers.push_back({h.name, h.value});
  }
  if (body != nullptr) request.body = body_of(body);
  request.max_body = simple_io::kMaxContentBytes;
  const platform::HttpOutcome outcome = platform::http_request(request);
  // A response with any status counts as an answer; only a missing response raises no-connect with
  // the client's failure text.
  if (!outcome.response) no_connect(url, outcome.failure);
  return push_answer(*outcome.response, answer);
}

Cell* read(Cell* url, const ReadArgs& args) {
  // Only http and https go to the HTTP client; other schemes read through a port.
  if (!http_q(url)) return url_port::read(url, args);
  // /part, /seek and /as are not done for HTTP.
  if (stack::present_q(args.part) || stack::present_q(args.seek) || stack::present_q(args.as)) {
    series_errors::not_done();
  }
  return request_http("GET", url, nullptr, nullptr, args);
}

Cell* write(Cell* url, Cell* data, const WriteArgs& args) {
  if (!http_q(url)) {
    return url_port::write(url, data, args);
  }
  if (stack::present_q(args.seek) || stack::present_q(args.allow) || stack::present_q(args.as)) {
    series_errors::not_done();
  }
  std::string method = "POST";
  Cell* headers = nullptr;
  Cell* body = data;
  // A block! is read as [method headers body] from its head. An empty block is a GET without a
  // body, the method must be a word!, and the headers a block!. Any other data becomes the body of
  // a POST, so write url "a=1" posts "a=1".
  if (type_of(data) == TYPE_BLOCK) {
    series::clamp_head(data);
    const i32 head = series::head_index(data);
    const i32 n = series::abs_length_q(data) - head;
    body = nullptr;
    method = "GET";
    if (n > 0) {
      // Each item is pushed as a copy before the conversions, which allocate.
      Cell* first = stack::push(block::abs_cell_at(data, head));
      if (type_of(first) != TYPE_WORD) series_errors::invalid_arg(first);
      // The method is the word's text upper-cased, so put becomes "PUT".
      method = method_of(first);
    }
    if (n > 1) {
      headers = stack::push(block::abs_cell_at(data, head + 1));
      if (type_of(headers) != TYPE_BLOCK) series_errors::invalid_arg(headers);
    }
    if (n > 2) body = stack::push(block::abs_cell_at(data, head + 2));
  }
  // This check also catches non-block data such as an integer!, which raises invalid-arg.
  if (body != nullptr && !body_type_q(type_of(body))) series_errors::invalid_arg(body);
  // The answer's shape follows write's /binary, /lines and /info, as read's would.
  return request_http(method, url, headers, body,
                      ReadArgs{.binary = args.binary, .lines = args.lines, .info = args.info});
}

}  // namespace zel::url_io
