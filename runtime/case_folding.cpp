// Case folding: direct tables for code points up to FFFFh, a search of the sorted pair lists
// above. A direct-table entry of 0 means "no counterpart" (no code point maps to 0).
#include "runtime/case_folding.h"

#include <algorithm>

#include "runtime/case_pairs.h"

namespace zel::case_ {
namespace {

constexpr u32 kBmpSize = 0x10000;

// One per direction, indexed by code point. Static storage starts zeroed and only the pairs
// are written, so start-up touches just the pages that hold counterparts; entries are never
// cleared, which is sound as the pair lists are constant.
i32 upper_table[kBmpSize];
i32 lower_table[kBmpSize];

void fill(i32* table, const case_pairs::Direction& pairs) {
  for (const case_pairs::BmpCasePair& p : pairs.bmp) table[p.code] = p.counterpart;
}

i32 search_astral(i32 cp, const case_pairs::Direction& pairs) {
  const auto& list = pairs.astral;
  const u32 code = static_cast<u32>(cp);
  if (list.empty() || code < list.front().code || code > list.back().code) return cp;
  const auto it = std::lower_bound(list.begin(), list.end(), code,
                                   [](const case_pairs::CasePair& p, u32 c) { return p.code < c; });
  return it->code == code ? static_cast<i32>(it->counterpart) : cp;
}

}  // namespace

void init() {
  fill(upper_table, case_pairs::upper);
  fill(lower_table, case_pairs::lower);
}

i32 change(i32 cp, bool upper) {
  if (static_cast<u32>(cp) < kBmpSize) {
    const i32 e = (upper ? upper_table : lower_table)[cp];
    return e != 0 ? e : cp;
  }
  return search_astral(cp, upper ? case_pairs::upper : case_pairs::lower);
}

}  // namespace zel::case_
