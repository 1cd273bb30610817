// Walks the node, series and big frame lists of the memory record.
#include "evaluator/memory_in_use.h"

#include "runtime/memory.h"

namespace zel::memory_in_use {

double bytes() {
  double total = 0.0;
  for (addr_t f = memory::record.node_frame_head; f != 0; f = memory::node_frame(f)->next) {
    total += 4.0 * memory::node_frame(f)->used;
  }
  for (addr_t f = memory::record.series_frame_head; f != 0;
       f = memory::series_frame(f)->next) {
    total += static_cast<double>(memory::series_frame(f)->heap - memory::first_buffer(f));
  }
  for (addr_t f = memory::record.big_frame_head; f != 0; f = arena::as<BigFrame>(f)->next) {
    total += arena::as<BigFrame>(f)->footprint;
  }
  return total;
}

}  // namespace zel::memory_in_use
