// Reading standard input as UTF-8 text (stdin_reader.h).
#include "console/stdin_reader.h"

#include "datatypes/string.h"
#include "platform/input_reader.h"
#include "runtime/utf8_decoder.h"

namespace zel::terminal {

namespace {

// The next character; -1 at the end of the input.
i32 read_utf8_char() {
  const i32 lead = platform::read_input_byte();
  // The end of input (-1) is also below 0x80, so it is returned unchanged along with ASCII.
  if (lead < 0x80) return lead;  // ASCII or the end
  const i32 size = unicode::utf8_char_size(static_cast<u8>(lead));
  // A size of 0 marks a byte that cannot start a sequence; a lead at 0xF8 or above is also
  // refused.
  if (size == 0 || lead >= 0xF8) return kReplacement;
  u8 bytes[4] = {static_cast<u8>(lead), 0, 0, 0};
  for (i32 i = 1; i < size; ++i) {
    const i32 b = platform::read_input_byte();
    if (b < 0) return kReplacement;
    if ((b & 0xC0) != 0x80) {
      // The byte that broke the sequence is put back for the next character, so 0xC3 followed by
      // '\n' reads as U+FFFD and then a line feed.
      platform::keep_input_byte(static_cast<u8>(b));
      return kReplacement;
    }
    bytes[i] = static_cast<u8>(b);
  }
  // cp starts at -1, so a sequence the decoder refuses reads as the replacement character.
  i32 cp = -1;
  unicode::fast_decode_utf8_char(bytes, bytes + size, cp);
  return cp < 0 ? static_cast<i32>(kReplacement) : cp;
}

}  // namespace

LineEnd stdin_readline(Cell* line) {
  const platform::HangUpWatch watch;
  for (;;) {
    const i32 c = read_utf8_char();
    // The line feed is not appended; a carriage return before it was appended like any other
    // character.
    if (c == '\n') return LineEnd::line_feed;
    // Characters already appended stay in the line; input_failed_q decides whether the end counts
    // as a failure or a plain end of file.
    if (c < 0) return platform::input_failed_q() ? LineEnd::failed : LineEnd::end_of_file;
    string::append_char_to(line, static_cast<u32>(c));
  }
}

}  // namespace zel::terminal
