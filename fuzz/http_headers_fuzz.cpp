// Feeds arbitrary response heads to the header-line splitter. Any answer is fine, a fault is
// not; every header it gives must have a token for a name and a value without line breaks or
// blanks at either end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size);
  for (const zel::platform::HttpHeader& h : zel::platform::split_header_lines(head)) {
    if (!zel::platform::http_token_q(h.name)) __builtin_trap();
    if (h.value.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    const std::string_view v = h.value;
    if (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' ||
                       v.back() == '\t')) {
      __builtin_trap();
    }
  }
  return 0;
}
