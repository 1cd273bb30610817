// The clipboard through the desktop's clipboard tools or inside the process (see clipboard.h).
//
// A tool run: the child's input is a pipe carrying the content (or /dev/null), its output a pipe
// when the content is read back (else /dev/null, since the copying tools leave a process behind
// that keeps serving the clipboard and would hold a pipe open), its error output /dev/null. One
// deadline covers the whole run: feeding, draining and waiting for the tool to end.
#include "platform/clipboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/deadline.h"
#include "platform/process_pump.h"
#include "platform/process_spawn.h"
#include "platform/uri_list.h"

namespace zel::platform {

namespace {

constexpr std::string_view kUriList = "text/uri-list";
constexpr std::string_view kPng = "image/png";
constexpr std::string_view kImageTypes[] = {kPng, "image/jpeg", "image/gif", "image/bmp"};
// Text is asked for only under a type the owner offers: some owners answer any type asked with
// whatever they hold, an image included.
constexpr std::string_view kTextTypes[] = {"UTF8_STRING", "text/plain;charset=utf-8",
                                           "text/plain", "STRING", "TEXT"};

enum class Tool { local, wayland, x11 };

ClipboardContent local_content;

bool env_set_q(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

bool on_path_q(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view dirs(path);
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    std::string candidate(dir.empty() ? std::string_view(".") : dir);
    candidate.append("/").append(program);
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

Tool choose_tool() {
  if (env_set_q("WAYLAND_DISPLAY") && on_path_q("wl-copy") && on_path_q("wl-paste")) {
    return Tool::wayland;
  }
  if (env_set_q("DISPLAY") && on_path_q("xclip")) return Tool::x11;
  return Tool::local;
}

struct Run {
  bool started = false;
  bool in_time = true;
  int status = -1;
  std::string output;

  bool failed() const { return !started || !in_time; }
  bool ok() const { return !failed() && status == 0; }
};

// Runs the tool with `input` on its standard input; the output is captured when asked.
Run run_tool(const std::vector<std::string>& argv, std::string_view input, bool capture) {
  Run run;
  const int null_fd = open_null_device();
  if (null_fd < 0) return run;
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  const bool pipes = pipe2(in, O_CLOEXEC) == 0 && (!capture || pipe2(out, O_CLOEXEC) == 0);
  if (!pipes) {
    for (int fd : {in[0], in[1], out[0], out[1], null_fd}) {
      if (fd >= 0) close(fd);
    }
    return run;
  }
  ChildStreams streams;
  streams.fds[0] = in[0];
  streams.fds[1] = capture ? out[1] : null_fd;
  streams.fds[2] = null_fd;
  const SpawnOutcome child = spawn_process(argv, streams);
  close(in[0]);
  if (capture) close(out[1]);
  close(null_fd);
  if (child.error != 0) {
    close(in[1]);
    if (capture) close(out[0]);
    return run;
  }
  const Deadline deadline(kToolSeconds * 1000);
  std::vector<std::uint8_t> bytes;
  run.in_time = pump_streams({in[1], input, capture ? out[0] : -1, capture ? &bytes : nullptr,
                              -1, nullptr, deadline.left_ms()});
  run.started = true;
  run.status = wait_child_within(child.pid, run.in_time ? deadline.left_ms() : 0);
  if (run.status < 0) run.in_time = false;
  run.output.assign(bytes.begin(), bytes.end());
  return run;
}

std::vector<std::string> paste_command(Tool tool, std::string_view type) {
  if (tool == Tool::wayland) return {"wl-paste", "--no-newline", "--type", std::string(type)};
  return {"xclip", "-selection", "clipboard", "-t", std::string(type), "-o"};
}

std::vector<std::string> types_command(Tool tool) {
  if (tool == Tool::wayland) return {"wl-paste", "--list-types"};
  return {"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"};
}

std::vector<std::string> copy_command(Tool tool, std::string_view type) {
  if (tool == Tool::wayland) {
    std::vector<std::string> argv{"wl-copy"};
    if (!type.empty()) argv.insert(argv.end(), {"--type", std::string(type)});
    return argv;
  }
  return {"xclip", "-selection", "clipboard", "-t",
          type.empty() ? std::string("UTF8_STRING") : std::string(type), "-i"};
}

bool offers_q(std::string_view types, std::string_view type) {
  while (!types.empty()) {
    const std::size_t end = types.find('\n');
    std::string_view line = types.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == type) return true;
    if (end == std::string_view::npos) break;
    types.remove_prefix(end + 1);
  }
  return false;
}

// Text with each CR LF turned into LF.
std::string lf_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out += text[i];
  }
  return out;
}

ClipboardContent failed_read() {
  ClipboardContent content;
  content.kind = ClipboardContent::Kind::failed;
  return content;
}

// What the first of the wanted types that the owner offers gives (the types tried in order
// until one gives some bytes); failed when a tool run failed.
struct Paste {
  bool failed = false;
  std::string data;
};

Paste paste_first(Tool tool, std::string_view offered, std::span<const std::string_view> wanted) {
  for (const std::string_view type : wanted) {
    if (!offers_q(offered, type)) continue;
    const Run run = run_tool(paste_command(tool, type), {}, true);
    if (run.failed()) return {true, {}};
    if (run.status == 0 && !run.output.empty()) return {false, run.output};
  }
  return {};
}

ClipboardContent read_with(Tool tool) {
  ClipboardContent content;
  const Run types = run_tool(types_command(tool), {}, true);
  if (types.failed()) return failed_read();
  if (types.status != 0) return content;  // the tools fail when nothing is copied
  const Paste list = paste_first(tool, types.output, {&kUriList, 1});
  if (list.failed) return failed_read();
  content.files = from_uri_list(list.data);
  if (!content.files.empty()) {
    content.kind = ClipboardContent::Kind::files;
    return content;
  }
  const Paste text = paste_first(tool, types.output, kTextTypes);
  if (text.failed) return failed_read();
  if (!text.data.empty()) {
    content.kind = ClipboardContent::Kind::text;
    content.text = lf_text(text.data);
    return content;
  }
  const Paste image = paste_first(tool, types.output, kImageTypes);
  if (image.failed) return failed_read();
  if (!image.data.empty()) {
    content.kind = ClipboardContent::Kind::image;
    content.image = image.data;
  }
  return content;
}

bool copy_with(Tool tool, std::string_view type, std::string_view data) {
  return run_tool(copy_command(tool, type), data, false).ok();
}

// The local clipboard's content of one kind, or empty when there is nothing to keep.
void keep_local(ClipboardContent::Kind kind, std::string_view bytes,
                const std::vector<std::string>& files) {
  local_content = ClipboardContent{};
  if (bytes.empty() && files.empty()) return;
  local_content.kind = kind;
  if (kind == ClipboardContent::Kind::text) local_content.text = bytes;
  if (kind == ClipboardContent::Kind::image) local_content.image = bytes;
  local_content.files = files;
}

}  // namespace

ClipboardContent read_clipboard() {
  const Tool tool = choose_tool();
  if (tool != Tool::local) return read_with(tool);
  ClipboardContent content = local_content;
  content.text = lf_text(content.text);
  return content;
}

bool write_clipboard_text(std::string_view text) {
  const Tool tool = choose_tool();
  if (tool != Tool::local) return copy_with(tool, {}, text);
  keep_local(ClipboardContent::Kind::text, text, {});
  return true;
}

bool write_clipboard_files(const std::vector<std::string>& paths) {
  const Tool tool = choose_tool();
  if (tool != Tool::local) return copy_with(tool, kUriList, to_uri_list(paths));
  keep_local(ClipboardContent::Kind::files, {}, paths);
  return true;
}

bool write_clipboard_png(std::string_view png) {
  const Tool tool = choose_tool();
  if (tool != Tool::local) return copy_with(tool, kPng, png);
  keep_local(ClipboardContent::Kind::image, png, {});
  return true;
}

bool clear_clipboard() {
  const Tool tool = choose_tool();
  if (tool == Tool::local) {
    local_content = ClipboardContent{};
    return true;
  }
  if (tool == Tool::wayland) return run_tool({"wl-copy", "--clear"}, {}, false).ok();
  return copy_with(tool, {}, {});
}

}  // namespace zel::platform
