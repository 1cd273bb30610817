// Program entry of the zel console: process set-up (fault handlers, command-line arguments,
// print hooks, the output channel deciding terminal or redirected output) under the bottom
// frame, then the quiet exit.
#include "platform/platform_init.h"
#include "runtime/print_hooks.h"
#include "runtime/process_record.h"
#include "runtime/runtime_errors.h"
#include "runtime/throw.h"

int main(int argc, char** argv) {
  using namespace zel;
  runtime::init_process(argc, argv);
  runtime::bottom_frame([] {
    output::init();
    platform::init();
  });
  runtime::error(0, 0);
}
