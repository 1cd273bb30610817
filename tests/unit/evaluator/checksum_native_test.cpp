// checksum through the interpreter: the integer methods, digests and HMACs against standard
// vectors, a file's content, and the refinement and method errors.
#include <cstdio>
#include <fstream>

#include "host_natives_fixture.h"

namespace zel::test {
namespace {

using Checksum = HostNatives;

// The checksum/with path: the key comes after the data and the method.
Cell with() { return path({w("checksum"), w("with")}); }

TEST_F(Checksum, IntegerMethods) {
  // Integer methods answer an integer in data2. The expected values are fixed per method for the
  // input "abc".
  EXPECT_EQ(static_cast<i32>(run({w("checksum"), s("abc"), lw("crc32")}).data2), 0x352441C2);
  EXPECT_EQ(static_cast<i32>(run({w("checksum"), s("abc"), lw("tcp")}).data2), 0x3B9D);
  EXPECT_EQ(static_cast<i32>(run({w("checksum"), bin("abc"), lw("adler32")}).data2),
            0x024D0127);
  // a method word in another case is the same word
  EXPECT_EQ(static_cast<i32>(run({w("checksum"), s("abc"), lw("CRC32")}).data2), 0x352441C2);
}

TEST_F(Checksum, DigestsOfStandardVectors) {
  struct Case {
    const char* method;
    const char* digest;
  };
  const Case cases[] = {
      {"md5", "900150983cd24fb0d6963f7d28e17f72"},
      {"sha1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"sha384",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca1"
       "34c825a7"},
      {"sha512",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23"
       "a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const Cell r = run({w("checksum"), s("abc"), lw(c.method)});
    // Digest methods answer a binary, compared as lowercase hex.
    ASSERT_EQ(type(r), TYPE_BINARY);
    EXPECT_EQ(hex(r), c.digest);
  }
}

// /with gives a keyed digest. A string key and a binary key are both accepted.
TEST_F(Checksum, HmacWithStringAndBinaryKeys) {
  const std::string data = "what do ya want for nothing?";
  EXPECT_EQ(hex(run({with(), s(data), lw("sha256"), s("Jefe")})),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(hex(run({with(), bin(data), lw("md5"), bin("Jefe")})),
            "750c783e6ab0b503eaa86e310a5db738");
}

TEST_F(Checksum, FileContentIsReadWhole) {
  const std::string name = "zel_checksum_test_" + std::to_string(::getpid()) + ".bin";
  std::ofstream(name, std::ios::binary) << "abc";
  const Cell r = run({w("checksum"), typed(name, TYPE_FILE), lw("crc32")});
  // The file is removed before the check, so a failing expectation does not leave it behind.
  std::remove(name.c_str());
  EXPECT_EQ(static_cast<i32>(r.data2), 0x352441C2);
}

TEST_F(Checksum, RefinementAndMethodErrors) {
  const int refine = script_error::invalid_refine_arg;
  // An integer method takes no key, so crc32 with /with is a refinement error. hash with a string
  // key raises the same error.
  EXPECT_TRUE(raises([] { run({with(), s("abc"), lw("crc32"), s("k")}); },
                     ErrorCategory::script, refine));
  EXPECT_TRUE(raises([] { run({with(), s("abc"), lw("hash"), s("k")}); },
                     ErrorCategory::script, refine));
  // hash without /with is also a refinement error.
  EXPECT_TRUE(raises([] { run({w("checksum"), s("abc"), lw("hash")}); }, ErrorCategory::script,
                     refine));
  // An unknown method, a URL as the key and an integer as the data each raise invalid_arg.
  EXPECT_TRUE(raises([] { run({w("checksum"), s("abc"), lw("sha3")}); }, ErrorCategory::script,
                     script_error::invalid_arg));
  EXPECT_TRUE(raises([] { run({with(), s("abc"), lw("md5"), typed("k", TYPE_URL)}); },
                     ErrorCategory::script, script_error::invalid_arg));
  EXPECT_TRUE(raises([] { run({w("checksum"), i(1), lw("md5")}); }, ErrorCategory::script,
                     script_error::invalid_arg));
}

TEST_F(Checksum, TableSizeHashIsNotImplementedAndAnswersZero) {
  testing::internal::CaptureStdout();
  const Cell r = run({with(), s("abc"), lw("md5"), i(10)});
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(type(r), TYPE_INTEGER);
  EXPECT_EQ(static_cast<i32>(r.data2), 0);
  EXPECT_NE(printed.find("** /hash support not yet implemented; algorithm TBD."),
            std::string::npos);
}

}  // namespace
}  // namespace zel::test
