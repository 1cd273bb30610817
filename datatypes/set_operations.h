// The set operations unique, union, intersect, exclude and difference on blocks and on
// strings, record by record (/skip gives the record size; a record's first element is its key).
//
// The result keeps the order of first appearance: set1's records first, then set2's (union and
// difference). It replaces set1 in its cell (new buffer, head 0): a block result is a hash!
// when either operand is one, else a block!; a string result keeps set1's type. Without /case
// keys compare as the equality of `=` (case-insensitive for text), with /case strictly; a key
// that is itself a block is always compared case-insensitively.
//
// Keys are found through hash indexes built per operation (numbers, text, words, logic, none,
// datatypes); keys of other types (blocks, objects ...) are searched linearly.
#pragma once
#include "runtime/cell.h"

namespace zel::set_operations {

enum Operation : i32 { UNIQUE = 8, UNION = 9, INTERSECT = 10, EXCLUDE = 11, DIFFERENCE = 12 };

// set1 and set2 are reachable cells; set2 is ignored by unique. Answers set1.
Cell* on_blocks(Cell* set1, Cell* set2, bool case_, Cell* skip, i32 operation);
Cell* on_strings(Cell* set1, Cell* set2, bool case_, Cell* skip, i32 operation);

// The natives' form: the operands are the current frame's arguments 0 and 1.
Cell* do_block_set_op(bool case_, Cell* skip, i32 operation);
Cell* do_string_set_op(bool case_, Cell* skip, i32 operation);

}  // namespace zel::set_operations
