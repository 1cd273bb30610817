// The owner report hook of the series actions.
#include "datatypes/series_owner.h"

#include "datatypes/constants.h"
#include "runtime/memory.h"

namespace zel::owner {

namespace {
Checker installed = nullptr;
}  // namespace

void set_checker(Checker checker) { installed = checker; }

void check(Cell* series, Event event, const Cell* value, i32 index, i32 part) {
  if (installed == nullptr || series->data2 == 0) return;
  if ((memory::series_of(series->data2)->flags & series_flag::owned) == 0) return;
  installed(series, event, value ? value : &constants::none_value, index, part);
}

}  // namespace zel::owner
