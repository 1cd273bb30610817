// The outcome of a file or directory operation of the host layer, for the wrapper to turn into
// a language error: `cannot_open` and `io_error` become access `cannot-open` with the file,
// `too_large` a refusal of content that no series could hold.
#pragma once
#include <cstdint>

namespace zel::simple_io {

enum class IoStatus : std::uint8_t { ok, cannot_open, too_large, io_error };

// The largest content a series holds, in bytes.
inline constexpr std::int64_t kMaxContentBytes = 0x7FFFFFFF;

}  // namespace zel::simple_io
