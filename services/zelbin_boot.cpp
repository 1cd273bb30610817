// Loading the boot data into the root block.
#include "services/zelbin_boot.h"

#include <cstdlib>
#include <string_view>

#include "datatypes/block.h"
#include "platform/output_channel.h"
#include "runtime/collector.h"
#include "services/zelbin.h"

namespace zel::zelbin {

namespace {

// The root block; marked by the collector for the life of the process.
Cell roots{};

void mark_roots() { collector::mark_block(&roots, &roots + 1); }

[[noreturn]] void fatal(std::string_view message) {
  platform::out_bytes(message.data(), message.size());
  platform::flush_output();
  std::exit(1);
}

}  // namespace

i32 boot_load(ByteView payload) {
  static const bool marked = (collector::register_(&mark_roots), true);
  (void)marked;
  roots = Cell{TYPE_NONE, 0, 0, 0};
  block::make_at(&roots, 64);
  switch (decode(payload, &roots, Mode::boot)) {
    case Container::ok: break;
    case Container::not_zelbin: fatal("Error: Not a Zelbin file!\n");
    case Container::corrupt: fatal("Error: Zelbin compressed data corrupted!\n");
  }
  return block::length_from_head(&roots);
}

Cell* boot_root(i32 n) { return block::head_cell(&roots) + n; }

addr_t boot_root_node(i32 n) { return boot_root(n)->data1; }

}  // namespace zel::zelbin
