// Making ports and forwarding actions to their actors (see port.h).
#include "datatypes/port.h"

#include <initializer_list>

#include "datatypes/block.h"
#include "datatypes/block_mold.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "datatypes/names.h"
#include "datatypes/object.h"
#include "datatypes/object_mold.h"
#include "datatypes/registry.h"
#include "datatypes/string.h"
#include "datatypes/word.h"
#include "evaluator/actions.h"
#include "evaluator/callbacks.h"
#include "evaluator/stack.h"
#include "runtime/fire.h"
#include "runtime/roots.h"

namespace zel::port {

namespace {

inline constexpr u32 kPortClass = 2;
enum Field : i32 { SPEC = 0, SCHEME = 1, ACTOR = 2 };

inline constexpr int kNoScheme = detail::id(ErrorCategory::access, "no-scheme");
inline constexpr int kUnknownScheme = detail::id(ErrorCategory::access, "unknown-scheme");
inline constexpr int kInvalidPort = detail::id(ErrorCategory::access, "invalid-port");
inline constexpr int kInvalidActor = detail::id(ErrorCategory::access, "invalid-actor");
inline constexpr int kNoPortAction = detail::id(ErrorCategory::access, "no-port-action");

// The value of a field of an object reached from `system` by field names.
Cell system_value(std::initializer_list<const char*> fields) {
  const Cell system_word = word::load("system");
  const Cell* v = context::get_address(&system_word);
  Cell value = v ? *v : constants::none_value;
  for (const char* name : fields) {
    if (type_of(&value) != TYPE_OBJECT) return constants::none_value;
    const Cell w = names::word(name);
    value = *object::get_field(&value, &w);
  }
  return value;
}

Cell* field(const Cell* object, i32 i) { return object::get_values(object) + i; }

// The scheme registered under the name (the value after the first identical key).
Cell find_scheme(const Cell* name) {
  Cell schemes = system_value({"schemes"});
  if (type_of(&schemes) != TYPE_BLOCK) return constants::none_value;
  const Cell* head = block::zs_head(&schemes);
  const i32 n = block::zs_length_q(&schemes);
  for (i32 i = 0; i + 1 < n; ++i) {
    Cell key = head[i];
    Cell wanted = *name;
    if (type_of(&key) == TYPE_WORD && actions::compare(&key, &wanted, actions::SAME)) {
      return head[i + 1];
    }
  }
  return constants::none_value;
}

Cell spec_object(const Cell* spec) {
  if (type_of(spec) == TYPE_OBJECT) return *spec;
  Cell parts = system_value({"standard", "url-parts"});
  CellRoot keep(parts);
  Cell s = *spec;
  CellRoot keep_spec(s);
  return *object::make(&parts, &s, TYPE_OBJECT);
}

Cell logic(bool v) { return Cell{TYPE_LOGIC, v ? 1u : 0u, 0, 0}; }
Cell integer(i32 n) { return Cell{TYPE_INTEGER, 0, static_cast<u32>(n), 0}; }

// The values of one call, pushed on the value stack (whose cells the collector sees and never
// moves) from the port on; the stack is lowered back when the builder goes.
class Arguments {
 public:
  explicit Arguments(const Cell* port) : base_(stack::record.top) { stack::push(port); }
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
    const bool given = stack::present_q(c);
    return flag(given).add(given ? *c : constants::none_value);
  }
  Arguments& count(bool given, i32 n) {
    return flag(given).add(given ? integer(n) : constants::none_value);
  }
  // Calls the actor's function named `action` with these values.
  Cell call(const char* action) const;

 private:
  Cell* base_;
};

Cell Arguments::call(const char* action) const {
  Cell actor = *field(base_, ACTOR);
  if (type_of(&actor) == TYPE_HANDLE) fire(ErrorCategory::access, kNoPortAction);
  if (type_of(&actor) != TYPE_OBJECT) fire(ErrorCategory::access, kInvalidPort);
  const Cell name = names::word(action);
  Cell fn = *object::get_field(&actor, &name);
  if (type_of(&fn) != TYPE_FUNCTION) fire(ErrorCategory::access, kNoPortAction, &name);
  CellRoot keep(fn);
  return callbacks::call_cells(&fn, action, base_, static_cast<i32>(stack::record.top - base_),
                               0);
}

Cell* result(const Cell& value) { return stack::set_last(&value); }

// Actions read from the current frame: the port alone, or the port and one value.
template <const char* Name>
Cell* frame_alone() {
  return result(Arguments(stack::arguments()).call(Name));
}
template <const char* Name>
Cell* frame_with_value() {
  return result(Arguments(stack::arguments()).add(*stack::argument(1)).call(Name));
}
template <const char* Name>
Cell* unary(Cell* port) {
  return result(Arguments(port).call(Name));
}

constexpr char kAt[] = "at", kSkip[] = "skip", kBack[] = "back", kHead[] = "head",
               kHeadQ[] = "head?", kIndexQ[] = "index?", kNext[] = "next", kTail[] = "tail",
               kTailQ[] = "tail?", kClear[] = "clear", kCreate[] = "create", kClose[] = "close",
               kDelete[] = "delete", kQuery[] = "query", kUpdate[] = "update";

Cell* insert_into(Cell* port, Cell* value, i32 part, bool only, i32 dup, bool append) {
  return result(Arguments(port)
                    .add(*value)
                    .count(part >= 0, part)
                    .flag(only)
                    .count(dup > 1, dup)
                    .call(append ? "append" : "insert"));
}

Cell* change(Cell* port, Cell* value, i32 part, bool only, i32 dup) {
  return result(Arguments(port)
                    .add(*value)
                    .count(part >= 0, part)
                    .flag(only)
                    .count(dup > 1, dup)
                    .call("change"));
}

Cell* copy(Cell* port, Cell* out, Cell* part, bool deep, Cell* types) {
  *out = Arguments(port).option(part).flag(deep).option(types).call("copy");
  return out;
}

Cell* find(Cell* port, Cell* value, Cell* part, bool only, bool case_, bool same, bool any,
           Cell* with, Cell* skip, bool last, bool reverse, bool tail, bool match) {
  return result(Arguments(port)
                    .add(*value)
                    .option(part)
                    .flag(only).flag(case_).flag(same).flag(any)
                    .option(with)
                    .option(skip)
                    .flag(last).flag(reverse).flag(tail).flag(match)
                    .call("find"));
}

Cell* select(Cell* port, Cell* value, Cell* part, bool only, bool case_, bool same, bool any,
             Cell* with, Cell* skip, bool last, bool reverse) {
  return result(Arguments(port)
                    .add(*value)
                    .option(part)
                    .flag(only).flag(case_).flag(same).flag(any)
                    .option(with)
                    .option(skip)
                    .flag(last).flag(reverse)
                    .call("select"));
}

i32 length_q(Cell* port) {
  const Cell r = Arguments(port).call("length?");
  if (type_of(&r) != TYPE_INTEGER) {
    const Cell name = names::word("length?");
    const Cell type = datatype::value(type_of(&r));
    fire(ErrorCategory::script, script_error::expect_arg, &name, &type);
  }
  return static_cast<i32>(r.data2);
}

Cell* move(Cell* port, Cell* target, Cell* part) {
  return result(Arguments(port).add(*target).option(part).call("move"));
}

Cell* pick(Cell* port, i32, Cell* index) {
  return result(Arguments(port).add(*index).call("pick"));
}

Cell* poke(Cell* port, i32, Cell* value, Cell* index) {
  return result(Arguments(port).add(*index).add(*value).call("poke"));
}

Cell* put(Cell* port, Cell* key, Cell* value, bool case_) {
  return result(Arguments(port).add(*key).add(*value).flag(case_).call("put"));
}

Cell* modify(Cell* port, Cell* field_, Cell* value, bool case_) {
  return result(Arguments(port).add(*field_).add(*value).flag(case_).call("modify"));
}

Cell* remove(Cell* port, Cell* part, Cell*) {
  return result(Arguments(port).option(part).call("remove"));
}

Cell* reverse(Cell* port, Cell* part, Cell*) {
  return result(Arguments(port).option(part).call("reverse"));
}

Cell* sort(Cell* port, bool case_, Cell* skip, Cell* comparator, Cell* part, bool all,
           bool reverse_, bool stable) {
  return result(Arguments(port)
                    .flag(case_)
                    .option(skip)
                    .option(comparator)
                    .option(part)
                    .flag(all).flag(reverse_).flag(stable)
                    .call("sort"));
}

Cell* swap(Cell* port, Cell* other) {
  return result(Arguments(port).add(*other).call("swap"));
}

Cell* rename(Cell* port, Cell* target) {
  return result(Arguments(port).add(*target).call("rename"));
}

Cell* take(Cell* port, Cell* part, bool deep, bool last) {
  return result(Arguments(port).option(part).flag(deep).flag(last).call("take"));
}

Cell* trim(Cell* port, bool head, bool tail, bool auto_, bool lines, bool all, Cell* with) {
  return result(Arguments(port)
                    .flag(head).flag(tail).flag(auto_).flag(lines).flag(all)
                    .option(with)
                    .call("trim"));
}

Cell* open(Cell* port, bool new_, bool read, bool write, bool seek, Cell* allow) {
  const bool given = stack::present_q(allow);
  return result(Arguments(port)
                    .flag(new_).flag(read).flag(write).flag(seek)
                    .add(given ? *allow : constants::none_value)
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

Cell* read(Cell* port, Cell* part, Cell* seek, bool, bool, bool, Cell*) {
  return composed(port, part, seek, false, [](Cell*) {});
}

Cell* write(Cell* port, Cell* data, bool, bool, bool, bool, Cell* part, Cell* seek, Cell*,
            Cell*) {
  Cell d = *data;
  CellRoot keep(d);
  return composed(port, part, seek, true, [&](Cell* p) {
    const bool counted = stack::present_q(part) && type_of(part) == TYPE_INTEGER;
    Arguments(p)
        .add(d)
        .count(counted, counted ? static_cast<i32>(part->data2) : 0)
        .flag(false)
        .count(false, 0)
        .call("insert");
  });
}

}  // namespace

Cell* make(Cell*, Cell* spec, i32) {
  Cell s = spec_object(spec);
  CellRoot keep_spec(s);
  Cell scheme = *field(&s, 0);
  if (type_of(&scheme) != TYPE_WORD) fire(ErrorCategory::access, kNoScheme, spec);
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
  if (type_of(&registered) != TYPE_OBJECT) fire(ErrorCategory::access, kUnknownScheme, spec);
  const Cell actor = *field(&registered, 3);
  if (type_of(&actor) != TYPE_OBJECT && type_of(&actor) != TYPE_HANDLE) {
    fire(ErrorCategory::access, kInvalidActor, spec);
  }
  *field(port, ACTOR) = actor;
  return port;
}

i32 mold(Cell* value, Cell* out, bool only, bool all, bool flat, Cell*, i32 budget, i32 indent) {
  string::concatenate_literal(out, "make port! [");
  budget = object::mold_body(value, out, false, only, all, flat, budget - 12, indent + 1);
  if (!flat && indent > 0) budget = mold::indent(out, indent, budget);
  string::concatenate_literal(out, "]");
  return budget - 1;
}

i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  return mold(value, out, false, false, false, part, budget, 0);
}

void init() {
  using datatype::inherit;
  datatype::register_(
      TYPE_PORT, TYPE_OBJECT, "port!",
      datatype::entries(
          {{Slot::make, &make}, {Slot::reflect, inherit}, {Slot::form, &form},
           {Slot::mold, &mold}, {Slot::eval_path, inherit}, {Slot::compare, inherit},
           {Slot::append, &insert_into}, {Slot::at, &frame_with_value<kAt>},
           {Slot::back, &frame_alone<kBack>}, {Slot::change, &change},
           {Slot::clear, &unary<kClear>}, {Slot::copy, &copy}, {Slot::find, &find},
           {Slot::head, &frame_alone<kHead>}, {Slot::head_q, &frame_alone<kHeadQ>},
           {Slot::index_q, &frame_alone<kIndexQ>}, {Slot::insert, &insert_into},
           {Slot::length_q, &length_q}, {Slot::move, &move},
           {Slot::next, &frame_alone<kNext>}, {Slot::pick, &pick}, {Slot::poke, &poke},
           {Slot::put, &put}, {Slot::remove, &remove}, {Slot::reverse, &reverse},
           {Slot::select, &select}, {Slot::sort, &sort},
           {Slot::skip, &frame_with_value<kSkip>}, {Slot::swap, &swap},
           {Slot::tail, &frame_alone<kTail>}, {Slot::tail_q, &frame_alone<kTailQ>},
           {Slot::take, &take}, {Slot::trim, &trim}, {Slot::create, &unary<kCreate>},
           {Slot::close, &unary<kClose>}, {Slot::delete_, &unary<kDelete>},
           {Slot::modify, &modify}, {Slot::open, &open}, {Slot::query, &unary<kQuery>},
           {Slot::read, &read}, {Slot::rename, &rename}, {Slot::update, &unary<kUpdate>},
           {Slot::write, &write}},
          datatype::absent));
}

}  // namespace zel::port
