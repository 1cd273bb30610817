// The text UI's key profile: the CSI and SS3 forms of the keys its widgets know, mapped to the
// special-key codes of its key events. Characters (controls included) come as themselves.
//
// Beside the xterm forms the profile takes the forms Linux terminals send for the same keys
// (ESC[1~ and ESC[7~ Home, ESC[4~ and ESC[8~ End, the SS3 arrows, ESC O H and ESC O F), so that
// no key is dead on a terminal that prefers them. Insert and modified cursor keys give nothing.
#pragma once
#include "platform/key_decoder.h"

namespace zel::platform {

enum TextUiKey : i32 {
  kTuiBackTab = 10,  // Shift-Tab: the event layer makes it Tab with shift
  kTuiUp = -20,
  kTuiDown = -21,
  kTuiRight = -22,
  kTuiLeft = -23,
  kTuiEnd = -24,
  kTuiHome = -25,
  kTuiDelete = -27,
  kTuiPageUp = -28,
  kTuiPageDown = -29,
  kTuiF1 = -31,  // F1 to F12 follow on: F12 is -42
};

extern const KeyProfile kTextUiKeys;

}  // namespace zel::platform
