// The "text/uri-list" form of a list of local files: one file:// URI per line, lines ended by
// CR LF, every byte of a path outside the unreserved characters and "/" percent-encoded.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zel::platform {

std::string to_uri_list(const std::vector<std::string>& paths);

// The local paths of the file:// URIs in the list (with an empty host or "localhost"); comment
// lines (starting with "#"), other schemes and URIs with a broken escape are skipped.
std::vector<std::string> from_uri_list(std::string_view list);

}  // namespace zel::platform
