// The registration order of the core datatypes.
#include "datatypes/core_types.h"

#include "datatypes/block_mold.h"
#include "datatypes/char.h"
#include "datatypes/context.h"
#include "datatypes/date.h"
#include "datatypes/error.h"
#include "datatypes/file.h"
#include "datatypes/float.h"
#include "datatypes/function.h"
#include "datatypes/integer.h"
#include "datatypes/issue.h"
#include "datatypes/logic.h"
#include "datatypes/money.h"
#include "datatypes/native.h"
#include "datatypes/object.h"
#include "datatypes/pair.h"
#include "datatypes/paths.h"
#include "datatypes/percent.h"
#include "datatypes/point.h"
#include "datatypes/registry.h"
#include "datatypes/routine.h"
#include "datatypes/series.h"
#include "datatypes/string_make.h"
#include "datatypes/symbol.h"
#include "datatypes/time.h"
#include "datatypes/triple.h"
#include "datatypes/tuple.h"
#include "datatypes/typeset.h"
#include "datatypes/url.h"
#include "datatypes/word.h"
#include "evaluator/actions.h"

namespace zel::datatypes {

void register_core_types() {
  datatype::reset_tables();
  datatype::init();
  unset::init();
  none::init();
  logic::init();
  series::init();
  block::init();
  string::init();
  integer::init();
  symbol::init();
  context::init();
  word::init();
  char_::init();
  native::init();
  path::init();
  function::init();
  routine::init();
  paren::init();
  url::init();
  file::init();
  float_::init();
  triple::init();
  issue::init();
  object::init();
  typeset::init();
  pair::init();
  percent::init();
  tuple::init();
  time::init();
  date::init();
  money::init();
  point2D::init();
  point3D::init();
  error::init();
  actions::init();
}

}  // namespace zel::datatypes
