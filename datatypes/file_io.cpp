// The I/O actions of file!: read, write, delete, rename and query through the host file
// services, turning their outcomes into values and access errors. query answers the last-write
// time as a UTC date! (zone +00:00), or none.
//
// Text read without /binary is decoded from UTF-8 with CR LF turned into LF; text is written as
// UTF-8 with the line ends it holds; other values are written molded. A path holding a NUL names no file: it fails like a file
// that cannot be opened.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datatypes/action_entries.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/date.h"
#include "datatypes/file.h"
#include "datatypes/io_values.h"
#include "datatypes/series.h"
#include "datatypes/series_errors.h"
#include "datatypes/string.h"
#include "datatypes/string_search.h"
#include "datatypes/string_utf8.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "services/directories.h"
#include "services/file_read.h"
#include "services/file_write.h"

namespace zel::file {

namespace {

[[noreturn]] void cannot_open(const Cell* path) {
  const Cell p = *path;
  fire(ErrorCategory::access, access_error::cannot_open, &p);
}

std::string os_path_or_fail(Cell* path) {
  const std::optional<std::string> os = to_os_path(path);
  if (!os) cannot_open(path);
  return *os;
}

void check(simple_io::IoStatus status, const Cell* path) {
  if (status == simple_io::IoStatus::too_large) series_errors::no_memory();
  if (status != simple_io::IoStatus::ok) cannot_open(path);
}

i64 count_of(Cell* refinement, const char* name) {
  if (!stack::present_q(refinement)) return -1;
  if (type_of(refinement) != TYPE_INTEGER) series_errors::invalid_refine_arg(name, refinement);
  const i32 n = static_cast<i32>(refinement->data2);
  return n < 0 ? 0 : n;
}

Cell* listing(Cell* source, const std::string& path) {
  const auto names = simple_io::read_dir(path);
  if (!names) cannot_open(source);
  Cell* out = block::push_only_star(static_cast<i32>(names->size()));
  for (const std::string& name : *names) {
    Cell* f = stack::alloc_slot();
    const Cell* loaded = string::load(reinterpret_cast<const u8*>(name.data()),
                                      static_cast<i32>(name.size()), f, 0);
    Cell entry = *loaded;
    cell::set_type(&entry, TYPE_FILE);
    block::append_cell(out, &entry);
    stack::pop(1);
  }
  return out;
}

// Text for a file: plain UTF-8 (a NUL is content here, not a cut).
std::string utf8_text(Cell* s, i64 part) { return string_utf8::of(s, part); }

// The bytes written for a value that is not binary: a string! as its text, anything else (other
// string types included) molded, so that what is written reads back as that value.
std::string molded(Cell* value) {
  if (type_of(value) == TYPE_STRING) return utf8_text(value, -1);
  Cell* out = stack::alloc_slot();
  string::make_at(out, 16);
  actions::mold(value, out, MoldArgs{}, INT32_MAX, 0);
  std::string text = utf8_text(out, -1);
  stack::pop(1);
  return text;
}

// The lines of a file, from its bytes read into a buffer outside the arena (not cleared first).
Cell* read_lines(Cell* source, const std::string& path, i64 part, i64 seek) {
  std::unique_ptr<u8[]> bytes;
  const simple_io::ReadCount r =
      simple_io::read_file_into(path, part, seek, [&bytes](std::size_t n) {
        bytes = std::make_unique_for_overwrite<u8[]>(n);
        return bytes.get();
      });
  check(r.status, source);
  const std::string_view text(reinterpret_cast<const char*>(bytes.get()), r.count);
  return io_values::push_lines(simple_io::split_lines(text));
}

}  // namespace

Cell* delete_(Cell* path) {
  const std::optional<std::string> os = to_os_path(path);
  const bool done = os && simple_io::delete_(*os);
  return done ? &constants::true_value : &constants::false_value;
}

Cell* rename(Cell* from, Cell* to) {
  const std::optional<std::string> a = to_os_path(from);
  const std::optional<std::string> b = string::any_string_q(type_of(to)) ? to_os_path(to)
                                                                          : std::nullopt;
  const bool done = a && b && simple_io::rename(*a, *b);
  return done ? &constants::true_value : &constants::false_value;
}

Cell* query(Cell* path) {
  const std::optional<std::string> os = to_os_path(path);
  const std::optional<simple_io::FileDate> d = os ? simple_io::query(*os) : std::nullopt;
  if (!d) return &constants::none_value;
  const u32 packed = date::pack(d->year, d->month, d->day, 0, true);
  const double time = d->hour * 3600.0 + d->minute * 60.0 + d->second + d->nanosecond / 1e9;
  return date::push(packed, time);
}

Cell* read(Cell* source, const ReadArgs& args) {
  if (stack::present_q(args.as)) series_errors::not_done();
  const std::string path = os_path_or_fail(source);
  if (simple_io::dir_q(path)) return listing(source, path);
  const i64 part = count_of(args.part, "part");
  const i64 seek = count_of(args.seek, "seek");
  if (args.lines && !args.binary) return read_lines(source, path, part, seek);  // /binary wins
  Cell* out = stack::alloc_slot();
  const simple_io::ReadCount r =
      simple_io::read_file_into(path, part, seek, io_values::series_destination(out, !args.binary));
  check(r.status, source);
  if (args.binary) {
    io_values::finish_binary(out, r.count);
  } else {
    io_values::finish_text(out, r.count);
  }
  return out;
}

Cell* write(Cell* destination, Cell* data, const WriteArgs& args) {
  if (stack::present_q(args.allow) || stack::present_q(args.as)) series_errors::not_done();
  simple_io::WriteTarget target{os_path_or_fail(destination), count_of(args.seek, "seek"),
                                args.append};
  const i64 limit = count_of(args.part, "part");
  simple_io::IoStatus status;
  if (args.lines && block::any_block_q(type_of(data))) {
    std::vector<std::string> out;
    series::clamp_head(data);
    const i32 n = series::abs_length_q(data);
    for (i32 i = series::head_index(data); i < n; ++i) {
      out.push_back(molded(block::abs_cell_at(data, i)));
    }
    status = simple_io::write_lines(target, out);
  } else if (type_of(data) == TYPE_BINARY) {
    series::clamp_head(data);
    const SeriesBuffer* b = memory::series_of(data->data2);
    const addr_t from = b->offset + static_cast<u32>(series::head_index(data));
    u32 n = b->tail - from;
    if (limit >= 0 && limit < n) n = static_cast<u32>(limit);
    const std::string bytes(reinterpret_cast<const char*>(arena::at(from)), n);
    status = simple_io::write_file(target, bytes, false);
  } else if (type_of(data) == TYPE_STRING) {
    status = simple_io::write_file(target, utf8_text(data, limit), args.lines);
  } else {
    status = simple_io::write_file(target, molded(data), args.lines);
  }
  check(status, destination);
  return &constants::unset_value;
}

}  // namespace zel::file
