// Environment variables of the process (UTF-8 names and values).
#pragma once
#include <cstddef>

namespace zel::platform {

// Sets name to value; a null value removes the variable. False for an invalid name (empty or
// holding "=") or when memory runs out.
bool set_env(const char* name, const char* value);
// Copies the value, NUL-terminated, into buffer (size bytes). Answers the value's length when it
// fits, the size needed (NUL included) when the buffer is too small, 0 when the variable does
// not exist.
std::size_t get_env(const char* name, char* buffer, std::size_t size);

}  // namespace zel::platform
