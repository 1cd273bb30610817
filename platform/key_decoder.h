// The byte-level decoder of terminal keyboard input: framing of UTF-8 characters, CSI
// (ESC "[" params final) and SS3 (ESC "O" final) sequences, the lone escape that is the Esc key,
// and the cursor position report that answers a DSR query. Bytes may arrive in any split.
//
// What a sequence means is the caller's key profile: tables that map a CSI final letter, a CSI
// "~" number or an SS3 final letter to the caller's own key code, and the few rules in which the
// callers differ (what follows an escape besides "[" and "O", malformed UTF-8, modified keys,
// mouse reports). Each caller (the line editor, the text UI) has one profile; the framing is
// shared.
//
// Invariants: no byte of a sequence is ever reported as a character; a sequence the profile does
// not know is consumed whole and reported as nothing; a modifier parameter (ESC[1;5C) is
// reported beside the key, which stays the plain key (or is no key at all, when the profile
// wants plain keys only); a byte that cannot continue an open sequence ends it and is decoded
// afresh; each byte gives at most two events; a control string never waits past the end of the
// bytes of one read.
#pragma once
#include <cstddef>
#include <span>

#include "runtime/arena.h"

namespace zel::platform {

struct FinalKey {
  char final;
  i32 code;
};
struct TildeKey {
  u16 number;
  i32 code;
};
struct KeyProfile {
  std::span<const FinalKey> csi_finals;  // ESC [ ... <final>
  std::span<const TildeKey> csi_tildes;  // ESC [ <number> ... ~, later parameters ignored
  std::span<const FinalKey> ss3_finals;  // ESC O <final>
  // ESC [ and ESC O keys with parameters are no keys (a "~" key stays one); else the
  // parameters are the modifiers beside the plain key.
  bool plain_keys_only = false;
  // ESC and any byte but "[", "O" (and "P", "]" with control_strings) are consumed together
  // and give nothing; else the escape is an Alt prefix and the byte is decoded as a key.
  bool escape_pairs_swallowed = false;
  // ESC P (device control) and ESC ] (operating system command) open a string that ends at
  // ESC and a backslash, BEL or the end of the bytes read; nothing of it is reported.
  bool control_strings = false;
  // Bytes that cannot start or continue a UTF-8 character are dropped; else each malformed
  // character is reported as U+FFFD.
  bool drop_malformed_utf8 = false;
  // ESC [ < button ; column ; row M (press) or m (release) is a mouse report.
  bool sgr_mouse = false;
};

// How long a lone escape waits for the byte that would make it a sequence, in milliseconds.
inline constexpr i32 kEscapeWaitMs = 50;

struct KeyEvent {
  enum class Kind : u8 {
    character,      // code: a code point (controls, DEL and U+FFFD for malformed UTF-8 included)
    key,            // code: the profile's key code
    escape,         // the Esc key: a lone escape after its wait
    cursor_report,  // ESC [ row ; column R: row and column (1-based) in code and column
    mouse_press,    // ESC [ < b ; column ; row M: button byte b in code, column, row (1-based)
    mouse_release,  // the same ending in m
  };
  Kind kind = Kind::character;
  i32 code = 0;
  i32 column = 0;
  u8 modifiers = 0;  // xterm modifier bits: 1 shift, 2 alt, 4 control (parameter minus 1)
  i32 row = 0;       // mouse reports only
};

class KeyDecoder {
 public:
  static constexpr std::size_t kMaxParameters = 4;
  static constexpr std::size_t kMaxEvents = 2;

  struct Events {
    KeyEvent event[kMaxEvents];
    std::size_t count = 0;
    void add(const KeyEvent& e) { event[count++] = e; }
  };

  explicit KeyDecoder(const KeyProfile& profile) : profile_(&profile) {}

  // Takes one byte; answers the events it completes (none while a sequence or character is
  // open).
  Events feed(u8 byte);
  // A lone escape waits to see whether a sequence follows it.
  bool escape_pending() const { return state_ == State::escape; }
  // The wait for the byte after a lone escape is over: the escape is the Esc key.
  Events expire();
  // The bytes of one read have all been fed: an open control string ends here (an escape
  // read last inside it is kept as a lone escape).
  void end_of_read();

 private:
  enum class State : u8 { ground, escape, csi, ss3, utf8, control_string, string_escape };

  void ground(u8 byte, Events& out);
  void csi(u8 byte, Events& out);
  void ss3(u8 byte, Events& out);
  void utf8(u8 byte, Events& out);
  void escape(u8 byte, Events& out);
  void control_string(u8 byte);
  void malformed(Events& out) const;
  void start_sequence(State state);
  void finish_csi(u8 final, Events& out) const;
  void finish_mouse(u8 final, Events& out) const;
  i32 find_final(std::span<const FinalKey> table, u8 final) const;

  const KeyProfile* profile_;
  State state_ = State::ground;
  // The open sequence: its parameters (saturated at 9999) and their count; foreign_ once it
  // holds a private marker, an intermediate byte or too many parameters (then it is no key);
  // mouse_ once it opened with the "<" of a mouse report.
  i32 parameters_[kMaxParameters] = {};
  std::size_t parameter_count_ = 0;
  bool foreign_ = false;
  bool mouse_ = false;
  // The open UTF-8 character: its bytes and how many it needs.
  u8 utf8_[4] = {};
  std::size_t utf8_have_ = 0;
  std::size_t utf8_need_ = 0;
};

}  // namespace zel::platform
