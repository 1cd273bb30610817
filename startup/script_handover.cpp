// The hand-over from start-up to the console, and the script runner that stands in for it.
#include "startup/script_handover.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/object.h"
#include "datatypes/string.h"
#include "datatypes/word.h"
#include "evaluator/interpreter.h"
#include "evaluator/stack.h"
#include "runtime/fire.h"
#include "runtime/process_record.h"
#include "runtime/symbols.h"
#include "services/file_read.h"
#include "startup/boot_load.h"
#include "startup/start.h"

namespace zel::startup {

namespace {

// The access category's cannot-open id, computed at compile time.
inline constexpr int kCannotOpen = detail::id(ErrorCategory::access, "cannot-open");

const char* script_argument() {
  // The scan starts at index 1 to skip the program path, and the first argument not beginning with
  // -- is the script; for example, zel --quiet run.zel x gives run.zel.
  for (i32 i = 1; i < runtime::process.argument_count; ++i) {
    const char* a = runtime::process.argument_list[i];
    if (std::strncmp(a, "--", 2) != 0) return a;
  }
  return nullptr;
}

// The field of `object` named `name`, or null.
Cell* field(const Cell* object, const char* name) {
  // Anything that is not an object answers null, so a chain of lookups stops quietly at the first
  // missing step.
  if (type_of(object) != TYPE_OBJECT) return nullptr;
  const Cell w{TYPE_WORD, 0,
               static_cast<u32>(symbol_table::make(name, static_cast<i32>(std::strlen(name)))),
               0xFFFFFFFF};
  return object::get_field(object, &w);
}

// The console launcher when the boot environment has one: system/console/launch.
bool launch_console() {
  const Cell system_word = word::load("system");
  const Cell* system = context::get_address(&system_word);
  // No value for system, no console or launch field, or a launch that is not a function each
  // answer false, and the minimal runner takes over.
  if (!system) return false;
  const Cell* console = field(system, "console");
  const Cell* launch = console ? field(console, "launch") : nullptr;
  if (!launch || type_of(launch) != TYPE_FUNCTION) return false;
  Cell call = *launch;
  // The function value is put in a one-cell block, which is evaluated in a frame named launch and
  // then popped.
  Cell* code = block::push_only_star(1);
  block::append_cell(code, &call);
  boot_load::eval_top(code, "launch");
  stack::pop(1);
  return true;
}

[[noreturn]] void cannot_open(const char* path) {
  // The path becomes a file! value, which is the error's argument.
  Cell* file = string::load_utf8(reinterpret_cast<const u8*>(path),
                                 static_cast<i32>(std::strlen(path)));
  cell::set_type(file, TYPE_FILE);
  fire(ErrorCategory::access, kCannotOpen, file);
}

void run_script(const std::vector<std::uint8_t>& bytes) {
  Cell* script = boot_load::push_text(bytes.data(), static_cast<unsigned>(bytes.size()));
  boot_load::skip_header(script);
  // The script runs in a frame named do; its block is popped afterwards.
  boot_load::eval_top(script, "do");
  stack::pop(1);
}

}  // namespace

int hand_over() {
  const char* path = nullptr;
  try {
    // Once the console launcher has run, this answers 0 and no script is read here.
    if (launch_console()) return 0;
    path = script_argument();
    if (!path) return 0;
    const simple_io::ReadResult r = simple_io::read_file(path, -1, -1);
    // A failed read raises cannot-open and catches it at once, so it is printed and answered as
    // status 1 (kStatusFault), not the uncaught status.
    if (r.status != simple_io::IoStatus::ok) {
      try {
        cannot_open(path);
      } catch (const FiredError& e) {
        boot_load::print_error(e);
        return kStatusFault;
      }
    }
    run_script(r.bytes);
    return 0;
  } catch (const FiredError& e) {
    // Any other language error, from the launcher or the script, is printed and answered as status
    // 254.
    boot_load::print_error(e);
    return kStatusUncaught;
  }
}

}  // namespace zel::startup
