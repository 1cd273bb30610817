// Decoding a Zelbin container: the magic, the flags, the crush stream of a compressed container,
// then the records; and the codec's decode of a binary!.
//
// The collector is held off while records are read: every value made is reachable from the
// target block or is a scratch value of the reader, memory grows only with the payload, and no
// node or buffer moves under the reader's feet.
#include <cstring>

#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "runtime/collector.h"
#include "runtime/fire.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "services/crush.h"
#include "services/zelbin.h"
#include "services/zelbin_format.h"
#include "services/zelbin_reader.h"

namespace zel::zelbin {

namespace {

constexpr std::size_t kHeaderBytes = 8;  // magic, version, flags
constexpr i32 kMinCodecPayload = 11;

class CollectorOff {
 public:
  CollectorOff() : was_(collector::state.active) { collector::state.active = false; }
  ~CollectorOff() { collector::state.active = was_; }
  CollectorOff(const CollectorOff&) = delete;
  CollectorOff& operator=(const CollectorOff&) = delete;

 private:
  bool was_;
};

}  // namespace

Container decode(ByteView payload, Cell* target, Mode mode) {
  if (payload.size() < kHeaderBytes || std::memcmp(payload.data(), kMagic, 6) != 0) {
    return Container::not_zelbin;
  }
  const u8 flags = payload[7];
  Bytes expanded;
  if (flags & flag::crushed) {
    std::optional<Bytes> rest = crush::decompress(payload.subspan(kHeaderBytes));
    if (!rest) return Container::corrupt;
    // Offsets count within the container as it is once decompressed.
    expanded.assign(payload.begin(), payload.begin() + kHeaderBytes);
    expanded.insert(expanded.end(), rest->begin(), rest->end());
    payload = expanded;
  }
  // A fixed container needs its two header words after the flags.
  if (!(flags & flag::compact) && payload.size() < kHeaderBytes + 8) return Container::not_zelbin;
  const u8* base = payload.data();
  const CollectorOff off;
  Reader(base, base + kHeaderBytes, base + payload.size(), mode, target)
      .run((flags & flag::compact) != 0, (flags & flag::symbols) != 0);
  return Container::ok;
}

Cell* push_decoded(const Cell* payload) {
  const Cell given = *payload;
  Cell data = given;
  if (type_of(&data) != TYPE_BINARY || binary::length_from_head(&data) < kMinCodecPayload) {
    fire(ErrorCategory::script, script_error::invalid_data, &given);
  }
  // The reader works on a copy: the binary's buffer may move once values are made.
  const u8* head = arena::at(binary::head_address(&data));
  const Bytes bytes(head, head + binary::length_from_head(&data));
  Cell* result = block::push_only_star(1);
  if (decode(bytes, result, Mode::user) != Container::ok) {
    fire(ErrorCategory::script, script_error::invalid_data, &given);
  }
  if (block::length_from_head(result) == 1) *result = *block::head_cell(result);
  return result;
}

}  // namespace zel::zelbin
