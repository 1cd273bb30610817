// The loop's senders on real faces, with a recording `system/view/awake`: what the event carries,
// `done` as 1, the barrier that drops whatever escapes awake (error, throw, halt, break) and
// leaves the stack as it was, tracing off during a delivery, the widgets that get nothing, an
// event kept past its delivery, and the timers' `time` events through the loop's host.
#include <gtest/gtest.h>

#include "evaluator/trace_events.h"
#include "runtime/stack.h"
#include "tests/unit/booted_fixture.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/event_senders.h"
#include "view/backends/terminal/event_types.h"
#include "view/backends/terminal/terminal_loop_host.h"

namespace zel::gui {
namespace {

// Each test starts from a reset backend holding a window with one base widget bound to a face
// whose text is "f"; awake appends one record per delivery to log and keeps the last event in
// kept.
class EventSenders : public test::Booted {
 protected:
  void SetUp() override {
    Booted::SetUp();
    backend().reset();
    // Awake answers by type: click yields 'done, down raises a division error, up throws, over
    // halts, dbl-click breaks, and focus returns 'done from the func itself.
    eval(
        "log: copy [] "
        "system/view/awake: func [e] ["
        "  append/only log reduce [e/type e/face/text e/offset e/picked e/flags]"
        "  kept: e"
        "  switch e/type ["
        "    click ['done] down [1 / 0] up [throw 'x] over [halt] dbl-click [break]"
        "    focus [return 'done]"
        "  ]"
        "]");
    face_ = eval("make face! [type: 'base text: \"f\"]");
    window_ = backend().tree.make(0, WidgetKind::window, 0, {0, 0, 10, 5});
    widget_ = backend().tree.make(window_, WidgetKind::base, 0, {1, 1, 5, 2});
    // The face is bound after make, so the senders find the face only through the widget id.
    backend().tree.find(widget_)->face = face_;
  }
  void TearDown() override {
    backend().reset();
    Booted::TearDown();
  }

  Cell face_{};
  u32 window_ = 0;
  u32 widget_ = 0;
};

TEST_F(EventSenders, TheEventCarriesTheRecordAndDoneAnswersOne) {
  // Click answers 1 because awake yields 'done; x 2 and y 1 become the offset 2x1, and kFlagShift
  // shows as [shift].
  EXPECT_EQ(send_mouse_event(kEventClick, widget_, 2, 1, kFlagShift), 1);
  // Type 25 logs as select, and its third argument shows as picked 7.
  EXPECT_EQ(send_face_event(25, widget_, 7), 0);  // select: face only, flags 0
  EventRecord wheel{widget_, 0, 0};
  wheel.delta = -1;
  // Type 11 logs as wheel; the record's delta -1 reaches awake as picked -1.0, while offset and
  // flags stay at zero.
  EXPECT_EQ(dispatch_event(11, wheel, 0), 0);
  EXPECT_EQ(eval_mold("log"),
            "[[click \"f\" 2x1 0 [shift]] [select \"f\" 0x0 7 []] "
            "[wheel \"f\" 0x0 -1.0 []]]");
  // Once delivery ends, the event stored in kept no longer refers to the face.
  EXPECT_EQ(eval_mold("kept/face"), "none") << "an event kept past its delivery";
}

// The stack top and control top are saved before the loop; every escape must leave both unchanged
// with nothing pending, and a log length of 4 shows that awake ran before each escape.
TEST_F(EventSenders, WhateverEscapesAwakeIsDroppedAndTheStackIsAsBefore) {
  const Cell* top = stack::record.top;
  const stack::Frame* ctop = stack::record.ctop;
  for (const i32 type : {1, 2, 12, 10}) {  // error, throw, halt, break
    SCOPED_TRACE(type);
    EXPECT_EQ(send_event(type, widget_, 0), 0);
    EXPECT_EQ(stack::record.top, top);
    EXPECT_EQ(stack::record.ctop, ctop);
    EXPECT_EQ(stack::pending(), 0u);
  }
  EXPECT_EQ(eval_mold("length? log"), "4");
  EXPECT_EQ(eval_mold("1 + 1"), "2") << "the evaluator goes on";
}

TEST_F(EventSenders, TracingIsOffDuringADelivery) {
  const Cell tracer =
      eval("traced: 0 func [event code offset value ref frame] [traced: traced + 1 true]");
  interpreter::trace::start(&tracer);
  send_event(kEventClick, widget_, 0);
  EXPECT_TRUE(interpreter::trace::state.tracing) << "restored after the delivery";
  interpreter::trace::stop();
  EXPECT_EQ(eval_mold("traced"), "2") << "init and end only";
  EXPECT_EQ(eval_mold("length? log"), "1");
}

// A disabled widget, a widget made with no face, and a freed id each get no delivery, so log stays
// empty.
TEST_F(EventSenders, DisabledGoneAndFacelessWidgetsGetNothingFromTheFace) {
  backend().tree.find(widget_)->flags |= kWidgetDisabled;
  EXPECT_EQ(send_event(kEventClick, widget_, 0), 0);
  EXPECT_EQ(send_face_event(25, widget_, 1), 0);
  EXPECT_EQ(send_mouse_event(kEventClick, widget_, 0, 0, 0), 0);
  const u32 faceless = backend().tree.make(window_, WidgetKind::base, 0, {0, 0, 1, 1});
  EXPECT_EQ(send_event(kEventClick, faceless, 0), 0);
  const u32 gone = backend().tree.make(window_, WidgetKind::base, 0, {0, 0, 1, 1});
  backend().tree.free(gone);
  EXPECT_EQ(send_event(kEventClick, gone, 0), 0);
  EXPECT_EQ(eval_mold("log"), "[]");
}

TEST_F(EventSenders, FocusChangesOfTheTreeReachTheFace) {
  // Only the first field of the first record is checked, so this shows that focus is the first
  // event delivered to the face.
  backend().tree.set_focus(widget_, window_);
  EXPECT_EQ(eval_mold("first first log"), "focus");
}

TEST_F(EventSenders, TimersSendTimeOncePerFrame) {
  TerminalLoopHost host(backend());
  backend().timers.add(widget_, 100);
  // Eight frames of kFrameMs run through the host, and the 100 ms timer is checked only on frame
  // boundaries.
  for (int frame = 1; frame <= 8; ++frame) host.advance(kFrameMs);
  EXPECT_EQ(eval_mold("collect [foreach e log [keep e/1]]"), "[time time]")
      << "at 132 ms and 264 ms";
  // deliver returning true is read as no failure escaping the frame.
  EXPECT_TRUE(host.deliver()) << "no failure escaped the frame";
}

}  // namespace
}  // namespace zel::gui
