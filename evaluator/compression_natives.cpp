// compress and decompress in the zlib, raw deflate and gzip formats. The codecs grow their own
// output, so no output size is guessed here: decompression is bounded by the largest series,
// never by a size the data claims (the gzip length trailer, a /size hint). /size is accepted and
// has no effect on the result, which is the same for any hint.
#include <array>
#include <string>

#include "evaluator/host_native_support.h"
#include "evaluator/host_natives.h"
#include "services/deflate.h"
#include "services/gzip_stream.h"
#include "services/inflate.h"
#include "services/io_status.h"
#include "services/zlib_stream.h"

namespace zel::natives {

namespace {

using namespace host_natives;

enum class Method { zlib, deflate, gzip };

// The method of the word (its canonical symbol, any case); another word raises invalid-arg.
Method method_of(const Cell* word) {
  const std::string text = method_name(word);
  if (text == "zlib") return Method::zlib;
  if (text == "deflate") return Method::deflate;
  if (text == "gzip") return Method::gzip;
  invalid_arg(word);
}

}  // namespace

void compress_star(bool, const i32*) {
  require(stack::argument(0), kAnyStringOrBinary, "data");
  require(stack::argument(1), std::array<u32, 1>{TYPE_WORD}, "method");
  const Method method = method_of(stack::argument(1));
  const Bytes input = bytes_of(stack::argument(0));
  switch (method) {
    case Method::zlib: return result_binary(zlib::compress(input));
    case Method::deflate: return result_binary(deflate::compress(input));
    case Method::gzip: return result_binary(gzip::compress(input));
  }
}

void decompress_star(bool, const i32* refinements) {
  require(stack::argument(0), std::array<u32, 1>{TYPE_BINARY}, "data");
  require(stack::argument(1), std::array<u32, 1>{TYPE_WORD}, "method");
  if (const Cell* size = refinement_arg(refinements, 0)) {
    require(size, std::array<u32, 1>{TYPE_INTEGER}, "sz");
  }
  const Method method = method_of(stack::argument(1));
  const Bytes input = bytes_of(stack::argument(0));
  constexpr std::size_t kBound = static_cast<std::size_t>(simple_io::kMaxContentBytes);
  Bytes output;
  inflate::Status status = inflate::Status::ok;
  switch (method) {
    case Method::zlib: status = zlib::decompress(input, output, kBound); break;
    case Method::deflate: status = inflate::decompress(input, output, kBound); break;
    case Method::gzip: status = gzip::decompress(input, output, kBound); break;
  }
  if (status == inflate::Status::too_large) fire(ErrorCategory::script, script_error::too_long);
  if (status != inflate::Status::ok) fire(ErrorCategory::script, script_error::invalid_data);
  result_binary(output);
}

}  // namespace zel::natives
