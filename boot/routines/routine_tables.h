// The tables of routines, one per unit that supplies them. Each unit defines its own function;
// routine_tables.cpp lists them all.
#pragma once
#include <span>

#include "boot/routines/routine_registry.h"

namespace zel::routines {

std::span<const Entry> all_tables();

// The units' tables, in the order of the list.
std::span<const Entry> maker_table();  // routine_maker.cpp
std::span<const Entry> console_table();  // console/console_routines.cpp

}  // namespace zel::routines
