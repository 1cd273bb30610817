// The event type ids and flags the backend's senders use, beyond the input layer's (down 1,
// the key modifier flags) and event!'s (wheel 11, the special-key flag).
#pragma once
#include "runtime/arena.h"

namespace zel::gui {

inline constexpr i32 kEventUp = 2;
inline constexpr i32 kEventClick = 9;
inline constexpr i32 kEventDblClick = 10;
inline constexpr i32 kEventOver = 12;
inline constexpr i32 kEventKey = 13;
inline constexpr i32 kEventKeyDown = 14;
inline constexpr i32 kEventFocus = 17;
inline constexpr i32 kEventUnfocus = 18;
inline constexpr i32 kEventSelect = 25;
inline constexpr i32 kEventChange = 26;
inline constexpr u32 kFlagAway = 0x04000000;
inline constexpr i32 kEventResize = 30;
inline constexpr i32 kEventTime = 33;

}  // namespace zel::gui
