// The backend's readers of a face's style objects: the bits of a `para!` object, the colour
// and handle of a `font!` object (the text UI makes no fonts, so a font's state is only ever
// cleared), the list of faces a font serves, and the mark that makes the next update of a face
// re-apply its paragraph settings.
// Each takes the object cell by value: a field lookup may allocate.
#pragma once
#include "runtime/cell.h"

namespace zel::gui {

// Paragraph bits: alignment left 0, right 1, center 2; top 0, middle 4, bottom 8; wrap 0x20.
inline constexpr u32 kParaRight = 1;
inline constexpr u32 kParaCenter = 2;
inline constexpr u32 kParaMiddle = 4;
inline constexpr u32 kParaBottom = 8;
inline constexpr u32 kParaWrap = 0x20;

// The address of the object's field, or null (no object, no such field); valid until the next
// allocation.
Cell* field(const Cell& object, const char* name);

u32 get_para_flags(Cell para);
// The colour integer of the font's colour tuple, else 0.
u32 get_font_color(Cell font);
// The value of the font's state handle, else 0.
i32 get_font_handle(Cell font);
// Sets the font's state to none.
void free_font(Cell font);
// Makes the font's `parent` block list the face (once, by identity), from the block's head;
// the block is left positioned at its tail.
void link_font_face(Cell face, Cell font);
// Turns a pair! cell into a point2D! cell in place.
void pair_to_point2D(Cell* cell);
// ORs the change bit of the `para` facet into the face's changed-facets mask (the second value
// of its state block) when the face is realised.
void update_para(Cell face);

}  // namespace zel::gui
