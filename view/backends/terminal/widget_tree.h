// The text UI's widgets: one record per realised face, reached only through generational ids
// (a face's state holds a window-class handle whose value is the id), the tree they form, the
// windows among them, focus, and the loop state that refers to widgets (hover, capture, click
// list, timers).
//
// Invariants: an id finds a widget only while that widget lives and is not dead; a copied or
// stale id finds none. Freeing a widget unlinks it at once from every list and state that
// refers to it and marks it dead; its record is reclaimed when the outermost delivery or frame
// ends (`DeliveryScope`), so a sender or a walk holding its id sees it dead and stops, never a
// reused record. `children` mirrors the face's pane, in pane order.
#pragma once
#include <functional>
#include <vector>

#include "runtime/cell.h"
#include "runtime/generational_table.h"

namespace zel::gui {

enum class WidgetKind : u8 {
  other, window, base, field, button, progress, text_list, rich_text, group_box, check, radio
};

// Widget flag bits.
inline constexpr u32 kWidgetHidden = 1u << 17;
inline constexpr u32 kWidgetDisabled = 1u << 18;
inline constexpr u32 kWidgetAllOver = 1u << 20;
inline constexpr u32 kWidgetCaret = 1u << 21;
inline constexpr u32 kWidgetFocusable = 1u << 22;
inline constexpr u32 kWidgetAway = 1u << 24;
inline constexpr u32 kWidgetFocused = 1u << 25;
inline constexpr u32 kWidgetPassword = 1u << 28;
inline constexpr u32 kWidgetFullscreen = 1u << 30;
inline constexpr u32 kWidgetCaretMarker = 1u << 31;

struct Box {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Widget {
  u32 id = 0;
  WidgetKind kind = WidgetKind::other;
  u32 flags = 0;
  Box box;
  u32 parent = 0;             // 0: none
  std::vector<u32> children;  // pane order
  Cell face{};                // the face value; header 0: no face
  bool dead = false;
};

// One per open window, in the order made.
struct WindowRecord {
  u32 widget = 0;
  Box box;
  u32 remembered_focus = 0;
  i32 caret_count = 0;
};

// Where widget events go: the loop's senders (the View engine and the kinds' handlers).
class WidgetEvents {
 public:
  virtual ~WidgetEvents() = default;
  // A focus (17) or unfocus (18) event for the widget.
  virtual void focus_event(u32 widget, i32 type) = 0;
};

class WidgetTree {
 public:
  // Ids are never 0. The face is the widget's before the first focus reaches it.
  u32 make(u32 parent, WidgetKind kind, u32 flags, Box box, const Cell& face = Cell{});
  // The live widget of the id, else null (stale, copied after free, dead or never issued).
  Widget* find(u32 id);
  // Frees the widget: unlinks it from its parent, the window list, focus and remembered focus,
  // hover, capture, the click list and every timer aimed at it, and marks it dead. A window's
  // record leaves the window list; the last window left becomes active.
  void free(u32 id);
  // Reclaims the records of dead widgets when no delivery is running.
  void reclaim();

  // Integer size (truncated toward zero) and window offset (sum of boxes below the window).
  void size(u32 id, i32& w, i32& h);
  void window_offset(u32 id, i32& x, i32& y);
  // The child under (x, y) in the widget's own coordinates, the last in pane order winning;
  // hidden or dead children are not hit. 0 when none.
  u32 child_at(u32 id, float x, float y);
  // The window widget at or above the widget, 0 when none.
  u32 window_of(u32 id);

  // Windows.
  std::vector<WindowRecord>& windows() { return windows_; }
  // Record pointers last until the next make or free.
  WindowRecord* window_record(u32 window_widget);
  WindowRecord* active_window() { return window_record(active_); }
  u32 active_window_widget() const { return active_; }
  void activate(u32 window_widget);

  // Focus: moves it to the widget, remembered by the window widget given (0: the active one).
  u32 focused() const { return focused_; }
  void set_focus(u32 id, u32 window_widget);

  // Loop state that refers to widgets.
  u32 hovered = 0;
  u32 captured = 0;
  std::vector<u32> click_list;
  u32 last_made_window = 0;

  void set_events(WidgetEvents* events) { events_ = events; }
  // Forgets every widget and window (end of the outermost loop).
  void reset();
  // Every widget record, dead ones included (the collector marks their faces).
  template <typename F>
  void for_each_widget(F f) {
    widgets_.for_each(f);
  }

  // Deliveries in progress; records are reclaimed when the outermost one ends.
  i32 delivery_depth = 0;

  // Called by free() so that the timers drop a dead widget's entries.
  std::function<void(u32 id)> on_free;

 private:
  GenerationalTable<Widget> widgets_;
  std::vector<u32> dead_;
  std::vector<WindowRecord> windows_;
  u32 active_ = 0;  // the active window's widget
  u32 focused_ = 0;
  WidgetEvents* events_ = nullptr;
};

// Marks a delivery or frame; the outermost one reclaims dead widgets as it ends.
class DeliveryScope {
 public:
  explicit DeliveryScope(WidgetTree& tree) : tree_(tree) { ++tree_.delivery_depth; }
  ~DeliveryScope() {
    if (--tree_.delivery_depth == 0) tree_.reclaim();
  }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;

 private:
  WidgetTree& tree_;
};

}  // namespace zel::gui
