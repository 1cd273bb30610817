// Readers of para! and font! objects (facet_readers.h).
#include "view/backends/terminal/facet_readers.h"

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/logic.h"
#include "datatypes/names.h"
#include "datatypes/object.h"
#include "datatypes/pair.h"
#include "datatypes/point.h"
#include "runtime/roots.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/keyword_names.h"

namespace zel::gui {

namespace {

// OR-ed into a face's changed mask by update_para to mark the para as changed.
constexpr u32 kParaFacetBit = 0x40000;  // facet 19 of a face

// Whether the field holds the word `lower_name` (any case).
bool word_field_q(const Cell& object, const char* name, std::string_view lower_name) {
  const Cell* v = field(object, name);
  return v != nullptr && type_of(v) == TYPE_WORD && word_named_q(v, lower_name);
}

}  // namespace

// Finds the field by name in the object's context and answers a pointer to its value cell. A
// non-object or an unknown name gives null.
Cell* field(const Cell& object, const char* name) {
  if (type_of(&object) != TYPE_OBJECT) return nullptr;
  const Cell word = names::word(name);
  const i32 i = object::find_field(&object, &word);
  return i < 0 ? nullptr : context::value_at(object.data1, i);
}

// Each field is tested against each word, so `align: center v-align: bottom wrap?: true` gives
// kParaCenter | kParaBottom | kParaWrap. Unknown words and a missing field add nothing.
u32 get_para_flags(Cell para) {
  u32 flags = 0;
  if (word_field_q(para, "align", "right")) flags |= kParaRight;
  if (word_field_q(para, "align", "center")) flags |= kParaCenter;
  if (word_field_q(para, "v-align", "middle")) flags |= kParaMiddle;
  if (word_field_q(para, "v-align", "bottom")) flags |= kParaBottom;
  const Cell* wrap = field(para, "wrap?");
  if (wrap != nullptr && type_of(wrap) == TYPE_LOGIC && logic::get(wrap) == 1) flags |= kParaWrap;
  return flags;
}

u32 get_font_color(Cell font) {
  const Cell* colour = field(font, "color");
  return colour != nullptr && type_of(colour) == TYPE_TUPLE ? get_tuple_color(colour) : 0;
}

i32 get_font_handle(Cell font) {
  const Cell* state = field(font, "state");
  // A missing or non-handle state answers 0.
  return state != nullptr && type_of(state) == TYPE_HANDLE ? static_cast<i32>(state->data2) : 0;
}

void free_font(Cell font) {
  Cell* state = field(font, "state");
  if (state != nullptr) *state = constants::none_value;
}

// Adds the face to the font's `parent` list once. A non-object font or one without a `parent`
// field is left alone.
void link_font_face(Cell face, Cell font) {
  if (type_of(&font) != TYPE_OBJECT) return;
  const Cell parent_word = names::word("parent");
  const i32 i = object::find_field(&font, &parent_word);
  if (i < 0) return;
  Cell list = *context::value_at(font.data1, i);
  if (type_of(&list) == TYPE_BLOCK) {
    list.data1 = 0;
  } else {
    const CellRoot keep_face(face);
    const CellRoot keep_font(font);
    // A new 4-cell block replaces any non-block value; face and font are rooted because making it
    // may allocate.
    block::make_at(&list, 4);
  }
  *context::value_at(font.data1, i) = list;  // reachable from here on
  bool held = false;
  for (Cell *v = block::head_cell(&list), *end = block::tail_cell(&list); v < end && !held; ++v) {
    held = type_of(v) == TYPE_OBJECT && v->data1 == face.data1;
  }
  // A face already in the list, compared by data1, is not added again.
  if (!held) block::append_cell(&list, &face);
  // Sets the position to the length, leaving the list at its tail. The copy is stored again
  // because appending changed it.
  list.data1 = static_cast<u32>(block::length_from_head(&list));
  *context::value_at(font.data1, i) = list;
}

void pair_to_point2D(Cell* cell) {
  // The pair's integers become the floats of a point2D!, written over the same cell.
  const auto x = static_cast<float>(pair::x_of(cell));
  const auto y = static_cast<float>(pair::y_of(cell));
  point2D::make_at(cell, x, y);
}

void update_para(Cell face) {
  const Cell* type = field(face, "type");
  if (type == nullptr || type_of(type) != TYPE_WORD) return;
  Cell* state = field(face, "state");
  // Does nothing unless the face's type is a word and its state block has at least two cells.
  if (state == nullptr || type_of(state) != TYPE_BLOCK || block::length_from_head(state) < 2)
    return;
  Cell* mask = block::head_cell(state) + 1;
  // Only an integer mask is marked; any other value in that place is left as it is.
  if (type_of(mask) == TYPE_INTEGER) mask->data2 |= kParaFacetBit;
}

}  // namespace zel::gui
