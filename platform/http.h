// One synchronous HTTP request on the host's HTTP library: method, URL, header lines and an
// optional body out; status, response header lines and body bytes back.
//
// Safety is fixed here, not chosen by callers: only the http and https schemes are reached (also
// through redirects), certificates and host names are always verified, redirects are followed up
// to kMaxRedirects, connecting gives up after kConnectSeconds and a transfer that moves less
// than one byte a second for kStallSeconds is abandoned. A method or header that could split
// the request (a byte below 21h in the method, CR, LF or NUL in a header, a name that is not a
// token) is refused without sending anything. A body larger than the request's limit ends the
// transfer as a failure, never as a cut body.
//
// The only request headers sent besides the given ones are those the protocol needs (Host,
// Content-Length, Accept); no default Content-Type or Expect is added.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::platform {

inline constexpr long kMaxRedirects = 10;
inline constexpr long kConnectSeconds = 30;
inline constexpr long kStallSeconds = 60;

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method;                 // "GET", "HEAD", "POST" or any other token
  std::string url;                    // percent-encoded, http:// or https://
  std::vector<HttpHeader> headers;    // sent in this order
  std::optional<std::string> body;    // none: no body at all
  std::int64_t max_body = INT32_MAX;  // the largest response body accepted, in bytes
};

struct HttpResponse {
  long status = 0;
  std::vector<HttpHeader> headers;  // of the final response, in order of arrival
  std::string body;
};

// What a request gave: the response, or none and the reason, a short lower-case text such as
// "timeout", "connection refused", "host not found", "certificate not trusted", "too many
// redirects" or "response too large". An HTTP error status is a response like any other.
struct HttpOutcome {
  std::optional<HttpResponse> response;
  std::string failure;
};

HttpOutcome http_request(const HttpRequest& request);

// The header lines of one response head (status line first, then "Name: value" lines, each
// ending in LF or CR LF; a lone CR also ends a line): the name of each line with a colon and its
// value with the blanks around it removed. The status line, lines whose name is not a token and a line folded onto
// the previous one are left out.
std::vector<HttpHeader> split_header_lines(std::string_view head);

// True for a non-empty run of the characters allowed in a method or header name.
bool http_token_q(std::string_view text);

}  // namespace zel::platform
