// The method words of `checksum` and their ids, and the two operations that dispatch on a
// method word: HMAC by method and the table-size hash that has no algorithm yet.
//
// Method words arrive as the spelling of their canonical symbol; words are case-insensitive, so
// the comparison ignores ASCII case. Ids 0-6 are fixed (tcp 0, crc32 1, md5 2, sha1 3, sha256 4,
// sha384 5, sha512 6); `adler32` and `hash` are methods without an id.
#pragma once
#include <string_view>

#include "services/bytes.h"
#include "services/crypto.h"

namespace zel::checksum {

inline constexpr int kTcp = 0;
inline constexpr int kCrc32 = 1;
inline constexpr int kMd5 = 2;
inline constexpr int kSha1 = 3;
inline constexpr int kSha256 = 4;
inline constexpr int kSha384 = 5;
inline constexpr int kSha512 = 6;
inline constexpr int kNoId = -1;

// Receives one line of output (the caller routes it to the print hooks).
using LinePrinter = void (*)(std::string_view line);

// True for the nine method words tcp md5 sha1 crc32 adler32 sha256 sha384 sha512 hash.
bool method_q(std::string_view word);

// The id of a method word; kNoId for `adler32`, `hash` and any other word (a caller that holds
// such a word has skipped the method_q check: that is the runtime's fault, not a language
// error).
int method_id(std::string_view word);

// Digest size in bytes of ids 2-6 (16, 20, 32, 48, 64), 0 for any other id.
int digest_size(int id);

// The HMAC of the data under the key for a digest method word. For `crc32`, `tcp`, `adler32`
// and `hash` it prints "The selected algorithm doesn't support HMAC calculation" and answers
// ok with an empty digest; another word answers unknown_method.
crypto::Status hmac(ByteView data, ByteView key, std::string_view method, LinePrinter print_line,
                    Bytes& digest);

// The `hash` method with a table size: prints "** /hash support not yet implemented; algorithm
// TBD." and answers 0.
int hash_unsupported(ByteView data, int table_size, LinePrinter print_line);

}  // namespace zel::checksum
