// The process-wide text-UI backend and its collector marker.
#include "view/backends/terminal/backend_state.h"

#include "runtime/collector.h"
#include "view/backends/terminal/console_modes.h"

namespace zel::gui {

namespace {

// The constructor registers this marker with the collector; marking each widget's face and each
// kind record's ui_text keeps them alive while their widget exists.
void mark_widget_faces() {
  Backend& b = backend();
  b.tree.for_each_widget([](Widget& w) { collector::mark_block(&w.face, &w.face + 1); });
  for (auto& [id, data] : b.kinds) collector::mark_block(&data.ui_text, &data.ui_text + 1);
}

}  // namespace

Backend::Backend()
    : screen(tree, [](std::string_view bytes) { write(bytes.data(), bytes.size()); }) {
  // Freeing a widget drops its timers and its kind record, so kind_data never finds data left from
  // a dead id.
  tree.on_free = [this](u32 id) {
    timers.kill_all(id);
    kinds.erase(id);
  };
  tree.set_events(&sinks);
  collector::register_(&mark_widget_faces);
}

// The tree lookup comes first, so the map's operator[] makes a record only for a live widget.
KindData* Backend::kind_data(u32 widget) {
  if (tree.find(widget) == nullptr) return nullptr;
  return &kinds[widget];
}

void Backend::reset() {
  tree.reset();
  timers.clear();
  kinds.clear();
  late_updates.clear();
  pointer.reset();
}

Backend& backend() {
  static Backend state;
  return state;
}

}  // namespace zel::gui
