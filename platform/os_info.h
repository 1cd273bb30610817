// What `os-info` reports about the system: the distribution, the processor architecture and
// the kernel's version and build.
//
// - name: the distribution's PRETTY_NAME from /etc/os-release (or /usr/lib/os-release); else
//   its NAME and VERSION; else "Linux".
// - arch: the machine of `uname` as the language's architecture word: x86-64, x86-32, ARM64, ARM,
//   IA-64 or Unknown.
// - version: the first three numbers of the kernel release (6.1.0 for "6.1.0-18-amd64"); missing
//   numbers are 0.
// - build: the kernel's build count, the number after "#" at the start of uname's version text
//   ("#1 SMP ..."); 0 when there is none.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zel::platform {

struct OsInfo {
  std::string name;
  std::string arch;
  std::int32_t version[3] = {0, 0, 0};
  std::int32_t build = 0;
};

OsInfo os_info();

// The parts of os_info, from the texts the system gives.
std::string distribution_name(std::string_view os_release);
std::string arch_word(std::string_view machine);
void kernel_version(std::string_view release, std::int32_t (&version)[3]);
std::int32_t kernel_build(std::string_view uname_version);

}  // namespace zel::platform
