// Throwing codes and the bottom frame's handling of uncaught ones.
#include "runtime/throw.h"

#include <cstdint>
#include <exception>
#include <new>

#include "runtime/runtime_errors.h"

namespace zel::runtime {

void throw_(u32 code) { throw Throw{code}; }

// Rethrows the code that catch_ left in the process record.
void throw_unwind() { throw Throw{process.thrown_code}; }

void throw_uncaught(u32 code) {
  process.thrown_code = code;
  // The quiet-exit code ends the process with status 0; any other code is the no-catch error,
  // reported with this function's address.
  if (code == kQuietExit) error(0, 0);
  error(kErrorNoCatch, reinterpret_cast<std::uintptr_t>(&throw_uncaught));
}

namespace {

[[noreturn]] void on_terminate() {
  const std::exception_ptr escaped = std::current_exception();
  // A terminate with no active exception is reported as the unknown error.
  if (!escaped) error(kErrorUnknown, 0);
  try {
    std::rethrow_exception(escaped);
  } catch (const Throw& t) {
    throw_uncaught(t.code);
  } catch (const std::bad_alloc&) {
    error(kErrorOutOfMemory, 0);
  } catch (...) {
    error(kErrorUnknown, 0);
  }
}

}  // namespace

void install_uncaught_handler() { std::set_terminate(on_terminate); }

}  // namespace zel::runtime
