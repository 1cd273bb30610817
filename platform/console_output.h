// Text writers of the runtime's output: string text by unit size (1, 2 or 4 bytes per code
// point), byte strings and number text.
//
// Redirected output (a pipe or a file) gets the code points as UTF-8 exactly as they are, with LF
// line ends. A terminal gets UTF-8 too, but the printed data cannot drive it: in unit-1 and
// unit-2 string text the escape sequences the runtime knows are translated into VT sequences of
// the same meaning (console_escapes.h); every other control character, an escape included, is
// shown as its visible control picture (U+2400 + c, U+241B for escape) except BEL, BS, TAB, LF
// and CR; C1 controls, surrogates and invalid UTF-8 show as U+FFFD.
#pragma once
#include <cstddef>

#include "runtime/arena.h"

namespace zel::platform {

// Unit 1 and 2 go to the console or file writer; unit 4 to print_ucs4.
void write_text(const u8* text, std::size_t size, u32 unit, bool newline);
void write_console_text(const u8* text, std::size_t size, u32 unit, bool newline);
// Any unit other than 1, 2 or 4 is runtime error 101.
void write_file_text(const u8* text, std::size_t size, u32 unit, bool newline);

void print_latin1(const u8* text, std::size_t size);
void print_latin1_line(const u8* text, std::size_t size);
void print_ucs2(const u8* text, std::size_t size);
void print_ucs2_line(const u8* text, std::size_t size);
// Unit-4 text is never escape-interpreted.
void print_ucs4(const u8* text, std::size_t size);
void print_ucs4_line(const u8* text, std::size_t size);

// UTF-8 bytes written as they are when redirected, made safe on a terminal; then handed to the
// raw print hooks.
const char* print_c_string(const char* s);
void print_bytes(const char* bytes, std::size_t length);
// Number text (ASCII), then the raw print hooks.
void print_number_buffer(const char* digits, std::size_t length);

// Appends the UTF-8 form of a code point to the output: as it is (file), or made safe for a
// terminal.
void out_file_code_point(u32 cp);
void out_terminal_code_point(u32 cp);

}  // namespace zel::platform
