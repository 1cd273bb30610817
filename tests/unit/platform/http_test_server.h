// A tiny HTTP/1.1 server for tests: a thread on 127.0.0.1 with an ephemeral port that answers
// canned responses by path, one request per connection, and records every request it read.
//
//   /text      200, text/plain, "line one" CR LF "line two" CR LF
//   /missing   404, "no such page"
//   /redirect  302 to /text          /loop  302 to itself (never ends)
//   /chunked   200, the body "alpha beta" sent in chunks
//   /cookies   200, two Set-Cookie headers
//   /bom       200, a byte-order mark, then "caf" C3 A9 CR LF "x"
//   /script    200, a script with a header that evaluates to 3
//   /echo      200, "METHOD|Content-Type|User-Agent|body" (- for a missing header)
//   anything else 500
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zel::testing {

struct SeenRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
  std::string body;

  std::string header(const std::string& lower_name) const {
    for (const auto& [name, value] : headers) {
      if (name == lower_name) return value;
    }
    return "-";
  }
  bool has(const std::string& lower_name) const {
    for (const auto& h : headers) {
      if (h.first == lower_name) return true;
    }
    return false;
  }
};

class HttpTestServer {
 public:
  HttpTestServer() {
    // Requests to this server never go through a proxy the environment may name.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~HttpTestServer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    if (thread_.joinable()) thread_.join();
  }

  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<SeenRequest> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  void forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.clear();
  }

  // A port on 127.0.0.1 that nothing listens on (bound, then released).
  static int refused_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
  }

 private:
  void serve() {
    for (;;) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      handle(client);
      close(client);
    }
  }

  static std::string lower(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  // Reads the head and a Content-Length body; false when the client went away first.
  static bool read_request(int client, SeenRequest& r) {
    std::string data;
    char buffer[4096];
    std::size_t end;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<std::size_t>(n));
      if (data[0] == '\x16') return false;  // a TLS handshake: this server speaks plain HTTP
    }
    std::size_t line_end = data.find("\r\n");
    const std::string request_line = data.substr(0, line_end);
    const std::size_t space = request_line.find(' ');
    r.method = request_line.substr(0, space);
    r.path = request_line.substr(space + 1, request_line.find(' ', space + 1) - space - 1);
    for (std::size_t at = line_end + 2; at < end; at = line_end + 2) {
      line_end = data.find("\r\n", at);
      const std::string line = data.substr(at, line_end - at);
      const std::size_t colon = line.find(':');
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      r.headers.emplace_back(lower(line.substr(0, colon)), value);
    }
    r.body = data.substr(end + 4);
    const std::string length_text = r.header("content-length");
    const std::size_t wanted = length_text == "-" ? 0 : std::stoul(length_text);
    while (r.body.size() < wanted) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      r.body.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  static std::string response(const std::string& status, const std::string& headers,
                              const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

  static std::string answer(const SeenRequest& r) {
    if (r.path == "/text") {
      return response("200 OK", "Content-Type: text/plain\r\n", "line one\r\nline two\r\n");
    }
    if (r.path == "/missing") return response("404 Not Found", "", "no such page");
    if (r.path == "/redirect") return response("302 Found", "Location: /text\r\n", "moved");
    if (r.path == "/loop") return response("302 Found", "Location: /loop\r\n", "");
    if (r.path == "/chunked") {
      return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
             "6\r\nalpha \r\n4\r\nbeta\r\n0\r\n\r\n";
    }
    if (r.path == "/cookies") {
      return response("200 OK", "Set-Cookie: a=1\r\nX-Single:value\r\nSet-Cookie: b=2\r\n", "");
    }
    if (r.path == "/bom") return response("200 OK", "", "\xEF\xBB\xBF" "caf\xC3\xA9\r\nx");
    if (r.path == "/script") return response("200 OK", "", "Zel [Title: \"t\"]\n1 + 2\n");
    if (r.path == "/echo") {
      return response("200 OK", "", r.method + "|" + r.header("content-type") + "|" +
                                        r.header("user-agent") + "|" + r.body);
    }
    return response("500 Internal Server Error", "", "");
  }

  void handle(int client) {
    const timeval limit{5, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SeenRequest r;
    if (!read_request(client, r)) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back(r);
    }
    const std::string out = r.method == "HEAD" ? answer(r).substr(0, answer(r).find("\r\n\r\n") + 4)
                                               : answer(r);
    for (std::size_t sent = 0; sent < out.size();) {
      const ssize_t n = send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

}  // namespace zel::testing
