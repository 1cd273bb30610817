// Folders and files only their owner may read: the download cache keeps its copies with these.
//
// A folder is made with mode 0700 (a folder that already exists is left as it is). A file is
// written whole to a fresh 0600 temporary file in its own folder and then renamed over its
// name, so a reader finds either the old content or the new one, never a part.
#pragma once
#include <string>
#include <string_view>

namespace zel::platform {

// Makes the folder and its missing parents, each 0700. False when one cannot be made or a
// part of the path is not a folder.
bool make_private_dirs(const std::string& path);

// Replaces the file's content with `bytes`; false when nothing was replaced (the temporary file
// is then removed).
bool write_private_file(const std::string& path, std::string_view bytes);

}  // namespace zel::platform
