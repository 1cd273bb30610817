// Faces realised as widgets: making a face's widget, applying the facets a face's changed mask
// names, reacting to a series change of a facet, and destroying a face's widgets. The platform
// routines (platform_operations.cpp) and the end of the outermost event loop call these.
//
// Invariants: every face lookup goes through the checking lookup (widget_handles.h); a
// widget's `children` follow its face's `pane` order after each make and update.
#pragma once
#include "runtime/cell.h"

namespace zel::gui {

// Makes the face's widget under the parent widget (0: a window shown on its own) and answers
// its id. Raises invalid-arg for an unknown flag word, invalid-facet-type for a bad rate.
u32 make_face_view(Cell face, u32 parent);
// Applies the facets the face's changed mask names, runs the kind's update with auto-sync off,
// marks the window for repainting and clears the mask. Nothing for a face without a widget.
void update_face_view(Cell face);
// Runs update_face_view for each widget still alive whose update was put off (Backend's
// late_updates), once each.
void run_late_updates();
// Destroys the face's widget and those of its pane, children first; each face's state becomes
// none. Answers whether the face had a widget.
bool destroy_face_view(Cell face);

}  // namespace zel::gui
