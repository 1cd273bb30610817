// find, select and put of the block family.
#include "datatypes/block_find.h"

#include <optional>

#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/hash.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/series_compare.h"
#include "datatypes/series_errors.h"
#include "datatypes/series_owner.h"
#include "datatypes/typeset.h"
#include "runtime/stack.h"

namespace zel::block_find {

namespace {

i32 cells_of(const Cell* b) { return series::abs_length_q(b); }

// No /skip means a step of 1; otherwise it must be an integer of at least 1, read from data2, or
// the action fails. With skip 2 a search tests every other cell, such as the keys of key/value
// pairs.
i32 step_of(const Cell* skip) {
  if (!stack::present_q(skip)) return 1;
  if (type_of(skip) != TYPE_INTEGER) series_errors::invalid_refine_arg("skip", skip);
  const i32 step = static_cast<i32>(skip->data2);
  if (step < 1) series_errors::out_of_range(skip);
  return step;
}

i32 operator_of(const FindArgs& o) {
  // /same takes precedence over /case; with neither, find's looser equality is used.
  if (o.same) return actions::SAME;
  return o.case_ ? actions::STRICT_EQUAL : actions::FIND;
}

// The cells [at, at + n) equal the value's cells from its head.
bool sequence_at_q(Cell* series, i32 at, Cell* value, i32 n, i32 op) {
  // The caller has already checked that the n cells starting at `at` lie inside the series, so no
  // bound is tested here.
  const i32 from = series::head_index(value);
  for (i32 k = 0; k < n; ++k) {
    Cell* a = block::abs_cell_at(series, at + k);
    Cell* b = block::abs_cell_at(value, from + k);
    if (!cell_matches_q(a, b, op, false)) return false;
  }
  return true;
}

// A one-value search of a hash! through its index, when the index answers exactly what the
// scan below would: forward on any grid (a match past the /part range is no match), backward
// only cell by cell over the whole block. The scan's /last looks at every cell from the tail
// down, so a match before the head counts when none lies after it.
std::optional<Match> indexed(Cell* series, Cell* value, const FindArgs& o, i32 step, i32 limit,
                             i32 op) {
  const Match none{-1, 0};
  // /match anchors the test to one position, and keys the index does not hold exactly are left to
  // the scan.
  if (o.match || !hash::indexable_key_q(type_of(value))) return std::nullopt;
  if (!o.last && !o.reverse) {
    const i32 at = hash::search(series, value, step, op, false, false);
    // A forward index hit past limit is no match at all, since any later hit would also lie
    // outside the range.
    if (at < 0 || (limit >= 0 && at > limit)) return none;
    return Match{at, 0};
  }
  // Backward with a step or a /part range is left to the scan.
  if (step != 1 || limit >= 0) return std::nullopt;
  i32 at = o.reverse ? -1 : hash::search(series, value, 1, op, true, false);
  // /reverse, or a /last query that found nothing, searches the whole block from the tail, so a
  // match before the head is found, as in the scan.
  if (at < 0) at = hash::search(series, value, 1, op, false, true);
  return at < 0 ? none : Match{at, 0};
}

}  // namespace

bool cell_matches_q(Cell* cell, Cell* value, i32 op, bool by_type) {
  if (by_type) {
    // For a datatype!, data1 holds the type number that the cell's type must equal.
    if (type_of(value) == TYPE_DATATYPE) return type_of(cell) == value->data1;
    return typeset::has_q(value, type_of(cell));
  }
  return series_compare::values(cell, value, op) == 0;
}

Match search(Cell* series, Cell* value, const FindArgs& o) {
  const Match none{-1, 0};
  series::clamp_head(series);
  const i32 length = cells_of(series);
  const i32 head = series::head_index(series);
  const i32 step = step_of(o.skip);
  // n stays 0 for a one-value search; for a block value it is its cell count from its head, e.g. 2
  // for [a b].
  i32 n = 0;
  if (block::any_block_q(type_of(value)) && !o.only) {
    series::clamp_head(value);
    n = series::abs_length_q(value) - series::head_index(value);
  }
  const bool by_type =
      !o.only && (type_of(value) == TYPE_DATATYPE || type_of(value) == TYPE_TYPESET);
  // /reverse still searches the cells before a head that sits at the tail.
  if (length == 0 || (head >= length && !o.reverse)) return none;
  i32 limit = -1;  // the last cell of the range, when /part was given
  if (stack::present_q(o.part)) {
    const i32 count = series::part_count(series, o.part);
    if (count < 1) return none;
    // Example: head 3, part 4, length 5 gives 3 + 4 - 1 = 6, clipped to 4.
    const i64 at = static_cast<i64>(head) + count - 1;
    limit = at >= length ? length - 1 : static_cast<i32>(at);
  }
  const bool backward = o.last || o.reverse;
  i32 position;
  i32 end;  // forward: one past the range
  if (!backward) {
    position = head;
    end = limit >= 0 ? limit + 1 : length;
  } else {
    // Backward starts at the last place a match could begin: limit, n cells before the head for
    // /reverse, or n cells before the tail for /last (length 10, n 2 gives 8). It is then moved
    // onto the step grid, and a negative result leaves nothing to scan.
    end = 0;
    if (limit >= 0) {
      position = limit;
    } else if (o.reverse) {
      position = head - (n > 0 ? n : 1);
    } else {
      position = length - (n > 0 ? n : 1);
    }
    position = series::grid_at_or_before(position, head, step);
    if (position < 0) return none;
  }
  const i32 op = operator_of(o);
  // The index is only tried for a single value matched by equality.
  if (type_of(series) == TYPE_HASH && n == 0 && !by_type) {
    if (const std::optional<Match> m = indexed(series, value, o, step, limit, op)) return *m;
  }
  while (backward ? position >= end : position < end) {
    bool hit;
    if (n == 0) {
      hit = cell_matches_q(block::abs_cell_at(series, position), value, op, by_type);
    } else {
      // A sequence must fit: backward it may run to the block's end, forward it must end inside
      // the range.
      const i32 bound = backward ? length : end;
      hit = position + n <= bound && sequence_at_q(series, position, value, n, op);
    }
    if (hit) return Match{position, n};
    // /match tests only the starting position.
    if (o.match) break;
    position += backward ? -step : step;
  }
  return none;
}

Cell* find(Cell* series, Cell* value, const FindArgs& args) {
  const Match m = search(series, value, args);
  Cell* result = stack::push(series);
  if (m.index < 0) return cell::set_type(result, TYPE_NONE);
  i32 at = m.index;
  if (args.tail) {
    const bool backward = args.last || args.reverse;
    // /tail moves past the match: past the sequence, else one cell backward or one step forward,
    // clipped to the length.
    at += m.cells > 0 ? m.cells : (backward ? 1 : step_of(args.skip));
    if (at > cells_of(series)) at = cells_of(series);
  }
  result->data1 = static_cast<u32>(at);
  return result;
}

Cell* select(Cell* series, Cell* value, const FindArgs& args) {
  // select ignores /match, so it answers the value after the first match found anywhere in the
  // scan.
  FindArgs without_match = args;
  without_match.match = false;
  const Match m = search(series, value, without_match);
  if (m.index < 0) return stack::push(&constants::none_value);
  const i32 at = m.index + (m.cells > 0 ? m.cells : 1);
  // A match on the last cell has no value after it, so the answer is none.
  if (at >= cells_of(series)) return stack::push(&constants::none_value);
  return stack::push(block::abs_cell_at(series, at));
}

Cell* put(Cell* series, Cell* key, Cell* value, bool case_) {
  const Match m = search(series, key, FindArgs{.case_ = case_});
  if (m.index < 0) {
    // A missing key appends the key and then the value, after the owner is told.
    owner::check(series, owner::Event::put, value, series::get_length(series, false), 1);
    block::append_cell(series, key);
    block::append_cell(series, value);
    return value;
  }
  const i32 slot = m.index + (m.cells > 0 ? m.cells : 1);
  owner::check(series, owner::Event::put, value, m.index + 1, 1);
  // A key in the last cell gets its value appended.
  if (slot >= cells_of(series)) {
    block::append_cell(series, value);
  } else if (series_compare::values(block::abs_cell_at(series, slot), value, actions::FIND) != 0) {
    *block::abs_cell_at(series, slot) = *value;
    // Only a differing value is written; a hash! then reindexes that one cell.
    if (type_of(series) == TYPE_HASH) hash::index_changed(series, slot, 1);
  }
  owner::check(series, owner::Event::put_ed, value, m.index + 1, 1);
  return value;
}

}  // namespace zel::block_find
