// unique, union, intersect, exclude and difference on blocks and strings.
#include "datatypes/set_operations.h"

#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/series.h"
#include "datatypes/series_compare.h"
#include "datatypes/series_errors.h"
#include "datatypes/string.h"
#include "runtime/case_folding.h"
#include "runtime/murmur.h"
#include "runtime/stack.h"
#include "runtime/value_hash.h"

namespace zel::set_operations {

namespace {

// Answers the record length that /skip asks for, or 1 when the refinement is absent. A
// non-integer, or an integer below 1, is passed to invalid_refine_arg.
i32 record_size(Cell* skip) {
  if (!stack::present_q(skip)) return 1;
  if (type_of(skip) != TYPE_INTEGER || static_cast<i32>(skip->data2) < 1) {
    series_errors::invalid_refine_arg("skip", skip);
  }
  return static_cast<i32>(skip->data2);
}

// One scan over the records of `from`. A record passes when whether its key is found in `against`
// equals keep_found. Duplicates are dropped afterwards by the caller's index of what was already
// kept.
struct Pass {
  Cell* from;
  Cell* against;  // null: nothing tested
  bool keep_found;
};

// Fills `out`, which has room for two, and answers how many passes it filled. Union scans set1 and
// then set2 untested. Intersect keeps set1's records found in set2, and exclude keeps those not
// found. Difference keeps set1's records missing from set2, then set2's missing from set1. Unique,
// and any other value, scans set1 alone.
i32 passes_of(i32 operation, Cell* set1, Cell* set2, Pass* out) {
  switch (operation) {
    case UNION: out[0] = {set1, nullptr, false}; out[1] = {set2, nullptr, false}; return 2;
    case INTERSECT: out[0] = {set1, set2, true}; return 1;
    case EXCLUDE: out[0] = {set1, set2, false}; return 1;
    case DIFFERENCE: out[0] = {set1, set2, false}; out[1] = {set2, set1, false}; return 2;
    default: out[0] = {set1, nullptr, false}; return 1;
  }
}

// Whether the key equals the first cell of a record of the block from `from` on.
bool key_in_block_q(Cell* block, i32 from, i32 step, Cell* key, bool case_) {
  // A key that is itself a block is compared with FIND, whatever case_ says.
  const bool nested = block::any_block_q(type_of(key));
  const i32 op = nested ? actions::FIND : (case_ ? actions::STRICT_EQUAL : actions::EQUAL);
  const i32 length = series::abs_length_q(block);
  // Only the cells at from, from+step, ... are tested, so only record keys match. For example,
  // from 0 and step 2 over [a 1 b 2] tests a and b, never 1 or 2.
  for (i32 i = from; i < length; i += step) {
    if (series_compare::values(block::abs_cell_at(block, i), key, op) == 0) return true;
  }
  return false;
}

// A hash for the keys whose equality a hash can follow: numbers by their value (so 1 and 1.0
// meet), text case-folded unless /case, words by their canonical symbol. Other keys (blocks,
// objects, money ...) have none and are searched linearly.
std::optional<u32> key_hash(const Cell* key, bool case_) {
  double number;
  switch (type_of(key)) {
    case TYPE_INTEGER:
      // An integer goes through the same double path as a float. So 1 and 1.0 hash the same bits.
      number = static_cast<i32>(key->data2);
      break;
    case TYPE_FLOAT: case TYPE_PERCENT: {
      // The double is held split across two fields: the low 32 bits in data2 and the high 32 bits
      // in data3.
      const u64 bits = static_cast<u64>(key->data2) | (static_cast<u64>(key->data3) << 32);
      std::memcpy(&number, &bits, sizeof number);
      break;
    }
    case TYPE_NONE: case TYPE_LOGIC: case TYPE_DATATYPE: case TYPE_CHAR: case TYPE_WORD:
    case TYPE_SET_WORD: case TYPE_LIT_WORD: case TYPE_GET_WORD: case TYPE_REFINEMENT:
    case TYPE_ISSUE: case TYPE_STRING: case TYPE_FILE: case TYPE_URL: case TYPE_TAG:
    case TYPE_EMAIL: case TYPE_REF:
      // These types take their hash from hash_value, given case_.
      return hash::hash_value(key, case_);
    default:
      return std::nullopt;
  }
  // -0.0 compares equal to 0 but has different bits, so it is replaced by +0.0 before its bits are
  // hashed.
  if (number == 0) number = 0;  // -0.0 meets 0
  u64 bits;
  std::memcpy(&bits, &number, sizeof bits);
  // The 64 bits are folded to 32 by xoring the two halves before mixing.
  return hash::mix_int(static_cast<u32>(bits ^ (bits >> 32)));
}

// The keys (first cells of records) of a block, by hash; keys without a hash are kept apart.
class KeyIndex {
 public:
  // Indexes the keys at from, from+step, ... up to the block's current length. `strict` selects
  // both the hashing and the equality later used to confirm a match.
  KeyIndex(Cell* block, i32 from, i32 step, bool strict)
      : block_(block), from_(from), step_(step), strict_(strict) {
    const i32 length = series::abs_length_q(block);
    for (i32 i = from; i < length; i += step) add(i);
  }

  // Stores the absolute cell position, not the cell. contains_q re-reads the cell through the
  // block each time. Positions already added keep pointing at the same records when the block
  // grows by appending.
  void add(i32 position) {
    const std::optional<u32> h = key_hash(block::abs_cell_at(block_, position), strict_);
    if (h) {
      hashed_.emplace(*h, position);
    } else {
      unhashed_.push_back(position);
    }
  }

  bool contains_q(Cell* key) const {
    const std::optional<u32> h = key_hash(key, strict_);
    // A key without a hash is compared linearly against every record key of the block, not just
    // the unhashed list.
    if (!h) return key_in_block_q(block_, from_, step_, key, strict_);
    // Equal hashes only select candidates; each one is confirmed with `=` or, under strict, strict
    // equality.
    const i32 op = strict_ ? actions::STRICT_EQUAL : actions::EQUAL;
    const auto [first, last] = hashed_.equal_range(*h);
    for (auto it = first; it != last; ++it) {
      if (series_compare::values(block::abs_cell_at(block_, it->second), key, op) == 0) return true;
    }
    // Keys that were never filed under a hash are compared as well.
    for (i32 position : unhashed_) {
      if (series_compare::values(block::abs_cell_at(block_, position), key, op) == 0) return true;
    }
    return false;
  }

 private:
  Cell* block_;
  i32 from_;
  i32 step_;
  bool strict_;
  // A multimap, because different keys can share a hash and the tested block may repeat a key.
  std::unordered_multimap<u32, i32> hashed_;
  std::vector<i32> unhashed_;
};

}  // namespace

Cell* on_blocks(Cell* set1, Cell* set2, bool case_, Cell* skip, i32 operation) {
  const i32 size = record_size(skip);
  // Heads are clamped before any lengths are read. set2 is left alone for unique, which ignores
  // it.
  series::clamp_head(set1);
  if (operation != UNIQUE) series::clamp_head(set2);
  const bool hash = type_of(set1) == TYPE_HASH ||
                    (operation != UNIQUE && type_of(set2) == TYPE_HASH);
  // A capacity hint of set1's length, plus set2's for union, and at least 1.
  i32 room = series::get_length(set1, false);
  if (operation == UNION) room += series::get_length(set2, false);
  // The result block is pushed on the stack, keeping it reachable while records are appended. The
  // slot is popped once set1 refers to it.
  Cell* result = block::push_only_star(room < 1 ? 1 : room);
  Pass passes[2];
  const i32 n = passes_of(operation, set1, set2, passes);
  KeyIndex seen(result, 0, size, case_);
  for (i32 p = 0; p < n; ++p) {
    const Pass& pass = passes[p];
    std::optional<KeyIndex> other;
    if (pass.against != nullptr) {
      // The tested operand is indexed afresh for each pass, from its head and with the same record
      // stride.
      other.emplace(pass.against, series::head_index(pass.against), size, case_);
    }
    const i32 length = series::abs_length_q(pass.from);
    for (i32 i = series::head_index(pass.from); i < length; i += size) {
      Cell* key = block::abs_cell_at(pass.from, i);
      // Skips a record whose found-or-not result in `against` differs from what the pass keeps.
      if (other && other->contains_q(key) != pass.keep_found) continue;
      if (seen.contains_q(key)) continue;
      const i32 at = series::abs_length_q(result);
      // A last record shorter than the stride is copied as far as it goes. For example, with
      // length 5, size 2 and i 4, one cell is copied.
      const i32 cells = length - i < size ? length - i : size;
      for (i32 k = 0; k < cells; ++k)
        block::append_cell(result, block::abs_cell_at(pass.from, i + k));
      // `at` is where the appended record's key now sits in the result.
      seen.add(at);
    }
  }
  *set1 = Cell{hash ? static_cast<u32>(TYPE_HASH) : static_cast<u32>(TYPE_BLOCK), 0,
               result->data2, 0};
  // Drops the result's stack slot; set1 now holds the only reference shown here.
  stack::pop(1);
  return set1;
}

Cell* on_strings(Cell* set1, Cell* set2, bool case_, Cell* skip, i32 operation) {
  const i32 size = record_size(skip);
  // head_address clamps each head to its length, writing the clamped value back into the cell. The
  // loops below start from data1.
  string::head_address(set1);
  if (operation != UNIQUE) string::head_address(set2);
  i32 room = string::length_from_head(set1);
  if (operation == UNION) room += string::length_from_head(set2);
  // The result string gets a stack slot and starts as a unit-1 buffer sized by room.
  Cell* result = stack::alloc_slot();
  string::make_at_unit(result, room < 1 ? 1 : room, 1);
  Pass passes[2];
  const i32 n = passes_of(operation, set1, set2, passes);
  // Without /case each codepoint is folded with case_::change before it is compared. With /case it
  // is used as is.
  const auto fold = [case_](u32 cp) {
    return case_ ? cp : static_cast<u32>(case_::change(static_cast<i32>(cp), true));
  };
  // Collects the folded first codepoint of each record of `s`, from its head.
  const auto keys_of = [&](Cell* s) {
    std::unordered_set<u32> keys;
    const i32 length = string::abs_length_q(s);
    for (i32 i = static_cast<i32>(s->data1); i < length; i += size) {
      keys.insert(fold(string::char_at(s, i)));
    }
    return keys;
  };
  // Each key is one codepoint, so sets of folded codepoints replace the KeyIndex used for blocks.
  std::unordered_set<u32> seen;
  for (i32 p = 0; p < n; ++p) {
    const Pass& pass = passes[p];
    const std::unordered_set<u32> other = pass.against ? keys_of(pass.against)
                                                       : std::unordered_set<u32>{};
    const i32 length = string::abs_length_q(pass.from);
    for (i32 i = static_cast<i32>(pass.from->data1); i < length; i += size) {
      const u32 c = fold(string::char_at(pass.from, i));
      // Skips a record whose membership in `against` differs from what the pass keeps.
      if (pass.against != nullptr && (other.count(c) > 0) != pass.keep_found) continue;
      // The insert both tests for a duplicate key and records the new one.
      if (!seen.insert(c).second) continue;
      // A short final record is copied as far as it goes.
      const i32 units = length - i < size ? length - i : size;
      // The stored characters are the original ones, not their folded forms.
      for (i32 k = 0; k < units; ++k) string::append_char_to(result, string::char_at(pass.from, i + k));
    }
  }
  // Only the data fields change, so set1 keeps its own string type. Its head becomes 0 on the
  // result's node.
  set1->data1 = 0;
  set1->data2 = result->data2;
  set1->data3 = 0;
  stack::pop(1);
  return set1;
}

// Takes the operands from the current frame's first two arguments.
Cell* do_block_set_op(bool case_, Cell* skip, i32 operation) {
  return on_blocks(stack::argument(0), stack::argument(1), case_, skip, operation);
}

Cell* do_string_set_op(bool case_, Cell* skip, i32 operation) {
  return on_strings(stack::argument(0), stack::argument(1), case_, skip, operation);
}

}  // namespace zel::set_operations
