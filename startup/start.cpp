// The entry sequence: process set-up, runtime initialisation, boot definitions, the collector
// switched on, the boot segments, the hand-over, the end of the process.
#include "startup/start.h"

#include <cstdlib>

#include "evaluator/evaluator_thread.h"
#include "platform/output_channel.h"
#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/process_record.h"
#include "runtime/runtime_errors.h"
#include "runtime/throw.h"
#include "startup/boot_definitions.h"
#include "startup/boot_load.h"
#include "startup/boot_payload.h"
#include "startup/runtime_init.h"
#include "startup/system_environment.h"
#include "startup/console_launch.h"

namespace zel::startup {

void boot() {
  runtime::init();
  if (boot_payload::in_use()) {
    boot_payload::load();
  } else {
    boot_definitions::decode();
  }
  collector::state.active = true;
  boot_load::run_segments();
  fill_argument_values();
}

}  // namespace zel::startup

namespace zel::runtime {

namespace {

[[noreturn]] void end_process(int status) {
  if (status == 0) error(0, 0);
  platform::flush_output();
  quit();
  std::exit(status);
}

}  // namespace

void start(int argc, char** argv) {
  init_process(argc, argv);
  int status = 0;
  bottom_frame([&] {
    interpreter::run_on_evaluator_thread([&] {
      try {
        startup::boot();
      } catch (const FiredError& e) {
        boot_load::print_error(e);
        status = startup::kStatusFault;
        return;
      }
      status = startup::hand_over();
    });
  });
  end_process(status);
}

}  // namespace zel::runtime
