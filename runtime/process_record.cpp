// Process start-up of the runtime base and the process record it fills.
#include "runtime/process_record.h"

#include <cstring>

#include "platform/fault_signals.h"
#include "runtime/throw.h"
#include "runtime/tracked_heap.h"

namespace zel::runtime {

ProcessRecord process;

void get_cmdline_args(int argc, char** argv) {
  // A non-positive argc or a null argv gives a list that holds only the null terminator.
  const int count = argc > 0 && argv != nullptr ? argc : 0;
  auto** list = static_cast<char**>(allocate((static_cast<std::size_t>(count) + 1) * sizeof(char*)));
  for (int i = 0; i < count; ++i) {
    // Each argument is copied with its terminating zero, so list entries do not point into argv.
    const std::size_t size = std::strlen(argv[i]) + 1;
    list[i] = static_cast<char*>(allocate(size));
    std::memcpy(list[i], argv[i], size);
  }
  list[count] = nullptr;
  process.argument_count = count;
  process.argument_list = list;
  process.environment_list = nullptr;
}

void init_process(int argc, char** argv) {
  // The block list is recorded and handlers installed before the argument copies allocate.
  process.tracked_blocks = &tracked_list();
  platform::install_fault_handlers();
  install_uncaught_handler();
  get_cmdline_args(argc, argv);
}

}  // namespace zel::runtime
