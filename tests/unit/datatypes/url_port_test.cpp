// Reading and writing a URL of a registered scheme through its port: the URL parser gives the
// spec, the scheme's actor sees open, copy (insert first for write) and close.
#include <string>

#include "datatypes/url_port.h"
#include "runtime/stack.h"
#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

constexpr const char* kSetup = R"(
log: copy []
append system/schemes reduce ['logged make system/standard/scheme [name: 'logged actor: make object! [
	open: func [port new read write seek allow] [append log reduce ['open write] port]
	copy: func [port part? part deep? types? types] [append log reduce ['copy part] port/spec/host]
	close: func [port] [append log 'close port]
	insert: func [port value part? part only? dup? count] [append log reduce ['insert value] port]
]]]
)";

class UrlPort : public Booted {
 protected:
  // Calls `action` with the URL in a native frame; answers the result's mold.
  template <class Action>
  static std::string with_url(const char* url, Action action) {
    const Cell u = eval(url);
    const Cell word{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&word);
    stack::push(&u);
    const std::string answer = mold(*action(stack::arguments()));
    stack::unwind();
    return answer;
  }
};

TEST_F(UrlPort, ReadAndWriteGoThroughTheSchemePort) {
  eval(kSetup);
  EXPECT_EQ(with_url("logged://example/a", [](Cell* u) { return url_port::read(u, ReadArgs{}); }),
            "\"example\"");
  EXPECT_EQ(eval_mold("log"), "[open false copy none close]");
  eval("clear log");
  EXPECT_EQ(with_url("logged://example/a",
                     [](Cell* u) {
                       Cell data = Cell{TYPE_INTEGER, 0, 5, 0};
                       return url_port::write(u, &data, WriteArgs{});
                     }),
            "\"example\"");
  EXPECT_EQ(eval_mold("log"), "[open true insert 5 copy none close]");
}

}  // namespace
}  // namespace zel::test
