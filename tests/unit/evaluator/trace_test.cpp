// do/trace below the language: the tracing flags are down once the traced run ends, normally or
// by an error in the tracer, and a break in the tracer leaves the frame and value stacks as the
// loop around the trace found them. (The events a tracer sees are in
// tests/zel/eval/trace-test.zel.)
#include "evaluator/trace_events.h"
#include "eval_fixture.h"

namespace zel::test {
namespace {

using Trace = Eval;

Cell traced(Cell* tracer_body) {
  Cell* spec = code(
      {word("event"), word("code"), word("offset"), word("value"), word("ref"), word("frame")});
  return eval_harness::make_function(spec, tracer_body);
}
Cell do_trace() { return path({w("do"), w("trace")}); }

TEST_F(Trace, TracingEndsWithTheRunOrWithTheTracersError) {
  eval_harness::set_global("t", traced(code({*code({w("call")}), i(1)})));
  EXPECT_EQ(eval(code({do_trace(), *code({i(1), w("+"), i(2)}), gw("t")})).data2, 3u);
  EXPECT_FALSE(interpreter::trace::state.trace);
  EXPECT_FALSE(interpreter::trace::tracing_q());

  eval_harness::set_global("bad", traced(code({w("no-such-word")})));
  const Cell r = eval(code({w("try"), *code({do_trace(), *code({i(1)}), gw("bad")})}));
  EXPECT_EQ(type_of(&r), TYPE_ERROR);
  EXPECT_FALSE(interpreter::trace::tracing_q());
  EXPECT_FALSE(interpreter::trace::state.trace);
}

TEST_F(Trace, ABreakInTheTracerLeavesTheStacksAsTheLoopFoundThem) {
  eval_harness::set_global("quit", traced(code({w("break")})));
  // loop 3 [do/trace [1] :quit]
  Cell* block = code({w("loop"), i(3), *code({do_trace(), *code({i(1)}), gw("quit")})});
  stack::Frame* const frames = stack::get_ctop();
  const i32 before = stack::size();
  eval(block);
  EXPECT_EQ(stack::get_ctop(), frames);
  EXPECT_EQ(stack::size(), before);
  EXPECT_EQ(stack::pending(), 0u);
  EXPECT_FALSE(interpreter::trace::state.trace);
}

}  // namespace
}  // namespace zel::test
