// The evaluator's entry: runs evaluation on a thread with a large machine stack, so deep
// recursion reaches the frame-stack and native-depth limits (and their `stack-overflow` error)
// long before the machine stack ends. The thread gets its own alternate signal stack and its
// native-depth limit; the caller waits for it. An exception that escapes the body is passed
// back and rethrown in the caller.
#pragma once
#include <cstddef>
#include <functional>

namespace zel::interpreter {

inline constexpr std::size_t kEvaluatorStack = std::size_t{512} << 20;

void run_on_evaluator_thread(const std::function<void()>& body);

}  // namespace zel::interpreter
