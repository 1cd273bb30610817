// Realising, updating and destroying faces' widgets (face_views.h).
#include "view/backends/terminal/face_views.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/integer.h"
#include "datatypes/pair.h"
#include "datatypes/point.h"
#include "datatypes/point_cells.h"
#include "datatypes/system_fields.h"
#include "runtime/roots.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/face_flags.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/kind_handlers.h"
#include "view/backends/terminal/widget_handles.h"
#include "view/backends/terminal/widget_kinds.h"

namespace zel::gui {
namespace {

// Bits of the changed mask, by facet index.
constexpr u32 kOffsetBit = 1u << 1;
constexpr u32 kSizeBit = 1u << 2;
constexpr u32 kImageBit = 1u << 4;
constexpr u32 kEnabledBit = 1u << 8;
constexpr u32 kVisibleBit = 1u << 9;
constexpr u32 kSelectedBit = 1u << 10;
constexpr u32 kFlagsBit = 1u << 11;
// Each bit is 1 shifted by its facet's index, e.g. rate at 16 gives 0x10000.
constexpr u32 kRateBit = 1u << 16;

// Face flag bits (face_flags.h) and the widget bits they give.
constexpr u32 kFaceAllOver = 0x1;
constexpr u32 kFaceFocusable = 0x2;
constexpr u32 kFacePassword = 0x80000;
constexpr u32 kFaceFullscreen = 0x200000;

// Translates the four face flags this backend uses into widget bits; other face flags are dropped.
// The mask limits the answer: making passes every bit, while an update passes only all-over and
// password. A bad flag word raises here through get_flags.
u32 widget_flags(const Cell* flags_facet, u32 mask) {
  const u32 face = flags_facet != nullptr ? get_flags(flags_facet) : 0;
  u32 bits = 0;
  if ((face & kFaceAllOver) != 0) bits |= kWidgetAllOver;
  if ((face & kFaceFocusable) != 0) bits |= kWidgetFocusable;
  if ((face & kFacePassword) != 0) bits |= kWidgetPassword;
  if ((face & kFaceFullscreen) != 0) bits |= kWidgetFullscreen;
  return bits & mask;
}

// Only a logic! true counts; none, a missing field or any other type is false. A face without
// `visible?` is therefore made hidden.
bool exactly_true(const Cell* v) {
  return v != nullptr && type_of(v) == TYPE_LOGIC && v->data1 != 0;
}

// The two coordinates of a pair! or point2D!; (0, 0) for anything else.
std::pair<float, float> xy_of(const Cell* v) {
  // A pair's integers become floats; other types give the origin, so a missing size yields a 0x0
  // box.
  if (v == nullptr) return {0.0f, 0.0f};
  if (type_of(v) == TYPE_PAIR) {
    return {static_cast<float>(pair::x_of(v)), static_cast<float>(pair::y_of(v))};
  }
  if (type_of(v) == TYPE_POINT2D) return {point::component(v, 0), point::component(v, 1)};
  return {0.0f, 0.0f};
}

// No `rate` field means no timer, and a negative interval from rate_interval starts none either.
void start_timer(u32 widget, const Cell& face) {
  const Cell* rate = field(face, "rate");
  if (rate == nullptr) return;
  const i32 interval = rate_interval(*rate);
  if (interval >= 0) backend().timers.add(widget, interval);
}

// Puts the widget's children in the order of its face's pane (children made for faces inserted
// into the pane, or faces moved in it, join at the end otherwise).
void order_children(u32 widget) {
  // Fewer than two children, or no pane block, leaves the order as it is.
  WidgetTree& tree = backend().tree;
  Widget* w = tree.find(widget);
  Cell* pane = w != nullptr ? field(w->face, "pane") : nullptr;
  if (pane == nullptr || type_of(pane) != TYPE_BLOCK || w->children.size() < 2) return;
  const i32 n = block::length_from_head(pane);
  // The usual case: faces realised one by one in pane order, the last made at its place.
  const auto last = static_cast<i32>(w->children.size()) - 1;
  const Widget* newest = tree.find(w->children.back());
  // Fast path: if the newest child's face sits at pane index (child count - 1), the order is taken
  // as already right. Example: 3 children with the newest face at pane[2] returns at once.
  const Cell* at_place = last < n ? block::head_cell(pane) + last : nullptr;
  if (newest != nullptr && at_place != nullptr && type_of(at_place) == TYPE_OBJECT &&
      at_place->data1 == newest->face.data1) {
    return;
  }
  // Faces are matched by their data1. A face listed twice keeps its first index, and children
  // whose face is not in the pane get n. The stable sort moves them to the end in their current
  // order.
  std::unordered_map<u32, i32> place;
  for (i32 i = 0; i < n; ++i) {
    const Cell* face = block::head_cell(pane) + i;
    if (type_of(face) == TYPE_OBJECT) place.emplace(face->data1, i);
  }
  auto at = [&](u32 child) {
    const Widget* c = tree.find(child);
    const auto found = c != nullptr ? place.find(c->face.data1) : place.end();
    return found != place.end() ? found->second : n;
  };
  std::stable_sort(w->children.begin(), w->children.end(),
                   [&](u32 a, u32 b) { return at(a) < at(b); });
}

// The mask's facets applied to the widget, in the order the backend needs them: the timer
// first, then geometry, focus, state bits and the image.
void apply_mask(u32 id, u32 mask) {
  // The steps are mask bits tested one by one; a mask of 0 changes nothing here.
  Backend& b = backend();
  Widget* w = b.tree.find(id);
  if ((mask & kRateBit) != 0) {
    // Old timers are killed before the new rate starts, so a rate change never leaves two timers
    // on the widget.
    b.timers.kill_all(id);
    start_timer(id, w->face);
    w = b.tree.find(id);
  }
  if ((mask & kOffsetBit) != 0) {
    // Moves the box and keeps its size: box (2,3)-(12,8) with offset 5x1 becomes (5,1)-(15,6).
    const auto [x, y] = xy_of(field(w->face, "offset"));
    const float width = w->box.x2 - w->box.x1, height = w->box.y2 - w->box.y1;
    w->box = Box{x, y, x + width, y + height};
  }
  if ((mask & kSizeBit) != 0) {
    // Keeps the top-left corner. Only a window passes its own id to window_record; there the
    // record's box is updated and the screen repainted.
    const auto [width, height] = xy_of(field(w->face, "size"));
    w->box.x2 = w->box.x1 + width;
    w->box.y2 = w->box.y1 + height;
    if (WindowRecord* r = b.tree.window_record(w->kind == WidgetKind::window ? id : 0)) {
      r->box = w->box;
      b.screen.dirty = true;
    }
  }
  if ((mask & kSelectedBit) != 0 && w->kind == WidgetKind::window) {
    // A `selected` of none focuses the window itself. A face focuses its widget when it has one,
    // and other values change nothing.
    const Cell selected = *field(w->face, "selected");
    if (type_of(&selected) == TYPE_NONE) b.tree.set_focus(id, id);
    if (type_of(&selected) == TYPE_OBJECT) {
      if (const u32 target = face_widget(b.tree, selected)) b.tree.set_focus(target, id);
    }
    // Changing focus can leave the widget gone, so it is looked up again and the rest is skipped
    // when it is missing.
    if ((w = b.tree.find(id)) == nullptr) return;
  }
  if ((mask & kEnabledBit) != 0) {
    w->flags = exactly_true(field(w->face, "enabled?")) ? w->flags & ~kWidgetDisabled
                                                        : w->flags | kWidgetDisabled;
  }
  if ((mask & kVisibleBit) != 0) {
    w->flags = exactly_true(field(w->face, "visible?")) ? w->flags & ~kWidgetHidden
                                                        : w->flags | kWidgetHidden;
  }
  if ((mask & kFlagsBit) != 0) {
    // Only all-over and password follow the flags facet after making; focusable and fullscreen
    // keep the values set at make time.
    const u32 kept = kWidgetAllOver | kWidgetPassword;
    w->flags = (w->flags & ~kept) | widget_flags(field(w->face, "flags"), kept);
  }
  if ((mask & kImageBit) != 0) make_image_cells(id);
}

// Switches system/view/auto-sync? off for its lifetime: facet changes made by the update's
// script code are only recorded.
class AutoSyncOff {
 public:
  // Saves the current value and sets false; when the field is missing, nothing is saved.
  AutoSyncOff() {
    if (Cell* sync = system_fields::find({"view", "auto-sync?"})) {
      saved_ = *sync;
      *sync = constants::false_value;
    }
  }
  ~AutoSyncOff() {
    Cell* sync = system_fields::find({"view", "auto-sync?"});
    // Only a saved logic! value is written back, so a field missing at construction is left as the
    // update made it.
    if (sync != nullptr && type_of(&saved_) == TYPE_LOGIC) *sync = saved_;
  }
  AutoSyncOff(const AutoSyncOff&) = delete;
  AutoSyncOff& operator=(const AutoSyncOff&) = delete;

 private:
  Cell saved_{};
};

// Takes the face out of the `parent` list of its font or para object, searched from the list's
// head, which is left at its tail. Answers whether the list is left empty.
bool unlink_from(const Cell& face, const char* facet) {
  const Cell* style = field(face, facet);
  Cell* list =
      style != nullptr && type_of(style) == TYPE_OBJECT ? field(*style, "parent") : nullptr;
  if (list == nullptr || type_of(list) != TYPE_BLOCK) return false;
  // data1 is the list's position: 0 makes the search start at the head.
  list->data1 = 0;
  const i32 n = block::length_from_head(list);
  Cell* first = block::head_cell(list);
  for (i32 i = 0; i < n; ++i) {
    if (type_of(first + i) != TYPE_OBJECT || first[i].data1 != face.data1) continue;
    // Only the first matching entry is removed: later cells shift down one and the now duplicated
    // last cell is dropped. Example: [a f b] without f becomes [a b], left 2.
    std::memmove(static_cast<void*>(first + i), first + i + 1,
                 static_cast<std::size_t>(n - i - 1) * sizeof(Cell));
    block::remove_last(list);
    break;
  }
  const i32 left = block::length_from_head(list);
  // The position is set to the new length, leaving it at the tail.
  list->data1 = static_cast<u32>(left);
  return left == 0;
}

}  // namespace

// The face is rooted for the whole call because the steps below may allocate and run script code.
// Flags are read first, so an unknown flag word raises before any widget exists. A pair offset is
// rewritten in the face as a point2D!.
u32 make_face_view(Cell face, u32 parent) {
  const CellRoot keep(face);
  Backend& b = backend();
  const u32 flags = widget_flags(field(face, "flags"), ~0u);
  Cell* offset = field(face, "offset");
  if (offset != nullptr && type_of(offset) == TYPE_PAIR) pair_to_point2D(offset);
  const auto [width, height] = xy_of(field(face, "size"));
  u32 bits = flags;
  // Hidden and disabled unless the facets are exactly true.
  if (!exactly_true(field(face, "visible?"))) bits |= kWidgetHidden;
  if (!exactly_true(field(face, "enabled?"))) bits |= kWidgetDisabled;
  const WidgetKind kind = kind_of_type(field(face, "type"));
  // A window's offset is reset to 0x0 in the face itself, so its box always starts at the origin.
  if (kind == WidgetKind::window && (offset = field(face, "offset")) != nullptr) {
    point2D::make_at(offset, 0.0f, 0.0f);
  }
  const auto [x, y] = xy_of(field(face, "offset"));
  const u32 id =
      b.tree.make(parent, kind, bits | kind_flags(kind), Box{x, y, x + width, y + height}, face);
  // The first focus may have run actors: the widget may be gone already.
  const Widget* w = b.tree.find(id);
  if (w == nullptr) return id;
  order_children(w->parent);
  setup_kind(id);
  // The kind's setup may also leave the widget gone; then the id is still answered, with no image
  // or timer.
  if ((w = b.tree.find(id)) == nullptr) return id;
  const Cell* image = field(face, "image");
  // Image cells are made only for widgets with a parent, not for a top-level window.
  if (w->parent != 0 && image != nullptr && type_of(image) == TYPE_IMAGE) make_image_cells(id);
  start_timer(id, face);
  return id;
}

void update_face_view(Cell face) {
  const CellRoot keep(face);
  Backend& b = backend();
  const Cell* state = field(face, "state");
  if (state == nullptr || type_of(state) != TYPE_BLOCK) return;
  const u32 id = face_widget(b.tree, face);
  if (id == 0) return;
  // The changed mask is the second cell of the state block. A missing or non-integer mask gives 0,
  // but the kind's update and repaint still run.
  const Cell* mask_cell =
      block::length_from_head(state) > 1 ? block::head_cell(const_cast<Cell*>(state)) + 1 : nullptr;
  const u32 mask =
      mask_cell != nullptr && type_of(mask_cell) == TYPE_INTEGER ? mask_cell->data2 : 0;
  apply_mask(id, mask);
  order_children(id);
  {
    const AutoSyncOff sync_off;
    update_kind(id);
    b.screen.mark_dirty(id);
  }
  // State is fetched again because the kind's update ran script code that may have changed the
  // face. The mask is reset to 0 in place.
  Cell* after = field(face, "state");
  if (after != nullptr && type_of(after) == TYPE_BLOCK && block::length_from_head(after) > 1) {
    Cell* m = block::head_cell(after) + 1;
    if (type_of(m) == TYPE_INTEGER) integer::make_at(m, 0);
  }
}

void run_late_updates() {
  Backend& b = backend();
  std::vector<u32> widgets;
  // Swapping takes the list and leaves the backend's empty, so updates put off during this run
  // wait for the next one.
  widgets.swap(b.late_updates);
  std::sort(widgets.begin(), widgets.end());
  // Sorted and deduplicated, so each widget updates once in ascending id order: [7 3 7] runs 3
  // then 7.
  widgets.erase(std::unique(widgets.begin(), widgets.end()), widgets.end());
  for (u32 id : widgets) {
    const Widget* w = b.tree.find(id);
    // A widget that died or lost its face since being queued is skipped.
    if (w != nullptr && w->face.header != 0) update_face_view(w->face);
  }
}

bool destroy_face_view(Cell face) {
  const CellRoot keep(face);
  Backend& b = backend();
  const u32 id = face_widget(b.tree, face);
  if (id == 0) return false;
  b.timers.kill_all(id);
  // The font's state is cleared only when this face was the last one in its parent list. The para
  // object is unlinked but never freed.
  if (unlink_from(face, "font")) free_font(*field(face, "font"));
  unlink_from(face, "para");
  Cell* pane = field(face, "pane");
  if (pane != nullptr && type_of(pane) == TYPE_BLOCK) {
    // The pane and its length are read again on each pass because destroying a child runs code
    // that may change the face's cells.
    for (i32 i = 0; i < block::length_from_head(field(face, "pane")); ++i) {
      pane = field(face, "pane");
      const Cell child = *(block::head_cell(pane) + i);
      if (type_of(&child) == TYPE_OBJECT) destroy_face_view(child);
    }
  }
  // The widget is freed only after all its pane's widgets, so children go first.
  b.tree.free(id);
  if (Cell* state = field(face, "state")) *state = constants::none_value;
  return true;
}

}  // namespace zel::gui
