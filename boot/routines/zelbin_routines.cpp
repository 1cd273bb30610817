// The routines of the Zelbin codec entry (system/codecs/zelbin): `encode*` serialises any value
// into a binary!, compact or fixed; `decode` turns a binary!, or the bytes of a file! or url!,
// back into the value it holds (one value alone, several as a block).
#include "boot/routines/routine_tables.h"
#include "datatypes/binary.h"
#include "datatypes/file.h"
#include "datatypes/url_io.h"
#include "runtime/stack.h"
#include "services/zelbin.h"

namespace zel::routines {

namespace {

void zelbin_encode() {
  const Cell* args = stack::arguments();
  const bool compact = args[1].data1 != 0;
  const Bytes bytes = zelbin::encode(&args[0], compact);
  stack::set_last(binary::load(bytes.data(), static_cast<i32>(bytes.size())));
}

void zelbin_decode() {
  Cell* payload = stack::arguments();
  switch (type_of(payload)) {
    case TYPE_FILE: stack::set_last(file::read(payload, ReadArgs{.binary = true})); break;
    case TYPE_URL: stack::set_last(url_io::read(payload, ReadArgs{.binary = true})); break;
    default: break;
  }
  stack::set_last(zelbin::push_decoded(stack::arguments()));
}

constexpr Entry kZelbin[] = {
    {"zelbin-encode", &zelbin_encode},
    {"zelbin-decode", &zelbin_decode},
};

}  // namespace

std::span<const Entry> zelbin_table() { return kZelbin; }

}  // namespace zel::routines
