// The screen of the windows (screen_state.h).
#include "view/backends/terminal/screen_state.h"

#include <algorithm>
#include <cstdio>

namespace zel::gui {

void ScreenState::mark_dirty(u32 widget) {
  const u32 window = tree_.window_of(widget != 0 ? widget : tree_.focused());
  if (window != 0 && window == tree_.active_window_widget()) dirty = true;
}

// The grid covers the record's box, limited to the console; outside raw mode it stays as it is.
void ScreenState::fit(const WindowRecord& record) {
  if (!raw_mode) return;
  const i32 w = std::min(static_cast<i32>(record.box.x2 - record.box.x1), console_width);
  const i32 h = std::min(static_cast<i32>(record.box.y2 - record.box.y1), console_height);
  if (w != grid.width || h != grid.height) grid.resize(std::max(w, 0), std::max(h, 0));
}

// A hidden widget is skipped with its subtree; children paint after (over) their parent.
void ScreenState::paint(u32 widget, const Render& render) {
  const Widget* w = tree_.find(widget);
  if (w == nullptr || (w->flags & kWidgetHidden) != 0) return;
  i32 x = 0, y = 0;
  tree_.window_offset(widget, x, y);
  render(widget, x, y);
  w = tree_.find(widget);
  if (w == nullptr) return;
  const std::vector<u32> children = w->children;
  for (u32 child : children) paint(child, render);
}

bool ScreenState::refresh(const Render& render) {
  const WindowRecord* record = tree_.active_window();
  if (record == nullptr) return false;
  const i32 height = static_cast<i32>(record->box.y2 - record->box.y1);
  if (full_screen_requested) {
    origin_row = 0;
  } else if (origin_row + height > console_height) {
    origin_row = std::max(console_height - height, 0);
  }
  if (!dirty) return caret.shown;
  const Widget* focused = tree_.find(tree_.focused());
  const bool caret_bit = focused != nullptr && (focused->flags & kWidgetCaret) != 0;
  fit(*record);
  if (grid.width < 1 || grid.height < 1) return caret.shown;
  grid.clear();
  caret = CaretPlace{};
  paint(record->widget, render);
  // A caret on a row the console cut off is not shown: moving the cursor there would leave it
  // elsewhere than the encoder counts, and the next repaint would land on the wrong rows.
  caret.shown = caret_bit && caret.row >= 0 && caret.row < grid.height;
  out_.clear();
  encoder_.encode(grid, full_screen_requested, caret, out_);
  write(out_);
  window_shown = true;
  dirty = false;
  return caret.shown;
}

void ScreenState::erase_inline() {
  if (!window_shown) return;
  out_.clear();
  out_.push_back('\r');
  const i32 up = encoder_.rendered_lines();
  if (up > 0) {
    char move[16];
    out_.append(move, static_cast<std::size_t>(std::snprintf(move, sizeof move, "\x1b[%dA", up)));
  }
  out_.append("\x1b[0J");
  write(out_);
  encoder_.erased();
  window_shown = false;
}

void ScreenState::after_print() {
  encoder_.erased();
  dirty = true;
}

// From the row the cursor is on to the line below the window's last row.
void ScreenState::leave_inline() {
  out_.clear();
  const i32 down = grid.height - 1 - encoder_.rendered_lines();
  if (window_shown && down > 0) {
    char move[16];
    out_.append(move,
                static_cast<std::size_t>(std::snprintf(move, sizeof move, "\x1b[%dB", down)));
  }
  out_.append("\r\n");
  write(out_);
  encoder_.reset();
  window_shown = false;
}

void ScreenState::reset() {
  grid.resize(0, 0);
  caret = CaretPlace{};
  origin_row = 0;
  dirty = false;
  encoder_.reset();
}

}  // namespace zel::gui
