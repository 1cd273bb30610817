// Fuzz target for load-json: any bytes that are UTF-8 text are read; what reads is written
// back with to-json and must read again to the same value. Errors returned or raised are the
// normal answers to bad text; a crash, a hang or a value that does not survive is a fault.
#include <cstddef>
#include <cstdint>

#include "fuzz/booted_zel.h"

namespace {

constexpr const char* kDriver = R"(
fuzz-json: func [bytes /local text value again] [
	if error? text: try [to string! bytes] [return true]
	if error? set/any 'value try [load-json text] [return true]
	if error? :value [return true]
	; Floats out of JSON's range cannot be written; cycles cannot arise from text.
	if error? again: try [to-json :value] [return true]
	strict-equal? :value load-json again
]
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zel::Cell driver = zel::fuzz::boot_with(kDriver, "fuzz-json");
  zel::fuzz::run_driver(driver, data, size);
  return 0;
}
