// The text UI's event loop: frames of about 33 ms that read input, advance the timers by the
// measured frame, repaint and deliver the decoded input. Loops nest: the outermost one (started
// at level 0, however many windows are open) switches the terminal into the text-UI modes and
// back and resets the UI state at its end; a loop started inside a delivery runs until its own
// level is ended. What a frame does is the host's: the loop only orders and times it, so a fake
// clock and input can drive it.
//
// Invariants: each blocking run raises the level by one and returns once it is back at its
// saved value; a frame whose deliveries failed ends one level.
#pragma once
#include "runtime/arena.h"

namespace zel::gui {

inline constexpr i32 kFrameMs = 33;

class LoopHost {
 public:
  virtual ~LoopHost() = default;
  virtual i64 now_ms() = 0;
  // Reads the pending console input into the queue; true when there was some.
  virtual bool read_input() = 0;
  // Waits at most ms for console input.
  virtual void wait_input(i32 ms) = 0;
  // Timers and the click timer by the frame's length, then the repaint.
  virtual void advance(i32 frame_ms) = 0;
  virtual void refresh() = 0;
  // Decodes and delivers the queue; false when a failure no delivery caught ended it.
  virtual bool deliver() = 0;
  // Empties the queue and discards what is pending.
  virtual void discard_input() = 0;
  // The outermost loop's start and end: terminal modes, full screen, mouse, UI state.
  virtual void enter_outermost() = 0;
  virtual void leave_outermost() = 0;
};

class EventLoop {
 public:
  explicit EventLoop(LoopHost& host) : host_(host) {}
  // Runs frames until this run's level ends; with no_wait at most one frame, none without
  // input. Answers whether the last frame had input.
  bool run(bool no_wait);
  // One frame for `wait` inside a delivery: ticks, repaints and delivers even without input,
  // and discards none.
  void pending_frame();
  // Ends the innermost running loop; nothing when no loop runs (a stray stop at the top level
  // would otherwise make the next loop's own nested loops take themselves for the outermost).
  void post_quit() {
    if (level_ > 0) --level_;
  }
  i32 level() const { return level_; }

 private:
  // One frame; answers its own duration in ms.
  i64 frame(i64 elapsed);

  LoopHost& host_;
  i32 level_ = 0;
  i64 mark_ = 0;  // the clock at the last frame's start (or the outermost loop's)
  bool mark_set_ = false;
};

}  // namespace zel::gui
