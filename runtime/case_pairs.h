// Case pair lists: for each direction (upper, lower), the code points whose counterpart differs
// from themselves, with that counterpart, sorted by code point. Code points up to FFFFh and
// above it are kept apart: the first fill the direct tables at start-up, the second are searched.
// No mapping crosses FFFFh (the generator refuses one). The data is generated from the Unicode
// 11.0 character database by tools/unicode/gen_case_pairs.mjs into case_pairs.cpp.
#pragma once
#include <span>

#include "runtime/arena.h"

namespace zel::case_pairs {

struct BmpCasePair {
  u16 code;
  u16 counterpart;
};

struct CasePair {
  u32 code;
  u32 counterpart;
};

struct Direction {
  std::span<const BmpCasePair> bmp;
  std::span<const CasePair> astral;
};

extern const Direction upper;
extern const Direction lower;

}  // namespace zel::case_pairs
