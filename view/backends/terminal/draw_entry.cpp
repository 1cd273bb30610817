// Running draw blocks for faces and images (draw_entry.h).
#include "view/backends/terminal/draw_entry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/string_utf8.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/print_hooks.h"
#include "runtime/stack.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/draw_dialect.h"

namespace zel::gui {
namespace {

// The blocks whose error was printed, by widget and series: a repaint does not print it again.
struct Reported {
  u32 widget;
  u32 series;
};
std::vector<Reported> reported;

// True the first time for a widget and block; forgets the entries of widgets that are gone.
bool first_report(u32 widget, u32 series) {
  std::erase_if(reported,
                [](const Reported& r) { return backend().tree.find(r.widget) == nullptr; });
  for (const Reported& r : reported) {
    if (r.widget == widget && r.series == series) return false;
  }
  reported.push_back({widget, series});
  return true;
}

// Prints the error as the console prints one, through the print hooks, so that an inline
// display steps aside for it.
void print_error(const FiredError& error) {
  const Cell* value = error.value();
  if (value == nullptr) return;
  const Cell word{TYPE_WORD, 0, 0, 0};
  stack::mark_native(&word);
  stack::push(value);
  actions::form_star(-1);
  const std::string text = string_utf8::of(stack::arguments());
  stack::unwind();
  output::call_value_hooks(output::Text{text.data(), text.size(), 1}, true);
}

}  // namespace

void draw_face_block(DrawContext& ctx, Cell cmds) {
  if (type_of(&cmds) != TYPE_BLOCK || block::length_from_head(&cmds) == 0) return;
  draw_begin(ctx);
  Cell* const top = stack::record.top;
  Cell* const arguments = stack::record.arguments;
  stack::Frame* const frames = stack::record.ctop;
  try {
    parse_draw(ctx, cmds, true);
  } catch (const DrawSilenced&) {
  } catch (const FiredError& e) {
    stack::record.top = top;
    stack::record.arguments = arguments;
    stack::record.ctop = frames;
    cycles::reset();
    if (first_report(ctx.widget, cmds.data2)) print_error(e);
  }
}

void draw_on_image(Cell cmds) {
  if (type_of(&cmds) != TYPE_BLOCK || block::length_from_head(&cmds) == 0) return;
  DrawContext ctx;
  draw_begin(ctx);
  try {
    parse_draw(ctx, cmds, false);
  } catch (const DrawSilenced&) {}
}

}  // namespace zel::gui
