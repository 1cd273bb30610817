// The registration order of the core datatypes.
#include "datatypes/core_types.h"

#include "datatypes/actions.h"
#include "datatypes/binary.h"
#include "datatypes/bitset.h"
#include "datatypes/block_mold.h"
#include "datatypes/char.h"
#include "datatypes/context.h"
#include "datatypes/date.h"
#include "datatypes/email.h"
#include "datatypes/error.h"
#include "datatypes/event.h"
#include "datatypes/file.h"
#include "datatypes/float.h"
#include "datatypes/function.h"
#include "datatypes/handle.h"
#include "datatypes/hash.h"
#include "datatypes/image.h"
#include "datatypes/integer.h"
#include "datatypes/issue.h"
#include "datatypes/logic.h"
#include "datatypes/map.h"
#include "datatypes/money.h"
#include "datatypes/native.h"
#include "datatypes/object.h"
#include "datatypes/pair.h"
#include "datatypes/paths.h"
#include "datatypes/percent.h"
#include "datatypes/point.h"
#include "datatypes/port.h"
#include "datatypes/ref.h"
#include "datatypes/registry.h"
#include "datatypes/routine.h"
#include "datatypes/series.h"
#include "datatypes/string_make.h"
#include "datatypes/symbol.h"
#include "datatypes/tag.h"
#include "datatypes/time.h"
#include "datatypes/triple.h"
#include "datatypes/tuple.h"
#include "datatypes/typeset.h"
#include "datatypes/url.h"
#include "datatypes/vector.h"
#include "datatypes/word.h"

namespace zel::datatypes {

void register_core_types() {
  // Tables are cleared first so registration can run again from a clean state.
  datatype::reset_tables();
  // The datatype type registers before every other type, as all registrations go through it.
  datatype::init();
  unset::init();
  none::init();
  logic::init();
  series::init();
  block::init();
  string::init();
  binary::init();
  // Integer registers before char!, which names integer! as its parent and inherits several of its
  // slots; moving char_::init above this breaks that inheritance.
  integer::init();
  symbol::init();
  // Context registers before word, whose cells are bound to contexts.
  context::init();
  word::init();
  char_::init();
  native::init();
  path::init();
  function::init();
  routine::init();
  paren::init();
  issue::init();
  url::init();
  file::init();
  object::init();
  bitset::init();
  triple::init();
  float_::init();
  typeset::init();
  error::init();
  vector::init();
  map::init();
  hash::init();
  pair::init();
  percent::init();
  tuple::init();
  time::init();
  tag::init();
  email::init();
  handle::init();
  date::init();
  port::init();
  money::init();
  ref::init();
  point2D::init();
  point3D::init();
  image::init();
  event::init();
  // Actions come last, after every datatype has filled its slots, as the header requires of the
  // actions table.
  actions::init();
}

}  // namespace zel::datatypes
