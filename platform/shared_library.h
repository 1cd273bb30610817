// Loading optional host libraries on first use instead of at start-up: the dynamic linker's
// work for a library (mapping it, resolving its symbols, loading what it needs in turn) is paid
// only by the programs that use it. Handles are kept for the life of the process and never
// closed, so entry points taken from them stay valid.
#pragma once
#include <initializer_list>

namespace zel::platform {

// The handle of the first soname that loads (symbols bound now, kept local to the library), or
// nullptr when none does.
void* open_library(std::initializer_list<const char*> sonames);

// Looks `name` up in the library and stores it in `slot`; false (slot null) when it is missing.
bool bind_entry(void* handle, const char* name, void** slot);

template <typename Fn>
bool bind_entry(void* handle, const char* name, Fn& slot) {
  void* found = nullptr;
  const bool ok = bind_entry(handle, name, &found);
  slot = reinterpret_cast<Fn>(found);
  return ok;
}

}  // namespace zel::platform
