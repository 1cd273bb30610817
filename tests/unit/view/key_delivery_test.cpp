// Keys to the focused widget: key-down and key to the face, the handler only when no actor
// answered done, back-tab as Shift+Tab, special keys flagged, nothing for a disabled, freed or
// missing target.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "view/backends/terminal/key_delivery.h"

namespace zel::gui {
namespace {

struct Log : KeySink {
  std::string log;
  i32 done_at = 0;  // the event type an actor answers done to
  std::function<void()> on_face;
  i32 face(i32 type, u32, i32 key, u32 flags) override {
    log.push_back('f');
    log += std::to_string(type);
    log.push_back(':');
    log += std::to_string(key);
    log.push_back('/');
    log += std::to_string(flags);
    log.push_back(' ');
    if (on_face) on_face();
    return type == done_at ? 1 : 0;
  }
  void handler(i32 type, u32, i32 key) override {
    log.push_back('h');
    log += std::to_string(type);
    log.push_back(':');
    log += std::to_string(key);
    log.push_back(' ');
  }
};

TEST(KeyDelivery, Cases) {
  const struct {
    const char* what;
    i32 key, special, done_at;
    const char* expected;
  } cases[] = {
      {"a character", 'a', 0, 0, "f14:97/0 f13:97/0 h13:97 "},
      {"done at key-down", 'a', 0, 14, "f14:97/0 "},
      {"done at key", 'a', 0, 13, "f14:97/0 f13:97/0 "},
      {"back-tab", 0, 10, 0, "f14:9/536870912 f13:9/536870912 h13:9 "},
      {"a special key", 0, -20, 0, "f14:-20/1 f13:-20/1 h13:-20 "},
      {"key 0 is dropped", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    WidgetTree tree;
    const u32 window = tree.make(0, WidgetKind::window, 0, {0, 0, 9, 9});
    tree.make(window, WidgetKind::field, kWidgetFocusable, {0, 0, 5, 1});
    Log sink;
    sink.done_at = c.done_at;
    send_key_event(tree, sink, 0, c.key, c.special);
    EXPECT_EQ(sink.log, c.expected) << c.what;
  }
}

TEST(KeyDelivery, NothingForADisabledOrFreedTarget) {
  WidgetTree tree;
  const u32 window = tree.make(0, WidgetKind::window, 0, {0, 0, 9, 9});
  const u32 field = tree.make(window, WidgetKind::field, kWidgetFocusable, {0, 0, 5, 1});
  Log sink;
  tree.find(field)->flags |= kWidgetDisabled;
  send_key_event(tree, sink, 0, 'a', 0);
  EXPECT_EQ(sink.log, "");
  tree.find(field)->flags &= ~kWidgetDisabled;
  sink.on_face = [&] { tree.free(field); };  // the key-down actor closes it
  send_key_event(tree, sink, 0, 'a', 0);
  EXPECT_EQ(sink.log, "f14:97/0 ");
  sink.log.clear();
  send_key_event(tree, sink, 0, 'a', 0);
  EXPECT_EQ(sink.log, "") << "no focused widget: the key is dropped";
}

}  // namespace
}  // namespace zel::gui
