// Feeds arbitrary bytes to the crush decoder, and checks that whatever it accepts is exactly what
// the stream's header announced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/crush.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<zel::Bytes> out = zel::crush::decompress(zel::ByteView(data, size));
  if (out && size >= 8) {
    const std::uint32_t total = std::uint32_t{data[4]} | (std::uint32_t{data[5]} << 8) |
                                (std::uint32_t{data[6]} << 16) | (std::uint32_t{data[7]} << 24);
    if (out->size() != total) std::abort();
  }
  return 0;
}
