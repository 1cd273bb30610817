// The registry of native port actor tables (see port_actors.h).
#include "datatypes/port_actors.h"

#include <vector>

namespace zel::port_actors {

namespace {

std::vector<const ActionRow*>& tables() {
  static std::vector<const ActionRow*> registered;
  return registered;
}

}  // namespace

i32 register_(const ActionRow* table) {
  tables().push_back(table);
  return static_cast<i32>(tables().size());
}

const ActionRow* table(i32 id) {
  if (id < 1 || static_cast<size_t>(id) > tables().size()) return nullptr;
  return tables()[static_cast<size_t>(id) - 1];
}

}  // namespace zel::port_actors
