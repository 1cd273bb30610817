// Base-58 codec against a reference computed with Python's integers and against published
// vectors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "datatypes/base_codecs.h"
#include "text_units.h"

namespace zel::binary {
namespace {

using test::bytes_of;
using test::text_units;

// Reads two hex digits per byte; a last odd digit is dropped because the loop needs a full pair,
// so "0A1" gives {0x0A}.
Bytes from_hex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<u8>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Each data line is hex bytes, then their base-58 text. Blank lines and # lines are skipped, and
// both directions are checked. More than 40 cases are required, so a cut-short file fails.
TEST(Base58, AgreesWithIntegerReference) {
  std::ifstream in(ZEL_SOURCE_DIR "/tests/data/base58_reference.txt");
  ASSERT_TRUE(in) << "reference data missing";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hex, text;
    fields >> hex >> text;
    const Bytes bytes = from_hex(hex);
    EXPECT_EQ(encode_58(bytes), text) << hex;
    EXPECT_EQ(decode_58(text_units(text), 1), bytes) << text;
    ++cases;
  }
  EXPECT_GT(cases, 40);
}

// Each leading zero byte becomes one leading "1": {0x00, 0x00, 0x28, ...} starts "11", and empty
// input gives empty text.
TEST(Base58, PublishedVectors) {
  const std::pair<Bytes, const char*> kVectors[] = {
      {bytes_of("Hello World!"), "2NEpo7TZRRrLZSi2U"},
      {bytes_of("The quick brown fox jumps over the lazy dog."),
       "USm3fpXnKG5EUBx2ndxBDMPVciP5hGey2Jh4NDv6gmeo1LkMeiKrLJUUBk6Z"},
      {Bytes{0x00, 0x00, 0x28, 0x7F, 0xB4, 0xCD}, "11233QC4"},
      {Bytes{0x00, 0x01}, "12"},
      {Bytes{0x00}, "1"},
      {Bytes{}, ""},
  };
  for (const auto& [bytes, text] : kVectors) {
    EXPECT_EQ(encode_58(bytes), text);
    EXPECT_EQ(decode_58(text_units(text), 1), bytes) << text;
  }
}

}  // namespace
}  // namespace zel::binary
