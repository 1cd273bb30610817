// Colours of the text UI: a face's tuple as a colour integer (R, G, B, alpha in bits 0-31) and
// its nearest entry of the xterm 256-colour palette, which every colour but an image's pixels
// goes through. An alpha of 255 is no colour at all.
#pragma once
#include "runtime/cell.h"

namespace zel::gui {

// The kind of a cell colour, in bits 24-31: a palette index or a true colour.
inline constexpr u32 kPaletteColour = 2u << 24;
inline constexpr u32 kTrueColour = 4u << 24;

struct Rgb {
  u8 r, g, b;
};
// The xterm palette: 16 basic colours, the 6 x 6 x 6 cube, the 24 greys.
Rgb palette_entry(i32 index);

// The colour depth the backend started with: 4 true colour (an image's pixels keep their
// colours), 2 the palette.
i32 colour_depth();
void set_colour_depth(i32 depth);

// The first four bytes of a tuple (alpha 0 for a tuple of three).
u32 get_tuple_color(const Cell* tuple);
// The nearest cube or grey entry with kPaletteColour, grey on a tie; 0 for alpha 255.
u32 rgb_to_256(u32 colour);

}  // namespace zel::gui
