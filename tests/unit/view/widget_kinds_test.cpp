// The widget kinds and the face painter on real faces: windows shown without an event loop,
// events handed to the kinds' handlers as the loop's senders do, and the active window painted
// into the screen's grid.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/booted_fixture.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/event_types.h"
#include "view/backends/terminal/sender_sinks.h"
#include "view/backends/terminal/text_list_input.h"
#include "view/backends/terminal/widget_handles.h"
#include "view/backends/terminal/widget_kinds.h"

namespace zel::gui {
namespace {

// Faces are named by expressions run through eval. Each is mapped to its widget through
// face_widget on the booted backend's tree.
class WidgetKinds : public test::Booted {
 protected:
  static u32 widget(const char* face) { return face_widget(backend().tree, eval(face)); }
  // record and data dereference without a check, so the expression must name a face that has been
  // shown.
  static Widget& record(const char* face) { return *backend().tree.find(widget(face)); }
  static KindData& data(const char* face) { return *backend().kind_data(widget(face)); }

  // Shows the layout's window (named w) without running a loop.
  static void show(const char* layout) {
    // The layout is always bound to w, which the tests then refer to by that name.
    eval((std::string("w: layout [") + layout + "] show w").c_str());
  }
  static void key(const char* face, i32 code) { send(face, kEventKey, 0, 0, code); }
  // The DeliveryScope is held while kind_event runs. A widget freed by an actor is then unlinked
  // at once but only reclaimed when the scope ends. The EventRecord carries the widget id, the
  // position, the value (the key code for keys) and 0.
  static void send(const char* face, i32 type, float x, float y, i32 value) {
    const u32 id = widget(face);
    const DeliveryScope scope(backend().tree);
    kind_event(id, type, EventRecord{id, x, y, value, 0});
  }

  // Paints the active window into a fresh grid of w x h cells.
  static void paint(i32 w, i32 h) {
    // The grid is resized and the caret cleared first, so each paint starts from blank cells and
    // no caret left over from an earlier paint.
    Backend& b = backend();
    b.screen.grid.resize(w, h);
    b.screen.caret = CaretPlace{};
    paint_tree(b.tree.active_window_widget());
  }
  static void paint_tree(u32 id) {
    const Widget* w = backend().tree.find(id);
    // Stopping at a hidden widget also skips all of its children, since the recursion goes no
    // further.
    if (w == nullptr || (w->flags & kWidgetHidden) != 0) return;
    i32 x = 0, y = 0;
    backend().tree.window_offset(id, x, y);
    render_widget(id, x, y);
    // Children are painted after their parent, in the order of its children vector, so a later
    // child covers an earlier one.
    for (u32 child : backend().tree.find(id)->children) paint_tree(child);
  }
  // Shows a window of the faces made from the given sources (name: make face! [...]).
  static void show_faces(const char* faces) {
    // The window is always 30x8, and the given face sources are reduced into its pane.
    eval((std::string("w: make face! [type: 'window size: 30x8 pane: reduce [") + faces +
          "]] show w")
             .c_str());
  }
  // The box coordinates are floats, truncated here to cell indexes.
  static i32 left(const char* face) { return static_cast<i32>(record(face).box.x1); }
  static i32 top(const char* face) { return static_cast<i32>(record(face).box.y1); }
  static const ScreenCell& at(i32 x, i32 y) { return backend().screen.grid.at(x, y); }
  static std::u32string row(i32 y, i32 from, i32 n) {
    std::u32string s;
    // A code of 0 reads as a space, so never-painted cells compare equal to spaces in the expected
    // strings.
    for (i32 x = from; x < from + n; ++x) s.push_back(at(x, y).code == 0 ? U' ' : at(x, y).code);
    return s;
  }
};

// The 11-character text overflows the 10 columns, so the caret starts at index 10 and the field
// refuses 'x'. The two 127 keys each remove the character before the caret ('j', then 'i'). That
// frees two columns, so the wide character fits between 'h' and 'k'. Three edits log three
// changes; the refused 'x' logs none.
TEST_F(WidgetKinds, FieldCaretEditingAndChange) {
  show(R"(f: field 10x3 "abcdefghijk" on-change [append log 'change])");
  eval("log: copy []");
  const FieldState start = data("f").field;
  EXPECT_EQ(start.caret_index, 10) << "the caret starts after what fits";
  EXPECT_EQ(start.caret_column, 10);
  EXPECT_EQ(start.text_width, 10);
  key("f", 'x');
  EXPECT_EQ(eval_mold("f/text"), "\"abcdefghijk\"") << "a full field takes no key";
  key("f", 127);
  key("f", 127);
  key("f", 0x4E2D);  // a wide character needs two free columns
  EXPECT_EQ(eval_mold("f/text"), "\"abcdefgh中k\"");
  EXPECT_EQ(eval_mold("log"), "[change change change]") << "one change per key that edited";
  // With the text cleared to none, a key still edits: the field makes a new string holding 'z'.
  eval("f/text: none");
  key("f", 'z');
  EXPECT_EQ(eval_mold("f/text"), "\"z\"") << "a field without a string gets one";
}

// "abc" centred in 9 columns leaves 3 blanks on each side. q starts at column 2 of the 4-wide
// panel p, so only columns 2 and 3 show its "wx".
TEST_F(WidgetKinds, TextFaceBackgroundAlignmentAndClippingByItsPanel) {
  show_faces(R"(
    t: make face! [type: 'text size: 9x1 text: "abc" color: 255.0.0
      para: make para! [align: 'center]]
    p: make face! [type: 'panel offset: 0x2 size: 4x1 pane: reduce [
      q: make face! [type: 'text offset: 2x0 size: 6x1 text: "wxyz"]]])");
  paint(12, 4);
  EXPECT_EQ(row(0, 0, 9), U"   abc   ") << "centred in 9 columns";
  EXPECT_NE(at(0, 0).bg, kDefaultColour) << "the face's colour fills its box";
  EXPECT_EQ(at(9, 0).bg, kDefaultColour);
  EXPECT_EQ(row(2, 0, 8), U"  wx    ") << "a child paints only inside its panel";
  send("t", kEventKey, 0, 0, 'a');
  EXPECT_EQ(eval_mold("t/text"), "\"abc\"") << "a text face handles no event";
}

// f is declared 3 rows high yet gets a one-row box. Both fields hold the same 6 characters. f
// interprets the escape, so 'b' at column 1 is bold. The password field p paints the ESC code
// itself at column 1, and all 6 of its cells are masked.
TEST_F(WidgetKinds, FieldPaintsOneRowAndPasswordMasksWithoutEscapes) {
  show_faces(R"(
    f: make face! [type: 'field size: 6x3 text: "a^[[1mb"]
    p: make face! [type: 'field offset: 0x4 size: 6x1 text: "a^[[1mb" flags: [password]])");
  paint(10, 6);
  EXPECT_EQ(record("f").box.y2 - record("f").box.y1, 1.0f) << "a field is one row high";
  EXPECT_EQ(row(0, 0, 2), U"ab");
  EXPECT_NE(at(1, 0).attrs & kAttrBold, 0u) << "escapes are interpreted in a field";
  EXPECT_EQ(at(1, 4).code, 27u) << "a password field paints its escape as text";
  for (i32 x = 0; x < 6; ++x) EXPECT_NE(at(x, 4).attrs & kAttrMasked, 0u) << x;
}

// While the text is empty, the hint is painted dim. After the text is set and repainted, "ok" is
// not dim, and the cells past it read as spaces.
TEST_F(WidgetKinds, HintWhileEmptyThenTheText) {
  show_faces(R"(f: make face! [type: 'field size: 8x1 text: "" options: [hint: "type"]])");
  paint(10, 2);
  EXPECT_EQ(row(0, 0, 4), U"type");
  EXPECT_NE(at(0, 0).attrs & kAttrDim, 0u);
  eval(R"(f/text: "ok")");
  paint(10, 2);
  EXPECT_EQ(row(0, 0, 4), U"ok  ");
  EXPECT_EQ(at(0, 0).attrs & kAttrDim, 0u);
}

TEST_F(WidgetKinds, ButtonSpaceClicksAndAFocusedButtonIsReversed) {
  show(R"(b: button "OK" [append log 'click])");
  // Making b the window's selected face focuses it, which the reverse check after painting relies
  // on.
  eval("log: copy [] w/selected: b show w");
  key("b", ' ');
  key("b", 13);
  EXPECT_EQ(eval_mold("log"), "[click]") << "Space clicks, Enter is the View engine's";
  paint(30, 8);
  EXPECT_NE(at(left("b"), top("b")).attrs & kAttrReverse, 0u);
}

// The four cases show that none and false become true, and any other value, here true and 1,
// becomes false. The last case leaves false, so the repainted mark is the unchecked one.
TEST_F(WidgetKinds, CheckToggles) {
  show(R"(c: check "c")");
  const struct {
    const char* before;
    const char* after;
  } cases[] = {{"none", "true"}, {"true", "false"}, {"false", "true"}, {"1", "false"}};
  for (const auto& c : cases) {
    eval((std::string("c/data: ") + c.before).c_str());
    key("c", ' ');
    EXPECT_EQ(eval_mold("c/data"), c.after) << c.before;
  }
  paint(30, 8);
  EXPECT_EQ(row(top("c"), left("c"), 3), U"☐ c") << "the mark is rebuilt";
}

TEST_F(WidgetKinds, RadioClearsItsSiblingsAndRebuildsTheirMarks) {
  show(R"(r1: radio "a" data true r2: radio "b")");
  // A click on r2 sets it and clears r1, which started set. After painting, each shows the mark
  // for its new state: U+25CB for r1, U+25C9 for r2.
  send("r2", kEventClick, 0, 0, 0);
  EXPECT_EQ(eval_mold("reduce [r1/data r2/data]"), "[false true]");
  paint(30, 8);
  EXPECT_EQ(at(left("r1"), top("r1")).code, 0x25CBu);
  EXPECT_EQ(at(left("r2"), top("r2")).code, 0x25C9u);
}

// With item 3 of 3 selected, Down logs nothing. Up logs select, then change, both with picked 2.
TEST_F(WidgetKinds, TextListKeysAndClicks) {
  show(R"(t: text-list 10x3 data ["a" "b" "c"] select 3
    on-select [append log reduce ['select event/picked]]
    on-change [append log reduce ['change event/picked]])");
  eval("log: copy []");
  key("t", kKeyDown);
  EXPECT_EQ(eval_mold("log"), "[]") << "Down at the last item sends nothing";
  key("t", kKeyUp);
  EXPECT_EQ(eval_mold("log"), "[select 2 change 2]");
  EXPECT_EQ(eval_mold("t/selected"), "2");

  eval(R"(log: copy [] t/data: ["1" "2" "3" "4" "5" "6" "7" "8"])");
  // top is set to 4 to count the items scrolled off. The click at y 1.5 lands on row 1, which
  // shows the sixth item (4 + 1 + 1), so 6 is selected.
  data("t").top = 4;
  send("t", kEventClick, 0, 1.5f, 0);
  EXPECT_EQ(eval_mold("reduce [t/selected log]"), "[6 [select 6 change 6]]");

  eval("t/selected: none");
  data("t").top = 0;
  // With no selection and top 0, a click on row 0 selects the first item.
  send("t", kEventClick, 0, 0, 0);
  EXPECT_EQ(eval_mold("t/selected"), "1") << "a click on a list without a selection";
}

TEST_F(WidgetKinds, AnActorThatMovesTheSelectionStopsTheChange) {
  show(R"(t: text-list data ["a" "b" "c"] select 1
    on-select [t/selected: 3]
    on-change [append log 'change])");
  eval("log: copy []");
  // Down from item 1 would select 2, but the on-select actor moves the selection to 3. The change
  // is then not sent, so the log stays empty.
  key("t", kKeyDown);
  EXPECT_EQ(eval_mold("reduce [t/selected log]"), "[3 []]");
}

TEST_F(WidgetKinds, RichTextCellsFollowTheText) {
  show_faces(R"(r: make face! [type: 'rich-text size: 12x1 text: "abcdefghij" data: []])");
  // One styled cell per character of the text: 10, then 5 after the text shrinks. A data that is
  // no block, or an empty text, leaves the face unstyled.
  EXPECT_EQ(data("r").styled_cells.size(), 10u);
  eval(R"(r/text: "abcde")");
  EXPECT_EQ(data("r").styled_cells.size(), 5u) << "shortened to 5 characters";
  eval("r/data: none");
  EXPECT_FALSE(data("r").styled) << "data no block: no cells";
  eval(R"(r/data: [] r/text: "")");
  EXPECT_FALSE(data("r").styled) << "emptied: no cells";
}

TEST_F(WidgetKinds, GroupBoxBorderOptionsAndTitle) {
  show_faces(R"(g: make face! [type: 'group-box offset: 1x1 size: 8x3 text: "T"
    options: [border-corners: round border-color: 255.0.0]])");
  paint(12, 5);
  // The box starts at (1, 1) and is 8x3, so the corners are (1, 1) and (8, 3), and the title
  // begins one column after the top-left corner.
  const i32 x = 1, y = 1;
  EXPECT_EQ(at(x, y).code, 0x256Du);
  EXPECT_EQ(at(x + 1, y).code, static_cast<u32>('T'));
  EXPECT_EQ(at(x + 7, y + 2).code, 0x256Fu);
  EXPECT_NE(at(x, y).fg, kDefaultColour) << "the border colour";
}

TEST_F(WidgetKinds, ImageCellsOnlyForWidgetsWithAParent) {
  // The 1x2 image starts fully transparent, and poke sets its second pixel. b has a 1x1 box, so it
  // gets one cell, blank because the top pixel is transparent. The window w has no parent, so it
  // gets no cells.
  eval(R"(img: make image! [1x2 0.0.0.255]
    poke img 2 255.0.0.0
    b: make face! [type: 'base size: 1x1 offset: 0x0 image: img]
    w: make face! [type: 'window size: 4x4 image: img pane: reduce [b]]
    show w)");
  ASSERT_EQ(data("b").image_cells.size(), 1u);
  EXPECT_EQ(data("b").image_cells[0].code, static_cast<u32>(' '))
      << "a transparent top pixel gives a blank cell";
  EXPECT_TRUE(data("w").image_cells.empty()) << "a window shown on its own";
}

TEST_F(WidgetKinds, UpdateViewAppliesStateFacetsAndRate) {
  show(R"(b: button "b" rate 4 f: field "x")");
  // rate 4 on the button adds one timer, and setting rate to none removes it again.
  EXPECT_EQ(backend().timers.size(), 1u);
  eval("b/visible?: false b/enabled?: false b/rate: none");
  EXPECT_NE(record("b").flags & kWidgetHidden, 0u);
  EXPECT_NE(record("b").flags & kWidgetDisabled, 0u);
  EXPECT_EQ(backend().timers.size(), 0u);
  // An offset of 5x2 and a size of 3x1 give x2 = 5 + 3 = 8 and y2 = 2 + 1 = 3.
  eval("b/offset: 5x2 b/size: 3x1");
  const Box box = record("b").box;
  EXPECT_EQ(box.x1, 5.0f);
  EXPECT_EQ(box.x2, 8.0f);
  EXPECT_EQ(box.y2, 3.0f);
  eval("w/selected: f");
  EXPECT_EQ(backend().tree.focused(), widget("f"));
  // With no selected face, the focus goes to the window itself.
  eval("w/selected: none");
  EXPECT_EQ(backend().tree.focused(), widget("w"));
}

TEST_F(WidgetKinds, BaseCaretOptionPlacesTheCursorOfItsTarget) {
  // The caret option points at f. Once f is focused, the screen caret is placed at c's cell (7, 3)
  // instead of inside the field.
  show_faces(R"(f: make face! [type: 'field size: 5x1 text: "ab"]
    c: make face! [type: 'base offset: 7x3 size: 1x1 options: reduce ['caret f]])");
  eval("w/selected: f");
  paint(20, 6);
  EXPECT_NE(record("c").flags & kWidgetCaretMarker, 0u);
  EXPECT_EQ(backend().screen.caret.column, 7);
  EXPECT_EQ(backend().screen.caret.row, 3);
}

TEST_F(WidgetKinds, ChildrenFollowThePaneOrder) {
  show_faces(R"(a: make face! [type: 'base size: 2x1] b: make face! [type: 'base size: 2x1])");
  // insert puts c at the head of the pane, so it becomes the first child. After move takes b to
  // the head, the children are b, c, a.
  eval("c: make face! [type: 'base size: 2x1] insert w/pane c show w");
  EXPECT_EQ(record("w").children, (std::vector<u32>{widget("c"), widget("a"), widget("b")}));
  eval("move find w/pane b w/pane show w");
  EXPECT_EQ(record("w").children, (std::vector<u32>{widget("b"), widget("c"), widget("a")}));
}

TEST_F(WidgetKinds, ShowingWindowsActivatesThemAndClosingOneGoesBack) {
  // The sinks are attached so focus changes run the faces' on-focus actors. They are detached at
  // the end, so the tree keeps no pointer to this local object.
  SenderSinks sinks;
  backend().tree.set_events(&sinks);
  eval("log: copy []");
  show(R"(a: field "a" on-focus [append log 'a])");
  // Showing the window that is already active again runs no on-focus actor, so the log stays
  // empty.
  eval("log: copy [] show w");
  EXPECT_EQ(eval_mold("log"), "[]") << "showing the active window again moves no focus";
  eval(R"(first-window: w log: copy [] show layout [b: field "b" on-focus [append log 'b]])");
  EXPECT_EQ(backend().tree.active_window_widget(), widget("b/parent"));
  EXPECT_EQ(eval_mold("last log"), "b");
  // unview closes the second window. The first window becomes active again with its remembered
  // focus a, b's state is none, and one window remains in the screen's pane.
  eval("unview");
  EXPECT_EQ(backend().tree.active_window_widget(), widget("first-window"));
  EXPECT_EQ(backend().tree.focused(), widget("a")) << "the remembered focus comes back";
  EXPECT_EQ(eval_mold("reduce [b/state length? system/view/screens/1/pane]"), "[none 1]");
  backend().tree.set_events(nullptr);
}

}  // namespace
}  // namespace zel::gui
