// binary!: the byte string. A binary! cell is a series cell (payload 1 the head index in bytes,
// 2 the node of a unit-1 buffer, 3 unused); its bytes are those from the head to the tail, and
// several values may share one buffer at different heads.
//
// This header gives the byte-series routines that the codecs, the lexer, checksums and I/O make
// and fill binaries with, the value-to-bytes engine shared by append, insert, change and `to`,
// and the actions of the type. Routines that allocate may run the collector: the cells given
// must be stack slots or rooted, and addresses they answer are valid until the next allocation.
#pragma once
#include <vector>

#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::binary {

// Modes of the value-to-bytes engine.
enum class Conversion : int { size = 0, write = 1, any = 2 };

// Constructors and accessors.
Cell* make_at(Cell* cell, i32 capacity);
Cell* load_in(const u8* bytes, i32 count, Cell* block);
Cell* load(const u8* bytes, i32 count);
i32 length_from_head(Cell* value);
addr_t head_address(Cell* value);
u8 abs_byte_at(const Cell* value, i32 position);
addr_t append_bytes(Cell* value, const u8* bytes, i32 count);
addr_t insert_bytes(Cell* value, i32 offset, const u8* bytes, i32 count);
// Writes the integer as 4 bytes, most significant first, at the tail; the caller makes room.
void append_int(i32 v, Cell* value);
void set_byte(addr_t address, const Cell* value);
i32 compare_bytes(Cell* a, Cell* b, i32 op, bool match);
bool match_q(Cell* binary, Cell* rule, i32 op);
bool match_bitset_q(Cell* binary, Cell* bitset);

// The bytes a value gives (see the type table of `insert_value`): the engine sizes and writes
// in one pass into a native buffer, so that no arena address is held while forming allocates.
// A limit below 1 means none. In `size` and `write` modes an unsupported type raises
// `bad-to-arg`; `any` forms it.
std::vector<u8> value_bytes(Cell* value, i32 limit, bool only, Conversion mode);

// Actions.
Cell* to(Cell* prototype, Cell* spec, i32 type);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
i32 compare(Cell* value1, Cell* value2, i32 op);
Cell* append(Cell* series, Cell* value, const InsertArgs& args);
Cell* change(Cell* series, Cell* value, const InsertArgs& args);
Cell* trim(Cell* series, const TrimArgs& args);
Cell* do_bitwise(int op);
Cell* and_tilde();
Cell* or_tilde();
Cell* xor_tilde();
Cell* complement(Cell* value);

void init();

}  // namespace zel::binary
