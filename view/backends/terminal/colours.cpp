// The 256-colour conversion (colours.h). The nearest cube entry is found per component (the
// level bounds lie halfway between the cube's levels) and the nearest grey from the average;
// the closer of the two wins.
#include "view/backends/terminal/colours.h"

#include "datatypes/tuple.h"

namespace zel::gui {

namespace {

constexpr Rgb kBasic[16] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};
constexpr u8 kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr i32 kCube = 16;
constexpr i32 kGreys = 232;

i32 depth = 4;

// Bounds lie halfway between levels: 47.5, then 115, then every 40, so 154 gives (154 - 35) / 40 =
// 2 (level 135) and 155 gives 3 (level 175).
i32 cube_level(i32 v) {
  if (v < 48) return 0;
  if (v < 115) return 1;
  return (v - 35) / 40;
}

// Squared distance is enough for comparing, so no root is taken.
i32 distance(Rgb a, i32 r, i32 g, i32 b) {
  const i32 dr = a.r - r;
  const i32 dg = a.g - g;
  const i32 db = a.b - b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

// For 16 to 231 the offset splits into red, green and blue digits in base six: 196 gives offset
// 180, levels 5, 0, 0, that is 255, 0, 0. Greys run 8, 18, up to 238.
Rgb palette_entry(i32 index) {
  if (index < kCube) return kBasic[index];
  if (index < kGreys) {
    const i32 i = index - kCube;
    return {kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]};
  }
  const auto level = static_cast<u8>(8 + 10 * (index - kGreys));
  return {level, level, level};
}

i32 colour_depth() { return depth; }
void set_colour_depth(i32 d) { depth = d; }

u32 get_tuple_color(const Cell* tuple) {
  const int length = tuple::length_of(tuple);
  u32 colour = 0;
  for (int i = 0; i < 4 && i < length; ++i) colour |= u32{tuple::byte_at(tuple, i)} << (8 * i);
  return colour;
}

u32 rgb_to_256(u32 colour) {
  if ((colour >> 24) == 255) return 0;
  const i32 r = static_cast<i32>(colour & 0xFF);
  const i32 g = static_cast<i32>((colour >> 8) & 0xFF);
  const i32 b = static_cast<i32>((colour >> 16) & 0xFF);
  const i32 cube = kCube + 36 * cube_level(r) + 6 * cube_level(g) + cube_level(b);
  const i32 average = (r + g + b) / 3;
  // Nearest grey of the form 8 + 10n; averages below 3 truncate to step 0, grey 8.
  const i32 grey = average > 238 ? kGreys + 23 : kGreys + (average - 3) / 10;
  // Strict less-than, so a tie goes to grey: 128, 128, 128 gives cube 102 at distance 147 and grey
  // 244, exactly 128, at distance 0.
  const bool cube_closer =
      distance(palette_entry(cube), r, g, b) < distance(palette_entry(grey), r, g, b);
  return kPaletteColour | static_cast<u32>(cube_closer ? cube : grey);
}

}  // namespace zel::gui
