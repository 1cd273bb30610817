// The cache directory of the language: "$APPDATA/.zel/" when APPDATA is set, else
// "$HOME/.zel/", else the user's home from the password database followed by ".zel/".
//
// The directory is made with mode 0700 when missing. It is never put in a shared place: a base
// that is not an absolute path to an existing directory, or that others may write into (such as
// /tmp), gives no cache directory, and neither does an existing ".zel" that is not a directory
// owned by the user and closed to other users' writes.
#pragma once
#include <optional>
#include <string>

namespace zel::platform {

// The directory, ending in "/" (a language name); nullopt when there is none to use.
std::optional<std::string> cache_dir();

}  // namespace zel::platform
