// The global words of the datatypes.
#include "startup/datatype_words.h"

#include "datatypes/context.h"
#include "datatypes/registry.h"
#include "datatypes/word.h"

namespace zel::datatype {

void make_words() {
  // Type ids run from 1 to the highest registered id; an id whose record has no name gets no word.
  for (u32 type = 1; type <= highest(); ++type) {
    const TypeRecord& r = record(type);
    if (!r.name) continue;
    Cell w = word::load(r.name);
    const Cell v = value(type);
    context::set(&w, &v);
  }
}

}  // namespace zel::datatype
