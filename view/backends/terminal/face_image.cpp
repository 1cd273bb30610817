// A face's `image` as cells of its widget (kind_handlers.h): the image scaled to the widget's
// width and twice its height, two pixels per cell as the halves of a block character.
#include "datatypes/image.h"
#include "datatypes/image_backend.h"
#include "runtime/roots.h"
#include "view/backends/terminal/backend_state.h"
#include "view/backends/terminal/colours.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/kind_handlers.h"
#include "view/backends/terminal/kind_painters.h"

namespace zel::gui {

void make_image_cells(u32 widget) {
  Backend& b = backend();
  KindData* kind = b.kind_data(widget);
  if (kind == nullptr) return;
  kind->image_cells = {};
  i32 w = 0, h = 0;
  b.tree.size(widget, w, h);
  const Cell* facet = field(b.tree.find(widget)->face, "image");
  if (facet == nullptr || type_of(facet) != TYPE_IMAGE || facet->data2 == 0 || w <= 0 || h <= 0) {
    return;
  }
  Cell image = *facet;
  const CellRoot keep_image(image);
  Cell scaled{};
  image::make_at(&scaled, image::resize(&image, w, 2 * h), w, 2 * h);
  const CellRoot keep_scaled(scaled);
  const image::Pixels* pixels = image::lock_pixels(&scaled);
  if (pixels == nullptr) return;
  std::vector<ScreenCell> cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  image_cells(pixels->data, w, h, colour_depth() == 4, cells);
  image::delete_(&scaled);
  if ((kind = b.kind_data(widget)) != nullptr) kind->image_cells = std::move(cells);
}

}  // namespace zel::gui
