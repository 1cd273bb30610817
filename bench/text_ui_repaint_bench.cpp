// One text-UI repaint of an 80x24 window: painting text rows of varied colours (and a window of
// true-colour image cells) into the cell grid, then encoding it, as a full rewrite and after a
// one-cell change (the diff). Time per repaint.
#include <benchmark/benchmark.h>

#include <string>

#include "view/backends/terminal/ansi_encoder.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/text_painter.h"

namespace zel::gui {
namespace {

constexpr i32 kWidth = 80, kHeight = 24;

// Each row a line of text in its own palette colour, every other row on a coloured background.
void paint_text_window(CellGrid& grid) {
  grid.clear();
  static const std::u32string line =
      U"The quick brown fox jumps over the lazy dog, 0123456789 \x1b[1mbold\x1b[0m and more text";
  for (i32 y = 0; y < kHeight; ++y) {
    const u32 bg = y % 2 ? kPaletteColour | static_cast<u32>(17 + y) : kDefaultColour;
    fill_rect(grid, {0, y, kWidth, y + 1}, bg);
    const TextStyle style{kStyleEscapes, 0, kPaletteColour | static_cast<u32>(100 + 3 * y), bg};
    paint_text(grid, TextSource{nullptr, line, {}}, 0, y, {0, y, kWidth, y + 1}, style);
  }
}

// Half-block image cells, each of its own true colours.
void paint_image_window(CellGrid& grid) {
  for (i32 y = 0; y < kHeight; ++y) {
    for (i32 x = 0; x < kWidth; ++x) {
      const u32 top = static_cast<u32>(x * 3) << 16 | static_cast<u32>(y * 10) << 8 | 40;
      grid.at(x, y) = {0x2584, kTrueColour | top, kTrueColour | (top ^ 0x00FFFF), 0};
    }
  }
}

template <void (*Paint)(CellGrid&)>
void BM_FullRepaint(benchmark::State& state) {
  CellGrid grid;
  grid.resize(kWidth, kHeight);
  AnsiEncoder encoder;
  std::string out;
  for (auto _ : state) {
    Paint(grid);
    out.clear();
    encoder.invalidate();
    encoder.encode(grid, true, {}, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

template <void (*Paint)(CellGrid&)>
void BM_OneCellChanged(benchmark::State& state) {
  CellGrid grid;
  grid.resize(kWidth, kHeight);
  AnsiEncoder encoder;
  std::string out;
  Paint(grid);
  encoder.encode(grid, true, {}, out);
  u32 n = 0;
  for (auto _ : state) {
    Paint(grid);
    grid.at(40, 12).code = 'A' + (++n % 26);
    out.clear();
    encoder.encode(grid, true, {}, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

BENCHMARK(BM_FullRepaint<paint_text_window>)->Name("text_window/full");
BENCHMARK(BM_OneCellChanged<paint_text_window>)->Name("text_window/one_cell");
BENCHMARK(BM_FullRepaint<paint_image_window>)->Name("image_window/full");
BENCHMARK(BM_OneCellChanged<paint_image_window>)->Name("image_window/one_cell");

}  // namespace
}  // namespace zel::gui
