// The process record: one runtime-wide record of what the process was started with and of the
// throw in progress. It is filled by `runtime::init_process` before anything else runs and lives
// until the process ends. Single-threaded use only; nothing in it is locked.
#pragma once
#include "runtime/arena.h"

namespace zel::runtime {

struct TrackedList;

struct ProcessRecord {
  i32 argument_count = 0;
  char** argument_list = nullptr;     // UTF-8 arguments, ended by a null pointer
  char** environment_list = nullptr;  // always null: the environment is read through platform
  u32 thrown_code = 0;                // code of the throw last caught; 0 when none
  const void* boot_data = nullptr;    // the stored boot payload, set by start-up
  const void* image_extents = nullptr;
  TrackedList* tracked_blocks = nullptr;  // head of the tracked heap's block list
};

extern ProcessRecord process;

// The runtime base's part of process start-up: fault and signal handlers, the command-line
// arguments copied into the tracked heap. Runs once, before any other runtime service.
void init_process(int argc, char** argv);

// Copies the arguments into the tracked heap and stores count and list in the process record.
void get_cmdline_args(int argc, char** argv);

}  // namespace zel::runtime
