// The terminal backend's routines for drawing and rich text: the Draw vocabulary made at boot,
// `draw-image` (the block checked, the image's owners told of a change of the whole image),
// `draw-face` (faces are drawn only through their `draw` facet at repaint time, so it only
// checks the face's flags) and `text-box-metrics` for rich-text faces.
#include "boot/routines/routine_tables.h"
#include "datatypes/constants.h"
#include "datatypes/image.h"
#include "datatypes/series_owner.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "view/backends/terminal/draw_entry.h"
#include "view/backends/terminal/draw_words.h"
#include "view/backends/terminal/face_flags.h"
#include "view/backends/terminal/facet_readers.h"
#include "view/backends/terminal/keyword_names.h"
#include "view/backends/terminal/text_box.h"

namespace zel::routines {

namespace {

constexpr int kFaceType = detail::script("face-type");

void draw_vocabulary() {
  gui::draw_words::build();
  stack::set_last(&constants::unset_value);
}

// Arguments: the image, the block.
void draw_image() {
  Cell* args = stack::arguments();
  Cell image = args[0];
  const Cell cmds = args[1];
  const CellRoot keep(image);
  if (image::width_of(&image) > 0 && image::height_of(&image) > 0) {
    gui::draw_on_image(cmds);
    owner::check(&image, owner::Event::poke, &constants::none_value, -1, -1);
  }
  stack::set_last(&constants::unset_value);
}

// Arguments: the face, the block.
void draw_face() {
  const Cell face = stack::arguments()[0];
  if (const Cell* flags = gui::field(face, "flags")) {
    const Cell value = *flags;
    gui::get_flags(&value);
  }
  stack::set_last(&constants::unset_value);
}

// Arguments: the face, the metric's argument, its type.
void text_box_metrics() {
  Cell* args = stack::arguments();
  const Cell face = args[0];
  const Cell arg = args[1];
  const i32 type = static_cast<i32>(args[2].data2);
  const Cell* kind = gui::field(face, "type");
  if (kind == nullptr || type_of(kind) != TYPE_WORD || !gui::word_named_q(kind, "rich-text")) {
    const Cell bad = kind != nullptr ? *kind : constants::none_value;
    fire(ErrorCategory::script, kFaceType, &bad);
  }
  const Cell* text = gui::field(face, "text");
  Cell result = constants::none_value;
  if (text != nullptr && type_of(text) == TYPE_STRING)
    gui::text_box_metric(face, arg, type, &result);
  stack::set_last(&result);
}

constexpr Entry kDraw[] = {
    {"draw-vocabulary", &draw_vocabulary},
    {"draw-image", &draw_image},
    {"draw-face", &draw_face},
    {"text-box-metrics", &text_box_metrics},
};

}  // namespace

std::span<const Entry> draw_table() { return kDraw; }

}  // namespace zel::routines
