// The token handler tables: one scanner (recognition) and one loader (value building) per
// token class, and the level builder. All are installed once; tests may swap entries.
#include "runtime/collector.h"
#include "services/lexer.h"
#include "services/lexer_load.h"
#include "services/lexer_probe.h"

namespace zel::lexer {

namespace {

struct Tables : Handlers {
  Tables() {
    builder = build_level;
    register_structure_scanners(scanners);
    register_word_scanners(scanners);
    register_text_scanners(scanners);
    register_number_scanners(scanners);
    register_binary_scanner(scanners);
    register_date_scanner(scanners);
    register_point_scanner(scanners);
    register_loaders(loaders);
  }
};

Tables& tables() {
  static Tables t;
  return t;
}

}  // namespace

const Handlers& handlers() { return tables(); }

Scanner scanner_of(u8 token_class) { return tables().scanners[token_class]; }

void set_loader(u8 token_class, Loader loader) {
  if (token_class < kTokenClassCount) tables().loaders[token_class] = loader;
}

Loader loader_of(u8 token_class) {
  return token_class < kTokenClassCount ? tables().loaders[token_class] : nullptr;
}

void probe::set_level_builder(LevelBuilder builder) { tables().builder = builder; }
LevelBuilder level_builder() { return tables().builder; }

void init() {
  reserve_cells();
  tables();
  collector::set_root(collector::Root::lexer_states, mark_roots);
}

}  // namespace zel::lexer
