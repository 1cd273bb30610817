// The widget kinds' dispatch (widget_kinds.h): which face types have a kind, what each kind's
// set-up, update, render and event handler are, and the small kinds handled here (window, base,
// progress, text list, check and radio updates). Field, list, toggle, rich-text and group-box
// details live in their own files (kind_handlers.h).
#include "view/backends/terminal/widget_kinds.h"

#include <string_view>

#include "datatypes/block.h"
#include "datatypes/word.h"
#include "runtime/roots.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/face_painter.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/keyword_names.h"
#include "view/backends/terminal/kind_handlers.h"
#include "view/backends/terminal/widget_handles.h"

namespace zel::gui {
namespace {

struct KindName {
  std::string_view word;
  WidgetKind kind;
};

constexpr KindName kKinds[] = {
    {"window", WidgetKind::window},       {"base", WidgetKind::base},
    {"field", WidgetKind::field},         {"button", WidgetKind::button},
    {"progress", WidgetKind::progress},   {"text-list", WidgetKind::text_list},
    {"rich-text", WidgetKind::rich_text}, {"group-box", WidgetKind::group_box},
    {"check", WidgetKind::check},         {"radio", WidgetKind::radio},
};

// A base's `caret` option: the base becomes a caret marker and the face named by it (when it
// has a widget) shows the caret, placed at (x, y) while that widget has the focus. Options that
// are no block of key/value pairs, and values that are no face, are passed over.
void caret_scan(u32 base, i32 x, i32 y) {
  Backend& b = backend();
  Widget* w = b.tree.find(base);
  if (w == nullptr) return;
  Cell* options = field(w->face, "options");
  if (options == nullptr || type_of(options) != TYPE_BLOCK) return;
  const i32 n = block::length_from_head(options);
  if (n % 2 != 0) return;
  for (i32 i = 0; i < n; i += 2) {
    const Cell* key = block::head_cell(options) + i;
    if (!word::any_word_q(type_of(key)) || !word_named_q(key, "caret")) continue;
    w->flags |= kWidgetCaretMarker;
    const Cell value = *(key + 1);
    if (type_of(&value) != TYPE_OBJECT) continue;
    Widget* target = b.tree.find(face_widget(b.tree, value));
    if (target == nullptr) continue;
    target->flags |= kWidgetCaret;
    if (b.tree.focused() == target->id) b.screen.caret = CaretPlace{false, x, y};
    w = b.tree.find(base);
    options = field(w->face, "options");
  }
}

void setup_base(u32 widget) {
  caret_scan(widget, 0, 0);
  WidgetTree& tree = backend().tree;
  const Widget* w = tree.find(widget);
  if (w == nullptr || (w->flags & kWidgetCaret) == 0) return;
  if (WindowRecord* r = tree.window_record(tree.window_of(w->parent))) ++r->caret_count;
}

// The text a check box or radio button paints in place of its face text.
void update_mark(u32 widget, const char* helper) {
  Cell mark = call_tui_helper(helper, widget);
  if (type_of(&mark) != TYPE_STRING) return;
  if (KindData* data = backend().kind_data(widget)) data->ui_text = mark;
}

u32 focus_reverse(const Widget& w) { return (w.flags & kWidgetFocused) != 0 ? kAttrReverse : 0; }

}  // namespace

WidgetKind kind_of_type(const Cell* type) {
  if (type == nullptr || !word::any_word_q(type_of(type))) return WidgetKind::other;
  for (const KindName& k : kKinds) {
    if (word_named_q(type, k.word)) return k.kind;
  }
  return WidgetKind::other;
}

u32 kind_flags(WidgetKind kind) { return kind == WidgetKind::field ? kWidgetCaret : 0; }

void setup_kind(u32 widget) {
  Backend& b = backend();
  const Widget* w = b.tree.find(widget);
  if (w == nullptr) return;
  switch (w->kind) {
    case WidgetKind::window:
      if ((w->flags & kWidgetFullscreen) != 0) b.screen.full_screen_requested = true;
      break;
    case WidgetKind::base: setup_base(widget); break;
    case WidgetKind::field: setup_field(widget); break;
    case WidgetKind::progress:
    case WidgetKind::text_list:
    case WidgetKind::rich_text:
    case WidgetKind::check:
    case WidgetKind::radio: update_kind(widget); break;
    default: break;
  }
}

void update_kind(u32 widget) {
  const Widget* w = backend().tree.find(widget);
  if (w == nullptr) return;
  switch (w->kind) {
    case WidgetKind::progress: call_tui_helper("make-progress-ui", widget); break;
    case WidgetKind::text_list: call_tui_helper("make-text-list-ui", widget); break;
    case WidgetKind::rich_text: update_rich_text(widget); break;
    case WidgetKind::check: update_mark(widget, "make-checkbox-ui"); break;
    case WidgetKind::radio: update_mark(widget, "make-radio-ui"); break;
    default: break;
  }
}

i32 kind_event(u32 widget, i32 type, const EventRecord& record) {
  const Widget* w = backend().tree.find(widget);
  if (w == nullptr) return 0;
  switch (w->kind) {
    case WidgetKind::field: edit_field(widget, type, record); break;
    case WidgetKind::button: button_event(widget, type, record); break;
    case WidgetKind::text_list: text_list_event(widget, type, record); break;
    case WidgetKind::check: check_event(widget, type, record); break;
    case WidgetKind::radio: radio_event(widget, type, record); break;
    default: break;
  }
  return 0;
}

void render_widget(u32 widget, i32 x, i32 y) {
  const Widget* w = backend().tree.find(widget);
  if (w == nullptr) return;
  switch (w->kind) {
    case WidgetKind::window: break;
    case WidgetKind::base:
      if ((w->flags & kWidgetCaretMarker) != 0) {
        caret_scan(widget, x, y);
      } else {
        render_text(x, y, widget, kStyleEscapes);
      }
      break;
    case WidgetKind::field: render_field(widget, x, y); break;
    case WidgetKind::button: render_text(x, y, widget, kStyleEscapes | focus_reverse(*w)); break;
    case WidgetKind::progress:
    case WidgetKind::rich_text: render_text(x, y, widget, 0); break;
    case WidgetKind::group_box: render_group_box(widget, x, y); break;
    case WidgetKind::check:
    case WidgetKind::radio:
      render_text(x, y, widget, kStyleEscapes | kStyleNoFaceText | focus_reverse(*w));
      break;
    default: render_text(x, y, widget, kStyleEscapes); break;
  }
}

}  // namespace zel::gui
