// Feeding a child's standard input and draining its output and error at the same time.
//
// One poll loop serves the three pipes together, so a child that writes much to both streams
// while its input is still being fed never blocks against the parent. A child that stops reading
// its input ends the feeding quietly: SIGPIPE is held back on this thread for the loop and the
// one it raised is consumed, so it never reaches the interpreter whatever its disposition.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace zel::platform {

struct PumpStreams {
  int input_fd = -1;  // parent's write end of the child's input; -1: none
  std::string_view input;
  int output_fd = -1;  // parent's read end of the child's output; -1: none
  std::vector<std::uint8_t>* output = nullptr;
  int error_fd = -1;  // parent's read end of the child's error; -1: none
  std::vector<std::uint8_t>* error = nullptr;
  int timeout_ms = -1;  // how long the whole exchange may take; -1: no limit
};

// Runs until the input is written (or refused) and both outputs reach their end, or until the
// time given has passed (then false); every descriptor given is closed. Captured bytes are
// appended in the order they arrive.
bool pump_streams(const PumpStreams& streams);

}  // namespace zel::platform
