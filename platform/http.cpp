// HTTP requests through libcurl (see http.h for the safety rules every request keeps).
#include "platform/http.h"

#include <curl/curl.h>

#include <cerrno>
#include <memory>
#include <mutex>

namespace zel::platform {

namespace {

struct EasyDeleter {
  // These deleters let the unique_ptr aliases release the handle and the header list on every
  // early return of http_request.
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool global_ready() {
  // call_once runs the global initialisation once across all threads and caches whether it worked.
  // A failed initialisation is never retried, so every later request fails with "no HTTP library".
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool http_url_q(std::string_view url) {
  return starts_with_ci(url, "http://") || starts_with_ci(url, "https://");
}

bool header_value_q(std::string_view value) {
  // The explicit length 3 keeps the NUL inside the searched set; built from the literal alone, the
  // view would stop before it.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool blank_q(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && blank_q(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank_q(text.back())) text.remove_suffix(1);
  return text;
}

// What a transfer collects: the head of the latest response and its body. A new status line
// (a redirect followed, an interim 1xx response) starts both afresh.
struct Transfer {
  std::string head;
  std::string body;
  std::int64_t max_body = 0;
  bool too_large = false;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  // The library calls this once per raw head line, with its line ending included. A line starting
  // with "http/" is a new status line, from a redirect or an interim 1xx response. It clears both
  // head and body so that only the last response is kept.
  const std::string_view line(data, size * count);
  if (starts_with_ci(line, "http/")) {
    t->head.clear();
    t->body.clear();
  }
  t->head.append(line);
  // Returning the full length lets the transfer go on; any other count would abort it.
  return line.size();
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // The limit is tested before appending, so the body never grows past max_body. With max_body 0,
  // the first body byte already fails.
  if (static_cast<std::int64_t>(t->body.size() + n) > t->max_body) {
    t->too_large = true;
    // too_large tells http_request that this write error came from the limit.
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

bool has_header(const HttpRequest& request, std::string_view name) {
  for (const HttpHeader& h : request.headers) {
    // The equal-length test turns the case-insensitive prefix match into a case-insensitive
    // equality. `name` must be given in lower case.
    if (h.name.size() == name.size() && starts_with_ci(h.name, name)) return true;
  }
  return false;
}

// The header lines for the library; nullopt when a header could split the request. A value-less
// line "Name:" would tell the library to drop its own header, so an empty value is "Name;".
std::optional<HeaderList> header_list(const HttpRequest& request) {
  HeaderList list;
  auto add = [&list](const std::string& line) {
    // curl_slist_append returns the head of the grown list, or null with the old list untouched
    // and still owned.
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return false;
    // The old head is released before reset, because the old nodes are part of `grown` and must
    // not be freed.
    static_cast<void>(list.release());
    list.reset(grown);
    return true;
  };
  for (const HttpHeader& h : request.headers) {
    if (!http_token_q(h.name) || !header_value_q(h.value)) return std::nullopt;
    // For example, {"X-Tag", ""} becomes "X-Tag;", and {"Accept", "text/plain"} becomes "Accept:
    // text/plain".
    const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    if (!add(line)) return std::nullopt;
  }
  // The library would add these on its own for a body; only the caller's headers are wanted.
  if (!has_header(request, "content-type") && !add("Content-Type:")) return std::nullopt;
  // A bare "Expect:" stops the library from adding its own Expect header.
  if (!has_header(request, "expect") && !add("Expect:")) return std::nullopt;
  return list;
}

bool set_method(CURL* easy, const HttpRequest& request) {
  const std::string& m = request.method;
  // GET and HEAD never send a body, even when request.body is set.
  const bool bodyless = m == "GET" || m == "HEAD";
  bool ok = true;
  if (m == "GET") ok = curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  else if (m == "HEAD") ok = curl_easy_setopt(easy, CURLOPT_NOBODY, 1L) == CURLE_OK;
  else if (m == "POST") ok = curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK;
  else ok = curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m.c_str()) == CURLE_OK;
  // A POST without a body still sends an empty one; other methods send a body only when one is
  // given.
  const bool send_body = !bodyless && (request.body.has_value() || m == "POST");
  if (ok && send_body) {
    const std::string empty;
    const std::string& body = request.body ? *request.body : empty;
    // The size is set before COPYPOSTFIELDS so the library copies exactly body.size() bytes, NULs
    // included. The copy is made inside the library, so the local `empty` may go out of scope.
    ok = curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                          static_cast<curl_off_t>(body.size())) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.data()) == CURLE_OK;
  }
  return ok;
}

bool set_safety(CURL* easy, const HttpRequest& request) {
  // The safety options are set on every handle before the method and URL. Both the first request
  // and any redirect target are limited to http and https.
  return curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSeconds) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                          static_cast<curl_off_t>(request.max_body)) == CURLE_OK;
}

bool set_transfer(CURL* easy, const HttpRequest& request, curl_slist* headers, Transfer* t) {
  // The same Transfer receives both head and body, so on_header can reset the body at each new
  // status line.
  return curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_HEADERDATA, t) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_WRITEDATA, t) == CURLE_OK;
}

HttpOutcome failed(std::string reason) { return {std::nullopt, std::move(reason)}; }

// The reason a transfer failed, in the user's terms; the library's own text for the rare rest.
std::string reason_of(CURL* easy, CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "timeout";
    case CURLE_COULDNT_RESOLVE_HOST: return "host not found";
    case CURLE_PEER_FAILED_VERIFICATION: return "certificate not trusted";
    case CURLE_SSL_CONNECT_ERROR: return "secure connection failed";
    case CURLE_TOO_MANY_REDIRECTS: return "too many redirects";
    case CURLE_FILESIZE_EXCEEDED: return "response too large";
    case CURLE_UNSUPPORTED_PROTOCOL: return "unsupported scheme";
    case CURLE_URL_MALFORMAT: return "malformed URL";
    case CURLE_COULDNT_CONNECT: {
      long os_error = 0;
      // The library's saved errno tells a refused connection apart from an unreachable host. Any
      // other errno falls back to "cannot connect".
      curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error);
      if (os_error == ECONNREFUSED) return "connection refused";
      if (os_error == ENETUNREACH || os_error == EHOSTUNREACH) return "host unreachable";
      return "cannot connect";
    }
    default: return curl_easy_strerror(code);
  }
}

}  // namespace

bool http_token_q(std::string_view text) {
  // Besides ASCII letters and digits, these are the only marks a token may hold. A space, colon,
  // CR, LF or NUL therefore makes any name or method invalid.
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  if (text.empty()) return false;
  for (const char c : text) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && kMarks.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::vector<HttpHeader> split_header_lines(std::string_view head) {
  std::vector<HttpHeader> headers;
  while (!head.empty()) {
    // The first CR or LF ends a line. For CR LF, the LF then yields an empty line that the next
    // test skips. A last line without an ending takes the rest of the head.
    const std::size_t end = head.find_first_of("\r\n");
    const std::string_view line = head.substr(0, end);
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    // For example, "HTTP/1.1 200 OK\r\nA:  b \r\n" gives the single header {"A", "b"}. The status
    // line and the empty fragment are skipped.
    if (line.empty() || blank_q(line.front()) || starts_with_ci(line, "http/")) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !http_token_q(line.substr(0, colon))) continue;
    headers.push_back({std::string(line.substr(0, colon)),
                       std::string(trim_blanks(line.substr(colon + 1)))});
  }
  return headers;
}

HttpOutcome http_request(const HttpRequest& request) {
  // The scheme, method and body limit are checked before the library is initialised, so a refused
  // request never touches the network or the library.
  if (!http_url_q(request.url)) return failed("unsupported scheme");
  if (!http_token_q(request.method) || request.max_body < 0) return failed("unsafe request");
  if (!global_ready()) return failed("no HTTP library");
  std::optional<HeaderList> headers = header_list(request);
  if (!headers) return failed("unsafe request");
  Easy easy(curl_easy_init());
  if (!easy) return failed("no HTTP library");
  Transfer t;
  t.max_body = request.max_body;
  if (!set_safety(easy.get(), request) || !set_method(easy.get(), request) ||
      !set_transfer(easy.get(), request, headers->get(), &t)) {
    return failed("no HTTP library");
  }
  const CURLcode code = curl_easy_perform(easy.get());
  // too_large is tested before the result code, since on_body's zero return makes the library
  // report a generic write error.
  if (t.too_large) return failed("response too large");
  if (code != CURLE_OK) return failed(reason_of(easy.get(), code));
  HttpResponse response;
  // The status comes from the library rather than the parsed head, and is stored directly into the
  // response's long field.
  if (curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.status) != CURLE_OK) {
    return failed("no status");
  }
  response.headers = split_header_lines(t.head);
  response.body = std::move(t.body);
  return {std::move(response), {}};
}

}  // namespace zel::platform
