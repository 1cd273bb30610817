// The Draw dialect's keyword symbols (draw_words.h).
#include "view/backends/terminal/draw_words.h"

#include <cstring>

#include "runtime/symbols.h"

namespace zel::gui::draw_words {
namespace {

// Each name's index must equal its Word enumerator's value; `of` and `id` depend on the two lists
// staying aligned.
constexpr const char* kNames[count] = {
    "line",          "line-width",   "box",      "triangle",     "pen",     "fill-pen", "polygon",
    "circle",        "anti-alias",   "font",     "text",         "ellipse", "arc",      "curve",
    "spline",        "line-join",    "line-cap", "line-pattern", "matrix",  "append",   "prepend",
    "invert-matrix", "reset-matrix", "push",     "clip",         "crop",    "replace",  "intersect",
    "union",         "xor",          "exclude",  "complement",   "rotate",  "scale",    "translate",
    "skew",          "transform",    "shape",    "curv",         "hline",   "vline",    "move",
    "qcurv",         "qcurve",       "sweep",    "large",        "close",   "off",      "closed",
    "miter",         "miter-bevel",  "round",    "bevel",        "square",  "flat",     "border",
    "repeat",        "reflect",      "linear",   "radial",       "diamond", "pattern",  "bitmap",
    "pad",           "tile",         "flip-x",   "flip-y",       "flip-xy", "clamp",    "shadow",
    "inset",         "image"};

// Each id is 0 until build fills it.
i32 ids[count] = {};

}  // namespace

void build() {
  for (int w = 0; w < count; ++w) {
    const char* name = kNames[w];
    // Storing the resolved symbol means a case variant of a keyword compares equal to it.
    ids[w] = symbol_table::resolve(symbol_table::make(name, static_cast<i32>(std::strlen(name))));
  }
}

i32 id(Word w) { return ids[w]; }

Word of(const Cell* word) {
  // The word's symbol is resolved the same way before the linear scan over all count ids.
  const i32 symbol = symbol_table::resolve(static_cast<i32>(word->data2));
  for (int w = 0; w < count; ++w) {
    if (ids[w] == symbol) return static_cast<Word>(w);
  }
  // count is the "not a keyword" answer.
  return count;
}

}  // namespace zel::gui::draw_words
