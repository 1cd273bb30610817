// The catalog objects: the `errors` object (one field per category, in order) and the category
// objects (code, type, then the ids in order), built once at start-up from the catalog table.
#pragma once
#include "runtime/cell.h"
#include "runtime/error_catalog.h"

namespace zel::error_catalog {

// Builds the objects and roots them. Needs the global words and the datatypes.
void build();
// Forgets the objects (for a runtime that is being remade).
void reset();
bool ready();
// Context node of the `errors` object.
addr_t errors();
// Context node of category i's object.
addr_t category(int index);

}  // namespace zel::error_catalog
