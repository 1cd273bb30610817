// The runtime's initialisation order.
#include "startup/runtime_init.h"

#include "boot/routines/routine_tables.h"
#include "datatypes/context.h"
#include "datatypes/core_types.h"
#include "datatypes/error.h"
#include "datatypes/error_catalog_objects.h"
#include "datatypes/mold_buffer.h"
#include "datatypes/native_shape.h"
#include "datatypes/natives.h"
#include "datatypes/ownership.h"
#include "datatypes/well_known_globals.h"
#include "evaluator/interpreter.h"
#include "evaluator/parse_stacks.h"
#include "evaluator/print_buffer.h"
#include "platform/platform_init.h"
#include "runtime/arena.h"
#include "runtime/case_folding.h"
#include "runtime/collector.h"
#include "runtime/cycle_stack.h"
#include "runtime/externals.h"
#include "runtime/memory.h"
#include "runtime/murmur.h"
#include "runtime/print_hooks.h"
#include "runtime/references.h"
#include "runtime/stack.h"
#include "runtime/symbols.h"
#include "runtime/tracked_heap.h"
#include "runtime/well_known_words.h"
#include "services/lexer.h"
#include "services/random.h"
#include "startup/datatype_words.h"

namespace zel::runtime {

void init_memory() {
  // The order matters: the arena and the memory manager come first, since nothing may allocate a
  // series before them, and the collector's state is set up last in this stage.
  arena::reserve();
  memory::init();
  externals::init();
  references::init();
  cycles::reset();
  mold_buffer::reset();
  routines::reset_series_helpers();
  routines::reset_type_predicates();
  collector::init();
  // The collector is left off here; start-up switches it on once the boot definitions exist.
  collector::state.active = false;
}

void init_values() {
  datatypes::register_core_types();
  // Core types are registered before the symbol table exists, and datatype::make_words runs before
  // words::build, so the type names take the first symbols.
  symbol_table::init();
  context::init_global();
  case_::init();
  datatype::make_words();
  words::build();
  stack::init(stack::intern_roles());
  stack::set_pending(0);
}

void init() {
  output::init();
  platform::init();
  random::init();
  hash::init_seed();
  init_memory();
  init_values();
  // Global words need the value stage; the error catalog is built before the error prototype, and
  // the interpreter comes last.
  words::build_globals();
  natives::init();
  native_shape::reset();
  natives::print_buffer::init();
  ownership::init();
  lexer::init();
  parse::init();
  error_catalog::build();
  error::init_prototype();
  interpreter::init();
}

void end() {
  // Switches the collector off and forgets the tables, but frees nothing, so a new runtime can be
  // initialised in the same process.
  collector::state.active = false;
  error::reset();
  error_catalog::reset();
  ownership::reset();
  native_shape::reset();
  words::reset_globals();
  parse::release();
}

void cleanup() {
  // end runs first, so the collector is off and the tables are forgotten before the frames and the
  // tracked heap are freed.
  end();
  memory::free_all_frames();
  free_all();
}

}  // namespace zel::runtime
