// Escape sequences in text written to a terminal: escape, "[", up to two numeric parameters
// (more for colours) and a final character. The ones the runtime knows (colours and intensity
// in its own attribute model, cursor moves and positioning, erasing, saving and restoring the
// cursor, a screen-information dump) are carried out by emitting VT sequences of the same
// meaning; any other sequence is consumed without effect. Coordinates of the runtime's
// sequences are column first and 0-based.
//
// Attribute model: bits 0-2 foreground (1 blue, 2 green, 4 red), 08h foreground intensity,
// bits 4-6 background, 80h background intensity, 8000h underscore. The terminal's own default
// colours stand for the default attribute (07h: grey on black) since they cannot be read; a
// foreground or background equal to the default's is emitted as the terminal default.
#pragma once
#include <cstddef>

#include "runtime/arena.h"

namespace zel::platform {

// The VT bytes one sequence turns into.
struct VtOut {
  char data[96];
  std::size_t size = 0;
  void add(const char* text);
  void add_number(u32 n);
};

struct ConsoleAttributes {
  i32 current = 0x07;
  i32 default_attribute = 0x07;
};

// Parses the sequence at text (an escape unit; size bytes left; unit 1, 2 or 4) and appends its
// translation to out. Answers the bytes consumed, escape included; 0 when the escape is not
// followed by "[". A sequence cut short by the end of the text consumes what was read.
std::size_t ansi_sequence(const u8* text, std::size_t size, u32 unit, VtOut& out);

// The attribute after applying one SGR code; attribute -1 stands for the current attribute.
i32 sgr_attribute(i32 attribute, i32 code);

// Erases with the default attribute. Modes: 0 cursor row and below, 1 the rows above,
// 2 everything (cursor home), 3 the cursor row (cursor to column 0), 4 cursor to end of row,
// 5 row start to before the cursor (cursor to column 0). Any other mode is runtime error 101.
void erase_console(i32 mode, VtOut& out);
void set_cursor(u32 column, u32 row, VtOut& out);
void set_text_attribute(i32 attribute, VtOut& out);
void save_cursor(VtOut& out);
void restore_cursor(VtOut& out);
// Keeps the current attribute as the default; called once before any output.
void save_console_attributes();

}  // namespace zel::platform
