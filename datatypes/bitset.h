// bitset!: a set of non-negative integers as a bit array. The cell's payload 2 is the node of a
// byte series; bit n lives in byte n >> 3 under the mask 80h >> (n & 7). The complement flag
// (series flag 80000h) makes every number beyond the stored bytes a member; within them a
// number is a member exactly when its bit is 1, whatever the flag.
//
// Growing to hold bit n moves the tail just past byte n >> 3 and fills the new bytes with 00h,
// or FFh for a complemented set, so membership beyond the old tail does not change.
#pragma once
#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::bitset {

enum class Operation : int { measure = 0, set = 1, test = 2, clear = 3 };
enum class Caller : int { make = 0, to = 1, other = 2 };

inline constexpr int kUnique = 8;

addr_t get_data(const Cell* bitset);
bool complemented_q(const Cell* bitset);
i32 byte_count(const Cell* bitset);
bool member_q(const Cell* bitset, i64 n);

i32 process(Cell* spec, Cell* bitset, Operation op, bool nested, Caller caller);
Cell* make_from_spec(Cell* spec, bool to);
// The bitwise engine on the current call's first two arguments: 5 or, 6 and, 7 xor, and the
// set operations 8 unique, 9 union, 10 intersect, 11 exclude, 12 difference.
Cell* do_bitwise(int op);

// Actions.
Cell* make(Cell* prototype, Cell* spec, i32 type);
Cell* to(Cell* prototype, Cell* spec, i32 type);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);
Cell* complement(Cell* value);
Cell* append(Cell* series, Cell* value, const InsertArgs& args);
Cell* clear(Cell* value);
Cell* copy(Cell* value, Cell* result, Cell* part, bool deep, Cell* types);
Cell* find(Cell* series, Cell* value, const FindArgs& args);
i32 length_q(Cell* value);
Cell* pick(Cell* series, i32 index, Cell* index_cell);
Cell* poke(Cell* series, i32 index, Cell* value, Cell* index_cell);
Cell* remove(Cell* series, Cell* part, Cell* key);

void init();

}  // namespace zel::bitset
