// Making ports and forwarding actions to their actors (see port.h).
#include "datatypes/port.h"

#include <initializer_list>

#include "datatypes/actions.h"
#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/evaluator_calls.h"
#include "datatypes/names.h"
#include "datatypes/object.h"
#include "datatypes/object_mold.h"
#include "datatypes/port_actors.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "datatypes/system_fields.h"
#include "runtime/fire.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::port {

namespace {

// kPortClass is stored in data2 of every port that make builds. The Field values are the indexes
// of the spec, scheme and actor values in a port object.
inline constexpr u32 kPortClass = 2;
enum Field : i32 { SPEC = 0, SCHEME = 1, ACTOR = 2 };

// The value of a field of an object reached from `system` by field names, or none.
Cell system_value(std::initializer_list<const char*> fields) {
  const Cell* v = system_fields::find(fields);
  return v ? *v : constants::none_value;
}

// The index must lie within the object's values; nothing here checks it.
Cell* field(const Cell* object, i32 i) { return object::get_values(object) + i; }

// The scheme registered under the name (the value after the first identical key).
Cell find_scheme(const Cell* name) {
  // Every word in the block is tried as a key, not only words at even positions, and the cell
  // after the first identical word is returned. For [http o1 ftp o2] with ftp, the match is at
  // index 2, so o2 is returned. A word in the last cell is never a key, and a value that is not a
  // block gives none.
  Cell schemes = system_value({"schemes"});
  if (type_of(&schemes) != TYPE_BLOCK) return constants::none_value;
  const Cell* head = block::head_cell(&schemes);
  const i32 n = block::length_from_head(&schemes);
  for (i32 i = 0; i + 1 < n; ++i) {
    Cell key = head[i];
    Cell wanted = *name;
    if (type_of(&key) == TYPE_WORD && actions::compare(&key, &wanted, actions::SAME)) {
      return head[i + 1];
    }
  }
  return constants::none_value;
}

// An object spec is used as it is. Any other spec is made into an object with the standard
// url-parts prototype, and both inputs are rooted while object::make runs.
Cell spec_object(const Cell* spec) {
  if (type_of(spec) == TYPE_OBJECT) return *spec;
  Cell parts = system_value({"standard", "url-parts"});
  CellRoot keep(parts);
  Cell s = *spec;
  CellRoot keep_spec(s);
  return *object::make(&parts, &s, TYPE_OBJECT);
}

// logic() puts the flag in data1; integer() puts the number in data2, where this code reads
// integer! values.
Cell logic(bool v) { return Cell{TYPE_LOGIC, v ? 1u : 0u, 0, 0}; }
Cell integer(i32 n) { return Cell{TYPE_INTEGER, 0, static_cast<u32>(n), 0}; }

// The values of one call, pushed on the value stack (whose cells the collector sees and never
// moves) from the port on; the stack is lowered back when the builder goes.
class Arguments {
 public:
  // base_ is the stack top before the push, so it addresses the pushed copy of the port, which
  // call() reads the actor from.
  explicit Arguments(const Cell* port) : base_(stack::record.top) { stack::push(port); }
  // Restores the stack top, dropping the port and every value pushed after it. Copying is deleted
  // because two builders would both lower the same stack.
  ~Arguments() { stack::record.top = base_; }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  Arguments& add(const Cell& c) {
    stack::push(&c);
    return *this;
  }
  Arguments& flag(bool v) { return add(logic(v)); }
  // A refinement with one argument: its logic, then the argument or none.
  Arguments& option(const Cell* c) {
    // Each refinement always takes two slots, a logic and then a value or none, so every later
    // argument keeps its position.
    const bool given = stack::present_q(c);
    return flag(given).add(given ? *c : constants::none_value);
  }
  // count() pushes a logic and then an integer or none. Callers pass dup only when it is above 1
  // and part only when it is not negative.
  Arguments& count(bool given, i32 n) {
    return flag(given).add(given ? integer(n) : constants::none_value);
  }
  // The value and the refinements find and select share, in their order.
  Arguments& search(const Cell& value, const FindArgs& a) {
    // The order is value, part, only, case, same, any, with, skip, last, reverse; find() then adds
    // tail and match after these.
    add(value).option(a.part).flag(a.only).flag(a.case_).flag(a.same).flag(a.any);
    return option(a.with).option(a.skip).flag(a.last).flag(a.reverse);
  }
  // Calls the actor's function named `action` with these values.
  Cell call(const char* action) const;

 private:
  Cell* base_;
};

// A non-object actor fires invalid_port, and a missing or non-function field fires no_port_action
// with the action's word. The function is rooted during the call, and the argument count includes
// the port, so a unary action passes 1.
Cell Arguments::call(const char* action) const {
  Cell actor = *field(base_, ACTOR);
  if (type_of(&actor) != TYPE_OBJECT) fire(ErrorCategory::access, access_error::invalid_port);
  const Cell name = names::word(action);
  Cell fn = *object::get_field(&actor, &name);
  if (type_of(&fn) != TYPE_FUNCTION)
    fire(ErrorCategory::access, access_error::no_port_action, &name);
  CellRoot keep(fn);
  return evaluator_calls::call_cells(&fn, action, base_,
                                     static_cast<i32>(stack::record.top - base_), 0);
}

// The value is stored in the stack's last-value slot, and that slot is what every forwarded action
// returns.
Cell* result(const Cell& value) { return stack::set_last(&value); }

// The native table of a port whose actor is a handle!, or null for any other actor. A handle
// that names no registered table is refused.
const ActionRow* native_table(const Cell* port) {
  const Cell* actor = field(port, ACTOR);
  if (type_of(actor) != TYPE_HANDLE) return nullptr;
  const ActionRow* table = port_actors::table(static_cast<i32>(actor->data2));
  if (!table) fire(ErrorCategory::access, access_error::invalid_actor, actor);
  return table;
}

// The native table's function for an action; an empty entry is refused.
template <class Fn>
Fn native(Fn fn) {
  if (!fn) fire(ErrorCategory::access, access_error::no_port_action);
  return fn;
}

// Actions read from the current frame: the port alone, or the port and one value.
template <const char* Name, action_fn::Frame ActionRow::*Member>
Cell* frame_alone() {
  // A native entry reads the current frame itself, so it is called with no arguments. A script
  // actor gets the port from the frame.
  if (const ActionRow* t = native_table(stack::arguments())) return native(t->*Member)();
  return result(Arguments(stack::arguments()).call(Name));
}
template <const char* Name, action_fn::Frame ActionRow::*Member>
Cell* frame_with_value() {
  if (const ActionRow* t = native_table(stack::arguments())) return native(t->*Member)();
  return result(Arguments(stack::arguments()).add(*stack::argument(1)).call(Name));
}
template <const char* Name, action_fn::Unary ActionRow::*Member>
Cell* unary(Cell* port) {
  if (const ActionRow* t = native_table(port)) return native(t->*Member)(port);
  return result(Arguments(port).call(Name));
}

// Named constexpr arrays can serve as const char* template arguments, which string literals
// cannot; each instantiation calls the actor function with that name.
constexpr char kAt[] = "at", kSkip[] = "skip", kBack[] = "back", kHead[] = "head",
               kHeadQ[] = "head?", kIndexQ[] = "index?", kNext[] = "next", kTail[] = "tail",
               kTailQ[] = "tail?", kClear[] = "clear", kCreate[] = "create", kClose[] = "close",
               kDelete[] = "delete", kQuery[] = "query", kUpdate[] = "update";

// One function serves both append and insert, and args.append picks the native entry or the script
// function.
Cell* insert_into(Cell* port, Cell* value, const InsertArgs& args) {
  if (const ActionRow* t = native_table(port)) {
    return native(args.append ? t->append : t->insert)(port, value, args);
  }
  return result(Arguments(port)
                    .add(*value)
                    .count(args.part >= 0, args.part)
                    .flag(args.only)
                    .count(args.dup > 1, args.dup)
                    .call(args.append ? "append" : "insert"));
}

Cell* change(Cell* port, Cell* value, const InsertArgs& args) {
  if (const ActionRow* t = native_table(port)) {
    return native(t->change)(port, value, args);
  }
  return result(Arguments(port)
                    .add(*value)
                    .count(args.part >= 0, args.part)
                    .flag(args.only)
                    .count(args.dup > 1, args.dup)
                    .call("change"));
}

// The result goes into `out` rather than the last-value slot, in both the native and the script
// path.
Cell* copy(Cell* port, Cell* out, Cell* part, bool deep, Cell* types) {
  if (const ActionRow* t = native_table(port)) return native(t->copy)(port, out, part, deep, types);
  *out = Arguments(port).option(part).flag(deep).option(types).call("copy");
  return out;
}

Cell* find(Cell* port, Cell* value, const FindArgs& a) {
  if (const ActionRow* t = native_table(port)) return native(t->find)(port, value, a);
  return result(Arguments(port).search(*value, a).flag(a.tail).flag(a.match).call("find"));
}

Cell* select(Cell* port, Cell* value, const FindArgs& a) {
  if (const ActionRow* t = native_table(port)) return native(t->select)(port, value, a);
  return result(Arguments(port).search(*value, a).call("select"));
}

// A script actor must answer with an integer. Any other result fires expect_arg, naming length?
// and the type returned.
i32 length_q(Cell* port) {
  if (const ActionRow* t = native_table(port)) return native(t->length_q)(port);
  const Cell r = Arguments(port).call("length?");
  if (type_of(&r) != TYPE_INTEGER) {
    const Cell name = names::word("length?");
    const Cell type = datatype::value(type_of(&r));
    fire(ErrorCategory::script, script_error::expect_arg, &name, &type);
  }
  return static_cast<i32>(r.data2);
}

Cell* move(Cell* port, Cell* target, Cell* part) {
  if (const ActionRow* t = native_table(port)) return native(t->move)(port, target, part);
  return result(Arguments(port).add(*target).option(part).call("move"));
}

// A script actor gets the index cell as given; only a native entry also receives the numeric
// index.
Cell* pick(Cell* port, i32 index, Cell* index_cell) {
  if (const ActionRow* t = native_table(port)) return native(t->pick)(port, index, index_cell);
  return result(Arguments(port).add(*index_cell).call("pick"));
}

Cell* poke(Cell* port, i32 index, Cell* value, Cell* index_cell) {
  if (const ActionRow* t = native_table(port)) {
    return native(t->poke)(port, index, value, index_cell);
  }
  return result(Arguments(port).add(*index_cell).add(*value).call("poke"));
}

Cell* put(Cell* port, Cell* key, Cell* value, bool case_) {
  if (const ActionRow* t = native_table(port)) return native(t->put)(port, key, value, case_);
  return result(Arguments(port).add(*key).add(*value).flag(case_).call("put"));
}

Cell* modify(Cell* port, Cell* field_, Cell* value, bool case_) {
  if (const ActionRow* t = native_table(port)) return native(t->modify)(port, field_, value, case_);
  return result(Arguments(port).add(*field_).add(*value).flag(case_).call("modify"));
}

// The key goes only to a native entry; a script actor receives only the part option. reverse
// treats its skip argument the same way.
Cell* remove(Cell* port, Cell* part, Cell* key) {
  if (const ActionRow* t = native_table(port)) return native(t->remove)(port, part, key);
  return result(Arguments(port).option(part).call("remove"));
}

Cell* reverse(Cell* port, Cell* part, Cell* skip) {
  if (const ActionRow* t = native_table(port)) return native(t->reverse)(port, part, skip);
  return result(Arguments(port).option(part).call("reverse"));
}

Cell* sort(Cell* port, const SortArgs& args) {
  if (const ActionRow* t = native_table(port)) return native(t->sort)(port, args);
  return result(Arguments(port)
                    .flag(args.case_)
                    .option(args.skip)
                    .option(args.comparator)
                    .option(args.part)
                    .flag(args.all)
                    .flag(args.reverse)
                    .flag(args.stable)
                    .call("sort"));
}

Cell* swap(Cell* port, Cell* other) {
  if (const ActionRow* t = native_table(port)) return native(t->swap)(port, other);
  return result(Arguments(port).add(*other).call("swap"));
}

Cell* rename(Cell* port, Cell* target) {
  if (const ActionRow* t = native_table(port)) return native(t->rename)(port, target);
  return result(Arguments(port).add(*target).call("rename"));
}

Cell* take(Cell* port, Cell* part, bool deep, bool last) {
  if (const ActionRow* t = native_table(port)) return native(t->take)(port, part, deep, last);
  return result(Arguments(port).option(part).flag(deep).flag(last).call("take"));
}

Cell* trim(Cell* port, const TrimArgs& a) {
  if (const ActionRow* t = native_table(port)) return native(t->trim)(port, a);
  return result(Arguments(port)
                    .flag(a.head)
                    .flag(a.tail)
                    .flag(a.auto_)
                    .flag(a.lines)
                    .flag(a.all)
                    .option(a.with)
                    .call("trim"));
}

// allow is pushed as its value or none, with no logic before it, unlike option().
Cell* open(Cell* port, const OpenArgs& args) {
  if (const ActionRow* t = native_table(port)) {
    return native(t->open)(port, args);
  }
  const bool given = stack::present_q(args.allow);
  return result(Arguments(port)
                    .flag(args.new_)
                    .flag(args.read)
                    .flag(args.write)
                    .flag(args.seek)
                    .add(given ? *args.allow : constants::none_value)
                    .call("open"));
}

// Opens the port (for writing when `write`), then what `middle` does, then copies and closes:
// the copy is the result.
template <class Middle>
Cell* composed(Cell* port, Cell* part, Cell* seek, bool write, Middle&& middle) {
  Cell p = *port;
  CellRoot keep(p);
  Arguments(&p)
      .flag(false).flag(false).flag(write).flag(stack::present_q(seek))
      .add(constants::none_value)
      .call("open");
  middle(&p);
  Cell copied = Arguments(&p).option(part).flag(false).count(false, 0).call("copy");
  CellRoot keep_copy(copied);
  Arguments(&p).call("close");
  return result(copied);
}

// A read with a script actor is open, copy and close, with nothing in between.
Cell* read(Cell* port, const ReadArgs& args) {
  if (const ActionRow* t = native_table(port)) {
    return native(t->read)(port, args);
  }
  return composed(port, args.part, args.seek, false, [](Cell*) {});
}

// A write with a script actor opens for writing, inserts the data and then copies and closes. The
// insert gets part only when it is an integer, only false and no dup, and the data is rooted
// throughout.
Cell* write(Cell* port, Cell* data, const WriteArgs& args) {
  if (const ActionRow* t = native_table(port)) {
    return native(t->write)(port, data, args);
  }
  Cell d = *data;
  CellRoot keep(d);
  return composed(port, args.part, args.seek, true, [&](Cell* p) {
    const bool counted = stack::present_q(args.part) && type_of(args.part) == TYPE_INTEGER;
    Arguments(p)
        .add(d)
        .count(counted, counted ? static_cast<i32>(args.part->data2) : 0)
        .flag(false)
        .count(false, 0)
        .call("insert");
  });
}

}  // namespace

// Value 0 of the spec object must be a word naming the scheme. The port starts as a deep copy of
// the standard port prototype, built in a stack slot and retyped to port!. The context's owner is
// then set to that cell, and spec and scheme are stored before the lookup. The registered scheme
// must be an object, and its value 3 becomes the actor. That actor must be an object or a handle
// naming a registered native table.
Cell* make(Cell*, Cell* spec, i32) {
  Cell s = spec_object(spec);
  CellRoot keep_spec(s);
  Cell scheme = *field(&s, 0);
  if (type_of(&scheme) != TYPE_WORD) fire(ErrorCategory::access, access_error::no_scheme, spec);
  CellRoot keep_scheme(scheme);
  Cell proto = system_value({"standard", "port"});
  CellRoot keep_proto(proto);
  Cell* port = stack::alloc_slot();
  object::copy_deep(&proto, port, false, false);
  port->header = TYPE_PORT;
  port->data2 = kPortClass;
  *context::owner(port->data1) = *port;
  *field(port, SPEC) = s;
  *field(port, SCHEME) = scheme;
  Cell registered = find_scheme(&scheme);
  if (type_of(&registered) != TYPE_OBJECT)
    fire(ErrorCategory::access, access_error::unknown_scheme, spec);
  const Cell actor = *field(&registered, 3);
  const bool native_actor = type_of(&actor) == TYPE_HANDLE &&
                            port_actors::table(static_cast<i32>(actor.data2)) != nullptr;
  if (type_of(&actor) != TYPE_OBJECT && !native_actor) {
    fire(ErrorCategory::access, access_error::invalid_actor, spec);
  }
  *field(port, ACTOR) = actor;
  return port;
}

// 12 is the length of "make port! [" and the final 1 is for "]". The closing bracket is indented
// only when molding is not flat and the port is nested.
i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent) {
  string::concatenate_literal(out, "make port! [");
  budget = object::mold_body(value, out, false, args, budget - 12, indent + 1);
  if (!args.flat && indent > 0) budget = mold::indent(out, indent, budget);
  string::concatenate_literal(out, "]");
  return budget - 1;
}

// Forming is molding with only the part limit, starting at indent 0.
i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  return mold(value, out, MoldArgs{.part = part}, budget, 0);
}

// port! derives from object!: its inherit entries reuse object!'s reflect, eval_path and compare.
// append and insert share insert_into, and slots not listed are given datatype::absent.
void init() {
  using datatype::inherit;
  datatype::register_(
      TYPE_PORT, TYPE_OBJECT, "port!",
      datatype::entries({{Slot::make, &make},
                         {Slot::reflect, inherit},
                         {Slot::form, &form},
                         {Slot::mold, &mold},
                         {Slot::eval_path, inherit},
                         {Slot::compare, inherit},
                         {Slot::append, &insert_into},
                         {Slot::at, &frame_with_value<kAt, &ActionRow::at>},
                         {Slot::back, &frame_alone<kBack, &ActionRow::back>},
                         {Slot::change, &change},
                         {Slot::clear, &unary<kClear, &ActionRow::clear>},
                         {Slot::copy, &copy},
                         {Slot::find, &find},
                         {Slot::head, &frame_alone<kHead, &ActionRow::head>},
                         {Slot::head_q, &frame_alone<kHeadQ, &ActionRow::head_q>},
                         {Slot::index_q, &frame_alone<kIndexQ, &ActionRow::index_q>},
                         {Slot::insert, &insert_into},
                         {Slot::length_q, &length_q},
                         {Slot::move, &move},
                         {Slot::next, &frame_alone<kNext, &ActionRow::next>},
                         {Slot::pick, &pick},
                         {Slot::poke, &poke},
                         {Slot::put, &put},
                         {Slot::remove, &remove},
                         {Slot::reverse, &reverse},
                         {Slot::select, &select},
                         {Slot::sort, &sort},
                         {Slot::skip, &frame_with_value<kSkip, &ActionRow::skip>},
                         {Slot::swap, &swap},
                         {Slot::tail, &frame_alone<kTail, &ActionRow::tail>},
                         {Slot::tail_q, &frame_alone<kTailQ, &ActionRow::tail_q>},
                         {Slot::take, &take},
                         {Slot::trim, &trim},
                         {Slot::create, &unary<kCreate, &ActionRow::create>},
                         {Slot::close, &unary<kClose, &ActionRow::close>},
                         {Slot::delete_, &unary<kDelete, &ActionRow::delete_>},
                         {Slot::modify, &modify},
                         {Slot::open, &open},
                         {Slot::query, &unary<kQuery, &ActionRow::query>},
                         {Slot::read, &read},
                         {Slot::rename, &rename},
                         {Slot::update, &unary<kUpdate, &ActionRow::update>},
                         {Slot::write, &write}},
                        datatype::absent));
}

}  // namespace zel::port
