// The pointer routing on a small tree through a recording sink: the button walk, clicks and
// double-clicks with the click timer, capture, over and away, the wheel, and a widget freed by
// its own delivery.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "datatypes/event.h"
#include "view/backends/terminal/pointer_routing.h"

namespace zel::gui {
namespace {

struct Recorder : PointerSink {
  std::map<u32, std::string> names;
  std::set<std::pair<u32, i32>> done;  // (widget, type) answered done
  std::function<void(i32, u32)> on_send;
  std::string log;
  i32 mouse(i32 type, u32 widget, float x, float y, u32 flags) override {
    log += std::to_string(type) + (flags & kFlagAway ? "~" : ":") + names[widget] + "@" +
           std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
           " ";
    if (on_send) on_send(type, widget);
    return done.count({widget, type}) ? 1 : 0;
  }
  i32 wheel(u32 widget, float, float, float delta, u32) override {
    log += "wheel" + std::to_string(static_cast<int>(delta)) + ":" + names[widget] + " ";
    return done.count({widget, event::kWheel}) ? 1 : 0;
  }
};

// A window with a panel at (2,1) 10x5 holding a button at (1,1) 4x1, and a label at (20,0).
class PointerRoutingTest : public ::testing::Test {
 protected:
  WidgetTree tree;
  Recorder sink;
  PointerRouter router{tree, sink};
  u32 window = 0, panel = 0, button = 0, label = 0;
  void SetUp() override {
    window = tree.make(0, WidgetKind::window, 0, {0, 0, 40, 10});
    panel = tree.make(window, WidgetKind::other, 0, {2, 1, 12, 6});
    button = tree.make(panel, WidgetKind::button, kWidgetFocusable, {1, 1, 5, 2});
    label = tree.make(window, WidgetKind::other, 0, {20, 0, 25, 1});
    tree.activate(window);
    sink.names = {{window, "W"}, {panel, "P"}, {button, "B"}, {label, "L"}};
  }
  std::string click(float x, float y) {
    sink.log.clear();
    router.mouse_over(kEventOver, window, x, y, 0, true);
    sink.log.clear();
    router.mouse_event(kEventDown, window, x, y, 0);
    router.mouse_event(kEventUp, window, x, y, 0);
    return sink.log;
  }
};

TEST_F(PointerRoutingTest, ButtonWalkGoesUpUntilDone) {
  // Each level sends its up, then its click, before its parent's turn.
  EXPECT_EQ(click(4, 2), "1:B@1,0 1:P@2,1 1:W@4,2 2:B@1,0 9:B@1,0 2:P@2,1 9:P@2,1 2:W@4,2 9:W@4,2 ");
  sink.done = {{button, kEventDown}, {button, kEventClick}};
  router.reset();
  EXPECT_EQ(click(4, 2), "1:B@1,0 2:B@1,0 9:B@1,0 2:P@2,1 2:W@4,2 ");
}

TEST_F(PointerRoutingTest, DoubleClickWithinTheClickTimer) {
  sink.done = {{button, kEventClick}, {button, kEventDblClick}};
  click(4, 2);
  for (int frame = 0; frame < 5; ++frame) router.frame(33);
  EXPECT_EQ(router.click_timer, 165);
  EXPECT_NE(click(4, 2).find("9:B@1,0 10:B@1,0"), std::string::npos);
  EXPECT_EQ(router.last_click_kind, 0);
  EXPECT_EQ(click(4, 2).find("10:"), std::string::npos) << "the third click is plain";
  for (int frame = 0; frame < 16; ++frame) router.frame(33);
  EXPECT_EQ(router.click_timer, 528);
  EXPECT_EQ(click(4, 2).find("10:"), std::string::npos) << "too late for a pair";
  for (int frame = 0; frame < 40; ++frame) router.frame(33);
  EXPECT_EQ(router.click_timer, 825) << "the timer stops counting past 800";
  click(4, 2);
  router.frame(600);
  EXPECT_EQ(click(4, 2).find("10:"), std::string::npos) << "one long frame is too late too";
}

TEST_F(PointerRoutingTest, AClickFocusesAFocusableWidget) {
  const u32 field = tree.make(window, WidgetKind::field, kWidgetFocusable, {0, 8, 5, 9});
  tree.set_focus(button, 0);
  click(1, 8);
  EXPECT_EQ(tree.focused(), field);
}

TEST_F(PointerRoutingTest, OverAwayAndCapture) {
  router.mouse_over(kEventOver, window, 4, 2, 0, true);  // onto the button
  sink.log.clear();
  router.mouse_event(kEventDown, window, 4, 2, 0);
  sink.log.clear();
  router.mouse_over(kEventOver, window, 3, 3, 0, true);  // onto the panel, out of the button
  // Onto the parent: away for the button; the parent gets no over (it is no sibling or
  // ancestor.s child of the button).
  EXPECT_EQ(sink.log, "12~B@1,0 ");
  EXPECT_TRUE(tree.find(button)->flags & kWidgetAway);
  sink.log.clear();
  router.mouse_event(kEventUp, window, 3, 3, 0);
  EXPECT_EQ(sink.log, "2:P@1,2 9:P@1,2 2:W@3,3 9:W@3,3 2:B@0,1 ")
      << "the path in the click list gets the click, the captured button the up";
  EXPECT_EQ(tree.captured, 0u);
}

TEST_F(PointerRoutingTest, WheelGoesToFacesDeepestFirst) {
  sink.done = {{panel, event::kWheel}};
  EXPECT_EQ(router.mouse_wheel(1, window, 4, 2, 0), 1);
  EXPECT_EQ(sink.log, "wheel1:B wheel1:P ");
}

TEST_F(PointerRoutingTest, DisabledWidgetsGetNothingAndAFreedOneStopsTheWalk) {
  tree.find(button)->flags |= kWidgetDisabled;
  EXPECT_EQ(click(4, 2).find(":B@"), std::string::npos);
  tree.find(button)->flags &= ~kWidgetDisabled;
  sink.on_send = [this](i32 type, u32 widget) {
    if (type == kEventClick && widget == button) tree.free(panel);
  };
  router.reset();
  const std::string log = click(4, 2);
  EXPECT_EQ(log.substr(log.size() - 8), "9:B@1,0 ") << "no click reaches the rest of the path";
  EXPECT_EQ(tree.find(button), nullptr);
  EXPECT_TRUE(tree.click_list.empty());
}

}  // namespace
}  // namespace zel::gui
