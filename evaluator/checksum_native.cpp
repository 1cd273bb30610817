// checksum: CRC-32, the internet checksum and Adler-32 as integer!, digests and HMACs as
// binary! (through the host's digest library; a library failure raises internal `feature-na`,
// never a digest of garbage), and the table-size `hash` method, which has no algorithm yet.
#include <array>
#include <string>

#include "datatypes/file.h"
#include "datatypes/integer.h"
#include "evaluator/host_native_support.h"
#include "evaluator/host_natives.h"
#include "runtime/typed_print.h"
#include "services/adler32.h"
#include "services/checksum_methods.h"
#include "services/crc32.h"
#include "services/crypto.h"
#include "services/internet_checksum.h"

namespace zel::natives {

namespace {

using namespace host_natives;

constexpr i32 kWith = 0;

void print_line(std::string_view line) {
  const std::string text(line);
  runtime::print_line({runtime::PrintItem::text(text.c_str())});
}

// The bytes to check: a file! read whole, a string! as UTF-8, a binary! from its head.
Bytes data_bytes(Cell* data) {
  if (type_of(data) != TYPE_FILE) return bytes_of(data);
  const Cell* content = file::read(data, ReadArgs{.binary = true});
  if (type_of(content) != TYPE_BINARY) invalid_arg(data);  // a directory
  Bytes bytes = bytes_of(const_cast<Cell*>(content));
  stack::pop(1);
  return bytes;
}

void check_status(crypto::Status status) {
  if (status != crypto::Status::ok) {
    fire(ErrorCategory::internal, internal_error::feature_na);
  }
}

void result_integer(i32 value) { integer::make_at(stack::argument(0), value); }

// The integer checks, which take no /with.
bool integer_method(const std::string& method, const Bytes& bytes) {
  if (method == "crc32") {
    result_integer(static_cast<i32>(crc32::calc(bytes)));
  } else if (method == "tcp") {
    result_integer(checksum::tcp(bytes));
  } else if (method == "adler32") {
    result_integer(static_cast<i32>(adler32::calc(bytes)));
  } else {
    return false;
  }
  return true;
}

void keyed(const std::string& method, const Bytes& bytes, Cell* spec) {
  switch (type_of(spec)) {
    case TYPE_STRING: case TYPE_BINARY: {
      if (method == "hash") invalid_refine_arg("with", spec);
      const Bytes key = bytes_of(spec);
      Bytes digest;
      check_status(checksum::hmac(bytes, key, method, print_line, digest));
      return result_binary(digest);
    }
    case TYPE_INTEGER:
      return result_integer(
          checksum::hash_unsupported(bytes, static_cast<int>(spec->data2), print_line));
    default:
      invalid_arg(spec);
  }
}

}  // namespace

void checksum_star(bool, const i32* refinements) {
  Cell* data = stack::argument(0);
  if (!one_of(data, std::array<u32, 3>{TYPE_BINARY, TYPE_STRING, TYPE_FILE})) invalid_arg(data);
  Cell* method_word = stack::argument(1);
  require(method_word, std::array<u32, 1>{TYPE_WORD}, "method");
  const std::string method = method_name(method_word);
  if (!checksum::method_q(method)) invalid_arg(method_word);
  const bool with = used(refinements, kWith);
  if (with && (method == "crc32" || method == "tcp" || method == "adler32")) {
    invalid_refine_arg("with", method_word);
  }
  const Bytes bytes = data_bytes(stack::argument(0));
  if (with) return keyed(method, bytes, stack::argument(refinements[kWith]));
  if (integer_method(method, bytes)) return;
  if (method == "hash") invalid_refine_arg("with", stack::argument(1));
  Bytes digest;
  check_status(crypto::hash(bytes, checksum::method_id(method), digest));
  result_binary(digest);
}

}  // namespace zel::natives
