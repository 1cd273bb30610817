// Feeds arbitrary text to the base-2, -16, -58 and -64 decoders and to the percent decoder.
// The first byte picks the unit size the rest is read at (1, 2 or 4 bytes per character).
// Any answer is fine, a fault is not; and whatever a base decoder accepts must come back
// unchanged through its encoder and decoder.
#include <cstddef>
#include <cstdint>

#include "datatypes/base_codecs.h"
#include "datatypes/percent_coding.h"

namespace {

void check_round_trip(zel::binary::Base base, const zel::Bytes& bytes) {
  const std::string text = zel::binary::encode(base, bytes);
  const zel::ByteView units(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (zel::binary::decode(base, units, 1) != bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::uint32_t kUnits[] = {1, 2, 4};
  const std::uint32_t unit = kUnits[data[0] % 3];
  const zel::ByteView text(data + 1, size - 1);
  using zel::binary::Base;
  for (const Base base : {Base::base2, Base::base16, Base::base58, Base::base64}) {
    if (const auto bytes = zel::binary::decode(base, text, unit)) check_round_trip(base, *bytes);
  }
  zel::url::decode(text);
  return 0;
}
