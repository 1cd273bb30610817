// error!: an object of fixed shape naming a category and an id of the catalog, with up to three
// arguments and where it happened. Its cell is an object cell of type 34 and class id 1; its
// fields, in order: code, type, id, arg1, arg2, arg3, near, where, stack, files.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"
#include "runtime/error_catalog.h"

namespace zel::error {

enum Field : i32 { CODE = 0, TYPE, ID, ARG1, ARG2, ARG3, NEAR, WHERE, STACK, FILES, FIELDS };
inline constexpr u32 kClass = 1;

// Makes the standard error prototype (every field none) and roots it. Needs the catalog.
void init_prototype();
void reset();

// A new error on the stack from category and id words, and the arguments (null when absent).
Cell* create(const Cell* category, const Cell* id, const Cell* arg1, const Cell* arg2,
             const Cell* arg3);
// The same from a category and an id position.
Cell* create_at(ErrorCategory category, int id, const Cell* arg1, const Cell* arg2,
                const Cell* arg3);

Cell* field(const Cell* error, Field f);
i32 get_type(const Cell* error);
i32 get_id(const Cell* error);
// Stores the word into `where` only while it is none.
void set_where(Cell* error, const Cell* word);
inline i32 field_count() { return STACK; }
// When the value is an error whose `stack` still holds the frame depth of its raising, replaces
// it by the block of the words of the calls open then (as deep as system/state/stack-trace
// asks, at least the function calls), and copies the source-file list into `files`. Call it
// right after catching the error, before anything else is called.
void fill_stack(Cell* value);
// Raises the error! value as it is, its `where` set when still none and its `stack` to the depth
// of this raising unless it already holds the words of calls.
[[noreturn]] void raise(const Cell* value);

// Actions.
Cell* make(Cell* prototype, Cell* spec, i32 type);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);
void init();

}  // namespace zel::error
