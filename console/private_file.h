// Replacing a file that only its owner may read, in one step: the bytes go to a new temporary
// file (mode 0600) in the same folder, which is then renamed over the target. A reader sees the
// old file or the new one, never a part; a failure leaves the old file as it was and removes
// the temporary file.
#pragma once
#include <string>
#include <string_view>

namespace zel::terminal {

// Answers whether the file now holds the bytes.
bool replace_private_file(const std::string& path, std::string_view bytes);

}  // namespace zel::terminal
