// Fuzz target for load-csv: the first byte chooses refinements (/header, /as-records, /flat,
// /trim, a ";" or "::" delimiter, a "'" quote), the rest is the text. With no refinement, what
// reads is written back with to-csv and must read again to the same rows. Returned and raised
// errors are the normal answers to bad text; a crash, a hang or a changed table is a fault.
#include <cstddef>
#include <cstdint>

#include "fuzz/booted_zel.h"

namespace {

constexpr const char* kDriver = R"(
fuzz-csv: func [bytes /local flags text code value again] [
	if empty? bytes [return true]
	flags: first bytes
	if error? text: try [to string! next bytes] [return true]
	code: copy [load-csv]
	foreach [bit refinement] [1 header 2 as-records 4 flat 8 trim 16 with 32 quote] [
		if 0 <> (flags and bit) [append code refinement]
	]
	code: reduce [to path! code text]
	if 0 <> (flags and 16) [append code either 0 = (flags and 64) [#";"]["::"]]
	if 0 <> (flags and 32) [append code #"'"]
	set/any 'value try code
	if any [0 <> (flags and 63)  error? :value] [return true]
	if empty? value [return true]
	again: load-csv to-csv value
	strict-equal? value again
]
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zel::Cell driver = zel::fuzz::boot_with(kDriver, "fuzz-csv");
  zel::fuzz::run_driver(driver, data, size);
  return 0;
}
