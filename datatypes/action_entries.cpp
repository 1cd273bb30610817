// Stack entries of the actions: refinement normalisation and the result in arguments[0].
#include "datatypes/float.h"
#include "datatypes/action_entries.h"

#include <climits>

#include "datatypes/argument_checks.h"
#include "datatypes/block.h"
#include "datatypes/integer.h"
#include "datatypes/logic.h"
#include "datatypes/mold_buffer.h"
#include "datatypes/names.h"
#include "datatypes/series.h"
#include "datatypes/string.h"
#include "runtime/fire.h"
#include "runtime/hashtable.h"

namespace zel::actions {

namespace {

// Argument i of the current call frame; arguments[0] is also where each entry leaves its result.
Cell* arg(i32 i) { return stack::argument(i); }

// Looks up the action row's function for the value's type.
template <auto Member>
auto on(const Cell* value) {
  return lookup<Member>(type_of(value));
}

// The looked-up action takes no parameters: it works on the frame's arguments and leaves its
// result in arguments[0], which is returned.
template <auto Member>
Cell* frame_action() {
  on<Member>(arg(0))();
  return arg(0);
}

// and~, or~ and xor~: a datatype! right operand stands for the typeset of its one type, so it
// is taken only with a typeset! on the left; any other left operand refuses it as the argument
// check refuses a type it does not list.
template <auto Member>
Cell* bitwise_action() {
  // An empty typeset lists no type, so check_arg refuses arguments[1] with the usual argument
  // error. A typeset! left with a datatype! right passes through; an integer! left with a
  // datatype! right stops here.
  if (type_of(arg(1)) == TYPE_DATATYPE && type_of(arg(0)) != TYPE_TYPESET) {
    const Cell none_allowed{TYPE_TYPESET, 0, 0, 0};
    typeset::check_arg(&none_allowed, 1, arg(1));
  }
  return frame_action<Member>();
}

// Only the listed series types can qualify, and only when data2 is nonzero; every other type
// answers false.
bool series_like_q(const Cell* v) {
  switch (type_of(v)) {
    case TYPE_BLOCK: case TYPE_PAREN: case TYPE_HASH: case TYPE_PATH: case TYPE_LIT_PATH:
    case TYPE_SET_PATH: case TYPE_GET_PATH: case TYPE_STRING: case TYPE_FILE: case TYPE_URL:
    case TYPE_TAG: case TYPE_EMAIL: case TYPE_REF: case TYPE_BINARY: case TYPE_VECTOR:
    case TYPE_IMAGE: case TYPE_MAP:
      return v->data2 != 0;
    default:
      return false;
  }
}

// Raises invalid_refine_arg, naming /part and the refused value.
[[noreturn]] void bad_part(const Cell* part) {
  const Cell refinement = names::word("part", TYPE_REFINEMENT);
  const Cell p = *part;
  fire(ErrorCategory::script, script_error::invalid_refine_arg, &refinement, &p);
}

// A sentinel that is never a real count: clamped_distance returns at least INT32_MIN + 1, and
// negative counts are folded into a nonnegative span.
constexpr i32 kEndCall = INT_MIN;

// to - from, kept within the int32 range.
i32 clamped_distance(i32 to, i32 from) {
  // The difference is taken in 64 bits. For example, to = 2147483647 and from = -2 gives
  // 2147483649, which is clamped to INT32_MAX. The low end stops at INT32_MIN + 1 so that it can
  // never equal kEndCall.
  const i64 d = static_cast<i64>(to) - from;
  return d > INT32_MAX ? INT32_MAX : (d <= INT32_MIN ? INT32_MIN + 1 : static_cast<i32>(d));
}

// The part count of append and insert, or kEndCall when nothing is to be inserted.
i32 insert_part(Cell* value, const Cell* part) {
  // A /part given for a value that is not series-like raises invalid_part before any count is
  // read.
  if (!series_like_q(value)) {
    const Cell p = *part;
    fire(ErrorCategory::script, script_error::invalid_part, &p);
  }
  series::clamp_head(value);
  i32 count;
  if (type_of(part) == TYPE_INTEGER) {
    count = integer::get(part);
  } else {
    // A position /part must be the same type as the value with the same data2, or bad_part fires.
    // Its count is the distance between the two heads: value at 2 and part at 5 gives 3.
    if (type_of(part) != type_of(value) || part->data2 != value->data2) bad_part(part);
    Cell position = *part;
    series::clamp_head(&position);
    count = clamped_distance(series::head_index(&position), series::head_index(value));
  }
  const i32 index = series::head_index(value);
  // A zero count, or a negative count with the value already at its head, leaves nothing to
  // insert.
  if (count == 0 || (count < 0 && index == 0)) return kEndCall;
  // A negative count moves the value's position back and takes the span up to its old index. Index
  // 3 with count -5 gives moved 0 and count 3; index 5 with count -2 gives moved 3 and count 2.
  if (count < 0) {
    const i32 moved = index + count < 0 ? 0 : index + count;
    value->data1 = static_cast<u32>(moved);
    count = index - moved;
  }
  return count;
}

// Shared by append and insert: the series is in arguments[0] and the value in arguments[1]. Only
// insert clamps the series head, and it does not do so for a port!.
Cell* insert_entry(i32 part, i32 only, i32 dup, bool append_) {
  Cell* series = arg(0);
  Cell* value = arg(1);
  if (!append_ && type_of(series) != TYPE_PORT) series::clamp_head(series);
  InsertArgs args{.only = flag(only), .append = append_};
  if (flag(part)) {
    args.part = insert_part(value, refinement_cell(part));
    // A /part that selects nothing returns the series unchanged, without calling the type's
    // action.
    if (args.part == kEndCall) return series;
  }
  if (flag(dup)) {
    args.dup = integer::get(refinement_cell(dup));
    // A /dup count of zero or less also leaves the series unchanged.
    if (args.dup <= 0) return series;
  }
  // append_ chooses between the type's append entry and its insert entry; both take the same
  // InsertArgs.
  const action_fn::Insert fn =
      append_ ? on<&ActionRow::append>(series) : on<&ActionRow::insert>(series);
  fn(series, value, args);
  return series;
}

// Runs form or mold into a new string and leaves it, cut to a positive /part, in arguments[0].
template <class Body>
Cell* into_string(i32 part, Body&& body) {
  // Without /part the body's budget is unlimited and limit stays 0. A /part of zero or less builds
  // a fresh string in arguments[0] and never runs form or mold.
  i32 budget = INT32_MAX;
  i32 limit = 0;
  Cell* part_cell = refinement_cell(part);
  if (flag(part)) {
    limit = integer::get(part_cell);
    if (limit <= 0) return string::make_at(arg(0), 1);
    budget = limit;
  }
  // The output slot is taken from the stack and leased to the mold buffer while the body writes.
  // finish receives limit, which is 0 without /part and the positive count with it. The same count
  // reaches the body as its budget.
  stack::keep();
  Cell* out = stack::alloc_slot();
  mold_buffer::Lease lease(out);
  body(out, part_cell, budget);
  lease.finish(out, limit);
  return stack::set_last(out);
}

Cell* logic_result(bool v) { return logic::box(v); }

}  // namespace

// Stack entries.

Cell* make_star() { return stack::set_last(make(arg(0), arg(1))); }
Cell* to_star() { return stack::set_last(to(arg(0), arg(1))); }
Cell* random_star(i32 seed, i32 secure, i32 only) {
  // Each refinement becomes a flag; random works on arguments[0] in place, and that cell is
  // returned.
  random(arg(0), RandomArgs{.seed = flag(seed), .secure = flag(secure), .only = flag(only)});
  return arg(0);
}
Cell* reflect_star() {
  // The raw data2 of arguments[1] is passed as reflect's selector.
  reflect(arg(0), static_cast<i32>(arg(1)->data2));
  return arg(0);
}
Cell* form_star(i32 part) {
  return into_string(part, [](Cell* out, Cell* part_cell, i32 budget) {
    form(arg(0), out, part_cell, budget);
  });
}
Cell* mold_star(i32 only, i32 all, i32 flat, i32 part) {
  return into_string(part, [&](Cell* out, Cell* part_cell, i32 budget) {
    mold(arg(0), out,
         MoldArgs{.part = part_cell, .only = flag(only), .all = flag(all), .flat = flag(flat)},
         budget, 0);
  });
}
Cell* eval_path_star(i32 set) {
  // With set, arguments[2] is the value to store; null asks eval_path to read.
  Cell* value = set ? arg(2) : nullptr;
  Cell* r = eval_path(arg(0), arg(1), value, EvalPathArgs{});
  return stack::set_last(r);
}
// compare's bool answer is boxed as a logic! result.
Cell* compare_star(i32 op) { return logic_result(compare(arg(0), arg(1), op)); }
Cell* absolute_star() { return frame_action<&ActionRow::absolute>(); }
Cell* add_star() { return frame_action<&ActionRow::add>(); }
Cell* divide_star() { return frame_action<&ActionRow::divide>(); }
Cell* multiply_star() { return frame_action<&ActionRow::multiply>(); }
Cell* negate_star() {
  negate(arg(0));
  return arg(0);
}
Cell* power_star() { return frame_action<&ActionRow::power>(); }
Cell* remainder_star() { return frame_action<&ActionRow::remainder>(); }
Cell* round_star(i32 to_, i32 even, i32 down, i32 half_down, i32 floor, i32 ceiling,
                 i32 half_ceiling) {
  // The /to cell is read whether or not the flag is set; each rounding mode goes over as its own
  // flag.
  round(arg(0), refinement_cell(to_),
        RoundModes{.even = flag(even),
                   .down = flag(down),
                   .half_down = flag(half_down),
                   .floor = flag(floor),
                   .ceiling = flag(ceiling),
                   .half_ceiling = flag(half_ceiling)});
  return arg(0);
}
Cell* subtract_star() { return frame_action<&ActionRow::subtract>(); }
Cell* even_q_star() { return logic_result(even_q(arg(0))); }
Cell* odd_q_star() { return logic_result(odd_q(arg(0))); }
Cell* and_tilde_star() { return bitwise_action<&ActionRow::and_tilde>(); }
Cell* complement_star() { return stack::set_last(complement(arg(0))); }
Cell* or_tilde_star() { return bitwise_action<&ActionRow::or_tilde>(); }
Cell* xor_tilde_star() { return bitwise_action<&ActionRow::xor_tilde>(); }
Cell* append_star(i32 part, i32 only, i32 dup) { return insert_entry(part, only, dup, true); }
Cell* insert_star(i32 part, i32 only, i32 dup) { return insert_entry(part, only, dup, false); }
Cell* at_star() { return frame_action<&ActionRow::at>(); }
Cell* back_star() { return frame_action<&ActionRow::back>(); }

namespace {

// A /dup count of change: an integer!, or a float! truncated toward zero as loop counts are
// (a float outside the 32-bit range, or NaN, counts as -2147483648: nothing changes).
i32 dup_count_of(const Cell* c) {
  // Any type other than float! is read as an integer.
  if (type_of(c) != TYPE_FLOAT) return integer::get(c);
  const double v = float_::get(c);
  // NaN fails both comparisons, so it lands in the INT32_MIN branch. Inside the open bounds,
  // truncation stays in range: 2.9 gives 2, -0.5 gives 0 (nothing changes), and -2147483648.5
  // gives INT32_MIN.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<i32>(v);
}

}  // namespace

// Port! and image! values are not clamped, and they refuse a position /part.
Cell* change_star(i32 part, i32 only, i32 dup) {
  Cell* series = arg(0);
  const bool ordinary = type_of(series) != TYPE_PORT && type_of(series) != TYPE_IMAGE;
  if (ordinary) series::clamp_head(series);
  InsertArgs args{.only = flag(only)};
  if (flag(part)) {
    const Cell* p = refinement_cell(part);
    if (type_of(p) == TYPE_INTEGER) {
      args.part = integer::get(p);
    } else {
      // A position /part needs the same type and data2 as the series, and the series must not be a
      // port! or image!.
      if (type_of(p) != type_of(series) || p->data2 != series->data2 || !ordinary) bad_part(p);
      Cell position = *p;
      series::clamp_head(&position);
      args.part = clamped_distance(series::head_index(&position), series::head_index(series));
    }
    // For ordinary series a negative part moves back as in insert_part: index 4 with part -6 gives
    // moved 0 and part 4. Ports and images treat it as 0.
    if (args.part < 0) {
      if (ordinary) {
        const i32 index = series::head_index(series);
        const i32 moved = index + args.part < 0 ? 0 : index + args.part;
        series->data1 = static_cast<u32>(moved);
        args.part = index - moved;
      } else {
        args.part = 0;
      }
    }
  }
  if (flag(dup)) {
    args.dup = dup_count_of(refinement_cell(dup));
    // A /dup count of zero or less, including a float outside the range, returns the series
    // unchanged.
    if (args.dup <= 0) return series;
  }
  change(series, arg(1), args);
  return series;
}

Cell* clear_star() {
  clear(arg(0));
  return arg(0);
}

Cell* copy_star(i32 part, i32 deep, i32 types) {
  Cell* kind = refinement_cell(types);
  // A /types value that is neither datatype! nor typeset! raises expect_arg, naming the call, the
  // value's type and the word kind.
  if (flag(types) && type_of(kind) != TYPE_DATATYPE && type_of(kind) != TYPE_TYPESET) {
    const Cell call = stack::get_call();
    const Cell type = datatype::value(type_of(kind));
    const Cell argument = names::word("kind");
    fire(ErrorCategory::script, script_error::expect_arg, &call, &type, &argument);
  }
  // The result slot starts as unset! before copy fills it.
  Cell* result = stack::alloc_slot();
  result->header = TYPE_UNSET;
  return stack::set_last(copy(arg(0), result, refinement_cell(part), flag(deep), kind));
}

namespace {
// The refinements find and select share, read from the call frame.
FindArgs search_args(i32 part, i32 only, i32 case_, i32 same, i32 any, i32 with, i32 skip, i32 last,
                     i32 reverse) {
  // Only the refinements that find and select share; find adds tail and match itself.
  return FindArgs{.part = refinement_cell(part),
                  .with = refinement_cell(with),
                  .skip = refinement_cell(skip),
                  .only = flag(only),
                  .case_ = flag(case_),
                  .same = flag(same),
                  .any = flag(any),
                  .last = flag(last),
                  .reverse = flag(reverse)};
}
}  // namespace

Cell* find_star(i32 part, i32 only, i32 case_, i32 same, i32 any, i32 with, i32 skip, i32 last,
                i32 reverse, i32 tail, i32 match) {
  FindArgs a = search_args(part, only, case_, same, any, with, skip, last, reverse);
  a.tail = flag(tail);
  a.match = flag(match);
  return stack::set_last(find(arg(0), arg(1), a));
}
Cell* head_star() { return frame_action<&ActionRow::head>(); }
Cell* head_q_star() { return frame_action<&ActionRow::head_q>(); }
Cell* index_q_star() { return frame_action<&ActionRow::index_q>(); }
Cell* length_q_star() {
  const i32 n = length_q(arg(0));
  // A length of -1 turns arguments[0] into none! in place, and that cell is returned.
  if (n == -1) return cell::set_type(arg(0), TYPE_NONE);
  return integer::box(n);
}
Cell* move_star(i32 part) { return stack::set_last(move(arg(0), arg(1), refinement_cell(part))); }
Cell* next_star() { return frame_action<&ActionRow::next>(); }
Cell* pick_star() {
  // a block picked by an integer, the common case in loops, skips the type dispatch
  if (block::any_block_q(type_of(arg(0))) && type_of(arg(1)) == TYPE_INTEGER) {
    // data2 of the integer is used directly as the pick index.
    return stack::set_last(block::pick(arg(0), static_cast<i32>(arg(1)->data2)));
  }
  // The general path reads its index through get_index_argument.
  return stack::set_last(pick(arg(0), get_index_argument(), arg(1)));
}
Cell* poke_star() {
  poke(arg(0), get_index_argument(), arg(2), arg(1));
  // The result is the poked value, arguments[2].
  return stack::set_last(arg(2));
}
Cell* put_star(i32 case_) { return stack::set_last(put(arg(0), arg(1), arg(2), flag(case_))); }
Cell* remove_star(i32 part, i32 key) {
  // Without /part, remove gets null rather than the part cell; the /key cell is always passed.
  remove(arg(0), flag(part) ? refinement_cell(part) : nullptr, refinement_cell(key));
  return arg(0);
}
Cell* reverse_star(i32 part, i32 skip) {
  reverse(arg(0), refinement_cell(part), refinement_cell(skip));
  return arg(0);
}
Cell* select_star(i32 part, i32 only, i32 case_, i32 same, i32 any, i32 with, i32 skip,
                  i32 last, i32 reverse) {
  return stack::set_last(
      select(arg(0), arg(1), search_args(part, only, case_, same, any, with, skip, last, reverse)));
}
Cell* sort_star(i32 case_, i32 skip, i32 comparator, i32 part, i32 all, i32 reverse, i32 stable) {
  return stack::set_last(sort(arg(0), SortArgs{.skip = refinement_cell(skip),
                                               .comparator = refinement_cell(comparator),
                                               .part = refinement_cell(part),
                                               .case_ = flag(case_),
                                               .all = flag(all),
                                               .reverse = flag(reverse),
                                               .stable = flag(stable)}));
}
Cell* skip_star() { return frame_action<&ActionRow::skip>(); }
Cell* swap_star() {
  swap(arg(0), arg(1));
  return arg(0);
}
Cell* tail_star() { return frame_action<&ActionRow::tail>(); }
Cell* tail_q_star() { return frame_action<&ActionRow::tail_q>(); }
Cell* take_star(i32 part, i32 deep, i32 last) {
  return stack::set_last(take(arg(0), refinement_cell(part), flag(deep), flag(last)));
}
Cell* trim_star(i32 head, i32 tail, i32 auto_, i32 lines, i32 all, i32 with) {
  trim(arg(0), TrimArgs{.with = refinement_cell(with),
                        .head = flag(head),
                        .tail = flag(tail),
                        .auto_ = flag(auto_),
                        .lines = flag(lines),
                        .all = flag(all)});
  return arg(0);
}
Cell* create_star() { return stack::set_last(create(arg(0))); }
Cell* close_star() { return stack::set_last(close(arg(0))); }
Cell* delete_star() { return stack::set_last(delete_(arg(0))); }
Cell* modify_star(i32 case_) {
  modify(arg(0), arg(1), arg(2), flag(case_));
  return arg(0);
}
Cell* open_star(i32 new_, i32 read_, i32 write_, i32 seek, i32 allow) {
  return stack::set_last(open(arg(0), OpenArgs{.allow = refinement_cell(allow),
                                               .new_ = flag(new_),
                                               .read = flag(read_),
                                               .write = flag(write_),
                                               .seek = flag(seek)}));
}
Cell* open_q_star() { return stack::set_last(open_q(arg(0))); }
Cell* query_star() { return stack::set_last(query(arg(0))); }
Cell* read_star(i32 part, i32 seek, i32 binary, i32 lines, i32 info, i32 as) {
  return stack::set_last(read(arg(0), ReadArgs{.part = refinement_cell(part),
                                               .seek = refinement_cell(seek),
                                               .as = refinement_cell(as),
                                               .binary = flag(binary),
                                               .lines = flag(lines),
                                               .info = flag(info)}));
}
Cell* rename_star() { return stack::set_last(rename(arg(0), arg(1))); }
Cell* update_star() { return stack::set_last(update(arg(0))); }
Cell* write_star(i32 binary, i32 lines, i32 info, i32 append_, i32 part, i32 seek, i32 allow,
                 i32 as) {
  return stack::set_last(write(arg(0), arg(1),
                               WriteArgs{.part = refinement_cell(part),
                                         .seek = refinement_cell(seek),
                                         .allow = refinement_cell(allow),
                                         .as = refinement_cell(as),
                                         .binary = flag(binary),
                                         .lines = flag(lines),
                                         .info = flag(info),
                                         .append = flag(append_)}));
}

namespace {

// The comparison the hashtables use for hash! and map! keys: on copies, so the table's cells
// are never written.
bool table_compare(const Cell* a, const Cell* b, i32 op) {
  // compare receives writable cells, so it is handed copies, and each hashtable lookup leaves the
  // stored cells as they were.
  Cell x = *a;
  Cell y = *b;
  return compare(&x, &y, op);
}

}  // namespace

void init() {
  // The key comparison is installed before the table is filled.
  low_hashtable::set_compare(&table_compare);
  // The entries are positional, so their order must follow the fields of Table. The eighth slot
  // stays null, and compare goes in as the function itself rather than as a stack entry.
  table = Table{make_star, random_star, reflect_star, to_star, form_star, mold_star,
                eval_path_star, nullptr, compare, absolute_star, add_star, divide_star,
                multiply_star, negate_star, power_star, remainder_star, round_star,
                subtract_star, even_q_star, odd_q_star, and_tilde_star, complement_star,
                or_tilde_star, xor_tilde_star, append_star, at_star, back_star, change_star,
                clear_star, copy_star, find_star, head_star, head_q_star, index_q_star,
                insert_star, length_q_star, move_star, next_star, pick_star, poke_star,
                put_star, remove_star, reverse_star, select_star, sort_star, skip_star,
                swap_star, tail_star, tail_q_star, take_star, trim_star, create_star,
                close_star, delete_star, modify_star, open_star, open_q_star, query_star,
                read_star, rename_star, update_star, write_star};
}

}  // namespace zel::actions
