// Names that cross between the OS and the language: file names, paths and environment text.
//
// Linux names are byte strings; the language holds UTF-8 text. Bytes that form valid UTF-8 pass
// through unchanged. Every byte b of a sequence that is not valid UTF-8 is escaped as the lone
// high surrogate U+DB00 + b (b is 80h-FFh, so U+DB80-U+DBFF), written in the text as the three
// bytes ED AE/AF xx. Going back to the OS, exactly those code points turn into the byte b again.
//
// The scheme is reversible both ways: a valid name never holds a surrogate (surrogates are not
// valid UTF-8, so their bytes would be escaped one by one), and escapes come only from bytes of
// 80h and above. High surrogates are used because the runtime's UTF-8 loader accepts them and its
// encoder writes them back as three bytes; two escapes in a row never form a surrogate pair.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zel::platform {

// The language text of an OS name.
std::string name_from_os(std::string_view os_bytes);

// The OS bytes of a language name; nullopt when the name holds a NUL byte (no OS call could
// take it without cutting it short).
std::optional<std::string> os_from_name(std::string_view name);

}  // namespace zel::platform
