// The object machinery's entry points called one by one on a booted runtime: accessors, the
// makers compiled code uses, event tables and the change events, copying, transfer, extension,
// construction and assignment of many fields. Results are read back through the language.
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/object.h"
#include "datatypes/word.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/symbols.h"
#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

// Builds an integer! cell straight from its fields, with the value's bits in data2. The tests read
// results back by comparing data2, as with 10u and 20u below.
Cell integer(i32 v) { return Cell{TYPE_INTEGER, 0, static_cast<u32>(v), 0}; }

class ObjectEntries : public Booted {
 protected:
  void SetUp() override {
    Booted::SetUp();
    // The frame's name is kept in a member, so the address passed to mark_native stays valid until
    // TearDown unwinds the frame. The none pushed next lies inside that frame.
    frame_name_ = word::load("entries");
    stack::mark_native(&frame_name_);
    stack::push(&constants::none_value);
  }
  void TearDown() override {
    // Closes the frame opened in SetUp before the booted runtime is taken down, the reverse of the
    // setup order.
    stack::unwind();
    Booted::TearDown();
  }
  // Gives the global word the value, so the language can read it.
  static void set_global(const char* name, const Cell& value) {
    // Stores the value through the loaded word, which is how later eval calls find made, c, m and
    // lines.
    Cell w = word::load(name);
    context::set(&w, &value);
  }
  // Returns the field's position in the object, or -1 when the name is absent.
  static i32 field_index(const Cell& object, const char* name) {
    const Cell w = word::load(name);
    return object::find_field(&object, &w);
  }
  // Compares the symbols both words resolve to, so a field written B: matches "b", which Accessors
  // relies on.
  static bool same_name(const Cell* word, const char* name) {
    const Cell w = word::load(name);
    return symbol_table::resolve(static_cast<i32>(word->data2)) ==
           symbol_table::resolve(static_cast<i32>(w.data2));
  }

  Cell frame_name_{};
};

TEST_F(ObjectEntries, Accessors) {
  Cell o = eval("o: make object! [a: 10 B: 20]");
  const CellRoot keep_o(o);
  EXPECT_TRUE(same_name(context::get_first_word(&o), "a"));
  // The second word of the context was written B: in the spec.
  EXPECT_TRUE(same_name(context::get_word_at(o.data1, 1), "b"));
  EXPECT_EQ(object::get_values(&o)->data2, 10u);
  EXPECT_EQ(object::get_size(&o), 2);
  EXPECT_EQ(field_index(o, "b"), 1);  // names compare without case
  EXPECT_EQ(field_index(o, "c"), -1);
  const Cell b = word::load("b");
  const Cell c = word::load("c");
  EXPECT_EQ(object::get_field(&o, &b)->data2, 20u);
  // A missing field yields the shared none constant itself rather than a copy, so the pointers
  // compare equal.
  EXPECT_EQ(object::get_field(&o, &c), &constants::none_value);
  const Cell holder = word::load("o");
  // The word o holds the object, so it tests true against the object's class in data2 and false
  // against any other class.
  EXPECT_TRUE(object::word_is_class_q(&holder, o.data2));
  EXPECT_FALSE(object::word_is_class_q(&holder, o.data2 + 1));
  // The same test, reached through the global context and the slot index that the word carries in
  // data3.
  EXPECT_TRUE(object::slot_is_class_q(context::global(), static_cast<i32>(holder.data3), o.data2));
}

TEST_F(ObjectEntries, MakersForContextsMadeElsewhere) {
  // Ids start after kFirstRuntimeClass and run consecutively, so the next call gives id + 1.
  const u32 id = object::get_new_id();
  EXPECT_GT(id, object::kFirstRuntimeClass);
  EXPECT_EQ(object::get_new_id(), id + 1);
  Cell made{};
  const CellRoot keep_made(made);
  // A fresh object has class 0 and no event table in data2 and data3, and its context's owner cell
  // points back at the same node.
  object::create(&made, 2);
  EXPECT_EQ(made.data2, 0u);
  EXPECT_EQ(made.data3, 0u);
  EXPECT_EQ(context::owner(made.data1)->data1, made.data1);
  const addr_t node = made.data1;
  const Cell x = word::load("x");
  const Cell on_change = word::load("on-change*");
  const Cell seven = integer(7);
  context::add_word_value(node, &x, &seven);
  context::add_word_value(node, &on_change, &constants::none_value);
  // Pushing with a class also rewrites the owner cell's class, so the owner follows the last push:
  // 77 here, then 78 after push_class.
  const Cell pushed = *object::push(node, 77);
  EXPECT_EQ(pushed.data2, 77u);
  EXPECT_EQ(context::owner(node)->data2, 77u);
  const Cell with_class = *object::push_class(node, 0, 78);
  EXPECT_EQ(context::owner(node)->data2, 78u);
  // The returned table address lands in data3 of both the pushed cell and the owner cell.
  const addr_t table = object::push_with_events(node, 1, 3, -1, 0);
  EXPECT_EQ(stack::get_top()->data3, table);
  EXPECT_EQ(context::owner(node)->data3, table);
  set_global("made", *stack::get_top());
  EXPECT_EQ(eval_mold("made/x"), "7");
  // The cell that push_class returned carries only the class and no event table.
  EXPECT_EQ(with_class.data3, 0u);
  // Drops the three pushed cells before TearDown unwinds the frame.
  stack::reset();
}

TEST_F(ObjectEntries, EventTablesAndChangeEvents) {
  // Each handler appends what it received to log, so the log shows which calls reached a handler
  // and in what order.
  Cell o = eval(
      "log: copy [] o: make object! ["
      "  a: 1 s: [1 2]"
      "  on-change*: func [w old new] [append log reduce [w old new]]"
      "  on-deep-change*: func [owner word target action new index part] ["
      "    append log reduce [word action index part]]]");
  const CellRoot keep_o(o);
  EXPECT_NE(object::init_events(o.data1), 0u);
  EXPECT_TRUE(object::has_on_deep(&o));
  const Cell a = word::load("a");
  const Cell one = integer(1);
  const Cell five = integer(5);
  // Logs a 1 5: the word, the old value and the new one.
  object::fire_on_set(&o, &a, &one, &five);
  const Cell s = word::load("s");
  const Cell action = word::load("poke");
  Cell target = eval("o/s");
  const CellRoot keep_target(target);
  // Logs s poke 2 1: the word, the action, the index and the part.
  object::fire_on_deep(&o, &s, &target, &action, &five, 2, 1);
  stack::push(&five);  // new, then old on top
  stack::push(&one);
  object::fire_on_set_top(&o, &a);
  const Cell holder = word::load("o");
  // Reaches the object through the global word o instead of the object cell, and logs a 1 5 like
  // the call before it.
  object::fire_on_set_word(&holder, &a);
  // The two cells are dropped only after both calls above have run with them still pushed.
  stack::reset();
  EXPECT_EQ(eval_mold("log"), "[a 1 5 s poke 2 1 a 1 5 a 1 5]");
  Cell plain = eval("make object! [x: 1]");
  const CellRoot keep_plain(plain);
  // With no handler fields, no event table is made and data3 stays 0.
  object::init_events_at(&plain);
  EXPECT_EQ(plain.data3, 0u);
  EXPECT_FALSE(object::has_on_deep(&plain));
  const Cell handler_word = word::load("on-change*");
  const Cell not_a_function = integer(3);
  // A handler field holding an integer makes the event setup raise bad_field_set instead of
  // building a table.
  context::add_word_value(plain.data1, &handler_word, &not_a_function);
  try {
    object::init_events(plain.data1);
    ADD_FAILURE() << "a handler field holding an integer is refused";
  } catch (const FiredError& e) {
    EXPECT_EQ(e.id, script_error::bad_field_set);
  }
}

TEST_F(ObjectEntries, CopiesTransferAndExtension) {
  Cell o = eval("o: make object! [b: [1 2] n: 5 f: func [] [b]]");
  const CellRoot keep_o(o);
  Cell copy{};
  const CellRoot keep_copy(copy);
  object::copy_deep(&o, &copy, true, true);
  set_global("c", copy);
  // append c/b 3 grows only the copy's block, and c/f returns the copy's b, so the copied function
  // is bound to the copy.
  EXPECT_EQ(eval_mold("reduce [same? o/b c/b  append c/b 3  o/b  same? c/f c/b  c/n]"),
            "[false [1 2 3] [1 2] true 5]");
  Cell target = eval("t: make object! [b: none n: none f: none]");
  const CellRoot keep_target(target);
  // With false, t gets a separate copy of b while t/n stays none. The call with true then brings n
  // over as well.
  object::transfer(o.data1, target.data1, false);
  EXPECT_EQ(eval_mold("reduce [t/b same? t/b o/b t/n]"), "[[1 2] false none]");
  object::transfer(o.data1, target.data1, true);
  EXPECT_EQ(eval_mold("t/n"), "5");
  Cell extra = eval("make object! [n: 6 m: 7]");
  const CellRoot keep_extra(extra);
  // The first call adds m and returns true. The second finds every word already present and
  // returns false. Either way t ends with n 6 and m 7.
  EXPECT_TRUE(object::extend(target.data1, extra.data1));
  EXPECT_FALSE(object::extend(target.data1, extra.data1));
  EXPECT_EQ(eval_mold("reduce [t/n t/m]"), "[6 7]");
  // g/f holds o's function, whose body still refers to o's b. After rebind_function moves the body
  // onto g, g/f yields [9].
  eval("g: make object! [b: [9] f: none]  g/f: :o/f");
  Cell g = eval("g");
  const CellRoot keep_g(g);
  object::rebind_function(g.data1, field_index(g, "f"));
  EXPECT_EQ(eval_mold("g/f"), "[9]");
}

TEST_F(ObjectEntries, ConstructionAndAssignmentOfManyFields) {
  Cell spec = eval("[a: b: yes c: on d: none e: foo]");
  const CellRoot keep_spec(spec);
  // Evaluated construction: a: and b: both take true from yes, on becomes true, none becomes none,
  // and foo stays a word.
  Cell made = *object::make_at(&spec, nullptr, false);
  const CellRoot keep_made(made);
  set_global("m", made);
  EXPECT_EQ(eval_mold("reduce [m/a m/b m/c m/d m/e]"), "[true true true none foo]");
  // With the last argument true, values are kept as written, so m/a is the word yes.
  Cell only = *object::make_at(&spec, nullptr, true);
  const CellRoot keep_only(only);
  set_global("m", only);
  EXPECT_EQ(eval_mold("m/a"), "yes");
  Cell more = eval("[z: 1]");
  const CellRoot keep_more(more);
  // Returns true when the spec adds a field (z here) and false when run again with nothing new.
  EXPECT_TRUE(object::set_from_spec(only.data1, &more, false));
  EXPECT_FALSE(object::set_from_spec(only.data1, &more, false));
  Cell three = eval("s3: make object! [x: 0 y: 0 z: 0]");
  const CellRoot keep_three(three);
  Cell values = eval("reduce [1 none]");
  const CellRoot keep_values(values);
  // There are two values for three fields. Under /some the none leaves y at 0, and z, which has no
  // value, also keeps 0. Without /some, y and z both become none.
  object::set_values(&three, &values, {.some = true});  // /some: none leaves y
  EXPECT_EQ(eval_mold("reduce [s3/x s3/y s3/z]"), "[1 0 0]");
  object::set_values(&three, &values, {});
  EXPECT_EQ(eval_mold("reduce [s3/x s3/y s3/z]"), "[1 none none]");
  // Clears the kAssigned mark on the context's words, checked here on the first one.
  object::clear_read_marks(three.data1);
  EXPECT_FALSE(context::get_word_at(three.data1, 0)->header & context::kAssigned);
  Cell lines = eval("[1\n2\n3]");
  const CellRoot keep_lines(lines);
  // The block was loaded with line breaks. Once they are cleared, the block molds on one line.
  object::clear_new_lines(lines.data2);
  set_global("lines", lines);
  EXPECT_EQ(eval_mold("lines"), "[1 2 3]");
}

}  // namespace
}  // namespace zel::test
