// The event loop's host on the terminal (terminal_loop_host.h).
#include "view/backends/terminal/terminal_loop_host.h"

#include <vector>

#include "datatypes/logic.h"
#include "datatypes/system_fields.h"
#include "platform/terminal_mode.h"
#include "view/backends/terminal/console_modes.h"
#include "view/backends/terminal/event_senders.h"
#include "view/backends/terminal/event_types.h"
#include "view/backends/terminal/face_views.h"
#include "view/backends/terminal/frame_clock.h"
#include "view/backends/terminal/key_delivery.h"
#include "view/backends/terminal/ui_barrier.h"
#include "view/backends/terminal/widget_kinds.h"

namespace zel::gui {

namespace {

// system/view/platform/mouse-event? is true.
bool mouse_requested() {
  // Only a logic value equal to 1 turns the mouse on; a missing field or a value of any other type
  // counts as not requested.
  const Cell* v = system_fields::find({"view", "platform", "mouse-event?"});
  return v != nullptr && type_of(v) == TYPE_LOGIC && logic::get(v) == 1;
}

}  // namespace

template <typename F>
void TerminalLoopHost::guarded(F&& part) {
  // The scope object lives until the part returns, so it spans the whole barrier call, including a
  // failing one.
  const DeliveryScope scope(backend_.tree);
  // The flag stays set until deliver reads and clears it, so a failure in advance or refresh also
  // ends this loop level at the frame's next deliver.
  if (!behind_barrier(part)) failed_ = true;
}

u32 TerminalLoopHost::active_root() const { return backend_.tree.active_window_widget(); }

// One millisecond is counted per million ticks.
i64 TerminalLoopHost::now_ms() { return get_ticks() / 1000000; }

// True only when the read yields at least one item.
bool TerminalLoopHost::read_input() { return read_console_input(true) > 0; }

void TerminalLoopHost::wait_input(i32 ms) { gui::wait_input(ms); }

void TerminalLoopHost::advance(i32 frame_ms) {
  guarded([&] {
    // Each due timer sends a time event with value 0 to its widget; it runs behind the barrier, so
    // a failing actor still lets the pointer frame below run.
    backend_.timers.tick(frame_ms, [](u32 widget) { send_event(kEventTime, widget, 0); });
  });
  pointer_.frame(frame_ms);
}

void TerminalLoopHost::refresh() {
  guarded([&] {
    run_late_updates();
    ScreenState& screen = backend_.screen;
    // The screen takes the input layer's origin row only when it differs from the one last copied,
    // so the screen's own origin is kept otherwise.
    if (inline_origin_row() != input_origin_) screen.origin_row = inline_origin_row();
    const Widget* focused = backend_.tree.find(backend_.tree.focused());
    const bool caret = focused != nullptr && (focused->flags & kWidgetCaret) != 0;
    // When the focused widget shows no caret and a repaint is pending, the cursor is hidden before
    // the cells are redrawn.
    if (!caret && screen.dirty) hide_cursor();
    // The screen calls back once for each widget it draws; its answer decides whether the cursor
    // ends up shown or hidden.
    if (screen.refresh([](u32 widget, i32 x, i32 y) { render_widget(widget, x, y); })) {
      show_cursor();
    } else {
      hide_cursor();
    }
    // Writing the screen's origin back to both places means that the comparison above sees a
    // change on the next frame only if the input layer moves the row.
    set_inline_origin_row(screen.origin_row);
    input_origin_ = screen.origin_row;
  });
}

bool TerminalLoopHost::deliver() {
  guarded([] { process_input(); });
  // The failure flag is cleared on every call, so one failure ends only the current loop level.
  const bool ok = !failed_ && !input_ended_q();
  failed_ = false;
  return ok;
}

void TerminalLoopHost::discard_input() {
  // Pending console input is read with false, unlike read_input's true; the decoded queue is then
  // emptied, so none of it is delivered.
  read_console_input(false);
  reset_input_queue();
}

void TerminalLoopHost::enter_outermost() {
  set_input_sink(this);
  ScreenState& screen = backend_.screen;
  // Starting at -1 makes the first refresh adopt the input layer's origin row, unless that row is
  // also -1.
  input_origin_ = -1;
  enter_raw_mode(screen.full_screen_requested);
  // Raw mode is recorded from the platform's answer rather than assumed.
  screen.raw_mode = text_ui_active_q();
  if (screen.full_screen_requested) set_alt_screen();
  // The mouse is switched only when the requested state differs from the current one, and
  // mouse_on_ is flipped to match.
  if (mouse_requested() != mouse_on_) {
    mouse_on_ = !mouse_on_;
    if (mouse_on_) {
      mouse_on();
    } else {
      mouse_off();
    }
  }
  // Invalidating makes the first refresh repaint everything.
  screen.invalidate();
}

// The cursor is shown again before the inline display is left, so that the line after it
// starts clean for whatever the console writes next.
void TerminalLoopHost::leave_outermost() {
  ScreenState& screen = backend_.screen;
  if (mouse_on_) {
    mouse_on_ = false;
    // Pointer tracking is cleared before the terminal stops reporting, so no hover or capture
    // outlives the mouse.
    pointer_.reset();
    mouse_off();
  }
  // The platform's current mode decides this, not the full-screen request.
  if (platform::screen_mode_q(platform::ScreenMode::alternate_screen)) reset_alt_screen();
  show_cursor();
  if (!screen.full_screen_requested) screen.leave_inline();
  // Leftover input is dropped while the terminal is still in raw mode, before it is left.
  discard_input();
  leave_raw_mode();
  screen.raw_mode = false;
  reset_screen();
}

void TerminalLoopHost::reset_screen() {
  WidgetTree& tree = backend_.tree;
  // The loop walks a copy of the window list, so changes the tree makes while faces lose their
  // views do not disturb the walk.
  for (const WindowRecord& record : std::vector<WindowRecord>(tree.windows())) {
    const Widget* w = tree.find(record.widget);
    // Only faces whose header is nonzero have a view to destroy.
    if (w != nullptr && w->face.header != 0) destroy_face_view(w->face);
  }
  backend_.reset();
  backend_.screen.reset();
}

void TerminalLoopHost::send_key_event(i32 key, i32 special) {
  gui::send_key_event(backend_.tree, backend_.sinks, 0, key, special);
}

void TerminalLoopHost::mouse_event(i32 type, float x, float y, u32 flags) {
  // Pointer reports are dropped while there is no active window (root 0).
  if (active_root() != 0) pointer_.mouse_event(type, active_root(), x, y, flags);
}

void TerminalLoopHost::mouse_over(float x, float y, u32 flags) {
  if (active_root() != 0) pointer_.mouse_over(kEventOver, active_root(), x, y, flags, true);
}

void TerminalLoopHost::mouse_wheel(i32 delta, float x, float y, u32 flags) {
  if (active_root() != 0) pointer_.mouse_wheel(delta, active_root(), x, y, flags);
}

// Every open window hears the new size: its kind, then its face, with the size as the offset.
void TerminalLoopHost::resize(i32 columns, i32 rows) {
  ScreenState& screen = backend_.screen;
  screen.console_width = columns;
  screen.console_height = rows;
  // The new size makes every cell stale, so the whole screen is redrawn.
  screen.invalidate();
  WidgetTree& tree = backend_.tree;
  const DeliveryScope scope(tree);
  for (const WindowRecord& record : std::vector<WindowRecord>(tree.windows())) {
    // Windows whose widget is no longer in the tree are skipped.
    if (tree.find(record.widget) == nullptr) continue;
    // The columns and rows travel as the event's x and y.
    const EventRecord event{record.widget, static_cast<float>(columns), static_cast<float>(rows)};
    kind_event(record.widget, kEventResize, event);
    dispatch_event(kEventResize, event, 0);
  }
  // On the alternate screen the repaint happens at once; inline output waits for the next frame's
  // refresh.
  if (platform::screen_mode_q(platform::ScreenMode::alternate_screen)) refresh();
}

void TerminalLoopHost::redraw_all() { backend_.screen.invalidate(); }

}  // namespace zel::gui
