// Trace events: do/trace sends the events its tracer's mask asks for, the tracer leaves the
// traced stack as it was, and an error in the tracer ends tracing.
#include "evaluator/trace_events.h"
#include "eval_fixture.h"

namespace zel::test {
namespace {

using Trace = Eval;

Cell* tracer_spec() {
  return code({word("event"), word("code"), word("offset"), word("value"), word("ref"),
               word("frame")});
}
Cell traced(Cell* tracer_body) {
  return eval_harness::make_function(tracer_spec(), tracer_body);
}
Cell do_trace() { return Cell{TYPE_PATH, 0, code({w("do"), w("trace")})->data2, 0}; }

TEST_F(Trace, TheMaskSelectsEventsAndTheStackIsUntouched) {
  assign(global("n"), i(0));
  // only `call` events: the leading block is the mask
  eval_harness::set_global("t", traced(code({*code({w("call")}), sw("n"), w("n"), w("+"),
                                             i(1)})));
  const Cell r = eval(code({do_trace(), *code({i(1), w("+"), i(2), w("*"), i(3)}), gw("t")}));
  EXPECT_EQ(static_cast<i32>(r.data2), 9);
  EXPECT_EQ(static_cast<i32>(read(global("n")).data2), 2);  // the calls of + and *
  EXPECT_FALSE(interpreter::trace::state.trace);
  EXPECT_FALSE(interpreter::trace::tracing_q());

  assign(global("n"), i(0));
  eval_harness::set_global("all", traced(code({sw("n"), w("n"), w("+"), i(1)})));
  eval(code({do_trace(), *code({i(1)}), gw("all")}));
  // init, enter, fetch, push, expr, exit, end at least
  EXPECT_GE(static_cast<i32>(read(global("n")).data2), 7);
}

TEST_F(Trace, ThrowAndCatchAreReported) {
  assign(global("n"), i(0));
  eval_harness::set_global("t", traced(code({*code({w("throw"), w("catch")}), sw("n"), w("n"),
                                             w("+"), i(1)})));
  Cell* caught = code({w("catch"), *code({w("throw"), i(4)})});
  const Cell r = eval(code({do_trace(), *caught, gw("t")}));
  EXPECT_EQ(static_cast<i32>(r.data2), 4);
  EXPECT_EQ(static_cast<i32>(read(global("n")).data2), 2);
}

TEST_F(Trace, AnErrorInTheTracerReachesTheTryAndEndsTracing) {
  eval_harness::set_global("bad", traced(code({w("no-such-word")})));
  const Cell r = eval(code({w("try"), *code({do_trace(), *code({i(1)}), gw("bad")})}));
  EXPECT_EQ(type_of(&r), TYPE_ERROR);
  EXPECT_FALSE(interpreter::trace::tracing_q());
  EXPECT_FALSE(interpreter::trace::state.trace);
}

}  // namespace
}  // namespace zel::test

namespace zel::test {
namespace {

using TraceExits = Eval;

TEST_F(TraceExits, ABreakInTheTracerLeavesTheLoopAroundTheTrace) {
  assign(global("n"), i(0));
  eval_harness::set_global("quit", eval_harness::make_function(
                                       code({word("event"), word("code"), word("offset"),
                                             word("value"), word("ref"), word("frame")}),
                                       code({w("break")})));
  const Cell do_trace{TYPE_PATH, 0, code({w("do"), w("trace")})->data2, 0};
  Cell* body = code({sw("n"), w("n"), w("+"), i(1), do_trace, *code({i(1)}), gw("quit")});
  // the loop body: n: n + 1 do/trace [1] :quit
  Cell* block = code({w("loop"), i(3), *body});
  stack::Frame* const frames = stack::get_ctop();
  const i32 before = stack::size();
  eval(block);
  EXPECT_EQ(static_cast<i32>(read(global("n")).data2), 1);
  EXPECT_EQ(stack::get_ctop(), frames);
  EXPECT_EQ(stack::size(), before);
  EXPECT_EQ(stack::pending(), 0u);
  EXPECT_FALSE(interpreter::trace::state.trace);
}

}  // namespace
}  // namespace zel::test
