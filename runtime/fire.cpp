// `fire`: raises a language error as a C++ exception carrying its category, id and arguments.
// Missing arguments are empty cells (all words 0).
#include "runtime/fire.h"

namespace zel {

void fire(ErrorCategory category, int id, const Cell* arg1, const Cell* arg2, const Cell* arg3) {
  FiredError error{category, id, {}};
  const Cell* args[3] = {arg1, arg2, arg3};
  for (int i = 0; i < 3; ++i) {
    if (args[i]) error.args[i] = *args[i];
  }
  throw error;
}

}  // namespace zel
