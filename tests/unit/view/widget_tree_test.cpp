// Widgets by generational id: hit-testing, offsets, sizes, focus, windows, freeing that unlinks
// at once and reclaims after the outermost delivery, and the rate timers on a fake clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "view/backends/terminal/widget_timers.h"
#include "view/backends/terminal/widget_tree.h"

namespace zel::gui {
namespace {

// Records each focus event as a (widget, type) pair, in the order the tree sends them.
struct FocusLog : WidgetEvents {
  std::vector<std::pair<u32, i32>> events;
  void focus_event(u32 widget, i32 type) override { events.emplace_back(widget, type); }
};

class WidgetTreeTest : public ::testing::Test {
 protected:
  WidgetTree tree;
  FocusLog log;
  u32 window = 0;
  void SetUp() override {
    tree.set_events(&log);
    // The log is attached before the window is made, so events from the first make are recorded
    // too.
    window = tree.make(0, WidgetKind::window, 0, {0, 0, 80, 24});
  }
  u32 make(u32 parent, Box box, u32 flags = 0) {
    return tree.make(parent, WidgetKind::other, flags, box);
  }
};

TEST_F(WidgetTreeTest, HitTesting) {
  const u32 a = make(window, {0, 0, 4, 2});
  const u32 b = make(window, {2, 1, 6, 3});
  const u32 hidden = make(window, {10, 0, 12, 1}, kWidgetHidden);
  make(hidden, {0, 0, 2, 1});
  const struct {
    float x, y;
    u32 expected;
  } cases[] = {
      {3, 1, b},      {1, 0, a},   {0, 0, a},   {4, 0, 0},   {2, 1, b},   {6, 2, 0},
      {5, 3, 0},      {10, 0, 0},  {NAN, 0, 0}, {5.9f, 2.9f, b},
  };
  // Boxes are half-open: a covers x 0 to 4 and y 0 to 2. b, made later, wins the overlap at (3, 1)
  // and (2, 1). (4, 0) lies past a's right edge and above b; (6, 2) and (5, 3) are on b's far
  // edges. The hidden widget and its child are never hit, and neither is NaN. (5.9, 2.9) is still
  // inside b.
  for (const auto& c : cases) EXPECT_EQ(tree.child_at(window, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(WidgetTreeTest, OffsetsAndSizes) {
  const u32 p1 = make(window, {2, 1, 20, 10});
  const u32 p2 = make(p1, {3, 1, 10, 5});
  const u32 leaf = make(p2, {1, 0, 3.9f, 1.9f});
  i32 x = 0, y = 0;
  // The offset sums the boxes' x1 and y1 down the chain: x 2 + 3 + 1 = 6, y 1 + 1 + 0 = 2.
  tree.window_offset(leaf, x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(6, 2));
  tree.window_offset(window, x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
  // The size is truncated: 3.9 - 1 = 2.9 gives 2 columns, and 1.9 - 0 gives 1 row.
  tree.size(leaf, x, y);
  EXPECT_EQ(std::pair(x, y), std::pair(2, 1));
  EXPECT_EQ(tree.window_of(leaf), window);
  // The drawn area is the bounding box of the origin and the direct children.
  EXPECT_EQ(tree.window_record(window)->box.x2, 20);
  EXPECT_EQ(tree.window_record(window)->box.y2, 10);
}

TEST_F(WidgetTreeTest, FirstFocusableWidgetOfAWindowGetsTheFocus) {
  const u32 plain = make(window, {0, 0, 1, 1});
  const u32 first = make(window, {0, 1, 1, 2}, kWidgetFocusable);
  const u32 second = make(window, {0, 2, 1, 3}, kWidgetFocusable);
  // Focus goes to the first focusable widget as soon as it is made. The log holds exactly two
  // events: the window's, then that widget's.
  EXPECT_EQ(tree.focused(), first);
  EXPECT_EQ(log.events, (std::vector<std::pair<u32, i32>>{{window, 18}, {first, 17}}));
  EXPECT_NE(plain, second);
  EXPECT_TRUE(tree.find(first)->flags & kWidgetFocused);
  EXPECT_FALSE(tree.find(second)->flags & kWidgetFocused);
}

TEST_F(WidgetTreeTest, StaleAndCopiedIdsFindNothing) {
  const u32 w = make(window, {0, 0, 1, 1});
  tree.free(w);
  EXPECT_EQ(tree.find(w), nullptr);
  // A widget made after the free gets an id other than the freed one, and the freed id still finds
  // nothing. Neither 0 nor an id out of range finds anything.
  const u32 reused = make(window, {0, 0, 1, 1});
  EXPECT_NE(reused, w);
  EXPECT_EQ(tree.find(w), nullptr);
  EXPECT_NE(tree.find(reused), nullptr);
  EXPECT_EQ(tree.find(0), nullptr);
  EXPECT_EQ(tree.find(0xFFFFF), nullptr);
}

TEST_F(WidgetTreeTest, FreeUnlinksAtOnceAndReclaimsAfterTheOutermostDelivery) {
  WidgetTimers timers;
  // on_free kills the freed widget's timers, which is why both of the button's timers are gone
  // inside the scope.
  tree.on_free = [&timers](u32 id) { timers.kill_all(id); };
  const u32 button = make(window, {0, 0, 4, 1}, kWidgetFocusable);
  const u32 inner = make(button, {0, 0, 1, 1});
  timers.add(button, 100);
  timers.add(button, 200);
  tree.hovered = inner;
  tree.captured = button;
  tree.click_list = {inner, button, window};
  {
    const DeliveryScope delivery(tree);
    // Freeing the button also frees its child inner. Inside the open delivery, every reference to
    // either is dropped at once: hovered, captured, their click_list entries, the focus, the
    // window's remembered focus, hit-testing and the parent's children.
    tree.free(button);
    EXPECT_EQ(tree.find(button), nullptr);
    EXPECT_EQ(tree.find(inner), nullptr);
    EXPECT_EQ(tree.hovered, 0u);
    EXPECT_EQ(tree.captured, 0u);
    EXPECT_EQ(tree.click_list, std::vector<u32>{window});
    EXPECT_EQ(tree.focused(), 0u);
    EXPECT_EQ(tree.window_record(window)->remembered_focus, 0u);
    EXPECT_EQ(timers.size(), 0u);
    EXPECT_EQ(tree.child_at(window, 0, 0), 0u);
    EXPECT_TRUE(tree.find(window)->children.empty());
  }
  EXPECT_EQ(tree.find(button), nullptr);
}

TEST_F(WidgetTreeTest, FreeingTheActiveWindowActivatesTheLastOne) {
  const u32 field = make(window, {0, 0, 4, 1}, kWidgetFocusable);
  tree.activate(window);
  const u32 dialog = tree.make(0, WidgetKind::window, 0, {0, 0, 10, 3});
  tree.activate(dialog);
  EXPECT_EQ(tree.focused(), dialog);
  // Freeing the active dialog activates the remaining window and gives the focus back to its
  // field.
  tree.free(dialog);
  EXPECT_EQ(tree.active_window_widget(), window);
  EXPECT_EQ(tree.focused(), field);
  EXPECT_EQ(tree.windows().size(), 1u);
  // reset drops every widget, so neither id is found afterwards.
  tree.reset();
  EXPECT_EQ(tree.find(window), nullptr);
  EXPECT_EQ(tree.find(field), nullptr);
}

TEST(WidgetTimers, FiresAtMostOncePerFrame) {
  const struct {
    const char* what;
    i32 interval;
    std::vector<i32> frames;
    i32 fired;
  } cases[] = {
      {"rate 4 over eight frames", 250, std::vector<i32>(8, 33), 1},
      {"rate 4 over seven frames", 250, std::vector<i32>(7, 33), 0},
      {"zero interval fires every frame", 0, {33, 33, 33}, 3},
      {"a long frame fires once", 30, {100}, 1},
      {"the excess is dropped", 50, {40, 40, 40, 40}, 2},
  };
  // Traces: 7 frames of 33 ms make 231 < 250, so nothing fires; 8 make 264, so one fire. A 100 ms
  // frame at interval 30 fires once. At interval 50, frames of 40 fire at 80 ms; the 30 ms excess
  // is dropped, so the next fire needs two more frames, giving 2.
  for (const auto& c : cases) {
    WidgetTimers timers;
    timers.add(7, c.interval);
    i32 fired = 0;
    for (i32 ms : c.frames) timers.tick(ms, [&](u32) { ++fired; });
    EXPECT_EQ(fired, c.fired) << c.what;
  }
}

TEST(WidgetTimers, KillRemovesTheLatestAndAFreedTargetNeverFires) {
  WidgetTimers timers;
  timers.add(1, 0);
  timers.add(2, 0);
  timers.add(2, 0);
  // kill removes one of widget 2's two timers, leaving 2 in all.
  timers.kill(2);
  EXPECT_EQ(timers.size(), 2u);
  std::vector<u32> fired;
  // The callback for widget 1 kills widget 2's remaining timer in the same tick, so widget 2 never
  // fires and only widget 1's timer is left.
  timers.tick(33, [&](u32 w) {
    fired.push_back(w);
    if (w == 1) timers.kill_all(2);  // the first callback frees widget 2
  });
  EXPECT_EQ(fired, std::vector<u32>{1});
  EXPECT_EQ(timers.size(), 1u);
}

TEST(WidgetTimers, ATickLeftByARaisingCallbackStillEnds) {
  WidgetTimers timers;
  timers.add(1, 0);
  timers.add(2, 0);
  // The callback kills its own timer and throws, leaving tick by the exception.
  EXPECT_THROW(timers.tick(33,
                           [&](u32 w) {
                             timers.kill_all(w);
                             throw w;
                           }),
               u32);
  EXPECT_EQ(timers.size(), 1u) << "the killed timer is dropped once the tick is left";
  timers.kill(2);
  EXPECT_EQ(timers.size(), 0u) << "and kills drop at once again";
}

}  // namespace
}  // namespace zel::gui
