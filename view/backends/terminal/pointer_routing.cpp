// Pointer routing (pointer_routing.h).
#include "view/backends/terminal/pointer_routing.h"

#include <algorithm>

namespace zel::gui {

// A widget that is gone or disabled gets nothing and counts as unhandled (0); otherwise the answer
// is the sink's, 1 when the face's actor answered done.
i32 PointerRouter::send(i32 type, u32 widget, float x, float y, u32 flags) {
  const Widget* w = tree_.find(widget);
  if (w == nullptr || (w->flags & kWidgetDisabled) != 0) return 0;
  const DeliveryScope delivery(tree_);
  return sink_.mouse(type, widget, x, y, flags);
}

// Recurses to the deepest widget under the point first, shifting the point into each child's box:
// a point at (10,5) over a child whose box starts at (4,2) reaches it as (6,3). A stopped walk
// reports nothing further up.
PointerRouter::Walk PointerRouter::walk(i32 type, u32 widget, float x, float y, u32 flags) {
  Walk child_walk;
  const u32 child = tree_.child_at(widget, x, y);
  if (child != 0) {
    const Box box = tree_.find(child)->box;
    child_walk = walk(type, child, x - box.x1, y - box.y1, flags);
    if (child_walk.stopped || tree_.find(widget) == nullptr) return {0, 0, 0, true};
  }
  Walk result{type, child_walk.handled, 0, false};
  // An ancestor hears the event only when no descendant answered it.
  if (child_walk.handled == 0) result.handled = send(type, widget, x, y, flags);
  if (tree_.find(widget) == nullptr) return {0, 0, 0, true};
  // Every widget on a down's path is listed, so an up can click only a widget it was also pressed
  // on; mouse_event clears the list after each up.
  if (type == kEventDown) tree_.click_list.push_back(widget);
  const bool listed = std::find(tree_.click_list.begin(), tree_.click_list.end(), widget) !=
                      tree_.click_list.end();
  // Once a deeper widget has answered its click, its ancestors get no click of their own.
  if (type == kEventUp && child_walk.clicked == 0 && listed) {
    // A double click comes either from a deeper widget that already chose one, or from an up that
    // arrives while the previous up's click waits (kind 2) for under 500 ms. A plain click goes
    // first; kind 10 marks the pair as used, so mouse_event sets the kind to 0 rather than 2, and
    // a third quick up clicks only once.
    if (child_walk.type == kEventDblClick || (last_click_kind == 2 && click_timer < 500)) {
      send(kEventClick, widget, x, y, flags);
      if (tree_.find(widget) == nullptr) return {0, 0, 0, true};
      last_click_kind = 10;
      result.type = kEventDblClick;
    } else {
      result.type = kEventClick;
    }
    result.clicked = send(result.type, widget, x, y, flags);
    const Widget* w = tree_.find(widget);
    if (w == nullptr) return {0, 0, 0, true};
    // Only the deepest widget, with no child under the point, takes focus from a click.
    if (child == 0 && (w->flags & kWidgetFocusable) != 0 && (w->flags & kWidgetFocused) == 0) {
      tree_.set_focus(widget, 0);
    }
  } else {
    result.clicked = child_walk.clicked;
  }
  return result;
}

void PointerRouter::mouse_event(i32 type, u32 root, float x, float y, u32 flags) {
  const DeliveryScope delivery(tree_);
  // The widget hovered at the press becomes the captured one, so it still hears the release after
  // the pointer has left it.
  if (type == kEventDown) tree_.captured = tree_.hovered;
  walk(type, root, x, y, flags);
  if (type != kEventUp) return;
  send_captured(type, x, y, flags, false);
  tree_.captured = 0;
  tree_.click_list.clear();
  // Every up except the second of a double click starts a new wait for a pair: kind 2, with the
  // timer from 0.
  last_click_kind = last_click_kind == 10 ? 0 : 2;
  click_timer = 0;
}

// a is an ancestor of b, or they share a parent.
bool PointerRouter::related(u32 a, u32 b) {
  const Widget* wa = tree_.find(a);
  const Widget* wb = tree_.find(b);
  if (wa == nullptr || wb == nullptr) return false;
  // This also holds when a equals b. The test is one-way: a child is not an ancestor of its
  // parent.
  if (wa->parent == wb->parent) return true;
  for (const Widget* w = tree_.find(wb->parent); w != nullptr; w = tree_.find(w->parent)) {
    if (w->id == a) return true;
  }
  return false;
}

i32 PointerRouter::mouse_over(i32 type, u32 widget, float x, float y, u32 flags, bool top) {
  const DeliveryScope delivery(tree_);
  i32 result = 0;
  // While nothing is hovered, each widget on the path gets the move on the way down.
  if (tree_.hovered == 0) send(type, widget, x, y, flags);
  const u32 child = tree_.child_at(widget, x, y);
  if (child != 0) {
    const Box box = tree_.find(child)->box;
    result = mouse_over(type, child, x - box.x1, y - box.y1, flags, false);
  } else if (tree_.find(widget) != nullptr) {
    const u32 old = tree_.hovered;
    if (widget != old) {
      // Moving from a parent into its child sends no away to the parent, and moving back sends it
      // no over, because the child is not its ancestor. A captured widget that is left is flagged
      // away, so send_captured keeps reaching it.
      if (related(widget, old)) {
        if (old == tree_.captured) tree_.find(old)->flags |= kWidgetAway;
        send(type, old, last_x_, last_y_, flags | kFlagAway);
      }
      if (related(old, widget)) {
        if (Widget* w = tree_.find(widget)) w->flags &= ~kWidgetAway;
        send(type, widget, x, y, flags);
      }
      // Becomes 0 when the over delivery freed the widget.
      tree_.hovered = tree_.find(widget) != nullptr ? widget : 0;
    }
    last_x_ = x;
    last_y_ = y;
  }
  const Widget* w = tree_.find(widget);
  if (w != nullptr && (w->flags & kWidgetAllOver) != 0 && result == 0) {
    result = send(type, widget, x, y, flags);
  }
  // Only the outermost call forwards to the captured widget, so this happens once per report.
  if (top) send_captured(type, x, y, flags, true);
  return result;
}

// Turns the root-relative point into the captured widget's own frame by subtracting its box origin
// and those of its ancestors below the window widget: x 20, with box origin 5 and a parent at 3,
// gives 12.
void PointerRouter::send_captured(i32 type, float x, float y, u32 flags, bool all_over_only) {
  const Widget* c = tree_.find(tree_.captured);
  if (c == nullptr || (c->flags & kWidgetAway) == 0) return;
  if (all_over_only && (c->flags & kWidgetAllOver) == 0) return;
  for (const Widget* w = c; w != nullptr && w->kind != WidgetKind::window;
       w = tree_.find(w->parent)) {
    x -= w->box.x1;
    y -= w->box.y1;
  }
  send(type, tree_.captured, x, y, flags);
}

// Deepest widget first, like the walk, but straight to the sink; a disabled widget is skipped
// while its ancestors still get the wheel.
i32 PointerRouter::mouse_wheel(i32 delta, u32 widget, float x, float y, u32 flags) {
  const DeliveryScope delivery(tree_);
  i32 handled = 0;
  const u32 child = tree_.child_at(widget, x, y);
  if (child != 0) {
    const Box box = tree_.find(child)->box;
    handled = mouse_wheel(delta, child, x - box.x1, y - box.y1, flags);
  }
  const Widget* w = tree_.find(widget);
  if (handled == 0 && w != nullptr && (w->flags & kWidgetDisabled) == 0) {
    handled = sink_.wheel(widget, x, y, static_cast<float>(delta), flags);
  }
  return handled;
}

void PointerRouter::frame(i32 ms) {
  // Counting stops once 800 is reached, so the timer ends at most one frame past 800.
  if (last_click_kind == 2 && click_timer < 800) click_timer += ms;
}

// Hover, capture and the click list belong to the tree and are left alone.
void PointerRouter::reset() {
  last_click_kind = click_timer = 0;
  last_x_ = last_y_ = 0;
}

}  // namespace zel::gui
