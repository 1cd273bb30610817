// The event loop's clock (frame_clock.h).
#include "view/backends/terminal/frame_clock.h"

#include <chrono>

namespace zel::gui {

// Nanoseconds since the steady clock's epoch.
i64 get_ticks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Dividing the nanosecond difference by 1e6 gives milliseconds: 2,500,000 ticks give 2.5.
double elapsed_ms(i64 start) { return static_cast<double>(get_ticks() - start) / 1e6; }

}  // namespace zel::gui
