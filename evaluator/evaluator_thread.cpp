// The evaluator's thread and the native-depth limit.
#include "evaluator/evaluator_thread.h"

#include <pthread.h>

#include <exception>

#include "evaluator/native_depth.h"
#include "platform/fault_signals.h"
#include "runtime/cycle_stack.h"
#include "runtime/fire.h"
#include "runtime/stack.h"

namespace zel::interpreter {

namespace {

// Room kept free below the limit for the natives and actions a level calls.
constexpr std::uintptr_t kMargin = std::uintptr_t{1} << 20;

// AddressSanitizer's run-time does not unwind an exception thrown from a machine stack more than
// 64 MB deep, and its frames are several times larger, so sanitizer builds end deep recursion
// (a million nested parens, say) with stack-overflow once 48 MB of the stack are in use.
#if defined(__SANITIZE_ADDRESS__)
#define ZEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ZEL_ADDRESS_SANITIZER
constexpr std::uintptr_t kSanitizerDepth = std::uintptr_t{48} << 20;
#endif

struct Job {
  const std::function<void()>* body;
  std::exception_ptr escaped;
};

void* run(void* argument) {
  Job* job = static_cast<Job*>(argument);
  platform::install_signal_stack();
  set_native_limit();
  try {
    (*job->body)();
  } catch (...) {
    job->escaped = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void set_native_limit() {
  pthread_attr_t attr;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
  }
  const auto base = reinterpret_cast<std::uintptr_t>(low);
  native_limit = size > 2 * kMargin ? base + kMargin : base + size / 2;
#ifdef ZEL_ADDRESS_SANITIZER
  const auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (sp > kSanitizerDepth && sp - kSanitizerDepth > native_limit) native_limit = sp - kSanitizerDepth;
#endif
  if (native_limit == 0) native_limit = 1;
}

void native_depth_reached(std::uintptr_t sp) {
  if (native_limit == kLimitUnset) set_native_limit();
  if (sp < native_limit) native_overflow();
}

void native_overflow() {
  cycles::reset();
  fire(ErrorCategory::internal, internal_error::stack_overflow);
}

void run_on_evaluator_thread(const std::function<void()>& body) {
  Job job{&body, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kEvaluatorStack);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, &run, &job) == 0;
  pthread_attr_destroy(&attr);
  if (started) {
    pthread_join(thread, nullptr);
  } else {
    run(&job);  // no thread to be had: evaluate here, within this thread's own limits
  }
  if (job.escaped) std::rethrow_exception(job.escaped);
}

}  // namespace zel::interpreter
