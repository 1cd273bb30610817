// A point in time a number of milliseconds from its making, on the monotonic clock, for waits
// that must not last for ever (a child process that never ends, a pipe never closed).
#pragma once
#include <ctime>

namespace zel::platform {

class Deadline {
 public:
  // timeout_ms < 0: no limit.
  explicit Deadline(int timeout_ms);
  // Milliseconds left, 0 once passed; -1 when there is no limit.
  int left_ms() const;

 private:
  bool limited_;
  timespec end_{};
};

}  // namespace zel::platform
