// The tables of routines, one per unit that supplies them. Each unit defines its own function;
// routine_tables.cpp lists them all.
#pragma once
#include <span>

#include "boot/routines/routine_registry.h"

namespace zel::routines {

std::span<const Entry> all_tables();

// Forgets the block rejoin keeps between calls; called when the memory manager starts anew.
void reset_series_helpers();
// Forgets where the typeset predicates found their words; called as reset_series_helpers.
void reset_type_predicates();

// The units' tables, in the order of the list.
std::span<const Entry> maker_table();            // routine_maker.cpp
std::span<const Entry> process_table();          // boot_routines_process.cpp
std::span<const Entry> tuples_table();           // boot_routines_tuples.cpp
std::span<const Entry> stack_table();            // boot_routines_stack.cpp
std::span<const Entry> io_table();               // boot_routines_io.cpp
std::span<const Entry> collector_table();        // boot_routines_collector.cpp
std::span<const Entry> type_predicates_table();  // type_predicates.cpp
std::span<const Entry> directory_table();        // directory_routines.cpp
std::span<const Entry> system_table();           // system_routines.cpp
std::span<const Entry> console_table();          // console/console_routines.cpp
std::span<const Entry> json_table();             // json_routines.cpp
std::span<const Entry> json_reader_table();      // json_reader.cpp
std::span<const Entry> json_writer_table();      // json_writer.cpp
std::span<const Entry> reactivity_table();       // reactivity_routines.cpp
std::span<const Entry> image_codecs_table();     // image_codec_routines.cpp
std::span<const Entry> zelbin_table();           // zelbin_routines.cpp
std::span<const Entry> view_table();             // view/view_routines.cpp
std::span<const Entry> terminal_backend_table();  // view/backends/terminal/platform_routines.cpp
std::span<const Entry> platform_operations_table();  // view/.../platform_operations.cpp
std::span<const Entry> terminal_loop_table();        // view/backends/terminal/loop_routines.cpp
std::span<const Entry> draw_table();                 // view/backends/terminal/draw_routines.cpp
std::span<const Entry> thru_cache_table();       // thru_cache_routines.cpp
std::span<const Entry> series_helpers_table();   // series_helper_routines.cpp

}  // namespace zel::routines
