// ZEL_ASSERT: a check of an invariant the code relies on (those stated in the headers of the
// memory manager, the collector, the hashtable and the stacks). On in Debug and sanitizer builds,
// where a failure names the condition and its place on stderr and aborts; compiled out in
// Release, where the condition is not evaluated (it must have no effect the code needs).
#pragma once

namespace zel::detail {

[[noreturn]] void invariant_failed(const char* condition, const char* file, int line);

}  // namespace zel::detail

#if defined(NDEBUG) && !defined(ZEL_CHECKS)
#define ZEL_ASSERT(condition) static_cast<void>(sizeof(condition))
#else
#define ZEL_ASSERT(condition)         \
  ((condition) ? static_cast<void>(0) \
               : ::zel::detail::invariant_failed(#condition, __FILE__, __LINE__))
#endif
