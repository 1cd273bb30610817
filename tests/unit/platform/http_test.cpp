// The HTTP client against a local test server: methods, bodies, the headers sent and received,
// redirects, chunked bodies, and the requests that must fail without an answer.
#include "platform/http.h"

#include <gtest/gtest.h>

#include "http_test_server.h"

namespace zel::platform {
namespace {

using testing::HttpTestServer;

// Returns the value of the first header whose name matches exactly, case included, or "-" when
// there is none.
std::string header_of(const HttpResponse& r, const std::string& name) {
  for (const HttpHeader& h : r.headers) {
    if (h.name == name) return h.value;
  }
  return "-";
}

TEST(HttpClient, AnswersStatusHeadersAndBody) {
  HttpTestServer server;
  const struct {
    const char* method;
    const char* path;
    long status;
    const char* body;
  } cases[] = {
      {"GET", "/text", 200, "line one\r\nline two\r\n"},
      {"GET", "/missing", 404, "no such page"},
      {"GET", "/redirect", 200, "line one\r\nline two\r\n"},
      {"GET", "/chunked", 200, "alpha beta"},
      {"HEAD", "/text", 200, ""},
      {"POST", "/echo", 200, "POST|-|-|"},
      {"DELETE", "/echo", 200, "DELETE|-|-|"},
  };
  // Each request carries no headers and no body. /redirect expects the body of /text because the
  // client follows the 302. HEAD gets an empty body. The POST and DELETE echoes show "-" for
  // Content-Type and User-Agent, so the client added neither.
  for (const auto& c : cases) {
    // An empty response optional means the request failed, with the reason in the outcome's
    // failure field.
    const auto r = http_request({c.method, server.base() + c.path, {}, std::nullopt}).response;
    ASSERT_TRUE(r.has_value()) << c.method << " " << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->body, c.body) << c.method << " " << c.path;
  }
  const auto redirected =
      http_request({"GET", server.base() + "/redirect", {}, std::nullopt}).response;
  ASSERT_TRUE(redirected.has_value());
  EXPECT_EQ(header_of(*redirected, "Content-Type"), "text/plain");
  // The 302's Location header does not appear, so only the headers of the response that ended the
  // redirect chain are kept.
  EXPECT_EQ(header_of(*redirected, "Location"), "-") << "only the final response's headers";
}

TEST(HttpClient, SendsExactlyTheGivenHeadersAndBody) {
  HttpTestServer server;
  // The body holds a NUL byte and is built with an explicit length of 5. The echo then proves all
  // five bytes went out, not just those before the NUL.
  const std::string body("a=1\0b", 5);
  const auto r = http_request({"PUT", server.base() + "/echo",
                               {{"X-Empty", ""}, {"Content-Type", "text/x"}}, body})
                     .response;
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->body, "PUT|text/x|-|" + body);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  // A header with an empty value is still sent.
  EXPECT_EQ(seen[0].header("x-empty"), "");
  for (const char* added : {"expect", "user-agent", "accept-charset"}) {
    EXPECT_FALSE(seen[0].has(added)) << added;
  }
  // A method with a body but no Content-Type of its own gets none from the library either.
  server.forget();
  // forget clears the earlier PUT, so at(0) is this POST.
  ASSERT_TRUE(http_request({"POST", server.base() + "/echo", {}, std::string("x")}).response);
  EXPECT_FALSE(server.requests().at(0).has("content-type"));
}

// /cookies sends Set-Cookie a=1, then X-Single:value with no space after the colon, then
// Set-Cookie b=2. Both cookies must survive in that order, and the value without a leading space
// is read the same.
TEST(HttpClient, DuplicateAndOddResponseHeadersArriveInOrder) {
  HttpTestServer server;
  const auto r = http_request({"GET", server.base() + "/cookies", {}, std::nullopt}).response;
  ASSERT_TRUE(r.has_value());
  std::vector<std::string> cookies;
  for (const HttpHeader& h : r->headers) {
    if (h.name == "Set-Cookie") cookies.push_back(h.value);
  }
  EXPECT_EQ(cookies, (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(header_of(*r, "X-Single"), "value");
}

TEST(HttpClient, FailuresGiveNoAnswerAndSendNothingUnsafe) {
  HttpTestServer server;
  // A port that was bound and then released, so connecting to it is refused.
  const std::string refused = "http://127.0.0.1:" + std::to_string(HttpTestServer::refused_port());
  HttpRequest too_big{"GET", server.base() + "/text", {}, std::nullopt};
  // /text has a 20-byte body, so a limit of 5 makes the response too large.
  too_big.max_body = 5;
  const struct {
    HttpRequest request;
    const char* reason;
  } cases[] = {
      {{"GET", refused + "/text", {}, std::nullopt}, "connection refused"},
      {{"GET", server.base() + "/loop", {}, std::nullopt}, "too many redirects"},
      {{"GET", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/text", {}, std::nullopt},
       "unsupported scheme"},
      {{"GET", "file:///etc/passwd", {}, std::nullopt}, "unsupported scheme"},
      {{"GET", "https://127.0.0.1:" + std::to_string(server.port()) + "/text", {}, std::nullopt},
       "secure connection failed"},
      {too_big, "response too large"},
  };
  // Each case gives no response and its own failure text. The https case reaches the plain test
  // server, which drops a TLS handshake, so the secure connection fails.
  for (const auto& c : cases) {
    const HttpOutcome outcome = http_request(c.request);
    EXPECT_FALSE(outcome.response.has_value()) << c.request.url;
    EXPECT_EQ(outcome.failure, c.reason) << c.request.url;
  }
  server.forget();
  // A value with CR LF, a name with a space, an empty name, and a method with CR LF. Each is
  // refused as unsafe before anything is sent, which the empty request record afterwards confirms.
  const HttpRequest unsafe[] = {
      {"GET", server.base() + "/echo", {{"X-A", "1\r\nX-Injected: 2"}}, std::nullopt},
      {"GET", server.base() + "/echo", {{"Bad Name", "1"}}, std::nullopt},
      {"GET", server.base() + "/echo", {{"", "1"}}, std::nullopt},
      {"GET /x HTTP/1.1\r\nX:", server.base() + "/echo", {}, std::nullopt},
  };
  for (const HttpRequest& request : unsafe) {
    const HttpOutcome outcome = http_request(request);
    EXPECT_FALSE(outcome.response.has_value()) << request.method;
    EXPECT_EQ(outcome.failure, "unsafe request") << request.method;
  }
  EXPECT_TRUE(server.requests().empty());
}

// Lines without a colon are dropped, so the status line, "no colon" and the folded line yield
// nothing. Names containing a space and empty names are dropped too. Values are trimmed of spaces
// and tabs. A bare LF ends a line. In "B:2\rD" only B=2 is kept.
TEST(HttpClient, SplitsHeaderLines) {
  const struct {
    const char* head;
    std::vector<std::pair<std::string, std::string>> expected;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nA: 1\r\nB:2\r\n\r\n", {{"A", "1"}, {"B", "2"}}},
      {"A:  spaced \t\r\n", {{"A", "spaced"}}},
      {"A: x: y\nB: \n", {{"A", "x: y"}, {"B", ""}}},
      {"A: 1\r\n folded\r\nno colon\r\nbad name: 2\r\n: empty\r\n", {{"A", "1"}}},
      {"HTTP/2 301\r\nlocation: /x\r\n", {{"location", "/x"}}},
      {"B:2\rD\r\n", {{"B", "2"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const HttpHeader& h : split_header_lines(c.head)) got.emplace_back(h.name, h.value);
    EXPECT_EQ(got, c.expected) << c.head;
  }
}

}  // namespace
}  // namespace zel::platform
