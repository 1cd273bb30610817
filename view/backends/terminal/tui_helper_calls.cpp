// Calls from the widget kinds into the text-UI helpers written in script (kind_handlers.h).
#include "datatypes/constants.h"
#include "datatypes/system_fields.h"
#include "evaluator/callbacks.h"
#include "runtime/roots.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/kind_handlers.h"

namespace zel::gui {

// Looks up `name` in the global `TUI-helpers` object and calls it with the widget's face as its
// only argument. It answers none when the widget is not live, the helpers are absent, or the entry
// is missing or not a function.
Cell call_tui_helper(const char* name, u32 widget) {
  const Widget* w = backend().tree.find(widget);
  const Cell* helpers = system_fields::global("TUI-helpers");
  if (w == nullptr || helpers == nullptr) return constants::none_value;
  const Cell* found = field(*helpers, name);
  if (found == nullptr || type_of(found) != TYPE_FUNCTION) return constants::none_value;
  // The call gets the addresses of these local copies, each held by a CellRoot for the call's
  // length, not addresses inside the widget record or the helper object.
  Cell face = w->face;
  Cell function = *found;
  const CellRoot keep_face(face);
  const CellRoot keep_function(function);
  return callbacks::call(&function, name, {&face}, 0);
}

}  // namespace zel::gui
