// file!: a file or directory path (parent url!), stored like a string. Paths are POSIX paths,
// written the same way in the language and for the OS: forward slashes, absolute paths begin
// with a slash, no drive letters and no backslash conversion.
//
// Names the OS gives as bytes are decoded with the escapes of platform/os_names.h (a byte that is
// not part of valid UTF-8 becomes a lone surrogate that turns back into that byte), so any name
// survives the round trip unchanged.
//
// delete, query, read, rename and write hand the work to the host file services (file_io.cpp).
#pragma once
#include <optional>
#include <string>

#include "datatypes/action_types.h"
#include "runtime/cell.h"

namespace zel::file {

Cell* push(const Cell* value);
// Appends the OS form of the path to the output string; with full, a relative path gets the
// current directory (ending in "/") in front.
void to_local(Cell* path, Cell* out, bool full);
// The bytes of the path for the OS; nullopt when it holds a NUL.
std::optional<std::string> to_os_path(Cell* path);
// A file! pushed on the stack holding the OS path's bytes, decoded reversibly.
Cell* from_os_path(const std::string& bytes);
// The current directory as a string! ending in "/", pushed on the stack.
Cell* get_current_dir();

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);

// The I/O actions.
Cell* delete_(Cell* path);
Cell* query(Cell* path);
Cell* rename(Cell* from, Cell* to);
Cell* read(Cell* source, const ReadArgs& args);
Cell* write(Cell* destination, Cell* data, const WriteArgs& args);

void init();

}  // namespace zel::file
