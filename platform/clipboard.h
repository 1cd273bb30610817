// The clipboard: text, lists of files and images, shared with the desktop through its
// command-line clipboard tools, or kept inside the process when there is no desktop to share
// with.
//
// The tool is chosen at every access: `wl-copy`/`wl-paste` when WAYLAND_DISPLAY is set and both
// are found on PATH, else `xclip` when DISPLAY is set and it is found, else the process-local
// clipboard. The tools run with fixed arguments (the clipboard's content travels through their
// standard input and output, never through an argument), with no shell. A tool that has not
// ended within kToolSeconds is killed and the access fails: a stalled clipboard owner never
// hangs the caller.
//
// A file list travels as the desktop's "text/uri-list" type: one file:// URI per line. Text is
// read with CR LF as LF. An image is written as "image/png" and read from the first of
// image/png, image/jpeg, image/gif and image/bmp offered, as the encoded bytes; decoding them is
// the caller's. Reading takes a file list first, then text, then an image: file managers offer
// the paths of copied files as text too, and the list is what was copied.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zel::platform {

inline constexpr int kToolSeconds = 3;

struct ClipboardContent {
  enum class Kind { empty, text, files, image, failed };
  Kind kind = Kind::empty;
  std::string text;                 // UTF-8 with LF line ends, for text
  std::vector<std::string> files;   // absolute local paths, for files
  std::string image;                // the encoded image file, for image
};

// What the clipboard holds, in the order above; empty when it holds none of them (empty text
// counts as nothing); failed when the clipboard tool cannot be run or did not end in time.
ClipboardContent read_clipboard();

// Replace the clipboard's content; false when the clipboard tool failed or did not end in time.
bool write_clipboard_text(std::string_view text);
bool write_clipboard_files(const std::vector<std::string>& paths);
bool write_clipboard_png(std::string_view png);
bool clear_clipboard();

}  // namespace zel::platform
