// Platform start-up.
#include "platform/platform_init.h"

#include "platform/console_escapes.h"
#include "platform/output_channel.h"

namespace zel::platform {

// Saves the console attributes, then takes descriptor 1 as the output and checks whether it is a
// terminal.
void init() {
  save_console_attributes();
  init_console_output(1);
}

}  // namespace zel::platform
