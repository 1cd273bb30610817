// The method table of `checksum` and the dispatch of HMAC by method word.
#include "services/checksum_methods.h"

#include <array>

#include "services/hmac.h"

namespace zel::checksum {
namespace {

struct MethodRecord {
  std::string_view word;
  int id;
  bool hmac_capable;
};

// Lookup takes the first entry whose word matches. Only md5, sha1, sha256, sha384 and sha512 are
// marked HMAC-capable, and these are the same five ids that digest_size gives a nonzero size.
constexpr std::array<MethodRecord, 9> kMethods{{
    {"tcp", kTcp, false},
    {"md5", kMd5, true},
    {"sha1", kSha1, true},
    {"crc32", kCrc32, false},
    {"adler32", kNoId, false},
    {"sha256", kSha256, true},
    {"sha384", kSha384, true},
    {"sha512", kSha512, true},
    {"hash", kNoId, false},
}};

// Folds only ASCII 'A' to 'Z'; every other byte, including non-ASCII bytes, is compared as it is.
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Lengths are compared first, so "sha" never matches "sha1", while "SHA256" matches "sha256".
bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

const MethodRecord* find_method(std::string_view word) {
  for (const MethodRecord& m : kMethods)
    if (same_word(m.word, word)) return &m;
  return nullptr;
}

}  // namespace

bool method_q(std::string_view word) { return find_method(word) != nullptr; }

int method_id(std::string_view word) {
  const MethodRecord* m = find_method(word);
  return m ? m->id : kNoId;
}

int digest_size(int id) {
  switch (id) {
    case kMd5: return 16;
    case kSha1: return 20;
    case kSha256: return 32;
    case kSha384: return 48;
    case kSha512: return 64;
    default: return 0;
  }
}

crypto::Status hmac(ByteView data, ByteView key, std::string_view method, LinePrinter print_line,
                    Bytes& digest) {
  // Cleared first, so every path other than a successful hmac::calc leaves the digest empty.
  digest.clear();
  const MethodRecord* m = find_method(method);
  if (!m) return crypto::Status::unknown_method;
  // Known words without HMAC support (tcp, crc32, adler32, hash) print the notice and still answer
  // ok.
  if (!m->hmac_capable) {
    print_line("The selected algorithm doesn't support HMAC calculation");
    return crypto::Status::ok;
  }
  return hmac::calc(data, key, m->id, digest);
}

// The data and the table size are not read.
int hash_unsupported(ByteView, int, LinePrinter print_line) {
  print_line("** /hash support not yet implemented; algorithm TBD.");
  return 0;
}

}  // namespace zel::checksum
