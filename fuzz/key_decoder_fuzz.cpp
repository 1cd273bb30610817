// Feeds arbitrary terminal input to the key decoder with the line editor's profile. A byte of
// 0xFE stands for the reader's escape wait running out. Any events are fine, but no escape is
// ever a character, and every character is a Unicode scalar value.
#include <cstddef>
#include <cstdint>

#include "platform/key_decoder.h"
#include "platform/line_editor_keys.h"

namespace {

void check(const zel::platform::KeyDecoder::Events& events) {
  using Kind = zel::platform::KeyEvent::Kind;
  if (events.count > zel::platform::KeyDecoder::kMaxEvents) __builtin_trap();
  for (std::size_t i = 0; i < events.count; ++i) {
    const zel::platform::KeyEvent& e = events.event[i];
    if (e.kind != Kind::character) continue;
    if (e.code == 0x1B || e.code < 0 || e.code > 0x10FFFF) __builtin_trap();
    if (e.code >= 0xD800 && e.code <= 0xDFFF) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zel::platform::KeyDecoder decoder(zel::platform::kLineEditorKeys);
  for (std::size_t i = 0; i < size; ++i) {
    check(data[i] == 0xFE ? decoder.expire() : decoder.feed(data[i]));
  }
  check(decoder.expire());
  return 0;
}
