// getenv / setenv / unsetenv.
#include "platform/environment.h"

#include <cstdlib>
#include <cstring>

namespace zel::platform {

bool set_env(const char* name, const char* value) {
  // Names that are empty or hold '=' are refused before setenv or unsetenv sees them.
  if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) return false;
  if (value == nullptr) return unsetenv(name) == 0;
  return setenv(name, value, 1) == 0;
}

std::size_t get_env(const char* name, char* buffer, std::size_t size) {
  const char* value = name != nullptr ? std::getenv(name) : nullptr;
  if (value == nullptr) return 0;
  const std::size_t length = std::strlen(value);
  // With value abc, size 3 answers 4 and copies nothing; size 4 copies abc and its NUL and answers
  // 3.
  if (buffer == nullptr || length + 1 > size) return length + 1;
  std::memcpy(buffer, value, length + 1);
  return length;
}

}  // namespace zel::platform
