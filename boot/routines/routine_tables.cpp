// Every unit's routine table, concatenated once in this order. A unit that supplies routines
// declares its table function here and appends one line to the list.
#include "boot/routines/routine_tables.h"

#include <vector>

namespace zel::routines {

namespace {

using TableFn = std::span<const Entry> (*)();

constexpr TableFn kTables[] = {
    &maker_table,
    &process_table,
    &tuples_table,
    &stack_table,
    &io_table,
    &collector_table,
    &type_predicates_table,
    &directory_table,
    &system_table,
    &console_table,
    &json_table,
    &json_reader_table,
    &json_writer_table,
    &reactivity_table,
    &image_codecs_table,
    &zelbin_table,
    &view_table,
    &terminal_backend_table,
    &platform_operations_table,
    &terminal_loop_table,
    &draw_table,
    &thru_cache_table,
    &series_helpers_table,
};

std::vector<Entry> concatenate() {
  std::vector<Entry> all;
  for (TableFn t : kTables) {
    for (const Entry& e : t()) all.push_back(e);
  }
  return all;
}

}  // namespace

std::span<const Entry> all_tables() {
  static const std::vector<Entry> all = concatenate();
  return all;
}

}  // namespace zel::routines
