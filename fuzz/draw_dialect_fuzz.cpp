// Fuzz target for the Draw dialect painting into cells: the first four bytes place the widget
// and its visible rectangle on a 24 x 12 grid (partly off the grid included), the rest is Zel
// text loaded as the draw block. Errors of the dialect and of the loading are the normal
// answers; a crash, a hang or a sanitizer report (a cell written outside the grid's exactly
// sized buffer among them) is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "datatypes/binary.h"
#include "evaluator/callbacks.h"
#include "fuzz/booted_zel.h"
#include "runtime/fire.h"
#include "view/backends/terminal/draw_dialect.h"

namespace {

using namespace zel;

constexpr const char* kDriver = R"(
fuzz-draw: func [bytes] [any [attempt [transcode to string! bytes] copy []]]
)";

constexpr i32 kWidth = 24, kHeight = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Cell driver = fuzz::boot_with(kDriver, "fuzz-draw");
  if (size < 4 || size > 1 << 12) return 0;
  Cell* const top = stack::record.top;
  Cell* input = stack::alloc_slot();
  binary::make_at(input, static_cast<i32>(size - 4));
  SeriesBuffer* buffer = memory::series_of(input->data2);
  for (std::size_t i = 4; i < size; ++i) arena::at(buffer->offset)[i - 4] = data[i];
  buffer->tail = buffer->offset + static_cast<u32>(size - 4);
  Cell* cmds = stack::alloc_slot();
  *cmds = callbacks::call(&driver, "fuzz-driver", {input}, 0);

  gui::CellGrid grid;
  grid.resize(kWidth, kHeight);
  gui::DrawContext ctx;
  ctx.grid = &grid;
  ctx.x = static_cast<std::int8_t>(data[0]) / 4;
  ctx.y = static_cast<std::int8_t>(data[1]) / 8;
  ctx.clip = {std::max(ctx.x, 0), std::max(ctx.y, 0), data[2] % (kWidth + 4),
              data[3] % (kHeight + 4)};
  stack::Frame* const ctop = stack::record.ctop;
  Cell* const arguments = stack::record.arguments;
  try {
    gui::draw_begin(ctx);
    gui::parse_draw(ctx, *cmds, true);
  } catch (const FiredError&) {
  } catch (const gui::DrawSilenced&) {}
  stack::record.top = top;
  stack::record.ctop = ctop;
  stack::record.arguments = arguments;
  return 0;
}
