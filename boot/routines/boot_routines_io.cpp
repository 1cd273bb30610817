// Boot routines for the clipboard and the process's standard output.
//
// The clipboard holds text, a list of files or an image (platform/clipboard.h); a file list is
// given and answered as a block of file! values, relative names made absolute against the
// current directory, since other programs read the list; a block may hold file! and string!
// values. Images are decoded and encoded by the image codec's routines, so the clipboard reads
// and writes what load and save do (a copied image that does not decode raises `bad-media`,
// after the clipboard tool has ended); without them an image on the clipboard reads as none.
// Writing a value of any other type raises `invalid-arg` with it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boot/routines/routine_tables.h"
#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/file.h"
#include "datatypes/io_values.h"
#include "datatypes/series.h"
#include "datatypes/series_errors.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "platform/clipboard.h"
#include "platform/current_dir.h"
#include "platform/os_names.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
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

Cell* image_of(const std::string& bytes) {
  Cell* data = io_values::push_binary(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
  Cell* image = routines::call("image-decode", {data});
  return image ? image : &constants::none_value;
}

void read_clipboard() {
  const ClipboardContent content = platform::read_clipboard();
  switch (content.kind) {
    case ClipboardContent::Kind::failed: set_logic(false); return;
    case ClipboardContent::Kind::empty: stack::set_last(&constants::none_value); return;
    case ClipboardContent::Kind::text: stack::set_last(text_of(content.text)); return;
    case ClipboardContent::Kind::image: stack::set_last(image_of(content.image)); return;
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

// The absolute OS paths of a block of file! and string! values (as local paths); false when
// one names no path. A value of another type raises `invalid-arg` with that value.
bool file_paths(Cell* block, std::vector<std::string>& paths) {
  const i32 n = block::length_from_head(block);
  for (i32 i = 0; i < n; ++i) {
    Cell* f = block::head_cell(block) + i;
    const u32 type = type_of(f);
    if (type != TYPE_FILE && type != TYPE_STRING) series_errors::invalid_arg(stack::push(f));
    std::optional<std::string> os = type == TYPE_FILE ? file::to_os_path(f)
                                                      : platform::os_from_name(string_utf8::of(f));
    if (!os || os->empty()) return false;
    paths.push_back(os->front() == '/' ? *os : current_dir() + *os);
  }
  return true;
}

// An image with pixels goes out as PNG; one without empties the clipboard.
bool write_image(Cell* image) {
  if (series::head_index(image) + actions::length_q(image) == 0) {
    return platform::clear_clipboard();
  }
  Cell* png = routines::call("image-encode-png", {image, &constants::none_value});
  return png != nullptr && platform::write_clipboard_png(io_values::bytes_of(png));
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
    case TYPE_IMAGE: set_logic(write_image(data)); return;
    default: series_errors::invalid_arg(data);
  }
}

std::string formed(Cell* value) {
  Cell* out = stack::alloc_slot();
  string::make_at(out, 16);
  actions::form(value, out, nullptr, INT32_MAX);
  std::string text = string_utf8::of(out);
  stack::pop(1);
  return text;
}

void write_stdout() {
  Cell* data = stack::arguments();
  std::string bytes;
  switch (type_of(data)) {
    case TYPE_STRING: bytes = string_utf8::of(data); break;
    case TYPE_BINARY: bytes = io_values::bytes_of(data); break;
    default: bytes = formed(data); break;
  }
  if (simple_io::write_file(simple_io::WriteTarget{}, bytes, false) != simple_io::IoStatus::ok) {
    fire(ErrorCategory::access, access_error::cannot_open, &constants::none_value);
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
