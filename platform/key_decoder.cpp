// The terminal key decoder's state machine (key_decoder.h).
#include "platform/key_decoder.h"

#include "runtime/utf8_decoder.h"

namespace zel::platform {

namespace {

constexpr u8 kEscape = 0x1B;
constexpr u8 kBell = 0x07;
constexpr i32 kReplacement = 0xFFFD;
constexpr i32 kParameterLimit = 9999;

KeyEvent character(i32 code) { return KeyEvent{KeyEvent::Kind::character, code, 0, 0}; }

bool final_byte_q(u8 byte) { return byte >= 0x40 && byte <= 0x7E; }
bool parameter_byte_q(u8 byte) { return byte >= 0x30 && byte <= 0x3F; }
bool intermediate_byte_q(u8 byte) { return byte >= 0x20 && byte <= 0x2F; }

// Bytes a UTF-8 lead announces (2 to 4), 0 for a byte that cannot lead.
std::size_t utf8_size(u8 lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

KeyDecoder::Events KeyDecoder::feed(u8 byte) {
  Events out;
  switch (state_) {
    case State::ground: ground(byte, out); break;
    case State::escape: escape(byte, out); break;
    case State::csi: csi(byte, out); break;
    case State::ss3: ss3(byte, out); break;
    case State::utf8: utf8(byte, out); break;
    case State::control_string:
    case State::string_escape: control_string(byte); break;
  }
  return out;
}

void KeyDecoder::escape(u8 byte, Events& out) {
  state_ = State::ground;
  if (byte == '[') {
    start_sequence(State::csi);
  } else if (byte == 'O') {
    start_sequence(State::ss3);
  } else if (profile_->control_strings && (byte == 'P' || byte == ']')) {
    state_ = State::control_string;
  } else if (profile_->escape_pairs_swallowed) {
    return;
  } else if (byte == kEscape) {
    out.add(KeyEvent{KeyEvent::Kind::escape, kEscape, 0, 0});
    state_ = State::escape;
  } else {
    ground(byte, out);  // Alt with a key acts as the key
  }
}

// Inside a control string only its terminators count: ESC and a backslash, or BEL. An escape
// followed by anything else stays inside the string.
void KeyDecoder::control_string(u8 byte) {
  if (state_ == State::string_escape && byte == '\\') {
    state_ = State::ground;
  } else if (byte == kBell) {
    state_ = State::ground;
  } else {
    // An ESC only arms the terminator check. Any byte other than a backslash after it falls back
    // into the string, and a further ESC keeps the check armed.
    state_ = byte == kEscape ? State::string_escape : State::control_string;
  }
}

// A control string cut off by the end of a read is dropped. If its last byte was ESC, that ESC is
// kept as a lone escape, so escape_pending and expire can still make it the Esc key or the start
// of a sequence from the next read.
void KeyDecoder::end_of_read() {
  if (state_ == State::control_string) state_ = State::ground;
  if (state_ == State::string_escape) state_ = State::escape;
}

// Only a pending lone escape becomes an event. In any other state nothing is reported and the
// state is kept, so a late call changes nothing once a sequence has begun.
KeyDecoder::Events KeyDecoder::expire() {
  Events out;
  if (state_ == State::escape) {
    out.add(KeyEvent{KeyEvent::Kind::escape, kEscape, 0, 0});
    state_ = State::ground;
  }
  return out;
}

// Bytes below 0x80 other than ESC, controls and DEL included, are characters at once. A lead byte
// opens a UTF-8 character of its announced size, and a stray continuation byte or an invalid lead
// is malformed at once.
void KeyDecoder::ground(u8 byte, Events& out) {
  if (byte == kEscape) {
    state_ = State::escape;
  } else if (byte < 0x80) {
    out.add(character(byte));
  } else if (const std::size_t size = utf8_size(byte)) {
    utf8_[0] = byte;
    utf8_have_ = 1;
    utf8_need_ = size;
    state_ = State::utf8;
  } else {
    malformed(out);
  }
}

void KeyDecoder::malformed(Events& out) const {
  // With drop_malformed_utf8 nothing is reported, so a cut character and the byte that cut it give
  // at most one event.
  if (!profile_->drop_malformed_utf8) out.add(character(kReplacement));
}

void KeyDecoder::utf8(u8 byte, Events& out) {
  if ((byte & 0xC0) != 0x80) {  // the character is cut: it is malformed, the byte starts anew
    state_ = State::ground;
    malformed(out);
    ground(byte, out);
    return;
  }
  // On entry utf8_have_ is below utf8_need_, which is at most 4, so this write stays inside utf8_.
  utf8_[utf8_have_++] = byte;
  if (utf8_have_ < utf8_need_) return;
  state_ = State::ground;
  i32 cp = -1;
  // The framing checked only lead and continuation bits. The decoded value decides between a
  // character and a malformed one.
  unicode::fast_decode_utf8_char(utf8_, utf8_ + utf8_need_, cp);
  if (cp < 0) {
    malformed(out);
  } else {
    out.add(character(cp));
  }
}

// Clears the previous sequence so digits accumulate from zero and an absent parameter reads as 0.
void KeyDecoder::start_sequence(State state) {
  state_ = state;
  parameter_count_ = 0;
  foreign_ = false;
  mouse_ = false;
  for (i32& p : parameters_) p = 0;
}

// For ESC [ 1 ; 5 C, the 1 opens parameter one, the ; opens parameter two, and the 5 fills it. The
// C then reports the C key with modifiers 4 (control).
void KeyDecoder::csi(u8 byte, Events& out) {
  if (byte >= '0' && byte <= '9') {
    // A leading digit or semicolon opens the first parameter, so in ESC [ ; 5 C the first
    // parameter is 0.
    if (parameter_count_ == 0) parameter_count_ = 1;
    i32& p = parameters_[parameter_count_ - 1];
    p = p * 10 + (byte - '0');
    // Saturation keeps p * 10 from overflowing. For example 123456 reaches 9999 at its fifth digit
    // and stays there.
    if (p > kParameterLimit) p = kParameterLimit;
  } else if (byte == ';') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    // A fifth parameter makes the sequence foreign. It is still consumed up to its final byte.
    if (parameter_count_ < kMaxParameters) {
      ++parameter_count_;
    } else {
      foreign_ = true;  // more parameters than any key has
    }
  } else if (byte == '<' && profile_->sgr_mouse && parameter_count_ == 0 && !mouse_) {
    mouse_ = true;
  } else if (parameter_byte_q(byte) || intermediate_byte_q(byte)) {
    foreign_ = true;  // private markers (mouse reports, ...) and intermediates: not a key
  } else if (final_byte_q(byte)) {
    state_ = State::ground;
    if (mouse_ && !foreign_) {
      finish_mouse(byte, out);
    } else if (!foreign_) {
      finish_csi(byte, out);
    }
  } else {
    state_ = State::ground;  // a control or non-ASCII byte breaks the sequence
    ground(byte, out);
  }
}

void KeyDecoder::ss3(u8 byte, Events& out) {
  if (byte >= '0' && byte <= '9') {  // some terminals send a modifier here (ESC O 5 C)
    // The modulo keeps a long digit run from overflowing. ESC O 5 C keeps 5 and reports the C
    // final with modifiers 4.
    parameters_[0] = (parameters_[0] * 10 + (byte - '0')) % 100;
    parameter_count_ = 1;
    return;
  }
  state_ = State::ground;
  // A byte that cannot be final ends the sequence and is decoded afresh, so ESC O followed by a
  // control reports that control.
  if (!final_byte_q(byte)) {
    ground(byte, out);
    return;
  }
  const i32 code = find_final(profile_->ss3_finals, byte);
  // An unknown final, or any modifier digits when the profile wants plain keys only, consumes the
  // sequence and reports nothing.
  if (code == 0 || (profile_->plain_keys_only && parameter_count_ > 0)) return;
  const i32 modifier = parameter_count_ > 0 ? parameters_[0] : 1;
  out.add(KeyEvent{KeyEvent::Kind::key, code, 0, static_cast<u8>(modifier > 1 ? modifier - 1 : 0)});
}

// The first match wins. Code 0 stands for no key, so a table entry with code 0 acts as absent.
i32 KeyDecoder::find_final(std::span<const FinalKey> table, u8 final) const {
  for (const FinalKey& k : table) {
    if (static_cast<u8>(k.final) == final) return k.code;
  }
  return 0;
}

void KeyDecoder::finish_csi(u8 final, Events& out) const {
  const i32 first = parameter_count_ > 0 ? parameters_[0] : 0;
  const i32 second = parameter_count_ > 1 ? parameters_[1] : 0;
  // Exactly two parameters with R form a cursor report whatever the profile, so ESC [ 12 ; 40 R
  // gives row 12 and column 40. Other counts look R up as a key.
  if (final == 'R' && parameter_count_ == 2) {
    out.add(KeyEvent{KeyEvent::Kind::cursor_report, first, second, 0});
    return;
  }
  i32 code = 0;
  if (final == '~') {
    // The last matching entry wins. The second parameter is still the modifier, so ESC [ 3 ; 2 ~
    // gives the key mapped to 3 with shift.
    for (const TildeKey& k : profile_->csi_tildes) {
      if (k.number == first) code = k.code;
    }
  } else if (parameter_count_ == 0 || (first <= 1 && !profile_->plain_keys_only)) {
    code = find_final(profile_->csi_finals, final);
  }
  if (code == 0) return;
  // second - 1 gives the xterm modifier bits. A second parameter of 0 (absent) or 1 means none.
  out.add(KeyEvent{KeyEvent::Kind::key, code, 0, static_cast<u8>(second > 1 ? second - 1 : 0)});
}

void KeyDecoder::finish_mouse(u8 final, Events& out) const {
  // A report needs M or m and exactly three parameters: button, column and row. ESC [ < 0 ; 10 ; 5
  // M is a press of button 0 at column 10, row 5, and any other shape is dropped.
  if ((final != 'M' && final != 'm') || parameter_count_ != 3) return;
  const auto kind = final == 'M' ? KeyEvent::Kind::mouse_press : KeyEvent::Kind::mouse_release;
  out.add(KeyEvent{kind, parameters_[0], parameters_[1], 0, parameters_[2]});
}

}  // namespace zel::platform
