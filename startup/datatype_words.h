// The global words of the datatypes: one per registered type, in type-id order, each holding
// its `datatype!` value. Made right after the global context exists and before any other word,
// so the type names are the first symbols (`datatype!` is symbol 1).
#pragma once

namespace zel::datatype {

void make_words();

}  // namespace zel::datatype
