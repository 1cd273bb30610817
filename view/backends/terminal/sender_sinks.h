// The loop's senders as the routing modules see them: keys (key_delivery.h), pointer reports
// (pointer_routing.h) and focus changes (widget_tree.h) all reach the widget kinds and the
// face's actors through the senders of event_senders.h.
#pragma once
#include "view/backends/terminal/key_delivery.h"
#include "view/backends/terminal/pointer_routing.h"
#include "view/backends/terminal/widget_tree.h"

namespace zel::gui {

class SenderSinks final : public KeySink, public PointerSink, public WidgetEvents {
 public:
  i32 face(i32 type, u32 widget, i32 key, u32 flags) override;
  void handler(i32 type, u32 widget, i32 key) override;
  i32 mouse(i32 type, u32 widget, float x, float y, u32 flags) override;
  i32 wheel(u32 widget, float x, float y, float delta, u32 flags) override;
  void focus_event(u32 widget, i32 type) override;
};

}  // namespace zel::gui
