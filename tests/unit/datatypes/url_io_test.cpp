// read, write, load, save and do of http URLs, run by the zel binary against a local test
// server: each line of the script prints one molded result (or "error" and the error's id).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/http_test_server.h"
#include "../platform/temp_folder.h"

namespace zel::testing {
namespace {

using UrlIoTest = TempFolder;

// These are the header values the echo page is expected to report for a request where the script
// sets none.
const char* const kUserAgent = "Mozilla/5.0 (Windows NT 6.1; Win64; x64)";
const char* const kFormType = "application/x-www-form-urlencoded";

struct Case {
  // The expected text is compared with the whole line the script prints for this case.
  std::string code;      // with @ standing for the server's base URL
  std::string expected;  // the molded result, or "error <id>"
};

// Every '@' is replaced, not only the first one.
std::string with_base(std::string code, const std::string& base) {
  for (std::size_t at; (at = code.find('@')) != std::string::npos;) code.replace(at, 1, base);
  return code;
}

// Runs the script with zel (environment as given) and answers its standard output.
std::string run_zel(const std::string& path, const char* gc_stress) {
  // The pipe carries the child's standard output back to the parent.
  int out[2];
  if (pipe(out) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    // In the child, the write end becomes descriptor 1 and both original descriptors are closed,
    // so the pipe has no stray holders.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    // With nullptr the child simply inherits the parent's environment.
    if (gc_stress != nullptr) setenv("ZEL_GC_STRESS", gc_stress, 1);
    execl(ZEL_BINARY, ZEL_BINARY, path.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the test process's exit handlers
    // in the child.
    _exit(127);
  }
  // The parent must close its copy of the write end, or read would never see end of file after the
  // child exits.
  close(out[1]);
  std::string output;
  char buffer[4096];
  // Reads until end of file or an error, appending each chunk.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  // Reaps the child so it does not linger. The output is returned whatever the exit status, so a
  // crash shows up as missing lines.
  waitpid(pid, &status, 0);
  return output;
}

// A last line without a trailing newline is still counted.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<Case> cases(int refused) {
  // The echo page answers the method, content type, user agent and body joined by '|', so this
  // string is its answer for the content type and user agent when no headers are given.
  const std::string defaults = std::string(kFormType) + "|" + kUserAgent + "|";
  // refused is a port where nothing accepts connections, so reading this URL must fail with
  // connection refused.
  const std::string refused_url = "http://127.0.0.1:" + std::to_string(refused) + "/text";
  return {
      {"read @/text", R"("line one^/line two^/")"},
      {"read/binary @/text", "#{6C696E65206F6E650D0A6C696E652074776F0D0A}"},
      {"read/lines @/text", R"(["line one" "line two"])"},
      {"read @/redirect", R"("line one^/line two^/")"},
      {"read @/chunked", R"("alpha beta")"},
      {"read @/bom", "\"caf\xC3\xA9^/x\""},
      {"i: read/info @/missing reduce [first i map? second i third i]",
       R"([404 true "no such page"])"},
      {"select second read/info @/cookies 'Set-Cookie", R"(["a=1" "b=2"])"},
      {"select second read/info @/cookies 'x-single", R"("value")"},
      {"third read/info/lines @/text", R"(["line one" "line two"])"},
      {"read @/echo", "{GET|" + defaults + "}"},
      {"write @/echo {x=1}", "{POST|" + defaults + "x=1}"},
      {"write @/echo #{6869}", "{POST|" + defaults + "hi}"},
      {"write @/echo []", "{GET|" + defaults + "}"},
      {"write @/echo [put]", "{PUT|" + defaults + "}"},
      {"write @/echo [post [Content-Type: {text/plain}] {hi}]", R"("POST|text/plain|-|hi")"},
      {"write @/echo [Post [] [a b 1]]", R"("POST|-|-|a b 1")"},
      {"write/binary @/echo [patch [] #{00FF}]", "#{50415443487C2D7C2D7C00FF}"},
      {"first write/info @/echo [head]", "200"},
      {"read " + refused_url, "error no-connect connection refused"},
      {"read https://127.0.0.1:PORT/text", "error no-connect secure connection failed"},
      {"read @/loop", "error no-connect too many redirects"},
      {"read/part @/text 2", "error not-done"},
      {"read/seek @/text 2", "error not-done"},
      {"write/seek @/echo {x} 1", "error not-done"},
      {"write @/echo [1]", "error invalid-arg"},
      {"write @/echo [post {x}]", "error invalid-arg"},
      {"write @/echo 42", "error invalid-arg"},
      {"write @/echo [post [X-A: {a^/b}] {x}]", "error invalid-arg"},
      {"write @/echo [post [{bad name} {1}] {x}]", "error invalid-arg"},
      {"load @/text", "[line one line two]"},
      {"load @/missing", "none"},
      {"save @/echo [a b]", "{POST|" + defaults + "a b}"},
      {"do @/script", "3"},
      {"d: what-dir do @/script reduce [d = what-dir system/state/source-files]", "[true []]"},
      {"read @/a%20b/%C3%A9", R"("")"},
      // Last: a codec for the MIME type of the response takes over load.
      {"put system/codecs 'tst make object! [title: {t} name: 'tst mime-type: [text/plain] "
       "suffixes: [%.tst] encode: func [v t] [v] decode: func [d] [reduce ['decoded d]]] "
       "load @/text",
       "[decoded #{6C696E65206F6E650D0A6C696E652074776F0D0A}]"},
  };
}

std::string script_of(const std::vector<Case>& list, const HttpTestServer& server) {
  // The header defines show. It evaluates a block under try and prints either the flat mold of the
  // result or "error" with the error id, adding arg2 only for no-connect errors, so each case
  // prints exactly one line.
  std::string text =
      "Zel []\n"
      "show: func [code /local r] [\n"
      "  either error? set/any 'r try code [\n"
      "    print either r/id = 'no-connect [[\"error\" r/id r/arg2]] [[\"error\" r/id]]\n"
      "  ] [print mold/flat :r]\n"
      "]\n";
  const std::string port = std::to_string(server.port());
  for (const Case& c : list) {
    std::string code = with_base(c.code, server.base());
    const std::size_t at = code.find("PORT");
    // Only the first "PORT" is replaced, with the server's port number, as used by the https case.
    if (at != std::string::npos) code.replace(at, 4, port);
    text += "show [" + code + "]\n";
  }
  return text;
}

void expect_results(const std::string& output, const std::vector<Case>& list) {
  const std::vector<std::string> got = lines_of(output);
  // The line count is asserted first so that a run that stopped early fails here, before the loop
  // indexes past the end of got.
  ASSERT_EQ(got.size(), list.size()) << output;
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(got[i], list[i].expected) << list[i].code;
  }
}

TEST_F(UrlIoTest, ReadWriteLoadSaveAndDoOverHttp) {
  HttpTestServer server;
  const std::vector<Case> list = cases(HttpTestServer::refused_port());
  const std::string path = root_ + "http.zel";
  std::ofstream(path) << script_of(list, server);
  expect_results(run_zel(path, nullptr), list);
  bool encoded_path_sent = false;
  // The server's log of requests shows whether the path went out still percent-encoded.
  for (const SeenRequest& r : server.requests()) encoded_path_sent |= r.path == "/a%20b/%C3%A9";
  EXPECT_TRUE(encoded_path_sent) << "the request goes out percent-encoded";
}

TEST_F(UrlIoTest, ResultsSurviveACollectionAtEveryAllocation) {
  HttpTestServer server;
  std::vector<Case> list = cases(HttpTestServer::refused_port());
  // Only the first ten cases run here. ZEL_GC_STRESS=1 is set for the child, and the expected
  // output is unchanged.
  list.resize(10);  // the reads that build strings, blocks and header maps
  const std::string path = root_ + "http-gc.zel";
  std::ofstream(path) << script_of(list, server);
  expect_results(run_zel(path, "1"), list);
}

}  // namespace
}  // namespace zel::testing
