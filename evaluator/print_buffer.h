// The print buffer: one block! kept for the whole run into which print and prin reduce their
// blocks, at its tail, so that a print evaluated while another one is reducing adds after the
// outer one's values. It is a collector root of its own (a marker callback).
#pragma once
#include "runtime/cell.h"

namespace zel::natives::print_buffer {

// Makes the 32-cell buffer and registers its marker; once per runtime start (again after the
// memory manager is started anew).
void init();
// The buffer cell (refetch after allocating: the collector may repoint it).
Cell* get();

}  // namespace zel::natives::print_buffer
