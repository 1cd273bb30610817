// Direct forms of the actions: the datatype function of the first argument's type, called with
// the arguments unchanged.
#include "datatypes/action_entries.h"

namespace zel::actions {

namespace {

// Looks up the function in slot `Member` of the value's type. `lookup` goes through `no_action`
// when the slot is null, so a call made on the returned pointer never gets a null function. The
// return type is that slot's own function-pointer type.
template <auto Member>
auto on(const Cell* value) {
  return lookup<Member>(type_of(value));
}

}  // namespace

// The type is chosen by `make_type`: a `datatype!` prototype dispatches to the type it stands for,
// and any other prototype dispatches to its own type. That type is also passed on as the third
// argument.
Cell* make(Cell* prototype, Cell* spec) {
  const u32 type = make_type(prototype);
  return lookup<&ActionRow::make>(type)(prototype, spec, static_cast<i32>(type));
}

// Uses the same rule as `make`, through the `to` slot, which has the same `Make` signature.
Cell* to(Cell* prototype, Cell* spec) {
  const u32 type = make_type(prototype);
  return lookup<&ActionRow::to>(type)(prototype, spec, static_cast<i32>(type));
}

Cell* random(Cell* value, const RandomArgs& args) {
  return on<&ActionRow::random>(value)(value, args);
}
Cell* reflect(Cell* value, i32 field_symbol) {
  return on<&ActionRow::reflect>(value)(value, field_symbol);
}
// The datatype function's result is returned as it is: the part budget left after forming.
i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  return on<&ActionRow::form>(value)(value, out, part, budget);
}
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  return on<&ActionRow::mold>(value)(value, out, args, budget, indent);
}
// Does not use `on`. `get_action_ptr_path` dispatches on the parent's type. When that type has no
// eval-path function, it raises a bad-path error naming the path or element, not `expect-arg`.
// This is why `args.path` and `args.index` are passed to it.
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args) {
  return get_action_ptr_path(parent, args.path, element, args.index)(parent, element, value, args);
}
Cell* negate(Cell* value) { return on<&ActionRow::negate>(value)(value); }
Cell* round(Cell* value, Cell* scale, const RoundModes& modes) {
  return on<&ActionRow::round>(value)(value, scale, modes);
}
bool even_q(Cell* value) { return on<&ActionRow::even_q>(value)(value); }
bool odd_q(Cell* value) { return on<&ActionRow::odd_q>(value)(value); }
Cell* complement(Cell* value) { return on<&ActionRow::complement>(value)(value); }
// `args` is taken by value so that setting the `append` flag leaves the caller's record unchanged.
// `insert` does the same with the flag off. `change` forwards its record as it is, since its
// function does not read the flag.
Cell* append(Cell* series, Cell* value, InsertArgs args) {
  args.append = true;
  return on<&ActionRow::append>(series)(series, value, args);
}
Cell* insert(Cell* series, Cell* value, InsertArgs args) {
  args.append = false;
  return on<&ActionRow::insert>(series)(series, value, args);
}
Cell* change(Cell* series, Cell* value, const InsertArgs& args) {
  return on<&ActionRow::change>(series)(series, value, args);
}
Cell* clear(Cell* series) { return on<&ActionRow::clear>(series)(series); }
// Dispatches on `value`. `result`, `part` and `types` are forwarded without checks.
Cell* copy(Cell* value, Cell* result, Cell* part, bool deep, Cell* types) {
  return on<&ActionRow::copy>(value)(value, result, part, deep, types);
}
Cell* find(Cell* series, Cell* value, const FindArgs& args) {
  return on<&ActionRow::find>(series)(series, value, args);
}
i32 length_q(Cell* series) { return on<&ActionRow::length_q>(series)(series); }
// Only the origin's type picks the function. The target may be of another type, and that function
// must handle it.
Cell* move(Cell* origin, Cell* target, Cell* part) {
  return on<&ActionRow::move>(origin)(origin, target, part);
}
Cell* pick(Cell* series, i32 index, Cell* index_cell) {
  return on<&ActionRow::pick>(series)(series, index, index_cell);
}
Cell* poke(Cell* series, i32 index, Cell* value, Cell* index_cell) {
  return on<&ActionRow::poke>(series)(series, index, value, index_cell);
}
Cell* put(Cell* series, Cell* key, Cell* value, bool case_) {
  return on<&ActionRow::put>(series)(series, key, value, case_);
}
// The header's convention applies here: an absent /part is passed as null, not as a cell below the
// arguments base.
Cell* remove(Cell* series, Cell* part, Cell* key) {
  return on<&ActionRow::remove>(series)(series, part, key);
}
Cell* reverse(Cell* series, Cell* part, Cell* skip) {
  return on<&ActionRow::reverse>(series)(series, part, skip);
}
Cell* select(Cell* series, Cell* value, const FindArgs& args) {
  return on<&ActionRow::select>(series)(series, value, args);
}
Cell* sort(Cell* series, const SortArgs& args) {
  return on<&ActionRow::sort>(series)(series, args);
}
// Dispatches on the first series only, so the second series' type is left to that function.
Cell* swap(Cell* series1, Cell* series2) { return on<&ActionRow::swap>(series1)(series1, series2); }
Cell* take(Cell* series, Cell* part, bool deep, bool last) {
  return on<&ActionRow::take>(series)(series, part, deep, last);
}
Cell* trim(Cell* series, const TrimArgs& args) {
  return on<&ActionRow::trim>(series)(series, args);
}
Cell* create(Cell* port) { return on<&ActionRow::create>(port)(port); }
Cell* close(Cell* port) { return on<&ActionRow::close>(port)(port); }
Cell* delete_(Cell* value) { return on<&ActionRow::delete_>(value)(value); }
Cell* modify(Cell* target, Cell* field, Cell* value, bool case_) {
  return on<&ActionRow::modify>(target)(target, field, value, case_);
}
Cell* open(Cell* port, const OpenArgs& args) { return on<&ActionRow::open>(port)(port, args); }
Cell* open_q(Cell* port) { return on<&ActionRow::open_q>(port)(port); }
Cell* query(Cell* target) { return on<&ActionRow::query>(target)(target); }
Cell* read(Cell* source, const ReadArgs& args) {
  return on<&ActionRow::read>(source)(source, args);
}
// Dispatches on the source name `from`.
Cell* rename(Cell* from, Cell* to_) { return on<&ActionRow::rename>(from)(from, to_); }
Cell* update(Cell* port) { return on<&ActionRow::update>(port)(port); }
// Dispatches on the destination's type, never on the data's.
Cell* write(Cell* destination, Cell* data, const WriteArgs& args) {
  return on<&ActionRow::write>(destination)(destination, data, args);
}

}  // namespace zel::actions
