// The platform object's widget operations and the text-UI helpers' widget routines: each checks
// its arguments, finds the widgets of the faces and handles it is given (the checking lookup:
// a copied or stale handle finds nothing) and calls the backend (face_views.h, the widget
// tree, the screen). The routines that do nothing in a terminal still keep their slots, so the
// View engine finds the platform object complete.
#include <climits>

#include "boot/routines/routine_tables.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/handle.h"
#include "datatypes/integer.h"
#include "datatypes/ownership.h"
#include "datatypes/point.h"
#include "datatypes/registry.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/face_views.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/keyword_names.h"
#include "view/backends/terminal/text_measure.h"
#include "view/backends/terminal/widget_handles.h"

namespace zel::routines {

namespace {

using gui::backend;

void answer_none() { stack::set_last(&constants::none_value); }
void answer(bool v) { stack::set_last(v ? &constants::true_value : &constants::false_value); }

[[noreturn]] void invalid_type(const Cell* value) {
  const Cell t = datatype::value(type_of(value));
  fire(ErrorCategory::script, script_error::invalid_type, &t);
}

// The live widget a window-class handle names, else 0.
u32 handle_widget(const Cell* h) {
  if (type_of(h) != TYPE_HANDLE || static_cast<i32>(h->data1) != handle::window) return 0;
  return backend().tree.find(h->data2) != nullptr ? h->data2 : 0;
}

bool face_type_q(const Cell& face, std::string_view type) {
  const Cell* t = gui::field(face, "type");
  return t != nullptr && type_of(t) == TYPE_WORD && gui::word_named_q(t, type);
}

// Arguments: the face, the parent's handle (null for a window shown on its own).
void make_view() {
  const Cell face = stack::arguments()[0];
  const u32 parent = handle_widget(&stack::arguments()[1]);
  const u32 id = gui::make_face_view(face, parent);
  gui::make_widget_handle(stack::arguments(), id);
}

// Argument: a face, or a block of faces (each checked before any is updated).
void update_view() {
  Cell value = stack::arguments()[0];
  const CellRoot keep(value);
  if (type_of(&value) == TYPE_OBJECT) {
    if (!face_type_q(value, "screen")) gui::update_face_view(value);
    return answer_none();
  }
  if (type_of(&value) != TYPE_BLOCK) invalid_type(&value);
  const i32 n = block::length_from_head(&value);
  for (i32 i = 0; i < n; ++i) {
    const Cell* face = block::head_cell(&value) + i;
    if (type_of(face) != TYPE_OBJECT) invalid_type(face);
  }
  for (i32 i = 0; i < n && i < block::length_from_head(&value); ++i) {
    const Cell face = *(block::head_cell(&value) + i);
    const Cell* state = gui::field(face, "state");
    if (type_of(&face) == TYPE_OBJECT && state != nullptr && type_of(state) == TYPE_BLOCK) {
      gui::update_face_view(face);
    }
  }
  answer_none();
}

// A series change of a text list's `data` (remove, take, clear, move) keeps the first visible
// item and the selection inside what is left; the list's length counts from its head.
void fit_text_list(u32 widget, const Cell& value, i32 index, i32 part) {
  Cell whole = value;
  whole.data1 = 0;
  const i32 count = block::length_from_head(&whole);
  gui::KindData* data = backend().kind_data(widget);
  if (data->top > index) data->top = index;
  if (index == 0 && part >= count) data->top = 0;
  const gui::Widget* w = backend().tree.find(widget);
  Cell* selected = gui::field(w->face, "selected");
  const i32 most = count - part > 0 ? count - part : 0;
  if (selected != nullptr && type_of(selected) == TYPE_INTEGER && integer::get(selected) > most) {
    integer::make_at(selected, most);
  }
}

bool action_q(const Cell* action, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (gui::word_named_q(action, name)) return true;
  }
  return false;
}

// Arguments: owner, word, value, action, new, index, part.
void on_change_facet() {
  Cell* args = stack::arguments();
  Cell owner = args[0];
  const CellRoot keep(owner);
  const Cell* word = &args[1];
  if (!gui::word_named_q(word, "data")) {
    gui::update_face_view(owner);
    return answer_none();
  }
  const u32 widget = gui::face_widget(backend().tree, owner);
  if (widget == 0) return answer_none();
  const i32 index = integer::get(&args[5]);
  const i32 part = integer::get(&args[6]);
  if (face_type_q(owner, "text-list")) {
    if (type_of(&args[2]) == TYPE_BLOCK &&
        action_q(&args[3], {"remove", "take", "clear", "move"})) {
      fit_text_list(widget, args[2], index, part);
    }
    // Told before the items go, with no word after: the list's text is made again at the next
    // repaint, from what is left.
    if (action_q(&args[3], {"remove", "take", "clear"})) {
      backend().late_updates.push_back(widget);
      return answer_none();
    }
  } else if ((face_type_q(owner, "drop-list") || face_type_q(owner, "drop-down")) && part == 0) {
    return answer_none();
  }
  gui::update_face_view(owner);
  answer_none();
}

// Arguments: the face, whether a blocking event loop waits on it. When the active window goes,
// the last one left is activated and repainted whole.
void destroy_view() {
  const Cell face = stack::arguments()[0];
  const bool waited_on = stack::arguments()[1].data1 != 0;
  gui::Backend& b = backend();
  const u32 active = b.tree.active_window_widget();
  gui::destroy_face_view(face);
  if (waited_on && b.post_quit != nullptr) b.post_quit();
  if (b.tree.windows().empty()) return answer_none();
  if (b.tree.active_window_widget() != active) b.screen.invalidate();
  b.screen.mark_dirty(0);
  answer_none();
}

// Arguments: the face, the text (a string, or none for the face's own).
void size_text() {
  Cell* args = stack::arguments();
  const Cell* text = &args[1];
  if (type_of(text) == TYPE_NONE) {
    text = gui::field(args[0], "text");
  } else if (type_of(text) != TYPE_STRING) {
    invalid_type(text);
  }
  if (text == nullptr || type_of(text) != TYPE_STRING) return answer_none();
  const gui::TextExtent e = gui::text_extent(text, INT_MAX);
  Cell size{};
  point2D::make_at(&size, static_cast<float>(e.width), static_cast<float>(e.lines));
  stack::set_last(&size);
}

void redraw() {
  const u32 widget = gui::face_widget(backend().tree, stack::arguments()[0]);
  if (widget != 0) backend().screen.mark_dirty(widget);
  answer_none();
}

void refresh_window() {
  const u32 widget = handle_widget(stack::arguments());
  if (widget != 0) backend().screen.mark_dirty(widget);
  answer_none();
}

// A window that is not the active one becomes it and is repainted whole: the terminal shows
// another window's picture. Showing the active window again only repaints it, so that a `show`
// of a window does not move its focus back and forth.
void show_window() {
  gui::Backend& b = backend();
  const u32 widget = handle_widget(stack::arguments());
  const gui::Widget* w = b.tree.find(widget);
  if (w != nullptr && w->kind == gui::WidgetKind::window) {
    if (b.tree.active_window_widget() != widget) {
      b.tree.activate(widget);
      b.screen.invalidate();
    }
    b.screen.mark_dirty(widget);
  }
  answer_none();
}

// Arguments: the font, the index of the font facet that changed. Facets that change how text
// is drawn drop the font's state; the text UI makes no font.
void update_font() {
  const i32 facet = integer::get(&stack::arguments()[1]);
  if (facet == 0 || facet == 1 || facet == 2 || facet == 3 || facet == 5) {
    gui::free_font(stack::arguments()[0]);
  }
  answer_none();
}

void update_para() {
  gui::update_para(stack::arguments()[0]);
  answer_none();
}

void detach_image() {
  ownership::unbind(stack::arguments());
  answer_none();
}

// update-text, update-scroller, set-dark-mode, toggle-GPU: nothing to do in a terminal.
void nothing() { answer_none(); }

void support_dark_mode_q() { answer(false); }

// Arguments: the font, the selection, mono?. There is no font dialog: the font, already in the
// result slot, is the answer.
void request_font() {}

void focused_q() {
  const u32 widget = gui::face_widget(backend().tree, stack::arguments()[0]);
  answer(widget != 0 && backend().tree.focused() == widget);
}

// A text list's first visible item; 0 for any other widget or none.
void widget_data() {
  const u32 widget = gui::face_widget(backend().tree, stack::arguments()[0]);
  const gui::Widget* w = backend().tree.find(widget);
  const gui::KindData* data = backend().kind_data(widget);
  integer::box(w != nullptr && w->kind == gui::WidgetKind::text_list ? data->top : 0);
}

// Arguments: the face, the string its widget paints before the face's text.
void set_face_ui() {
  const u32 widget = gui::face_widget(backend().tree, stack::arguments()[0]);
  if (gui::KindData* data = backend().kind_data(widget)) data->ui_text = stack::arguments()[1];
  answer_none();
}

constexpr Entry kPlatformOperations[] = {
    {"make-view", &make_view},
    {"update-view", &update_view},
    {"on-change-facet", &on_change_facet},
    {"destroy-view", &destroy_view},
    {"size-text", &size_text},
    {"redraw", &redraw},
    {"refresh-window", &refresh_window},
    {"show-window", &show_window},
    {"update-font", &update_font},
    {"update-para", &update_para},
    {"detach-image", &detach_image},
    {"do-nothing", &nothing},
    {"support-dark-mode?", &support_dark_mode_q},
    {"request-font", &request_font},
    {"focused?", &focused_q},
    {"widget-data", &widget_data},
    {"set-face-ui", &set_face_ui},
};

}  // namespace

std::span<const Entry> platform_operations_table() { return kPlatformOperations; }

}  // namespace zel::routines
