// The event loop on a fake clock and input: frame lengths as measured, the no-wait and pending
// frames, nesting and levels, and a failed frame ending one level.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "view/backends/terminal/event_loop.h"

namespace zel::gui {
namespace {

// The fake clock counts milliseconds from 1000. read_input takes the first arrival that is due and
// marks it queued. wait_input jumps to the next arrival inside the wait or else lets the whole
// wait pass. The log records r for a refresh, D or d for a delivery with or without queued input,
// x for a discard, and < and > for entering and leaving the outermost level.
struct FakeHost : LoopHost {
  i64 clock = 1000;
  std::vector<i64> input_at;  // times input arrives
  i64 deliver_cost = 0;
  std::function<bool()> on_deliver;
  std::vector<i32> frames;
  std::string log;
  bool queued = false;

  i64 now_ms() override { return clock; }
  bool read_input() override {
    for (auto it = input_at.begin(); it != input_at.end(); ++it) {
      if (*it <= clock) {
        input_at.erase(it);
        queued = true;
        return true;
      }
    }
    return false;
  }
  void wait_input(i32 ms) override {
    for (i64 t : input_at) {
      if (t > clock && t < clock + ms) {
        clock = t;
        return;
      }
    }
    clock += ms;
  }
  void advance(i32 frame_ms) override { frames.push_back(frame_ms); }
  void refresh() override { log += "r"; }
  bool deliver() override {
    log += queued ? "D" : "d";
    queued = false;
    clock += deliver_cost;
    return on_deliver ? on_deliver() : true;
  }
  void discard_input() override { log += "x"; }
  void enter_outermost() override { log += "<"; }
  void leave_outermost() override { log += ">"; }
};

// Each delivery costs 50 ms, more than the 33 ms frame, so the loop never waits. After the first
// frame of 33, each frame is reported as the 50 that passed. The fourth delivery posts the quit,
// and run() returns false.
TEST(EventLoop, FramesAreMeasured) {
  FakeHost host;
  EventLoop loop(host);
  int n = 0;
  host.on_deliver = [&] {
    if (++n == 4) loop.post_quit();
    return true;
  };
  host.deliver_cost = 50;  // longer than a frame: no waiting, frames of 50
  EXPECT_FALSE(loop.run(false));
  EXPECT_EQ(host.frames, (std::vector<i32>{33, 50, 50, 50}));
  EXPECT_EQ(host.log, "<rdrdrdrd>");
  EXPECT_EQ(loop.level(), 0);
}

// Input arriving at 1010 cuts one wait short, so that frame is reported as the 10 ms that passed.
// The next delivery sees the queued input and logs D.
TEST(EventLoop, InputEndsTheWaitEarlyAndTheFrameIsWhatPassed) {
  FakeHost host;
  EventLoop loop(host);
  host.input_at = {1010};
  int n = 0;
  host.on_deliver = [&] {
    if (++n == 3) loop.post_quit();
    return true;
  };
  EXPECT_FALSE(loop.run(false));
  EXPECT_EQ(host.frames, (std::vector<i32>{10, 33, 33}));
  EXPECT_EQ(host.log, "<rdrDrd>");
}

// Without a nesting loop, run(true) with nothing pending only discards input and returns false.
// With input due, it runs one frame, discards input, returns true and writes no outermost marks.
TEST(EventLoop, NoWaitRunsAtMostOneFrameAndNoneWithoutInput) {
  FakeHost host;
  EventLoop loop(host);
  EXPECT_FALSE(loop.run(true));
  EXPECT_EQ(host.log, "x");
  host.log.clear();
  host.input_at = {0};
  EXPECT_TRUE(loop.run(true));
  EXPECT_EQ(host.log, "rDx");
  EXPECT_EQ(loop.level(), 0);
}

// pending_frame runs one frame, refresh then deliver, without waiting for input and without
// entering the outermost level.
TEST(EventLoop, PendingFrameTicksRepaintsAndDeliversWithoutInput) {
  FakeHost host;
  EventLoop loop(host);
  loop.pending_frame();
  EXPECT_EQ(host.log, "rd");
  EXPECT_EQ(host.frames.size(), 1u);
}

// A run started inside a delivery is nested: it discards input on entry and exit and writes
// neither < nor >. The false returned by its frame ends only that inner level, and the outer loop
// goes on until its own quit.
TEST(EventLoop, ANestedLoopKeepsTheModesAndAFailedFrameEndsOneLevel) {
  FakeHost host;
  EventLoop loop(host);
  int n = 0;
  host.on_deliver = [&] {
    ++n;
    if (n == 1) {
      loop.run(false);  // a dialog's loop inside a delivery
      host.log += "|";
      return true;
    }
    if (n == 2) return false;  // the dialog's frame fails: its level ends
    loop.post_quit();
    return true;
  };
  loop.run(false);
  EXPECT_EQ(host.log, "<rdxrdx|rd>");
  EXPECT_EQ(loop.level(), 0);
}

// A quit posted while no loop runs leaves the level at 0. It does not end the run that starts
// afterwards, which still enters the outermost level and nests the inner run as usual.
TEST(EventLoop, AStopWithNoLoopRunningChangesNothing) {
  FakeHost host;
  EventLoop loop(host);
  loop.post_quit();
  EXPECT_EQ(loop.level(), 0);
  int n = 0;
  host.on_deliver = [&] {
    if (++n == 1) {
      loop.run(false);  // still nested: it keeps the modes
      return true;
    }
    loop.post_quit();
    return true;
  };
  loop.run(false);
  EXPECT_EQ(host.log, "<rdxrdxrd>");
}

}  // namespace
}  // namespace zel::gui
