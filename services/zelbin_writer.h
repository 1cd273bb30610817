// The Zelbin writer: one object per encode call, walking one value and writing its records in
// the compact or the fixed encoding.
//
// Positions and paths: the writer counts positions inside each container from 0. Entering a
// value that owns a node (a series, or the context of a word, object or function) pushes its
// own position on the level stack and restarts the count for its contents; the level stack at
// that moment is the node's path, kept against the node. Meeting the node again writes a
// reference to that path instead of the contents, which keeps sharing and closes cycles. Words,
// objects and functions of the global context are never recorded.
//
// The walk reads cells only and allocates nothing in the arena (its buffers are C++ vectors), so
// the collector cannot run and the cell addresses it holds stay valid.
#pragma once
#include <unordered_map>
#include <vector>

#include "runtime/cell.h"
#include "runtime/memory.h"
#include "services/bytes.h"

namespace zel::zelbin {

class Writer {
 public:
  explicit Writer(bool compact) : compact_(compact) {}
  Bytes run(const Cell* value);

  // Boot data (compact): records appended one by one, each on its own (no reference reaches
  // from one to another), then the container.
  // A word-and-value record (C4h): sets the global word, leaves no root.
  void boot_set(const Cell* word, const Cell* value);
  // A word-and-value record of a native! or action! made from `spec` (a block): the value and
  // then its spec as the next root.
  void boot_native(const Cell* word, u32 type, u32 index, const Cell* spec);
  // A top-level record: one root.
  void boot_root(const Cell* value);
  Bytes boot_container() const { return container(1); }

 private:
  // A node's path: `length` entries from `offset` in the path store.
  struct Path {
    u32 offset;
    u32 length;
  };

  // Shared walk (zelbin_writer.cpp).
  void value(const Cell* c);
  [[noreturn]] static void refuse(const Cell* c);
  // The path of a node met before, or null after recording it and entering it.
  const Path* enter(addr_t node);
  // Records the node's path as the level stack with the current position on it, and enters it.
  void record(addr_t node);
  void leave();
  u32 symbol(i32 id);
  Bytes container(u8 version) const;
  void boot_record_start();
  // Whether a word, object or function is written without a context.
  static bool global_q(const Cell* c);
  // A count or size: a varint in the compact encoding, a word in the fixed one.
  void number(u32 v);
  // The count and records of a map's live pairs, and of every cell of a block's buffer.
  void map_pairs(const SeriesBuffer* s);
  void all_cells(const SeriesBuffer* s);
  // The context's values when they are written: the flag saying so and the records.
  static bool values_q(addr_t context);
  void context_values(addr_t context);
  // A function's sizes, context record, spec (position 0) and body (position 1).
  void function_body(const Cell* fn);
  // What follows the header of a native!/action! (index, spec), an op! (the wrapped value) and
  // an error! (code, fields; recorded, never by reference).
  void native_body(const Cell* c);
  void op_body(const Cell* c);
  void error_body(const Cell* c);
  // An image's pixels as they lie in memory: B, G, R, stored alpha.
  void image_pixels(const Cell* image);

  // Compact records (zelbin_write_compact.cpp).
  void cp_value(const Cell* c);
  void cp_node_value(const Cell* c);
  void cp_float(u8 type, double v, bool percent);
  void cp_context(addr_t context);
  void cp_object_body(const Cell* object);
  void cp_path(const Path& path);
  void byte(u8 b) { out_.push_back(b); }
  void varint(u32 v);
  void bytes(const void* p, std::size_t n);
  void u32le(u32 v) { bytes(&v, 4); }

  // Fixed records (zelbin_write_fixed.cpp).
  void fx_value(const Cell* c);
  void fx_node_value(const Cell* c, u32 h);
  void fx_context(addr_t context);
  void fx_object_body(const Cell* object);
  void fx_reference(const Path& path);
  void fx_raw(const void* p, std::size_t n);  // bytes padded to a multiple of 4

  bool compact_;
  int depth_ = 0;
  Bytes out_;                   // the records
  std::vector<i32> symbol_ids_;  // symbol table, in order of first use
  std::vector<u32> name_offsets_;
  Bytes names_;
  std::unordered_map<addr_t, Path> paths_;
  std::vector<u32> path_store_;
  std::vector<u32> levels_;
  u32 position_ = 0;
  u32 roots_ = 0;  // roots a boot-data reader has appended so far
};

}  // namespace zel::zelbin
