// `fire`: raises a language error. Once the catalog exists the exception carries an error!
// value made from the category, id and arguments, with the current call's word as `where` and
// the frame depth as `stack`; missing arguments are none. The value is made, and an active trace
// handler hears the `error` event before the error unwinds, through the hooks the layers above
// set (fire_hooks.h). Before that, and while an error value
// is being made (an error raised by the making itself), it carries the category, id and
// arguments alone (missing ones are empty cells, all words 0).
#include "runtime/fire.h"

#include "runtime/fire_hooks.h"
#include "runtime/references.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel {

fire_hooks::Hooks fire_hooks::hooks;

namespace {

bool making = false;

class Making {
 public:
  Making() { making = true; }
  ~Making() { making = false; }
  Making(const Making&) = delete;
  Making& operator=(const Making&) = delete;
};

std::shared_ptr<RootedError> make_value(FiredError& e, const bool given[3]) {
  const Making guard;
  CellRoot k1(e.args[0]), k2(e.args[1]), k3(e.args[2]);
  Cell* const top = stack::record.top;
  const stack::ErrorRoom room;
  const Cell* a[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) a[i] = given[i] ? &e.args[i] : nullptr;
  Cell* value = fire_hooks::hooks.make_value(e.category, e.id, a[0], a[1], a[2]);
  auto rooted = value ? std::make_shared<RootedError>(value) : nullptr;
  stack::record.top = top;
  return rooted;
}

}  // namespace

RootedError::RootedError(const Cell* value) : handle_(references::add(value)) {}
RootedError::~RootedError() { references::remove(handle_); }
Cell* RootedError::value() const { return references::get(handle_); }

void fire(ErrorCategory category, int id, const Cell* arg1, const Cell* arg2, const Cell* arg3) {
  FiredError error{category, id, {}, nullptr};
  const Cell* args[3] = {arg1, arg2, arg3};
  bool given[3] = {false, false, false};
  for (int i = 0; i < 3; ++i) {
    if (args[i]) {
      error.args[i] = *args[i];
      given[i] = true;
    }
  }
  if (fire_hooks::hooks.make_value && !making) {
    error.error = make_value(error, given);
    // heard once the value is made, so that errors raised and caught by the listener are whole
    if (error.error && fire_hooks::hooks.heard) fire_hooks::hooks.heard(error.error->value());
  }
  throw error;
}

}  // namespace zel
