// The field kind (kind_handlers.h): a one-row text editor over the face's own `text` string,
// edited in place. The caret starts after the part of the text that fits; the terminal cursor
// sits on it while the field has the focus. A password field paints every character masked and
// no escape sequence. Each key that changes the text sends `change` to the face, so that the
// face's `data` follows its text.
#include "datatypes/string.h"
#include "runtime/memory.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/event_types.h"
#include "view/backends/terminal/face_painter.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/kind_handlers.h"

namespace zel::gui {
namespace {

// The face's text string; looked up at each access, since growing it or any script code may
// move the face's values.
class FaceText final : public FieldText {
 public:
  explicit FaceText(u32 widget) : widget_(widget) {}
  i32 size() const override {
    Cell* t = text();
    return t != nullptr ? string::length_from_head(t) : 0;
  }
  u32 at(i32 index) const override {
    const Cell* t = text();
    if (t == nullptr) return 0;
    return string::char_at(t, static_cast<i32>(t->data1) + index);
  }
  void insert(i32 index, u32 code_point) override {
    const Cell* t = text();
    if (t == nullptr) return;
    string::insert_char(memory::buffer_of(t->data2), static_cast<i32>(t->data1) + index,
                        code_point);
  }
  void remove(i32 index) override {
    Cell* t = text();
    if (t == nullptr) return;
    string::remove_char_at(t, static_cast<i32>(t->data1) + index);
  }

 private:
  Cell* text() const {
    const Widget* w = backend().tree.find(widget_);
    Cell* t = w != nullptr ? field(w->face, "text") : nullptr;
    return t != nullptr && type_of(t) == TYPE_STRING ? t : nullptr;
  }
  u32 widget_;
};

// The face's text as it is now: its string, position and length (all 0 for no string).
FieldSeen seen_text(u32 widget) {
  const Widget* w = backend().tree.find(widget);
  Cell* t = w != nullptr ? field(w->face, "text") : nullptr;
  if (t == nullptr || type_of(t) != TYPE_STRING) return {};
  return {t->data2, static_cast<i32>(t->data1), string::length_from_head(t)};
}

// The caret's column and the text's width follow the field's own edits; when script code has
// changed the text since, they are measured again, so that the width limit and the cursor
// count the text as it is.
void sync_field(u32 widget, KindData& data, i32 width) {
  const FieldSeen now = seen_text(widget);
  if (now == data.field_seen) return;
  data.field = field_sync(FaceText(widget), data.field.caret_index, width);
  data.field_seen = now;
}

// A face whose text is no string gets a new empty one before its first edit.
void ensure_text(u32 widget) {
  const Widget* w = backend().tree.find(widget);
  const Cell* text = w != nullptr ? field(w->face, "text") : nullptr;
  if (text == nullptr || type_of(text) == TYPE_STRING) return;
  Cell made{};
  string::make_at(&made, 10);
  w = backend().tree.find(widget);
  if (Cell* slot = w != nullptr ? field(w->face, "text") : nullptr) *slot = made;
}

}  // namespace

void setup_field(u32 widget) {
  Backend& b = backend();
  KindData* data = b.kind_data(widget);
  if (data == nullptr) return;
  i32 w = 0, h = 0;
  b.tree.size(widget, w, h);
  data->field = field_start(FaceText(widget), w);
  data->field_seen = seen_text(widget);
}

void render_field(u32 widget, i32 x, i32 y) {
  Backend& b = backend();
  Widget* w = b.tree.find(widget);
  if (w == nullptr) return;
  w->box.y2 = w->box.y1 + 1;
  const bool password = (w->flags & kWidgetPassword) != 0;
  render_text(x, y, widget, password ? kAttrMasked : kStyleEscapes);
  KindData* data = b.kind_data(widget);
  if (data != nullptr && b.tree.focused() == widget) {
    i32 width = 0, height = 0;
    b.tree.size(widget, width, height);
    sync_field(widget, *data, width);
    b.screen.caret.column = x + data->field.caret_column;
    b.screen.caret.row = y;
  }
}

void edit_field(u32 widget, i32 type, const EventRecord& record) {
  ensure_text(widget);
  Backend& b = backend();
  KindData* data = b.kind_data(widget);
  if (data == nullptr) return;
  i32 w = 0, h = 0;
  b.tree.size(widget, w, h);
  sync_field(widget, *data, w);
  FaceText text(widget);
  const FieldOutcome outcome = field_event(data->field, text, type, record.value, record.x, w);
  data->field_seen = seen_text(widget);
  if (outcome.dirty) b.screen.mark_dirty(widget);
  if (outcome.changed) send_face_event(kEventChange, widget, 0);
}

}  // namespace zel::gui
