// The line editor's key profile: the CSI and SS3 forms terminals send for the keys the editor
// knows, mapped to its key codes. Characters (controls included) come as themselves.
#pragma once
#include "platform/key_decoder.h"

namespace zel::platform {

enum LineEditorKey : i32 {
  kKeyUp = -20,
  kKeyDown = -21,
  kKeyRight = -22,
  kKeyLeft = -23,
  kKeyEnd = -24,
  kKeyHome = -25,
  kKeyInsert = -26,
  kKeyDelete = -27,
  kKeyPageUp = -28,
  kKeyPageDown = -29,
};

extern const KeyProfile kLineEditorKeys;

}  // namespace zel::platform
