// Time of day, today's date with its time zone, and sleeping.
//
// Packed date: year in bits 17 and up, month (1-12) in bits 12-16, day (1-31) in bits 7-11, zone
// in bits 0-6: whole hours of the offset from UTC in bits 2-5, bit 6 set west of UTC, the
// remaining quarter hours (0-3) in bits 0-1. The magnitude of the offset is split, so a zone
// 3:45 west stores 3 hours and 3 quarters.
#pragma once
#include "runtime/arena.h"

namespace zel::platform {

// Seconds since midnight UTC; whole seconds unless precise. The flag has no effect.
double get_time(i32 flag, bool precise);
// Today's packed date, in UTC (zone 0) or in the local time zone.
i32 get_date(bool utc);
i32 pack_date(i32 year, i32 month, i32 day, i32 offset_minutes_east);
// Sleeps at least one millisecond; NaN and negative durations sleep one millisecond.
void wait(double seconds);

}  // namespace zel::platform
