// Feeds arbitrary terminal input to the key decoder with each key profile: the line editor's
// and the text UI's. A byte of 0xFE stands for the reader's escape wait running out, 0xFD for
// the end of one read. Any events are fine, but no escape is ever a character, every character
// is a Unicode scalar value, and mouse reports come only with a profile that asks for them.
#include <cstddef>
#include <cstdint>

#include "platform/key_decoder.h"
#include "platform/line_editor_keys.h"
#include "platform/text_ui_keys.h"

namespace {

using zel::platform::KeyDecoder;
using zel::platform::KeyEvent;
using zel::platform::KeyProfile;

void check(const KeyDecoder::Events& events, const KeyProfile& profile) {
  using Kind = KeyEvent::Kind;
  if (events.count > KeyDecoder::kMaxEvents) __builtin_trap();
  for (std::size_t i = 0; i < events.count; ++i) {
    const KeyEvent& e = events.event[i];
    if (e.kind == Kind::mouse_press || e.kind == Kind::mouse_release) {
      if (!profile.sgr_mouse) __builtin_trap();
      if (e.code < 0 || e.column < 0 || e.row < 0) __builtin_trap();
    }
    if (e.kind != Kind::character) continue;
    if (e.code == 0x1B || e.code < 0 || e.code > 0x10FFFF) __builtin_trap();
    if (e.code >= 0xD800 && e.code <= 0xDFFF) __builtin_trap();
  }
}

void decode(const std::uint8_t* data, std::size_t size, const KeyProfile& profile) {
  KeyDecoder decoder(profile);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE) {
      check(decoder.expire(), profile);
    } else if (data[i] == 0xFD) {
      decoder.end_of_read();
    } else {
      check(decoder.feed(data[i]), profile);
    }
  }
  decoder.end_of_read();
  check(decoder.expire(), profile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  decode(data, size, zel::platform::kLineEditorKeys);
  decode(data, size, zel::platform::kTextUiKeys);
  return 0;
}
