// Decoding the boot definitions: pseudo-types, natives and actions bound to their global words.
#include "startup/boot_definitions.h"

#include <cstring>
#include <string>

#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/native.h"
#include "datatypes/native_shape.h"
#include "datatypes/natives.h"
#include "datatypes/typeset.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "startup/boot_load.h"
#include "startup/boot_sources.h"

namespace zel::boot_definitions {

namespace {

// Raises the script invalid-data error near the given cell, which is copied to a local first; with
// no cell, the none value is reported instead. Every shape check in this file ends here, so a
// malformed definition file never returns to its caller.
[[noreturn]] void malformed(const Cell* near) {
  const Cell v = near ? *near : constants::none_value;
  fire(ErrorCategory::script, script_error::invalid_data, &v);
}

bool word_q(const Cell* c) { return type_of(c) == TYPE_WORD; }

// Answers the word's spelling from its symbol id (held in data2), using the length the table
// gives, so the text need not end in a NUL; when the table answers no name, the result is an empty
// string.
std::string name_of(const Cell* word) {
  i32 length = 0;
  const char* s = symbol_table::name(static_cast<i32>(word->data2), &length);
  return s ? std::string(s, static_cast<std::size_t>(length)) : std::string();
}

// The global value of a type word: a datatype! or a typeset!.
Cell type_value(const Cell* word) {
  // A word with no global value, or bound to anything but a datatype! or typeset!, is malformed,
  // so each name in a typeset block must be a datatype or a pseudo-type bound earlier in the file.
  const Cell* v = context::get_address(word);
  if (!v || (type_of(v) != TYPE_DATATYPE && type_of(v) != TYPE_TYPESET)) malformed(word);
  return *v;
}

Cell typeset_of(Cell* types) {
  // Starts from an empty typeset and adds each listed value, datatype or typeset, to it; any cell
  // that is not a word stops the build.
  Cell made{TYPE_TYPESET, 0, 0, 0};
  const i32 n = block::length_from_head(types);
  for (i32 i = 0; i < n; ++i) {
    const Cell* c = block::head_cell(types) + i;
    if (!word_q(c)) malformed(c);
    const Cell v = type_value(c);
    typeset::add(&made, &v);
  }
  return made;
}

// The word is taken by value and its header reset to a plain word before it is set in the global
// context, so the source block's cell is left untouched.
void bind_global(Cell word, const Cell& value) {
  word.header = TYPE_WORD;
  context::set(&word, &value);
}

void define_typesets(Cell* source) {
  const i32 n = block::length_from_head(source);
  // The source is read as name/block pairs, so an odd count means a pair is cut short; for
  // example, 6 cells give 3 typesets.
  if (n % 2 != 0) malformed(source);
  for (i32 i = 0; i < n; i += 2) {
    Cell* name = block::head_cell(source) + i;
    Cell types = name[1];
    if (!word_q(name) || type_of(&types) != TYPE_BLOCK) malformed(name);
    // The block is copied out and rooted while its typeset is built.
    CellRoot keep(types);
    const Cell made = typeset_of(&types);
    // The word is read afresh from the source block after the typeset is built, rather than
    // through the earlier name pointer.
    bind_global(*(block::head_cell(source) + i), made);
  }
}

void check_native_index(const Cell* name, i32 index) {
  // The index is 1-based, so index 1 checks kInfo[0]; zero, a value past kCount, or a spelling
  // that differs from the table's name all fail.
  if (index < 1 || index > natives::kCount || name_of(name) != natives::kInfo[index - 1].name) {
    malformed(name);
  }
}

void define_functions(Cell* source, u32 type) {
  const i32 n = block::length_from_head(source);
  // The source is read as triples of name, integer and spec block; for example, 9 cells give 3
  // definitions, and 8 cells are malformed.
  if (n % 3 != 0) malformed(source);
  for (i32 i = 0; i < n; i += 3) {
    Cell* name = block::head_cell(source) + i;
    if (!word_q(name) || type_of(name + 1) != TYPE_INTEGER || type_of(name + 2) != TYPE_BLOCK) {
      malformed(name);
    }
    // The integer's value is in data2: it is the natives-table index for natives and the action id
    // for actions.
    const i32 index = static_cast<i32>(name[1].data2);
    if (type == TYPE_NATIVE) {
      check_native_index(name, index);
      // A native whose table entry is still the unavailable placeholder is left unbound, but only
      // after its index and name have passed the check.
      if (natives::entry(index) == &natives::unavailable) continue;  // not supplied yet
    }
    Cell spec = name[2];
    CellRoot keep(spec);
    // The spec handed to native::make is a new block of [spec index]; the two stack cells are
    // released only after the word is bound.
    Cell* made_spec = block::push_only_star(2);
    block::append_cell(made_spec, &spec);
    block::append_cell(made_spec, &name[1]);
    Cell* value = native::make(nullptr, made_spec, static_cast<i32>(type));
    native_shape::record(value);
    bind_global(*(block::head_cell(source) + i), *value);
    stack::pop(2);
  }
}

}  // namespace

void decode() {
  using boot_sources::kDefinitions;
  // Dispatch is by exact file name: typesets.zel is read as pairs, natives.zel is checked against
  // the natives table, and any other file is taken as action triples.
  for (int i = 0; i < boot_sources::kDefinitionCount; ++i) {
    const char* file = kDefinitions[i].name;
    Cell* source = boot_load::push_source(kDefinitions[i]);
    if (std::strcmp(file, "typesets.zel") == 0) {
      define_typesets(source);
    } else if (std::strcmp(file, "natives.zel") == 0) {
      define_functions(source, TYPE_NATIVE);
    } else {
      define_functions(source, TYPE_ACTION);
    }
    // Pops the loaded source block, so the stack is back where it was before the next file.
    stack::pop(1);
  }
}

}  // namespace zel::boot_definitions
