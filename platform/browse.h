// Opening a URL or a file in the user's preferred application (`browse`): "xdg-open" started
// with a fixed argument list, never through a shell, its output discarded, not waited for (it
// is reaped when it ends). A target beginning with "-" is passed as "./" followed by it, so it
// cannot be taken for an option.
#pragma once
#include <string_view>

namespace zel::platform {

// True when xdg-open could be started (its own outcome is not known).
bool browse(std::string_view target);

}  // namespace zel::platform
