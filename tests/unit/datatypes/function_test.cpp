// Function, native, action, op and routine values: spec rules, locals, making, molding,
// comparison and reflection.
#include "datatypes/argument_checks.h"
#include "datatypes/constants.h"
#include "datatypes/function.h"
#include "datatypes/native.h"
#include "datatypes/routine.h"
#include "datatypes/symbol.h"
#include "datatypes/typeset.h"
#include "word_fixture.h"

namespace zel::test {

using FunctionTest = Words;

namespace {

// A block holding one datatype value, the form a spec's type block takes.
Cell types(u32 t) { return *blk({type_value(t)}); }
Cell r(const char* name) { return word(name, TYPE_REFINEMENT); }
Cell doc(const char* text) { return *str(text); }

// find returns npos when there is no newline, and substr then keeps the whole text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

TEST_F(FunctionTest, SpecRules) {
  const Cell i = types(TYPE_INTEGER);
  // A spec that is accepted, in this order: arguments, each with an optional type block and doc
  // string; refinements with their own arguments; return: with its types; then /local words.
  EXPECT_NO_THROW(function::validate(blk({word("a"), i, doc("first"), word("b"), r("ref"),
                                          word("c"), doc("third"), word("return", TYPE_SET_WORD),
                                          i, r("local"), word("d")})));
  const struct {
    std::initializer_list<Cell> spec;
    int id;
  } refused[] = {
      {{word("a"), doc("doc"), i}, script_error::bad_func_def},
      {{word("return", TYPE_SET_WORD), i, word("a")}, script_error::bad_func_def},
      {{r("local"), word("d"), word("return", TYPE_SET_WORD), i}, script_error::bad_func_def},
      {{r("local"), word("d", TYPE_LIT_WORD)}, script_error::bad_func_def},
      {{r("ref"), integer(1)}, script_error::bad_func_def},
      {{word("a"), word("b"), word("a")}, script_error::dup_vars},
      {{word("a"), r("a")}, script_error::dup_vars},
      {{word("a"), *blk({integer(1)})}, script_error::invalid_type_spec},
      {{word("a"), *blk({word("unset-type")})}, script_error::no_value},
      {{*blk({word("trace"), integer(1)})}, script_error::bad_func_def},
  };
  for (const auto& c : refused) {
    Cell* spec = blk(c.spec);
    EXPECT_TRUE(raises([&] { function::validate(spec); }, ErrorCategory::script, c.id))
        << mold(*spec);
  }
  // A leading attribute block holding just trace is accepted and makes validate return kTrace.
  // With an extra integer it is refused.
  EXPECT_EQ(function::validate(blk({*blk({word("trace")}), word("a")})), function::kTrace);
}

TEST_F(FunctionTest, DuplicateArgumentMessage) {
  Cell* spec = blk({word("a"), word("b"), word("a")});
  try {
    function::validate(spec);
    FAIL() << "no error";
  } catch (const FiredError& e) {
    ASSERT_TRUE(e.error);
    const Cell value = *e.error->value();
    // The message names the repeated argument. Only its first line is compared.
    EXPECT_EQ(first_line(form(value)), "*** Script Error: duplicate variable specified: a");
  }
}

TEST_F(FunctionTest, LocalSlotsAndCollectedLocals) {
  Cell* spec = blk({word("a"), r("local"), word("b"), word("c")});
  // With the third argument true, count_args gives 3 for a spec that has /local and -1 for one
  // that has none. With false it gives 0.
  EXPECT_EQ(function::count_args(spec->data2, 0, true), 3);
  Cell* plain = blk({word("a"), word("b")});
  EXPECT_EQ(function::count_args(plain->data2, 0, true), -1);
  EXPECT_EQ(function::count_args(plain->data2, 0, false), 0);

  Cell* inner = blk({word("y", TYPE_SET_WORD), word("k")});
  Cell* body = blk({word("x", TYPE_SET_WORD), integer(1), word("foreach"),
                    *blk({word("k"), word("v")}), word("m"), *inner});
  Cell* fn_spec = blk({word("n")});
  // collect_locals appends, after /local and in the order found, the top-level set-words (x), the
  // words of foreach's word block (k v) and set-words inside nested blocks (y).
  function::collect_locals(fn_spec, body);
  EXPECT_EQ(mold(*fn_spec), "[n /local x k v y]");
  Cell* with_arg = blk({word("x")});
  // Names that are already arguments, or that are listed under /extern, are left out, and /extern
  // itself does not appear in the result.
  function::collect_locals(with_arg, body);
  EXPECT_EQ(mold(*with_arg), "[x /local k v y]");
  Cell* with_extern = blk({word("n"), r("extern"), word("x")});
  function::collect_locals(with_extern, body);
  EXPECT_EQ(mold(*with_extern), "[n /local k v y]");
}

TEST_F(FunctionTest, MakeMoldCompareReflect) {
  Cell* spec = blk({word("a")});
  Cell* body = blk({word("a"), word("+"), integer(1)});
  Cell* fn = function::make(nullptr, blk({*spec, *body}), TYPE_FUNCTION);
  EXPECT_EQ(mold(*fn), "func [a][a + 1]");
  EXPECT_EQ(form(*fn), "?function?");
  // the body copy is bound to the function's context
  const Cell* a = block::head_cell(function::more(fn, function::BODY));
  // The first body word points at the function's context in data1, at index 0, its only argument.
  EXPECT_EQ(a->data1, fn->data1);
  EXPECT_EQ(a->data3, 0u);
  // A copy of the cell compares equal. A second function made from the same spec and body does
  // not, so compare looks at identity, not content.
  Cell copy = *fn;
  EXPECT_EQ(function::compare(fn, &copy, 0), 0);
  Cell* other = function::make(nullptr, blk({*spec, *body}), TYPE_FUNCTION);
  EXPECT_NE(function::compare(fn, other, 0), 0);
  // A block with a spec but no body is refused.
  EXPECT_TRUE(raises([&] { function::make(nullptr, blk({*spec}), TYPE_FUNCTION); },
                     ErrorCategory::script, script_error::bad_func_def));
  Cell words = *fn;
  function::reflect(&words, symbol::make("words"));
  EXPECT_EQ(mold(words), "[a]");
}

TEST_F(FunctionTest, Operators) {
  Cell* body = blk({});
  const auto fn_of = [&](std::initializer_list<Cell> spec) {
    return function::make(nullptr, blk({*blk(spec), *body}), TYPE_FUNCTION);
  };
  Cell* ok = fn_of({word("a"), word("b"), r("local"), word("c")});
  // The op keeps the function it wraps, which is why wrapped_type is function! and mold shows the
  // function inside make op!. Locals after the two arguments are allowed.
  Cell* made = op::make(nullptr, ok, TYPE_OP);
  EXPECT_EQ(type_of(made), TYPE_OP);
  EXPECT_EQ(native::wrapped_type(made), TYPE_FUNCTION);
  EXPECT_EQ(mold(*made), "make op! func [a b /local c][]");
  // A get-word second argument is accepted. A refinement other than /local, or a lit-word first
  // argument, raises bad_op_spec, and a non-function raises invalid_type.
  EXPECT_NO_THROW(op::make(nullptr, fn_of({word("a"), word("b", TYPE_GET_WORD)}), TYPE_OP));
  EXPECT_TRUE(raises([&] { op::make(nullptr, fn_of({word("a"), word("b"), r("only")}), 0); },
                     ErrorCategory::script, script_error::bad_op_spec));
  EXPECT_TRUE(raises([&] { op::make(nullptr, fn_of({word("a", TYPE_LIT_WORD), word("b")}), 0); },
                     ErrorCategory::script, script_error::bad_op_spec));
  Cell n = integer(1);
  EXPECT_TRUE(raises([&] { op::make(nullptr, &n, 0); }, ErrorCategory::script,
                     script_error::invalid_type));
}

TEST_F(FunctionTest, ActionsAndNatives) {
  Cell* spec = blk({word("type"), word("spec")});
  // An action is made from a spec and an index, and reflecting body returns that index.
  Cell* make_action = native::make(nullptr, blk({*spec, integer(1)}), TYPE_ACTION);
  EXPECT_EQ(mold(*make_action), "make action! [[type spec]]");
  Cell body = *make_action;
  native::reflect(&body, symbol::make("body"));
  EXPECT_EQ(mold(body), "1");
  Cell* op_of_action = op::make(nullptr, make_action, TYPE_OP);
  EXPECT_EQ(mold(*op_of_action), "make op! [[type spec]]");
  EXPECT_EQ(form(*op_of_action), "?op?");
  // These indexes are refused with bad_make_arg. A native index is refused as well unless an entry
  // is registered for it.
  for (const i32 bad : {0, 7, 8, 9, 63}) {
    EXPECT_TRUE(raises([&] { native::make(nullptr, blk({*spec, integer(bad)}), TYPE_ACTION); },
                       ErrorCategory::script, script_error::bad_make_arg))
        << bad;
  }
  // without a registered entry an index names no native
  EXPECT_TRUE(raises([&] { native::make(nullptr, blk({*spec, integer(1)}), TYPE_NATIVE); },
                     ErrorCategory::script, script_error::bad_make_arg));
  Cell* other = native::make(nullptr, blk({*spec, integer(2)}), TYPE_ACTION);
  // Actions with indexes 1 and 2 compare as -1. The same cell retyped as native! gives -2.
  EXPECT_EQ(native::compare(make_action, other, 0), -1);
  Cell n = *make_action;
  n.header = TYPE_NATIVE;
  EXPECT_EQ(native::compare(make_action, &n, 0), -2);
}

TEST_F(FunctionTest, Routines) {
  const Cell i = types(TYPE_INTEGER);
  Cell* spec = blk({word("a"), i, word("b"), types(TYPE_LOGIC), word("return", TYPE_SET_WORD), i});
  Cell* body = blk({word("a")});
  Cell* rt = routine::push(spec, body, 3, TYPE_INTEGER, false);
  // The arity counts a and b but not return:. The AUX slot holds the return type given to push.
  EXPECT_EQ(routine::get_arity(rt), 2);
  EXPECT_EQ(function::more(rt, function::AUX)->data2, static_cast<u32>(TYPE_INTEGER));
  EXPECT_EQ(mold(*rt), "routine [a [integer!] b [logic!] return: [integer!]][a]");
  EXPECT_EQ(form(*rt), "?routine?");
  Cell source = *rt;
  function::reflect(&source, symbol::make("body"));
  // Reflecting body gives back the series that was passed in, not a copy.
  EXPECT_EQ(source.data2, body->data2);
}

}  // namespace zel::test

namespace zel::test {

TEST_F(FunctionTest, ArgumentChecksNameTheCallAndTheArgument) {
  Cell* fn = function::make(nullptr, blk({*blk({word("a"), *blk({type_value(TYPE_INTEGER)}),
                                                word("b")}),
                                          *blk({})}),
                            TYPE_FUNCTION);
  assign(global("f", TYPE_SET_WORD), *fn);
  Cell integers{TYPE_TYPESET, 0, 0, 0};
  typeset::set(&integers, TYPE_INTEGER);
  const Cell name = global("f");
  // The call is set up by hand: the frame is named by the word f, and its arguments are none (0)
  // and 7 (1), matching the arguments a and b of f's spec.
  stack::mark_native(&name);
  stack::push(&constants::none_value);
  const Cell seven = integer(7);
  stack::push(&seven);
  EXPECT_NO_THROW(typeset::check_arg_at(1, &integers, 1));
  EXPECT_NO_THROW(typeset::check_arg_at(-1, &integers, 0));
  EXPECT_NO_THROW(typeset::check_arg_set(0, stack::argument(0)));
  try {
    // Argument 0 holds none, which the integer typeset refuses. The message takes the function's
    // name from the frame and the argument's name from f's spec.
    typeset::check_arg_at(0, &integers, 0);
    ADD_FAILURE() << "no error";
  } catch (const FiredError& e) {
    ASSERT_TRUE(e.error);
    const Cell value = *e.error->value();
    EXPECT_EQ(first_line(form(value)),
              "*** Script Error: f does not allow none! for its a argument");
  }
  Cell unset = constants::unset_value;
  // An unset argument is refused with expect_arg.
  EXPECT_TRUE(raises([&] { typeset::check_arg_set(1, &unset); }, ErrorCategory::script,
                     script_error::expect_arg));
  // unwind drops the frame that mark_native and the pushes set up.
  stack::unwind();
}

}  // namespace zel::test
