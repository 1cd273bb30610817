// file!: a file or directory path (parent url!), stored like a string. Paths are POSIX paths,
// written the same way in the language and for the OS: forward slashes, absolute paths begin
// with a slash, no drive letters and no backslash conversion.
//
// Names the OS gives as bytes are decoded as UTF-8; a byte that is not part of a valid UTF-8
// sequence becomes the codepoint DC00h + byte (DC80h-DCFFh), and encoding for the OS turns those
// codepoints back into their bytes, so any name survives the round trip unchanged.
//
// The I/O actions (delete, query, read, rename, write) belong to the host file services; until
// they are wired those slots stay empty.
#pragma once
#include <string>

#include "runtime/cell.h"

namespace zel::file {

Cell* push(const Cell* value);
// Appends the OS form of the path to the output string; with full, a relative path gets the
// current directory (ending in "/") in front.
void to_local(Cell* path, Cell* out, bool full);
// The bytes of the path for the OS (no NUL inside is checked here).
std::string to_os_path(Cell* path);
// A file! pushed on the stack holding the OS path's bytes, decoded reversibly.
Cell* from_os_path(const std::string& bytes);
// The current directory as a string! ending in "/", pushed on the stack.
Cell* get_current_dir();

i32 mold(Cell* value, Cell* out, bool only, bool all, bool flat, Cell* part, i32 budget,
         i32 indent);

void init();

}  // namespace zel::file
