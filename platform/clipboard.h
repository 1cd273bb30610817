// The clipboard: text and lists of files, shared with the desktop through its command-line
// clipboard tools, or kept inside the process when there is no desktop to share with.
//
// The tool is chosen at every access: `wl-copy`/`wl-paste` when WAYLAND_DISPLAY is set and both
// are found on PATH, else `xclip` when DISPLAY is set and it is found, else the process-local
// clipboard. The tools run with fixed arguments (the clipboard's content travels through their
// standard input and output, never through an argument), with no shell.
//
// A file list travels as the desktop's "text/uri-list" type: one file:// URI per line. Images
// are not exchanged.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zel::platform {

struct ClipboardContent {
  enum class Kind { empty, text, files, failed };
  Kind kind = Kind::empty;
  std::string text;                 // UTF-8, for text
  std::vector<std::string> files;   // absolute local paths, for files
};

// What the clipboard holds: a file list when it offers one, else its text; empty when it holds
// neither (empty text counts as nothing); failed when the clipboard tool cannot be run.
ClipboardContent read_clipboard();

// Replace the clipboard's content; false when the clipboard tool failed.
bool write_clipboard_text(std::string_view text);
bool write_clipboard_files(const std::vector<std::string>& paths);
bool clear_clipboard();

}  // namespace zel::platform
