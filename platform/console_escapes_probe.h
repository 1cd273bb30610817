// What tests read and set of the console escape parser below the language. Nothing in the product
// calls these: they are the test interface of the module (see README, Conventions).
#pragma once
#include "platform/console_escapes.h"

namespace zel::platform::probe {

// The parser's current and default text attributes.
ConsoleAttributes& console_attributes();

}  // namespace zel::platform::probe
