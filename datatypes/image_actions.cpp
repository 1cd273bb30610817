// image! actions: make and to, path access, comparison, positions, pick and poke, change and
// copy, and the registration of the type.
#include <cstring>

#include "datatypes/actions.h"
#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/image.h"
#include "datatypes/image_backend.h"
#include "datatypes/integer.h"
#include "datatypes/logic.h"
#include "datatypes/pair.h"
#include "datatypes/registry.h"
#include "datatypes/series_errors.h"
#include "datatypes/series_owner.h"
#include "datatypes/tuple.h"
#include "platform/imaging/image_codecs.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"

namespace zel::image {

namespace imaging = platform::imaging;

namespace {

// Shorthand for the current action's i-th argument on the stack.
Cell* arg(i32 i) { return stack::argument(i); }

[[noreturn]] void invalid_path(const Cell* path, const Cell* element) {
  // A null path is reported as none in the error.
  const Cell p = path ? *path : constants::none_value;
  const Cell e = *element;
  fire(ErrorCategory::script, script_error::invalid_path, &p, &e);
}

// Compares the word's symbol with one made from the text, both passed through
// symbol_table::resolve.
bool named_q(const Cell* word, const char* name) {
  return symbol_table::resolve(static_cast<i32>(word->data2)) ==
         symbol_table::resolve(symbol_table::make(name, static_cast<i32>(std::strlen(name))));
}

// The empty image: 0x0, no pixels.
Cell* empty_into(Cell* result) { return make_at(result, 0, 0, 0); }

// Copies the rectangle, or gives the empty image when it has no area.
Cell* rectangle_into(Cell* image, Cell* result, i32 x, i32 y, i32 w, i32 h) {
  // A rectangle with zero or negative width or height gives the empty image without calling clip.
  if (w <= 0 || h <= 0) return empty_into(result);
  return clip(image, result, x, y, w, h);
}

// A pixel from a tuple: R, G, B its first bytes, the stored alpha 255 minus the fourth byte.
u32 pixel_of(const Cell* tuple) {
  // A 3-byte tuple is opaque. A fourth byte of 255 stores alpha 0.
  const u32 a = tuple::length_of(tuple) > 3 ? 255u - tuple::byte_at(tuple, 3) : 255u;
  return imaging::pack(tuple::byte_at(tuple, 0), tuple::byte_at(tuple, 1),
                       tuple::byte_at(tuple, 2), a);
}

// The index is a pair! cell, or else the integer index (index_cell may be null).
Cell* pick_at(Cell* image, Cell* index_cell, i32 index) {
  // An integer index is wrapped in an integer cell so that get_position handles both kinds of
  // index alike.
  const Cell index_value = index_cell && type_of(index_cell) == TYPE_PAIR
                               ? *index_cell
                               : Cell{TYPE_INTEGER, 0, static_cast<u32>(index), 0};
  bool out = false;
  const i32 position = get_position(image, &index_value, 1, &out);
  // Picking outside the image gives none, not an error.
  if (out) return stack::push(&constants::none_value);
  return get_pixel_tuple(image, position);
}

Cell* poke_at(Cell* image, Cell* index_cell, i32 index, Cell* value) {
  const Cell index_value = index_cell && type_of(index_cell) == TYPE_PAIR
                               ? *index_cell
                               : Cell{TYPE_INTEGER, 0, static_cast<u32>(index), 0};
  bool out = false;
  const i32 position = get_position(image, &index_value, 1, &out);
  // Poking outside the image raises out-of-range with the index. Only a tuple is accepted as the
  // new pixel.
  if (out) fire(ErrorCategory::script, script_error::out_of_range, &index_value);
  if (type_of(value) != TYPE_TUPLE) series_errors::invalid_arg(value);
  lock_pixels(image)->data[static_cast<std::size_t>(position)] = pixel_of(value);
  Cell target = *image;
  Cell v = *value;
  const CellRoot keep_target(target), keep_value(v);
  // The owner is told of a poke of one pixel at the absolute position.
  owner::check(&target, owner::Event::poke, &v, position, 1);
  return value;
}

// Copies the source's pixels (from its pixel 0) as a rectangle whose top-left corner is the
// target's head, clipped at the target's right and bottom edges; returns the pixels copied and
// sets the head past the copied area.
i32 paste(Cell* target, const Cell* source) {
  const i32 w = width_of(target), h = height_of(target);
  const i32 head = head_of(target);
  // For example, a 5x4 target at head 7 pastes from column 2, row 1.
  const i32 x0 = head % w, y0 = head / w;
  const i32 sw = width_of(source);
  // The pasted area is the source's size, clipped by the width and height the target has left
  // after the head.
  const i32 cols = std::min(sw, w - x0);
  const i32 rows = std::min(height_of(source), h - y0);
  const Pixels* from = lock_pixels(source);
  Pixels* to = lock_pixels(target);
  // Nothing is pasted, and 0 is returned, when the source has no pixel record or no area fits.
  if (!from || cols <= 0 || rows <= 0) return 0;
  // The source may be the target itself: its rows are read from a copy.
  const std::vector<u32> rows_copy(from->data);
  // Row r of the source, strided by its width sw, goes to target row y0 + r from column x0.
  for (i32 r = 0; r < rows; ++r) {
    std::memcpy(to->data.data() + static_cast<std::size_t>(y0 + r) * static_cast<u32>(w) +
                    static_cast<u32>(x0),
                rows_copy.data() + static_cast<std::size_t>(r) * static_cast<u32>(sw),
                static_cast<std::size_t>(cols) * 4);
  }
  // For example, a 5x4 target at head 7 with a 2x2 source moves the head to (1 + 2 - 1) × 5 + 4 =
  // 14, just right of the pasted area's bottom-right pixel. When the paste reaches the right edge,
  // the head is the start of the next row.
  target->data1 = static_cast<u32>((y0 + rows - 1) * w + std::min(x0 + sw, w));
  return cols * rows;
}

// The pixel counts first, then the pixel bytes in memory order.
i32 compare_pixels(const Cell* a, const Cell* b) {
  // Different pixel counts order the images whatever their shapes. A 2x3 and a 3x2 image fall
  // through to the byte comparison.
  const i32 na = pixel_count(a), nb = pixel_count(b);
  if (na != nb) return na < nb ? -1 : 1;
  if (na == 0) return 0;
  const Pixels* pa = lock_pixels(a);
  const Pixels* pb = lock_pixels(b);
  const int r = std::memcmp(pa->data.data(), pb->data.data(), static_cast<std::size_t>(na) * 4);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// A negative side becomes 0.
i32 side(i32 v) { return v < 0 ? 0 : v; }

[[noreturn]] void size_out_of_range(i32 width, i32 height) {
  // The error carries the requested size as a pair.
  const Cell size{TYPE_PAIR, 0, static_cast<u32>(width), static_cast<u32>(height)};
  fire(ErrorCategory::script, script_error::out_of_range, &size);
}

}  // namespace

Cell* make(Cell* prototype, Cell* spec, i32 type) {
  const u32 t = type_of(spec);
  // Anything but a pair or a block goes to `to`, which copies an image or raises bad-to-arg.
  if (t != TYPE_PAIR && t != TYPE_BLOCK) return to(prototype, spec, type);
  Cell s = *spec;
  const CellRoot keep(s);
  const Cell* size = &s;
  const Cell* rgb = nullptr;
  const Cell* alpha = nullptr;
  const Cell* colour = nullptr;
  if (t == TYPE_BLOCK) {
    const i32 n = block::length_from_head(&s);
    // An empty block copies the prototype, which must then be an image.
    if (n == 0) {
      if (type_of(prototype) != TYPE_IMAGE) series_errors::invalid_arg(&s);
      Cell source = *prototype;
      return copy(&source, prototype, nullptr, false, nullptr);
    }
    const Cell* values = block::head_cell(&s);
    // The block holds the size as a pair, then an optional binary of RGB or a colour tuple, then
    // an optional binary of alpha. Values after the third are ignored.
    if (type_of(&values[0]) != TYPE_PAIR) series_errors::invalid_arg(&values[0]);
    size = &values[0];
    if (n > 1) {
      if (type_of(&values[1]) == TYPE_BINARY) rgb = &values[1];
      else if (type_of(&values[1]) == TYPE_TUPLE) colour = &values[1];
      else series_errors::invalid_arg(&values[1]);
    }
    if (n > 2) {
      if (type_of(&values[2]) != TYPE_BINARY) series_errors::invalid_arg(&values[2]);
      alpha = &values[2];
    }
  }
  // Negative sides become 0 before the limits are checked, while the error reports the sides as
  // given. For example, -3x4 makes an image with no pixels.
  const i32 w = side(pair::x_of(size)), h = side(pair::y_of(size));
  // The product is taken in 64 bits so that w × h cannot overflow before it is compared.
  if (static_cast<u64>(w) > imaging::kMaxSide || static_cast<u64>(h) > imaging::kMaxSide ||
      static_cast<u64>(w) * static_cast<u64>(h) > imaging::kMaxPixels) {
    size_out_of_range(pair::x_of(size), pair::y_of(size));
  }
  // make_bitmap reads the block's values before it allocates in the arena.
  const addr_t node = make_bitmap(w, h, rgb, alpha, colour);
  return make_at(prototype, node, w, h);
}

Cell* to(Cell* prototype, Cell* spec, i32) {
  // An image spec is copied from a rooted copy of its cell, giving pixels of its own.
  if (type_of(spec) == TYPE_IMAGE) {
    Cell source = *spec;
    const CellRoot keep(source);
    return copy(&source, prototype, nullptr, false, nullptr);
  }
  const Cell type = datatype::value(TYPE_IMAGE);
  const Cell v = *spec;
  // Any other spec raises bad-to-arg with the type and the value.
  fire(ErrorCategory::script, script_error::bad_to_arg, &type, &v);
}

Cell* copy(Cell* value, Cell* result, Cell* part, bool, Cell*) {
  // The deep and types refinements are ignored.
  const i32 w = width_of(value), h = height_of(value), count = w * h;
  if (count == 0) return empty_into(result);
  // The head is clamped to 0..count before it is split into a column and a row.
  const i32 head = std::max(0, std::min(head_of(value), count));
  const i32 x = head % w, y = head / w;
  if (!stack::present_q(part)) {
    if (head >= count) return empty_into(result);
    // Without part, the copy is the rectangle from the head's column to the right edge and from
    // its row to the bottom, not the linear rest. For example, a 4x3 image at head 5 (1, 1) gives
    // a 3x2 image.
    return rectangle_into(value, result, x, y, w - x, h - y);
  }
  switch (type_of(part)) {
    case TYPE_INTEGER:
      // An integer part is not done.
      series_errors::not_done();
    case TYPE_PAIR: {
      const i32 px = pair::x_of(part), py = pair::y_of(part);
      // A positive pair gives that rectangle from the head, clipped at the edges. For example, on
      // a 4x3 image at head 5, part 10x1 gives 3x1.
      if (px > 0 && py > 0 && head < count) {
        return rectangle_into(value, result, x, y, std::min(px, w - x), std::min(py, h - y));
      }
      // Both negative gives a rectangle reaching up and left to end just before the head. Mixed
      // signs or zeros give the empty image. For example, on a 4x3 image at head 6 (2, 1), part
      // -2x-1 gives a 2x1 rectangle at (0, 1), which is pixels 4 and 5.
      if (px < 0 && py < 0 && head > 0) {
        i64 cw = -static_cast<i64>(px), ch = -static_cast<i64>(py);
        const i32 right = x == 0 ? w : x;
        const i32 bottom = y < h ? y + 1 : y;
        const i32 left = cw > right ? 0 : static_cast<i32>(right - cw);
        const i32 top = ch > bottom ? 0 : static_cast<i32>(bottom - ch);
        return rectangle_into(value, result, left, top, right - left, bottom - top);
      }
      return empty_into(result);
    }
    case TYPE_IMAGE: {
      // An image part must share the value's pixel record. The copy is the rectangle between the
      // two positions' corners. For example, on a 4x3 image, heads 1 and 10 give a 1x2 rectangle
      // at (1, 0).
      if (part->data2 != value->data2) series_errors::invalid_refine_arg("part", part);
      const i32 other = std::max(0, std::min(head_of(part), count));
      const i32 low = std::min(head, other), high = std::max(head, other);
      const i32 x1 = low % w, y1 = low / w, x2 = high % w, y2 = high / w;
      return rectangle_into(value, result, x1, y1, x2 - x1, y2 - y1);
    }
    default:
      series_errors::invalid_refine_arg("part", part);
  }
}

namespace {

Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  const u32 t = type_of(element);
  // An integer or pair element picks, or pokes when a value is given. For a pair, index 0 is
  // passed because pick_at and poke_at use the pair cell itself.
  if (t == TYPE_INTEGER || t == TYPE_PAIR) {
    const i32 index = t == TYPE_INTEGER ? integer::get(element) : 0;
    if (value == nullptr) return pick_at(parent, element, index);
    return poke_at(parent, element, index, value);
  }
  if (t != TYPE_WORD) invalid_path(args.path, element);
  // The size element is read-only, so setting it is an invalid path.
  if (named_q(element, "size")) {
    if (value != nullptr) invalid_path(args.path, element);
    return pair::push(width_of(parent), height_of(parent));
  }
  i32 mode;
  // These three words choose the data mode. A get extracts the data as a binary, and a set
  // replaces pixel data from the value.
  if (named_q(element, "argb")) mode = argb_mode;
  else if (named_q(element, "rgb")) mode = rgb_mode;
  else if (named_q(element, "alpha")) mode = alpha_mode;
  else invalid_path(args.path, element);
  if (value == nullptr) return extract_data(parent, mode);
  return set_data(parent, value, mode);
}

i32 compare(Cell* value1, Cell* value2, i32 op) {
  // A value that is not an image, or an unsupported operator, gives -2.
  if (type_of(value2) != TYPE_IMAGE) return -2;
  // Two images are the same only when they share the pixel record and the head.
  const bool same = value1->data2 == value2->data2 && value1->data1 == value2->data1;
  using namespace actions;
  switch (op) {
    case SAME:
      // Same? never orders: it gives -1 for any difference.
      return same ? 0 : -1;
    case EQUAL: case NOT_EQUAL: case STRICT_EQUAL:
      // The same record at the same head is equal without reading pixels. Otherwise the pixel
      // contents decide and the heads are ignored.
      if (same) return 0;
      return compare_pixels(value1, value2);
    case SORT: case CASE_SORT: case FIND:
      return compare_pixels(value1, value2);
    default:
      return -2;
  }
}

Cell* at() {
  Cell* image = arg(0);
  image->data1 = static_cast<u32>(get_position(image, arg(1), 1, nullptr));
  return image;
}

Cell* skip() {
  Cell* image = arg(0);
  image->data1 = static_cast<u32>(get_position(image, arg(1), 0, nullptr));
  return image;
}

Cell* next() {
  Cell* image = arg(0);
  // Next moves the head by one, but never past the tail, which is the pixel count.
  if (head_of(image) + 1 <= pixel_count(image)) image->data1 = image->data1 + 1;
  return image;
}

Cell* tail() {
  // The tail is the pixel count, one past the last pixel.
  arg(0)->data1 = static_cast<u32>(pixel_count(arg(0)));
  return arg(0);
}

// Tail? is true for any head at or past the pixel count.
Cell* tail_q() { return logic::box(head_of(arg(0)) >= pixel_count(arg(0))); }

i32 length_q(Cell* image) { return pixel_count(image); }

Cell* pick(Cell* image, i32 index, Cell* index_cell) {
  return pick_at(image, index_cell, index);
}

Cell* poke(Cell* image, i32 index, Cell* value, Cell* index_cell) {
  return poke_at(image, index_cell, index, value);
}

Cell* change(Cell* image, Cell* value, const InsertArgs& args) {
  // Only a plain change is done: the part and dup refinements are not done.
  if (args.part != -1 || args.dup != 1) series_errors::not_done();
  const u32 t = type_of(value);
  if (t != TYPE_TUPLE && t != TYPE_IMAGE) {
    const Cell type = datatype::value(t);
    // The error carries the value's datatype, not the value itself.
    fire(ErrorCategory::script, script_error::invalid_arg, &type);
  }
  Cell target = *image;
  Cell v = *value;
  const CellRoot keep_target(target), keep_value(v);
  const i32 start = head_of(&target);
  if (t == TYPE_TUPLE) {
    // A tuple replaces the one pixel at the head, since index 1 is the head, and then moves the
    // head by one. The owner hears change before and changed after, both for one pixel. At the
    // tail, poke_at raises out-of-range.
    owner::check(&target, owner::Event::change, &constants::none_value, start, 1);
    poke_at(&target, nullptr, 1, &v);
    target.data1 = static_cast<u32>(start + 1);
    image->data1 = target.data1;
    owner::check(&target, owner::Event::changed, &constants::none_value, start, 1);
    return image;
  }
  // An image value with the head outside the image leaves everything unchanged and tells the owner
  // nothing.
  if (start >= pixel_count(&target) || start < 0) return image;
  owner::check(&target, owner::Event::change, &constants::none_value, start, 1);
  // Changed reports the number of pixels pasted, and the head moves past the pasted area.
  const i32 copied = paste(&target, &v);
  image->data1 = target.data1;
  owner::check(&target, owner::Event::changed, &constants::none_value, start, copied);
  return image;
}

}  // namespace

void init() {
  using datatype::absent;
  using datatype::inherit;
  // Registers image! under series!. The slots marked inherit use series! behaviour, and any slot
  // not listed is absent.
  datatype::register_(
      TYPE_IMAGE, TYPE_SERIES, "image!",
      datatype::entries({{Slot::make, &make},         {Slot::to, &to},
                         {Slot::form, &form},         {Slot::mold, &mold},
                         {Slot::eval_path, &eval_path}, {Slot::compare, &compare},
                         {Slot::at, &at},             {Slot::change, &change},
                         {Slot::copy, &copy},         {Slot::length_q, &length_q},
                         {Slot::next, &next},         {Slot::pick, &pick},
                         {Slot::poke, &poke},         {Slot::skip, &skip},
                         {Slot::tail, &tail},         {Slot::tail_q, &tail_q},
                         {Slot::back, inherit},       {Slot::head, inherit},
                         {Slot::head_q, inherit},     {Slot::index_q, inherit},
                         {Slot::modify, inherit}},
                        absent));
  // The backend is set up after the type is registered.
  init_backend();
}

}  // namespace zel::image
