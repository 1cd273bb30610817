// The first screen face's size (screen_faces.h).
#include "view/backends/terminal/screen_faces.h"

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/names.h"
#include "datatypes/object.h"
#include "datatypes/pair.h"
#include "datatypes/system_fields.h"

namespace zel::gui {

namespace {

// The first screen face, or null; valid until the next allocation. Allocates nothing, so it
// also answers (null) in a process that has no `system`.
const Cell* first_screen() {
  Cell* screens = system_fields::find({"view", "screens"});
  if (screens == nullptr || type_of(screens) != TYPE_BLOCK ||
      block::length_from_head(screens) < 1) {
    return nullptr;
  }
  const Cell* face = block::head_cell(screens);
  return type_of(face) == TYPE_OBJECT ? face : nullptr;
}

}  // namespace

void store_screen_size(i32 columns, i32 rows) {
  if (first_screen() == nullptr) return;
  const Cell size_word = names::word("size");  // may allocate: the face is looked up again
  const Cell* face = first_screen();
  const i32 field = object::find_field(face, &size_word);
  if (field < 0) return;
  pair::make_at(context::value_at(face->data1, field), columns, rows);
}

}  // namespace zel::gui
