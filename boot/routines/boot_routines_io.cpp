// Boot routines for the clipboard and the process's standard output.
//
// The clipboard holds text or a list of files (platform/clipboard.h); a file list is given and
// answered as a block of file! values, relative names made absolute against the current
// directory, since other programs read the list. Writing anything else answers false.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boot/routines/routine_tables.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/file.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "evaluator/action_entries.h"
#include "evaluator/stack.h"
#include "platform/clipboard.h"
#include "platform/current_dir.h"
#include "platform/os_names.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/tracked_heap.h"
#include "services/file_write.h"

namespace zel::routines {

namespace {

using platform::ClipboardContent;

void set_logic(bool v) { stack::set_last(v ? &constants::true_value : &constants::false_value); }

// Text from another program may hold bytes that are not UTF-8: they are kept as the escapes of
// OS names, which turn back into the same bytes when the text is written out again.
Cell* text_of(const std::string& bytes) {
  const std::string text = platform::name_from_os(bytes);
  return string::load(reinterpret_cast<const u8*>(text.data()), static_cast<i32>(text.size()),
                      nullptr, 0);
}

void read_clipboard() {
  const ClipboardContent content = platform::read_clipboard();
  switch (content.kind) {
    case ClipboardContent::Kind::failed: set_logic(false); return;
    case ClipboardContent::Kind::empty: stack::set_last(&constants::none_value); return;
    case ClipboardContent::Kind::text: stack::set_last(text_of(content.text)); return;
    case ClipboardContent::Kind::files: break;
  }
  Cell* files = block::push_only_star(static_cast<i32>(content.files.size()));
  for (const std::string& path : content.files) {
    block::append_cell(files, file::from_os_path(path));
    stack::pop(1);
  }
  stack::set_last(files);
}

std::string current_dir() {
  std::size_t length = 0;
  char* dir = platform::get_current_dir(length);
  std::string bytes = dir ? std::string(dir, length) : std::string();
  if (dir) runtime::free(dir);
  if (bytes.empty() || bytes.back() != '/') bytes += '/';
  return bytes;
}

// The absolute OS paths of a block that holds only file! values, or false.
bool file_paths(Cell* block, std::vector<std::string>& paths) {
  const i32 n = block::zs_length_q(block);
  for (i32 i = 0; i < n; ++i) {
    Cell* f = block::zs_head(block) + i;
    if (type_of(f) != TYPE_FILE) return false;
    std::optional<std::string> os = file::to_os_path(f);
    if (!os || os->empty()) return false;
    paths.push_back(os->front() == '/' ? *os : current_dir() + *os);
  }
  return true;
}

void write_clipboard() {
  Cell* data = stack::arguments();
  switch (type_of(data)) {
    case TYPE_NONE: set_logic(platform::clear_clipboard()); return;
    case TYPE_STRING: set_logic(platform::write_clipboard_text(string_utf8::of(data))); return;
    case TYPE_BLOCK: {
      std::vector<std::string> paths;
      set_logic(file_paths(data, paths) && platform::write_clipboard_files(paths));
      return;
    }
    default: set_logic(false); return;
  }
}

inline constexpr int kCannotOpen = detail::id(ErrorCategory::access, "cannot-open");

std::string formed(Cell* value) {
  Cell* out = stack::alloc_slot();
  string::zs_make_at(out, 16);
  actions::form(value, out, nullptr, INT32_MAX);
  std::string text = string_utf8::of(out);
  stack::pop(1);
  return text;
}

std::string binary_bytes(const Cell* binary) {
  const SeriesBuffer* b = memory::series_of(binary->data2);
  const u32 from = b->offset + binary->data1;
  return from < b->tail ? std::string(arena::as<char>(from), b->tail - from) : std::string();
}

void write_stdout() {
  Cell* data = stack::arguments();
  std::string bytes;
  switch (type_of(data)) {
    case TYPE_STRING: bytes = string_utf8::of(data); break;
    case TYPE_BINARY: bytes = binary_bytes(data); break;
    default: bytes = formed(data); break;
  }
  if (simple_io::write_file(simple_io::WriteTarget{}, bytes, false) != simple_io::IoStatus::ok) {
    fire(ErrorCategory::access, kCannotOpen, &constants::none_value);
  }
  stack::set_last(&constants::unset_value);
}

constexpr Entry kIo[] = {
    {"read-clipboard", &read_clipboard},
    {"write-clipboard", &write_clipboard},
    {"write-stdout", &write_stdout},
};

}  // namespace

std::span<const Entry> io_table() { return kIo; }

}  // namespace zel::routines
