// Character display width over the generated range tables. The lookups are a bounds check
// (which sends ASCII and most Latin text straight through) and a binary search over the pairs.
#include "runtime/char_width.h"

#include "runtime/char_width_tables.h"

namespace zel::unicode {

bool in_ranges_q(i32 code_point, const i32* table, i32 words) {
  if (words < 2 || code_point < table[0] || code_point > table[words - 1]) return false;
  i32 low = 0;
  i32 high = words / 2;  // the first pair whose last code point is >= code_point is in [low, high)
  while (low < high) {
    const i32 mid = low + (high - low) / 2;
    if (table[2 * mid + 1] < code_point) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low < words / 2 && table[2 * low] <= code_point;
}

i32 char_width(i32 code_point) {
  if (code_point == 0) return 0;
  if (code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F)) return 1;
  if (in_ranges_q(code_point, kZeroWidthRanges, kZeroWidthWords)) return 0;
  if (in_ranges_q(code_point, kWideRanges, kWideWords)) return 2;
  return 1;
}

i32 char_width_cjk(i32 code_point) {
  if (in_ranges_q(code_point, kAmbiguousRanges, kAmbiguousWords)) return 2;
  return char_width(code_point);
}

}  // namespace zel::unicode
