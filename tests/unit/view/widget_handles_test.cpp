// The checking lookup from a face to its widget on real faces: the face's own handle finds the
// widget; a handle copied into another face, a stale one, a null handle or a state that is no
// block find none.
#include <gtest/gtest.h>

#include "datatypes/block.h"
#include "tests/unit/booted_fixture.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/widget_handles.h"

namespace zel::gui {
namespace {

class WidgetHandles : public test::Booted {
 protected:
  // Puts the widget's handle first in the face's state block.
  static void store_handle(const Cell& face, u32 widget) {
    make_widget_handle(block::head_cell(field(face, "state")), widget);
  }
};

TEST_F(WidgetHandles, OnlyTheFacesOwnLiveHandleFindsTheWidget) {
  const Cell face = eval("f: make face! [type: 'button] f/state: reduce [none 0 none false] f");
  const Cell other = eval("g: make face! [type: 'button] g/state: reduce [none 0 none false] g");
  WidgetTree tree;
  const u32 window = tree.make(0, WidgetKind::window, 0, {0, 0, 9, 9});
  const u32 button = tree.make(window, WidgetKind::button, 0, {0, 0, 4, 1});
  tree.find(button)->face = face;
  store_handle(face, button);
  EXPECT_EQ(face_widget(tree, face), button);
  EXPECT_EQ(eval_mold("handle? first f/state"), "true");

  store_handle(other, button);
  EXPECT_EQ(face_widget(tree, other), 0u) << "a handle copied into another face";

  eval("f/state/1: null-handle");
  EXPECT_EQ(face_widget(tree, face), 0u) << "a null handle";
  store_handle(face, button);
  tree.free(button);
  EXPECT_EQ(face_widget(tree, face), 0u) << "a stale handle";

  const Cell bare = eval("make face! [type: 'text]");
  EXPECT_EQ(face_widget(tree, bare), 0u) << "state none";
  const Cell odd = eval("make face! [type: 'text state: [1 2]]");
  EXPECT_EQ(face_widget(tree, odd), 0u) << "no handle first";
}

}  // namespace
}  // namespace zel::gui
