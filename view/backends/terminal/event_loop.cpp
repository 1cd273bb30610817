// The event loop (event_loop.h).
#include "view/backends/terminal/event_loop.h"

namespace zel::gui {

i64 EventLoop::frame(i64 elapsed) {
  // Only the rest of the frame is waited for: 10 ms already spent waits 23 ms, while 40 ms waits
  // none.
  if (elapsed <= kFrameMs) host_.wait_input(static_cast<i32>(kFrameMs - elapsed));
  const i64 start = host_.now_ms();
  // The frame length is measured from the previous frame's start, or from the outermost loop's
  // start.
  const i64 length = mark_set_ ? start - mark_ : kFrameMs;
  mark_ = start;
  mark_set_ = true;
  host_.advance(static_cast<i32>(length));
  host_.refresh();
  // A failed delivery ends one loop level.
  if (!host_.deliver()) post_quit();
  return host_.now_ms() - start;
}

bool EventLoop::run(bool no_wait) {
  // no_wait neither raises the level nor loops, so the do-while runs at most one frame.
  const bool nested = no_wait || level_ > 0;
  const i32 saved = level_;
  if (!no_wait) ++level_;
  if (!nested) {
    host_.enter_outermost();
    mark_ = host_.now_ms();
    mark_set_ = true;
  } else if (!no_wait) {
    host_.discard_input();
  }
  bool got = false;
  i64 elapsed = 0;
  do {
    got = host_.read_input();
    if (no_wait && !got) break;
    elapsed = frame(elapsed);
  } while (!no_wait && level_ > saved);
  if (nested) {
    host_.discard_input();
  } else {
    host_.leave_outermost();
  }
  return got;
}

void EventLoop::pending_frame() {
  host_.read_input();
  // Passing more than kFrameMs makes frame skip the input wait.
  frame(kFrameMs + 1);
}

}  // namespace zel::gui
