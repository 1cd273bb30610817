// Loading optional host libraries on first use instead of at start-up: the dynamic linker's
// work for a library (mapping it, resolving its symbols, loading what it needs in turn) is paid
// only by the programs that use it. Handles are kept for the life of the process and never
// closed once bound, so entry points taken from them stay valid.
//
// The environment variable ZEL_REFUSED_LIBRARIES (sonames separated by ':') makes the sonames it
// names fail to open, so that a process can be run as on a host without those libraries.
#pragma once
#include <initializer_list>
#include <mutex>

namespace zel::platform {

// The handle of the first soname that loads (symbols bound now, kept local to the library), or
// nullptr when none does.
void* open_library(std::initializer_list<const char*> sonames);

// Closes a handle open_library gave, whose entry points nothing uses.
void close_library(void* handle);

// Looks `name` up in the library and stores it in `slot`; false (slot null) when it is missing.
bool bind_entry(void* handle, const char* name, void** slot);

template <typename Fn>
bool bind_entry(void* handle, const char* name, Fn& slot) {
  void* found = nullptr;
  const bool ok = bind_entry(handle, name, &found);
  slot = reinterpret_cast<Fn>(found);
  return ok;
}

// One library, loaded on the first call of `get` only, from any thread: the sonames are tried in
// order, and the first that opens and that `bind` accepts (every entry point bound, and whatever
// else the library needs before use) is kept; one `bind` refuses is closed again. The outcome,
// the library or nullptr, is remembered for the life of the process, so every later call
// answers the same without trying again. Meant to be a function-local static of the library's
// accessor.
template <typename Library>
class LazyLibrary {
 public:
  using Binder = bool (*)(void* handle, Library& lib);

  const Library* get(std::initializer_list<const char*> sonames, Binder bind) {
    std::call_once(once_, [&] { loaded_ = load(sonames, bind); });
    return loaded_;
  }

 private:
  const Library* load(std::initializer_list<const char*> sonames, Binder bind) {
    for (const char* soname : sonames) {
      void* handle = open_library({soname});
      if (handle == nullptr) continue;
      if (bind(handle, lib_)) return &lib_;
      close_library(handle);
    }
    return nullptr;
  }

  std::once_flag once_;
  Library lib_{};
  const Library* loaded_ = nullptr;
};

}  // namespace zel::platform
