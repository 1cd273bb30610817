// The two ways into the Draw dialect: a face's `draw` facet run by the face painter at every
// repaint, and a draw block run on an image (`draw-image`).
//
// A face's block runs under the painter's own catch: an error is printed once per widget and
// block (not at every repaint), the rest of the block is skipped and the window goes on; set-
// words set their word quietly, so no change handler runs in the middle of painting. On an
// image nothing is painted (the backend keeps no raster), set-words set as usual and an error
// is raised to the script. With `system/view/silent?` on, a bad value just stops either run.
#pragma once
#include "runtime/cell.h"
#include "view/backends/terminal/draw_primitives.h"

namespace zel::gui {

// Runs the block with the context the painter filled (grid, widget, origin, clip, flags).
void draw_face_block(DrawContext& ctx, Cell cmds);
// Checks the block as drawn on an image; raises its errors.
void draw_on_image(Cell cmds);

}  // namespace zel::gui
