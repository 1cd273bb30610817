// The failure of a ZEL_ASSERT: the message, then abort (a core dump or the sanitizer's report
// shows the stack).
#include "runtime/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace zel::detail {

void invariant_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace zel::detail
