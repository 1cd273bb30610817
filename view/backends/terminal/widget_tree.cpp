// Widgets, windows and focus (widget_tree.h).
#include "view/backends/terminal/widget_tree.h"

#include <algorithm>

#include "view/backends/terminal/event_types.h"

namespace zel::gui {
namespace {

// Removes every occurrence of the id, not just the first.
void erase_id(std::vector<u32>& list, u32 id) {
  list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// Window records start as an all-zero box, so their union always holds the origin. For example, a
// child at (5, 2, 10, 4) makes it (0, 0, 10, 4).
void grow(Box& into, const Box& box) {
  into.x1 = std::min(into.x1, box.x1);
  into.y1 = std::min(into.y1, box.y1);
  into.x2 = std::max(into.x2, box.x2);
  into.y2 = std::max(into.y2, box.y2);
}

}  // namespace

// A parent id that finds no live widget is replaced by 0, so the widget becomes a root and no box,
// caret or auto-focus step runs for it.
u32 WidgetTree::make(u32 parent, WidgetKind kind, u32 flags, Box box, const Cell& face) {
  Widget record;
  record.face = face;
  record.kind = kind;
  record.flags = flags;
  record.box = box;
  record.parent = find(parent) != nullptr ? parent : 0;
  const u32 id = widgets_.add(record);
  Widget* made = find(id);
  // A failed table insert answers 0, the id no widget ever has.
  if (made == nullptr) return 0;
  made->id = id;
  if (kind == WidgetKind::window) {
    last_made_window = id;
    if (focused_ == 0) focused_ = id;
    windows_.push_back(WindowRecord{id, Box{}, 0, 0});
  }
  Widget* parent_widget = find(record.parent);
  if (parent_widget == nullptr) return id;
  parent_widget->children.push_back(id);
  // Only a window's own box and the boxes of a window's direct children grow the window record.
  // Deeper widgets add nothing.
  const u32 window = kind == WidgetKind::window                   ? id
                     : parent_widget->kind == WidgetKind::window ? record.parent
                                                                 : 0;
  if (WindowRecord* r = window_record(window)) grow(r->box, box);
  const u32 above = window_of(record.parent);
  if ((flags & kWidgetCaret) != 0) {
    if (WindowRecord* r = window_record(above)) ++r->caret_count;
  }
  // While the most recently made window has no remembered focus, a focusable widget with a window
  // above takes the focus. Because that window then remembers it, the first such widget keeps it.
  const WindowRecord* latest = window_record(last_made_window);
  if (latest != nullptr && latest->remembered_focus == 0 && (flags & kWidgetFocusable) != 0 &&
      above != 0) {
    set_focus(id, above);
  }
  return id;
}

// Dead records that the table still holds are hidden here, so callers see them just as they see
// stale ids.
Widget* WidgetTree::find(u32 id) {
  Widget* w = id == 0 ? nullptr : widgets_.find(id);
  return w != nullptr && !w->dead ? w : nullptr;
}

void WidgetTree::free(u32 id) {
  Widget* w = find(id);
  if (w == nullptr) return;
  // The children list is copied because each child's free erases itself from it.
  const std::vector<u32> children = w->children;
  for (u32 child : children) free(child);
  // The pointer is fetched again because the children's frees ran `on_free` callbacks and may have
  // reclaimed records.
  w = find(id);
  if (w == nullptr) return;
  w->dead = true;
  if (Widget* parent = find(w->parent)) erase_id(parent->children, id);
  const bool window = w->kind == WidgetKind::window;
  // Focus is cleared before `activate` below, which then focuses the new active window's
  // remembered widget or the window itself.
  if (focused_ == id) focused_ = 0;
  if (hovered == id) hovered = 0;
  if (captured == id) captured = 0;
  if (last_made_window == id) last_made_window = 0;
  erase_id(click_list, id);
  for (WindowRecord& r : windows_) {
    if (r.remembered_focus == id) r.remembered_focus = 0;
  }
  if (on_free) on_free(id);
  dead_.push_back(id);
  if (window) {
    std::erase_if(windows_, [id](const WindowRecord& r) { return r.widget == id; });
    if (active_ == id) {
      active_ = 0;
      // The replacement is the last window record, the most recently made window still open.
      if (!windows_.empty()) activate(windows_.back().widget);
    }
  }
  // Inside a delivery the record stays in the table, marked dead, until the outermost
  // DeliveryScope ends.
  if (delivery_depth == 0) reclaim();
}

// After this the dead ids are stale, and `find` gets nothing from the table for them.
void WidgetTree::reclaim() {
  for (u32 id : dead_) widgets_.remove(id);
  dead_.clear();
}

// For example, a box from x 0.5 to 3.9 is 3.4 wide and gives 3.
void WidgetTree::size(u32 id, i32& w, i32& h) {
  w = h = 0;
  if (const Widget* widget = find(id)) {
    w = static_cast<i32>(widget->box.x2 - widget->box.x1);
    h = static_cast<i32>(widget->box.y2 - widget->box.y1);
  }
}

// The widget's own origin and those of its ancestors below the window are summed as floats and
// truncated once. For example, 1.5 plus 2.5 gives 4, not 3.
void WidgetTree::window_offset(u32 id, i32& x, i32& y) {
  float fx = 0, fy = 0;
  for (const Widget* w = find(id); w != nullptr && w->kind != WidgetKind::window;
       w = find(w->parent)) {
    fx += w->box.x1;
    fy += w->box.y1;
  }
  x = static_cast<i32>(fx);
  y = static_cast<i32>(fy);
}

// The walk runs from the back of the pane order so the topmost child wins. Bounds are half-open: x
// equal to x2 misses.
u32 WidgetTree::child_at(u32 id, float x, float y) {
  const Widget* w = find(id);
  if (w == nullptr) return 0;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    const Widget* c = find(*it);
    if (c == nullptr || (c->flags & kWidgetHidden) != 0) continue;
    if (c->box.x1 <= x && x < c->box.x2 && c->box.y1 <= y && y < c->box.y2) return *it;
  }
  return 0;
}

// The widget itself counts, so a window answers its own id.
u32 WidgetTree::window_of(u32 id) {
  for (const Widget* w = find(id); w != nullptr; w = find(w->parent)) {
    if (w->kind == WidgetKind::window) return w->id;
  }
  return 0;
}

// Id 0 never matches, even against a record whose widget is 0.
WindowRecord* WidgetTree::window_record(u32 window_widget) {
  for (WindowRecord& r : windows_) {
    if (r.widget == window_widget && window_widget != 0) return &r;
  }
  return nullptr;
}

// Hover, capture and the click list belong to the previously active window and are dropped. An id
// without a window record changes nothing.
void WidgetTree::activate(u32 window_widget) {
  const WindowRecord* r = window_record(window_widget);
  if (r == nullptr) return;
  active_ = window_widget;
  hovered = captured = 0;
  click_list.clear();
  set_focus(r->remembered_focus != 0 ? r->remembered_focus : window_widget, window_widget);
}

// The unfocus handler may free widgets (an actor closing the window): the ids are checked again
// after it.
void WidgetTree::set_focus(u32 id, u32 window_widget) {
  if (window_widget == 0) window_widget = active_;
  // The scope keeps records freed by the unfocus handler in the table, marked dead, until this
  // call returns, so the `find` below sees them dead rather than reused.
  const DeliveryScope scope(*this);
  if (Widget* old = find(focused_)) {
    old->flags &= ~kWidgetFocused;
    if (events_ != nullptr) events_->focus_event(focused_, kEventUnfocus);
  }
  Widget* w = find(id);
  if (w == nullptr) return;
  if (WindowRecord* r = window_record(window_widget)) r->remembered_focus = id;
  focused_ = id;
  w->flags |= kWidgetFocused;
  if (events_ != nullptr) events_->focus_event(id, kEventFocus);
}

// Only roots are freed, since each free takes its whole subtree. The window list and loop state
// are then cleared, including any left by widgets freed during a delivery.
void WidgetTree::reset() {
  std::vector<u32> live;
  widgets_.for_each([&live](const Widget& w) {
    if (!w.dead && w.parent == 0) live.push_back(w.id);
  });
  for (u32 id : live) free(id);
  windows_.clear();
  active_ = focused_ = hovered = captured = last_made_window = 0;
  click_list.clear();
}

}  // namespace zel::gui
