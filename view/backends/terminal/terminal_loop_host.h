// The event loop's host on the real terminal: a frame reads the terminal's input (through
// terminal_input.h), fires the widgets' timers, repaints the active window and delivers the
// decoded keys and pointer reports through the senders; the outermost loop's start and end
// switch the terminal's modes (console_modes.h) and reset the UI state. The same object is the
// input layer's sink and the print hooks' screen side.
//
// Invariants: the terminal's mouse reporting, alternate screen and hidden cursor are on only
// between enter_outermost and leave_outermost; a failure that escapes a frame's own work ends
// the frame's loop level (deliver answers false), as does the end of the terminal's input.
#pragma once
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/event_loop.h"
#include "view/backends/terminal/pointer_routing.h"
#include "view/backends/terminal/terminal_input.h"

namespace zel::gui {

class TerminalLoopHost final : public LoopHost, public InputSink {
 public:
  explicit TerminalLoopHost(Backend& backend) : backend_(backend), pointer_(backend.pointer) {}

  // LoopHost.
  i64 now_ms() override;
  bool read_input() override;
  void wait_input(i32 ms) override;
  void advance(i32 frame_ms) override;
  void refresh() override;
  bool deliver() override;
  void discard_input() override;
  void enter_outermost() override;
  void leave_outermost() override;

  // InputSink.
  void send_key_event(i32 key, i32 special) override;
  void mouse_event(i32 type, float x, float y, u32 flags) override;
  void mouse_over(float x, float y, u32 flags) override;
  void mouse_wheel(i32 delta, float x, float y, u32 flags) override;
  void resize(i32 columns, i32 rows) override;
  void redraw_all() override;

  // The end of the outermost loop's UI state: the open windows' faces lose their views (each
  // face's state becomes none), and widgets, timers, focus, hover, capture, clicks and the
  // screen are cleared.
  void reset_screen();

 private:
  // Runs one part of a frame behind the frame's barrier: a failure is dropped and noted.
  template <typename F>
  void guarded(F&& part);
  u32 active_root() const;

  Backend& backend_;
  PointerRouter& pointer_;
  bool failed_ = false;    // a failure escaped this frame's work
  bool mouse_on_ = false;  // the terminal reports the mouse
  i32 input_origin_ = -1;  // the input layer's origin row last copied to the screen
};

}  // namespace zel::gui
