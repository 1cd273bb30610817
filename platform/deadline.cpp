// Deadlines on the monotonic clock (see deadline.h).
#include "platform/deadline.h"

#include <algorithm>

namespace zel::platform {

// Example: 1500 ms at 10 s 800 ms gives 11 s 1300 ms, carried to 12 s 300 ms.
Deadline::Deadline(int timeout_ms) : limited_(timeout_ms >= 0) {
  if (!limited_) return;
  clock_gettime(CLOCK_MONOTONIC, &end_);
  end_.tv_sec += timeout_ms / 1000;
  end_.tv_nsec += static_cast<long>(timeout_ms % 1000) * 1000000L;
  if (end_.tv_nsec >= 1000000000L) {
    end_.tv_sec += 1;
    end_.tv_nsec -= 1000000000L;
  }
}

int Deadline::left_ms() const {
  if (!limited_) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond difference may be negative; added to the second difference it still gives the
  // right total in milliseconds.
  const long long left = (static_cast<long long>(end_.tv_sec) - now.tv_sec) * 1000LL +
                         (end_.tv_nsec - now.tv_nsec) / 1000000L;
  // Clamped to 1<<30 so the result fits in int.
  return left <= 0 ? 0 : static_cast<int>(std::min(left, 1LL << 30));
}

}  // namespace zel::platform
