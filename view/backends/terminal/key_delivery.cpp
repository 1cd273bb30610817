// Key delivery (key_delivery.h).
#include "view/backends/terminal/key_delivery.h"

#include "datatypes/event.h"
#include "view/backends/terminal/terminal_input.h"

namespace zel::gui {
namespace {

bool deliverable(WidgetTree& tree, u32 widget) {
  const Widget* w = tree.find(widget);
  return w != nullptr && (w->flags & kWidgetDisabled) == 0;
}

}  // namespace

void send_key_event(WidgetTree& tree, KeySink& sink, u32 widget, i32 key, i32 special) {
  // Widget 0 means the focused widget.
  const u32 target = widget != 0 ? widget : tree.focused();
  if (!deliverable(tree, target)) return;
  u32 flags = 0;
  if (special == kSpecialBackTab) {
    key = 9;
    flags = kFlagShift;
  } else if (special != 0) {
    key = special;
    flags = event::kSpecialKeyFlag;
  }
  // No key and no special code sends nothing.
  if (key == 0) return;
  const DeliveryScope delivery(tree);
  // Each face call is checked again with deliverable, since an actor may free or disable the
  // target; a nonzero answer stops the chain before the widget's handler.
  if (sink.face(kEventKeyDown, target, key, flags) != 0 || !deliverable(tree, target)) return;
  if (sink.face(kEventKey, target, key, flags) != 0 || !deliverable(tree, target)) return;
  sink.handler(kEventKey, target, key);
}

}  // namespace zel::gui
