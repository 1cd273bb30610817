// The Zelbin reader: one object per decode call, reading the records of one container (after
// the container checks of zelbin_decode.cpp) into a target block.
//
// Every value is appended to its container before its contents are read, so that a reference
// path (positions from the target block down) can lead into a value still being filled: that
// is how cycles come back. Contents are appended one by one, also those of contexts (their
// values block), errors, functions (spec and body) and maps (pairs block), so a path never sees
// a cell that is not there yet. The collector is held off while a decode runs
// (zelbin_decode.cpp), so nodes stay put; cells are reached by index after each append, since an
// append may move a buffer.
#pragma once
#include <vector>

#include "runtime/cell.h"
#include "runtime/memory.h"
#include "services/zelbin.h"
#include "services/zelbin_format.h"

namespace zel::zelbin {

class Reader {
 public:
  // `base` is the payload start (error offsets count from it); records are read from `p` to
  // `end`. `target` stays reachable for the whole call.
  Reader(const u8* base, const u8* p, const u8* end, Mode mode, Cell* target)
      : base_(base), p_(p), end_(end), mode_(mode), target_(target) {}
  void run(bool compact, bool symbols);

 private:
  using Entries = std::vector<u32>;

  // Checks and shared reading (zelbin_reader.cpp).
  [[noreturn]] void bad() const;
  void need(std::size_t n) const;
  u32 u32_at();
  // Inline: every record starts with one, and most of a compact payload's bytes are read so.
  u8 u8_at() {
    if (p_ == end_) bad();
    return *p_++;
  }
  const u8* take(std::size_t n);
  void read_symbol_table(bool compact);
  i32 symbol(u32 index);
  void depth_in() {
    if (++depth_ > kMaxDepth) bad();
  }
  void depth_out() { --depth_; }
  Cell resolve(const Entries& entries);
  // A copy of the selected cell made to stand for a by-reference record of `type`.
  Cell reference_to(const Cell& selected, u32 type, u32 head);
  Cell owner_by_reference(const Cell& selected, u32 type);
  addr_t context_by_reference(const Cell& selected);

  // Making values (zelbin_read_values.cpp). Each answers the index of the appended cell.
  // Inline with depth_in and u8_at: each record uses them.
  static i32 cells_of(const Cell* block) {
    const SeriesBuffer* s = memory::series_of(block->data2);
    return static_cast<i32>((s->tail - s->offset) / sizeof(Cell));
  }
  static Cell* cell_at(const Cell* block, i32 i) {
    return arena::as<Cell>(memory::series_of(block->data2)->offset) + i;
  }
  i32 append(Cell* into, const Cell& value);
  void check_scalar(const Cell& c);
  i32 append_units(Cell* into, u32 type, u32 head, u32 unit, u32 count, const u8* units);
  i32 append_vector(Cell* into, u32 head, u32 elements, u32 size, u32 count, const u8* bytes);
  i32 append_bitset(Cell* into, bool complemented, u32 count, const u8* bytes);
  // The pixels of a width x height image, taken once the size is within the image caps and
  // the bytes are there; then the image at `head` made from them.
  const u8* image_bytes(u32 width, u32 height);
  i32 append_image(Cell* into, u32 head, u32 width, u32 height, const u8* pixels);
  Cell global_word(u32 type, i32 symbol);
  Cell bound_word(u32 type, i32 symbol, addr_t context, i32 index);
  Cell root_word(u32 type, i32 symbol, u32 root, i32 index);
  // A context with the words; its values block is left empty for the values to be appended.
  addr_t make_context(u32 kind, bool on_stack, bool self, const std::vector<i32>& symbols);
  void check_context(addr_t context, u32 kind);
  void end_values(addr_t context, bool values);
  i32 append_object(Cell* into, addr_t context, u32 class_id, bool handlers, i32 change,
                    i32 deep);
  void end_object(Cell* into, i32 at);
  i32 append_function(Cell* into, addr_t context, u32 spec_size, u32 body_length);
  void end_function(Cell* into, i32 at);
  // `spec` is a block holding the decoded spec record.
  i32 append_native(Cell* into, u32 type, u32 index, const Cell& spec);
  // Turns the function value at `at` into an op! wrapping it.
  void make_op(Cell* into, i32 at);
  // Gives the function at `at` the block node as its spec (0) or body (1).
  void use_sub_block(Cell* into, i32 at, i32 which, addr_t node);
  i32 append_error(Cell* into, u32 code);
  // Sets the word at `at` to the value after it and takes both out of the block.
  void set_word(Cell* into, i32 at);
  void check_map_key(Cell* map, Cell* pairs, i32 at);

  // What both encodings read the same way once their own fields are read: the contents go
  // through `record`, the reader of the container's encoding.
  void record(Cell* into) { (this->*record_)(into); }
  Entries path() { return (this->*path_)(); }
  // The object or function a by-reference record of that type stands for.
  void append_owner(Cell* into, u32 type) {
    append(into, owner_by_reference(resolve(path()), type));
  }
  void read_block(Cell* into, u32 type, u32 head, u32 n);
  void read_map(Cell* into, u32 n);
  void read_error(Cell* into, u32 code);
  void read_values(addr_t context, bool values);
  // An object owning the context, appended, then its values read.
  i32 read_object(Cell* into, addr_t context, u32 class_id, bool handlers, i32 change, i32 deep,
                  bool values);

  // Compact records (zelbin_read_compact.cpp).
  u32 varint();
  u32 count();  // a varint count, at most the bytes left
  void cp_record(Cell* into);
  void cp_typed(Cell* into, u32 type, bool s, bool ref);
  void cp_word(Cell* into, u32 type, bool s, bool ref);
  Entries cp_path();
  // `header`: whether the record's header byte is still to be read.
  addr_t cp_context(bool& values, bool header = true);
  i32 cp_object(Cell* into, bool handlers);
  i32 cp_function(Cell* into);
  void cp_sub_block(Cell* into, i32 at, i32 which);
  void cp_native(Cell* into, u32 type);

  // Fixed records (zelbin_read_fixed.cpp).
  void fx_record(Cell* into);
  void fx_typed(Cell* into, u32 h);
  void fx_word(Cell* into, u32 h);
  Entries fx_reference();
  u32 fx_count(u32 unit);  // a count of units that must fit in the bytes left
  const u8* fx_raw(std::size_t n);  // n bytes, then the padding to a multiple of 4
  addr_t fx_context(bool& values);
  i32 fx_object(Cell* into, u32 h);
  i32 fx_function(Cell* into);
  void fx_sub_block(Cell* into, i32 at, i32 which);
  void fx_native(Cell* into, u32 type);

  const u8* base_;
  const u8* p_;
  const u8* end_;
  Mode mode_;
  Cell* target_;
  int depth_ = 0;
  // The symbol table: names resolved on first use.
  const u8* offsets_ = nullptr;
  const u8* names_ = nullptr;
  u32 names_size_ = 0;
  std::vector<i32> symbol_ids_;  // 0 until resolved
  bool has_symbols_ = false;
  // The global context's word index of each symbol id met, plus 1 (0 until met): a payload
  // names the same words many times, and the index of a symbol's global word never changes,
  // as words are only ever added.
  std::vector<u32> global_indexes_;
  void (Reader::*record_)(Cell* into) = nullptr;
  Entries (Reader::*path_)() = nullptr;
};

}  // namespace zel::zelbin
