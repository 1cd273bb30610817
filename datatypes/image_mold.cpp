// image! literal output: "make image! [WxH #{RRGGBB...}]", followed by an alpha section #{..}
// of the language alpha when any pixel from the head on is not opaque. Ten pixels a line unless
// flat; the colour section breaks lines only when it holds more than 30 bytes of pixels.
#include <cstring>
#include <string>

#include "datatypes/block_mold.h"
#include "datatypes/image.h"
#include "datatypes/image_backend.h"
#include "datatypes/string.h"
#include "platform/imaging/image_codecs.h"
#include "runtime/stack.h"

namespace zel::image {

namespace imaging = platform::imaging;

namespace {

constexpr i32 kPixelsPerLine = 10;

struct Writer {
  Cell* out;
  i32 budget;
  bool flat;
  i32 indent;

  void text(const char* s) {
    string::concatenate_literal(out, s);
    budget -= static_cast<i32>(std::strlen(s));
  }
  void line_break(i32 level) {
    string::append_char_to(out, '\n');
    budget = zel::mold::indent(out, level < 0 ? 0 : level, budget - 1);
  }
  // After the n-th pixel of a section (counted from 1).
  void after_pixel(i32 n) {
    if (!flat && n % kPixelsPerLine == 0) line_break(indent);
  }
};

// The colour section's digits; false when a /part budget ran out.
bool colours(Writer& w, const Pixels& p, i32 head, bool part) {
  const i32 count = static_cast<i32>(p.data.size());
  for (i32 i = head; i < count; ++i) {
    const u32 pixel = p.data[static_cast<std::size_t>(i)];
    w.text(string::byte_to_hex(imaging::red(pixel)));
    w.text(string::byte_to_hex(imaging::green(pixel)));
    w.text(string::byte_to_hex(imaging::blue(pixel)));
    w.after_pixel(i - head + 1);
    if (part && w.budget <= 0) return false;
  }
  return true;
}

bool alphas(Writer& w, const Pixels& p, i32 head, bool part) {
  const i32 count = static_cast<i32>(p.data.size());
  for (i32 i = head; i < count; ++i) {
    w.text(string::byte_to_hex(static_cast<u8>(255 - imaging::alpha(p.data[static_cast<std::size_t>(i)]))));
    w.after_pixel(i - head + 1);
    if (part && w.budget <= 0) return false;
  }
  return true;
}

i32 serialize(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  const bool part = stack::present_q(args.part);
  Writer w{out, budget, args.flat, indent};
  if (!args.only) w.text("make image! [");
  w.text((std::to_string(width_of(value)) + "x" + std::to_string(height_of(value))).c_str());
  const Pixels* p = lock_pixels(value);
  if (!p) {
    w.text(args.only ? " #{}" : " #{}]");
    return w.budget;
  }
  const i32 count = static_cast<i32>(p->data.size());
  const i32 head = std::max(0, std::min(head_of(value), count));
  const i32 written = count - head;
  const bool lines = !args.flat && 4 * static_cast<i64>(written) > 30;
  w.text(" #{");
  if (lines) w.line_break(indent);
  if (!colours(w, *p, head, part)) return w.budget;
  if (lines && written % kPixelsPerLine != 0) w.line_break(indent - 1);
  w.text("}");
  bool translucent = false;
  for (i32 i = head; i < count && !translucent; ++i) {
    translucent = imaging::alpha(p->data[static_cast<std::size_t>(i)]) < 255;
  }
  if (translucent) {
    w.text(" #{");
    w.line_break(indent);
    if (!alphas(w, *p, head, part)) return w.budget;
    w.line_break(indent - 1);
    w.text("}");
  }
  if (!args.only) w.text("]");
  return w.budget;
}

}  // namespace

i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  return serialize(value, out, MoldArgs{.part = part}, budget, 0);
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  return serialize(value, out, args, budget, indent + 1);
}

}  // namespace zel::image
