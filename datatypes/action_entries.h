// The two entry points of every action in front of the datatype functions:
// - direct forms (`actions::append`), called by runtime code that holds the cells: they find the
//   function for the type of their first argument and call it with their own arguments;
// - stack entries (`actions::append_star`), stored in the actions table and called by
//   `action!` values: they read the current call frame, normalise refinements and leave the
//   result in arguments[0], which they return.
#pragma once
#include "datatypes/action_types.h"
#include "datatypes/actions.h"

namespace zel::actions {

// The cell of a refinement's argument: arguments base + n, or the cell before the base when
// the refinement is absent (n = -1).
inline Cell* refinement_cell(i32 n) { return stack::arguments() + (n < 0 ? -1 : n); }
inline bool flag(i32 n) { return n != -1; }

// Direct forms.
Cell* make(Cell* prototype, Cell* spec);
Cell* to(Cell* prototype, Cell* spec);
Cell* random(Cell* value, const RandomArgs& args);
Cell* reflect(Cell* value, i32 field_symbol);
i32 form(Cell* value, Cell* out, Cell* part, i32 budget);
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
Cell* eval_path(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
Cell* negate(Cell* value);
Cell* round(Cell* value, Cell* scale, const RoundModes& modes);
bool even_q(Cell* value);
bool odd_q(Cell* value);
Cell* complement(Cell* value);
Cell* append(Cell* series, Cell* value, InsertArgs args);
Cell* insert(Cell* series, Cell* value, InsertArgs args);
Cell* change(Cell* series, Cell* value, const InsertArgs& args);
Cell* clear(Cell* series);
Cell* copy(Cell* value, Cell* result, Cell* part, bool deep, Cell* types);
Cell* find(Cell* series, Cell* value, const FindArgs& args);
i32 length_q(Cell* series);
Cell* move(Cell* origin, Cell* target, Cell* part);
Cell* pick(Cell* series, i32 index, Cell* index_cell);
Cell* poke(Cell* series, i32 index, Cell* value, Cell* index_cell);
Cell* put(Cell* series, Cell* key, Cell* value, bool case_);
Cell* remove(Cell* series, Cell* part, Cell* key);
Cell* reverse(Cell* series, Cell* part, Cell* skip);
Cell* select(Cell* series, Cell* value, const FindArgs& args);
Cell* sort(Cell* series, const SortArgs& args);
Cell* swap(Cell* series1, Cell* series2);
Cell* take(Cell* series, Cell* part, bool deep, bool last);
Cell* trim(Cell* series, const TrimArgs& args);
Cell* create(Cell* port);
Cell* close(Cell* port);
Cell* delete_(Cell* value);
Cell* modify(Cell* target, Cell* field, Cell* value, bool case_);
Cell* open(Cell* port, const OpenArgs& args);
Cell* open_q(Cell* port);
Cell* query(Cell* target);
Cell* read(Cell* source, const ReadArgs& args);
Cell* rename(Cell* from, Cell* to);
Cell* update(Cell* port);
Cell* write(Cell* destination, Cell* data, const WriteArgs& args);

// Stack entries.
Cell* make_star();
Cell* random_star(i32 seed, i32 secure, i32 only);
Cell* reflect_star();
Cell* to_star();
Cell* form_star(i32 part);
Cell* mold_star(i32 only, i32 all, i32 flat, i32 part);
Cell* eval_path_star(i32 set);
Cell* compare_star(i32 op);
Cell* absolute_star();
Cell* add_star();
Cell* divide_star();
Cell* multiply_star();
Cell* negate_star();
Cell* power_star();
Cell* remainder_star();
Cell* round_star(i32 to, i32 even, i32 down, i32 half_down, i32 floor, i32 ceiling,
                 i32 half_ceiling);
Cell* subtract_star();
Cell* even_q_star();
Cell* odd_q_star();
Cell* and_tilde_star();
Cell* complement_star();
Cell* or_tilde_star();
Cell* xor_tilde_star();
Cell* append_star(i32 part, i32 only, i32 dup);
Cell* at_star();
Cell* back_star();
Cell* change_star(i32 part, i32 only, i32 dup);
Cell* clear_star();
Cell* copy_star(i32 part, i32 deep, i32 types);
Cell* find_star(i32 part, i32 only, i32 case_, i32 same, i32 any, i32 with, i32 skip, i32 last,
                i32 reverse, i32 tail, i32 match);
Cell* head_star();
Cell* head_q_star();
Cell* index_q_star();
Cell* insert_star(i32 part, i32 only, i32 dup);
Cell* length_q_star();
Cell* move_star(i32 part);
Cell* next_star();
Cell* pick_star();
Cell* poke_star();
Cell* put_star(i32 case_);
Cell* remove_star(i32 part, i32 key);
Cell* reverse_star(i32 part, i32 skip);
Cell* select_star(i32 part, i32 only, i32 case_, i32 same, i32 any, i32 with, i32 skip,
                  i32 last, i32 reverse);
Cell* sort_star(i32 case_, i32 skip, i32 compare, i32 part, i32 all, i32 reverse, i32 stable);
Cell* skip_star();
Cell* swap_star();
Cell* tail_star();
Cell* tail_q_star();
Cell* take_star(i32 part, i32 deep, i32 last);
Cell* trim_star(i32 head, i32 tail, i32 auto_, i32 lines, i32 all, i32 with);
Cell* create_star();
Cell* close_star();
Cell* delete_star();
Cell* modify_star(i32 case_);
Cell* open_star(i32 new_, i32 read, i32 write, i32 seek, i32 allow);
Cell* open_q_star();
Cell* query_star();
Cell* read_star(i32 part, i32 seek, i32 binary, i32 lines, i32 info, i32 as);
Cell* rename_star();
Cell* update_star();
Cell* write_star(i32 binary, i32 lines, i32 info, i32 append, i32 part, i32 seek, i32 allow,
                 i32 as);

}  // namespace zel::actions
