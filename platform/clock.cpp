// clock_gettime, localtime_r and nanosleep.
#include "platform/clock.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace zel::platform {

namespace {

constexpr i64 kSecondsPerDay = 86400;
constexpr double kMaxWaitSeconds = 1e9;  // about 31 years; keeps tv_sec in range

}  // namespace

double get_time(i32, bool precise) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Only the time within the current UTC day is kept: a tv_sec of 90061 gives 3661, that is
  // 01:01:01.
  const double seconds = static_cast<double>(static_cast<i64>(now.tv_sec) % kSecondsPerDay);
  return precise ? seconds + static_cast<double>(now.tv_nsec) / 1e9 : seconds;
}

// Worked example: an offset of -225 minutes (3:45 west) gives hours 3 and quarters (45 / 15) & 3 =
// 3; hours becomes 3 | 0x10 = 0x13 and the zone (0x13 << 2) | 3 = 0x4F. Leftover minutes under 15
// are dropped.
i32 pack_date(i32 year, i32 month, i32 day, i32 offset) {
  const i32 magnitude = offset < 0 ? -offset : offset;
  i32 hours = magnitude / 60;
  const i32 quarters = ((magnitude % 60) / 15) & 3;
  if (offset < 0) hours = (hours & 0x0F) | 0x10;
  const i32 zone = (hours << 2) | quarters;
  return static_cast<i32>((static_cast<u32>(year) << 17) | (static_cast<u32>(month) << 12) |
                          (static_cast<u32>(day) << 7) | static_cast<u32>(zone));
}

i32 get_date(bool utc) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  if (utc) {
    gmtime_r(&now, &t);
    return pack_date(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 0);
  }
  localtime_r(&now, &t);
  // tm_gmtoff is the offset in seconds east of UTC, so dividing by 60 gives the minutes pack_date
  // expects.
  return pack_date(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, static_cast<i32>(t.tm_gmtoff / 60));
}

void wait(double seconds) {
  double ms = seconds * 1000;
  // The negated test also catches NaN, since every comparison with NaN is false.
  if (!(ms >= 1)) ms = 1;
  ms = std::trunc(ms);
  if (ms > kMaxWaitSeconds * 1000) ms = kMaxWaitSeconds * 1000;
  const auto whole = static_cast<i64>(ms);
  timespec left{static_cast<std::time_t>(whole / 1000), static_cast<long>((whole % 1000) * 1000000)};
  // nanosleep writes the unslept remainder back into left, so after a signal the wait resumes with
  // only what is left; any other error ends it.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace zel::platform
