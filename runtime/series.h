// Series helpers shared by every datatype: reserving room at a series' tail with the one growth
// rule of all series (double the buffer; a single request larger than the whole buffer gets
// twice the request), copying part of a series, and a pattern fill.
//
// Every helper that reserves room may expand the buffer and so run the collector: the addresses
// it returns are taken after that, and callers refetch any buffer address they held before.
#pragma once
#include "runtime/cell.h"
#include "runtime/memory.h"

namespace zel::series {

// Appends one cell at the tail (header unset!, payload untouched) and returns it.
Cell* alloc_tail_cell(addr_t buffer);
// Reserves n bytes at the tail; returns the address of the old tail.
addr_t alloc_tail_bytes(addr_t buffer, i32 n);
// A new series holding `count` units from `start` (an index in units) of the series at `node`;
// it takes the source's flags (unit included) without the owned flag.
addr_t copy_part(addr_t node, i32 start, i32 count);

}  // namespace zel::series

namespace zel::memory {
// Repeats the first `unit` bytes at `start` `count` times by doubling copies; returns the
// address after the filled area.
addr_t fill_pattern(addr_t start, i32 unit, i32 count);
}  // namespace zel::memory
