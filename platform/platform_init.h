// The platform part of the runtime's start-up: the output channel and the console attributes.
// (Image, component and crypto libraries need no process-wide start-up on Linux.)
#pragma once

namespace zel::platform {

// Once, after the print hooks and before the memory manager. Standard output is the output.
void init();

}  // namespace zel::platform
