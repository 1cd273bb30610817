// Zelbin below the language: exact bytes of both encodings, the boot-mode forms on hand-made
// payloads, and the refusal of malformed or hostile records.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "../booted_fixture.h"
#include "datatypes/block.h"
#include "datatypes/constants.h"
#include "datatypes/context.h"
#include "runtime/fire.h"
#include "services/zelbin.h"

namespace zel {
namespace {

Bytes bytes(std::initializer_list<int> list) {
  Bytes out;
  for (int b : list) out.push_back(static_cast<u8>(b));
  return out;
}

Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A compact container around the records, with a symbol table of the names.
Bytes compact(const Bytes& records, std::initializer_list<std::string> names = {}) {
  Bytes names_area;
  Bytes offsets;
  for (const std::string& n : names) {
    const u32 at = static_cast<u32>(names_area.size());
    for (int i = 0; i < 4; ++i) offsets.push_back(static_cast<u8>(at >> (8 * i)));
    names_area.insert(names_area.end(), n.begin(), n.end());
    names_area.push_back(0);
  }
  Bytes out = bytes({'Z', 'E', 'L', 'B', 'I', 'N', 2, names.size() ? 5 : 1, 1});
  const auto varint = [&](u32 v) {
    while (v >= 0x80) {
      out.push_back(static_cast<u8>(v | 0x80));
      v >>= 7;
    }
    out.push_back(static_cast<u8>(v));
  };
  varint(static_cast<u32>(records.size()));
  if (names.size()) {
    varint(static_cast<u32>(names.size()));
    varint(static_cast<u32>(names_area.size()));
    out = cat(cat(out, offsets), names_area);
  }
  return cat(out, records);
}

class Zelbin : public test::Booted {
 protected:
  static Bytes encode(const char* source, bool compact_form) {
    const Cell v = eval(source);
    return zelbin::encode(&v, compact_form);
  }

  // Decodes into a new block; answers its mold, or "error <category> <id>".
  static std::string decode(const Bytes& payload, zelbin::Mode mode = zelbin::Mode::user) {
    Cell* target = block::push_only_star(1);
    std::string result;
    try {
      if (zelbin::decode(payload, target, mode) != zelbin::Container::ok) {
        result = "container";
      } else {
        result = mold(*target);
      }
    } catch (const FiredError& e) {
      result = "error " + std::to_string(static_cast<int>(e.category)) + " " +
               std::to_string(e.id);
    }
    stack::pop(1);
    return result;
  }

  static std::string invalid() {
    return "error " + std::to_string(static_cast<int>(ErrorCategory::script)) + " " +
           std::to_string(script_error::zb_invalid_record);
  }
};

TEST_F(Zelbin, CompactBytesOfTheExamples) {
  EXPECT_EQ(encode("[a 1]", true),
            bytes({0x5A, 0x45, 0x4C, 0x42, 0x49, 0x4E, 0x02, 0x05, 0x01, 0x05, 0x01, 0x02, 0x00,
                   0x00, 0x00, 0x00, 0x61, 0x00, 0x05, 0x02, 0x0F, 0x00, 0x81}));
  const Bytes self = encode("b: [x] append/only b b b", true);
  const Bytes records(self.end() - 8, self.end());
  EXPECT_EQ(records, bytes({0x05, 0x02, 0x0F, 0x00, 0xC1, 0x05, 0x01, 0x00}));
  const struct {
    const char* source;
    Bytes record;
  } cases[] = {
      {"0", bytes({0x80})},
      {"63", bytes({0xBF})},
      {"64", bytes({0x0B, 0x80, 0x01})},
      {"-1", bytes({0x0B, 0x01})},
      {"1.0", bytes({0x4C, 0x02})},
      {"0.5", bytes({0x0C, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F})},
      {"-0.0", bytes({0x0C, 0, 0, 0, 0, 0, 0, 0, 0x80})},
      {"50%", bytes({0x66, 0x64})},
      {"1.2.3", bytes({0x27, 1, 2, 3})},
      {"1.2.3.4", bytes({0x67, 4, 1, 2, 3, 4})},
  };
  for (const auto& c : cases) {
    const Bytes all = encode(c.source, true);
    EXPECT_EQ(Bytes(all.begin() + 10, all.end()), c.record) << c.source;
  }
  const Bytes percent = encode("0.125%", true);
  EXPECT_EQ(percent[10], 0x26) << "a part of a hundredth is written raw";
  const Bytes wide = encode("append copy \"\" #\"^(0100)\"", true);
  EXPECT_EQ(wide[11], 0x05) << "one unit of 2 bytes: L = 1 << 2 | 1";
}

TEST_F(Zelbin, FixedBytesOfTheExamples) {
  const Bytes all = encode("[a 1]", false);
  ASSERT_EQ(all.size(), 68u);
  EXPECT_EQ(all[7], 0x04);
  EXPECT_EQ(Bytes(all.begin() + 12, all.begin() + 16), bytes({32, 0, 0, 0}));
  EXPECT_EQ(Bytes(all.begin() + 16, all.begin() + 36),
            bytes({1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0x61, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(all.begin() + 36, all.begin() + 52),
            bytes({5, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x0F, 0, 0, 2}));
  EXPECT_EQ(Bytes(all.end() - 8, all.end()), bytes({0x0B, 0, 0, 0, 1, 0, 0, 0}));
  // A float after 12 bytes of records is aligned by one padding word.
  const Bytes aligned = encode("[1.5]", false);
  EXPECT_EQ(Bytes(aligned.begin() + 28, aligned.begin() + 36),
            bytes({0, 0, 0, 0, 0x0C, 0, 0, 0}));
  EXPECT_EQ(decode(aligned), "[[1.5]]");
  // A string of 5 one-byte units.
  const Bytes text = encode("\"abcde\"", false);
  EXPECT_EQ(Bytes(text.begin() + 16, text.end()),
            bytes({7, 1, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}));
  const Bytes name7 = encode("[abcdefg abcdefgh]", false);
  EXPECT_EQ(name7[20], 24) << "7 letters take 8 bytes, 8 letters 16";
}

// A 2x1 image at its second pixel: pixel 1 is 255.0.0 opaque, pixel 2 0.255.0 with the language
// alpha 80h, so the stored alpha 7Fh. Its pixels in memory are B, G, R, stored alpha.
constexpr const char* kSmallImage = "next make image! [2x1 #{FF000000FF00} #{0080}]";

TEST_F(Zelbin, ImageRecordBytes) {
  const Bytes magic = bytes({'Z', 'E', 'L', 'B', 'I', 'N', 2});
  const Bytes pixels = bytes({0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x7F});
  // Compact: flags 1, root count 1, records size 12; header 35h with S (head follows), head 1,
  // width 2, height 1, the pixels.
  const Bytes compact_form =
      cat(cat(magic, bytes({0x01, 0x01, 0x0C, 0x75, 0x01, 0x02, 0x01})), pixels);
  // Fixed: flags 0, root count 1, records size 20; H 35h, head 1, size word 00010002h, pixels.
  const Bytes fixed_form =
      cat(cat(magic, bytes({0x00, 1, 0, 0, 0, 20, 0, 0, 0, 0x35, 0, 0, 0, 1, 0, 0, 0, 2, 0, 1,
                            0})),
          pixels);
  EXPECT_EQ(encode(kSmallImage, true), compact_form);
  EXPECT_EQ(encode(kSmallImage, false), fixed_form);
  const std::string expected = "[" + eval_mold(kSmallImage) + "]";
  EXPECT_EQ(decode(compact_form), expected);
  EXPECT_EQ(decode(fixed_form), expected);
  // An image with a zero side has no pixels and no node: never written by reference.
  const Bytes empty = encode("reduce [i: make image! 0x4 i]", true);
  EXPECT_EQ(Bytes(empty.end() - 6, empty.end()), bytes({0x35, 0x00, 0x04, 0x35, 0x00, 0x04}));
}

TEST_F(Zelbin, ForgedImageRecordsAreRefused) {
  const std::string bad = invalid();
  const Bytes one_pixel = bytes({0x35, 0x01, 0x01, 0x01, 0x02, 0x03, 0xFF});  // 1x1, opaque
  const Bytes fixed_header = bytes({'Z', 'E', 'L', 'B', 'I', 'N', 2, 0, 1, 0, 0, 0});
  const struct {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"a side above 65535, even without pixels", compact(bytes({0x35, 0x80, 0x80, 0x04, 0x00}))},
      {"65535x65535 pixels that are not there",
       compact(bytes({0x35, 0xFF, 0xFF, 0x03, 0xFF, 0xFF, 0x03, 0x00}))},
      {"more than 2^27 pixels (fixed)",
       cat(fixed_header, bytes({12, 0, 0, 0, 0x35, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}))},
      {"a truncated pixel", compact(Bytes(one_pixel.begin(), one_pixel.end() - 1))},
      {"truncated pixels (fixed)",
       cat(fixed_header, bytes({15, 0, 0, 0, 0x35, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 2, 3}))},
      {"a head past the last pixel", compact(bytes({0x75, 0x02, 0x01, 0x01, 1, 2, 3, 4}))},
      {"a by-reference image over a binary",
       compact(bytes({0x05, 0x02, 0x29, 0x01, 0xAA, 0xC1, 0x35, 0x02, 0x00, 0x00}))},
      {"a by-reference image with a head past its pixels",
       compact(cat(cat(bytes({0x05, 0x02}), one_pixel),
                   bytes({0xC1, 0x75, 0x02, 0x02, 0x00, 0x00})))},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.payload), bad) << c.what;
  // The same records, well formed, are read.
  EXPECT_EQ(decode(compact(one_pixel)), "[make image! [1x1 #{030201}]]");
  EXPECT_EQ(decode(compact(bytes({0x35, 0xFF, 0xFF, 0x03, 0x00}))), "[make image! [65535x0 #{}]]");
}

TEST_F(Zelbin, ValuesWithoutSerialFormAreNamed) {
  for (const Cell refused : {Cell{TYPE_HANDLE, 7, 0, 0}, Cell{TYPE_PORT, 0, 0, 0}}) {
    Cell* block = block::push_only_star(2);
    block::append_cell(block, &constants::none_value);
    block::append_cell(block, &refused);
    try {
      zelbin::encode(block, true);
      ADD_FAILURE() << "encoded type " << type_of(&refused);
    } catch (const FiredError& e) {
      EXPECT_EQ(e.category, ErrorCategory::access);
      EXPECT_EQ(e.id, access_error::no_codec);
      EXPECT_EQ(type_of(&e.args[0]), type_of(&refused));
    }
    stack::pop(1);
  }
}

TEST_F(Zelbin, VarintLimits) {
  // A binary! whose count is the largest varint: accepted as a number, refused as too long.
  EXPECT_EQ(decode(compact(bytes({0x29, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}))), invalid());
  // The datatype! record takes any 32-bit varint; a fifth byte of 10h is refused.
  EXPECT_EQ(decode(compact(bytes({0x01, 0x8B, 0x80, 0x80, 0x80, 0x00}))), "[integer!]");
  EXPECT_EQ(decode(compact(bytes({0x01, 0x8B, 0x80, 0x80, 0x80, 0x10}))), invalid());
}

TEST_F(Zelbin, BootModeForms) {
  using zelbin::Mode;
  // Word and value: sets the global word and leaves nothing; refused in user data.
  const Bytes set = compact(bytes({0xC4, 0x0F, 0x00, 0x8C}), {"zelbin-test-word"});
  EXPECT_EQ(decode(set, Mode::boot), "[]");
  EXPECT_EQ(eval_mold("zelbin-test-word"), "12");
  EXPECT_EQ(decode(set), invalid());
  // A word bound by root index to the context of root 0 (a context! record), looked up by name.
  const Bytes rooted = compact(
      bytes({0x0E, 0x12, 0x01, 0x00, 0x85, 0x4F, 0x00, 0x00, 0x01}), {"field"});
  Cell* target = block::push_only_star(2);
  ASSERT_EQ(zelbin::decode(rooted, target, Mode::boot), zelbin::Container::ok);
  ASSERT_EQ(block::length_from_head(target), 2);
  Cell word = block::head_cell(target)[1];
  EXPECT_EQ(word.data1, block::head_cell(target)[0].data1);
  EXPECT_EQ(mold(*context::get_address(&word)), "5");
  stack::pop(1);
  EXPECT_EQ(decode(rooted), invalid()) << "user data has no roots";
  // An object's class id is kept in boot data and becomes -1 in user data.
  const Bytes object = compact(bytes({0x20, 0x0E, 0x0E, 0x1A, 0x00}));
  target = block::push_only_star(1);
  ASSERT_EQ(zelbin::decode(object, target, Mode::boot), zelbin::Container::ok);
  EXPECT_EQ(block::head_cell(target)->data2, 7u);
  block::clear_from_head(target);
  ASSERT_EQ(zelbin::decode(object, target, Mode::user), zelbin::Container::ok);
  EXPECT_EQ(block::head_cell(target)->data2, 0xFFFFFFFFu);
  stack::pop(1);
}

TEST_F(Zelbin, NativeRecords) {
  using zelbin::Mode;
  // The registered `if` with its own spec decodes to that very value; another spec is refused.
  const Bytes own = encode(":if", true);
  EXPECT_EQ(decode(own), "[make native! [[cond [any-type!] then-blk [block!]]]]");
  Cell* target = block::push_only_star(1);
  ASSERT_EQ(zelbin::decode(own, target, Mode::user), zelbin::Container::ok);
  EXPECT_EQ(block::head_cell(target)->data2, eval(":if").data2);
  stack::pop(1);
  const Bytes forged = compact(bytes({0x15, 0x01, 0x05, 0x01, 0x0F, 0x00}), {"x"});
  EXPECT_EQ(decode(forged), invalid());
  // In boot data a native! record appends the value and then its spec as the next root.
  EXPECT_EQ(decode(own, Mode::boot).substr(0, 30), "[make native! [[cond [any-type");
  target = block::push_only_star(1);
  ASSERT_EQ(zelbin::decode(own, target, Mode::boot), zelbin::Container::ok);
  EXPECT_EQ(block::length_from_head(target), 2);
  stack::pop(1);
}

TEST_F(Zelbin, MalformedRecordsAreRefused) {
  const std::string bad = invalid();
  Bytes deep;
  for (int i = 0; i < 2000; ++i) deep = cat(deep, bytes({0x05, 0x01}));
  deep.push_back(0x80);
  const struct {
    const char* what;
    Bytes payload;
  } cases[] = {
      {"nesting beyond the fixed depth", compact(deep)},
      {"a block! over a string's buffer",
       compact(bytes({0x05, 0x02, 0x07, 0x0C, 'a', 'b', 'c', 0xC1, 0x05, 0x02, 0x00, 0x00}))},
      {"a bound word whose index lies outside its context",
       compact(bytes({0x4F, 0x00, 0x04, 0x20, 0x00, 0x0E, 0x02, 0x01, 0x00}), {"a"})},
      {"an object whose context is a function's",
       compact(bytes({0x20, 0x00, 0x0E, 0x05, 0x00}))},
      {"an op! of an integer", compact(bytes({0x17, 0x81}))},
      {"a date of 31 February", compact(bytes({0x2F, 0x80, 0xFF, 0x0F, 0x00}))},
      {"an unknown currency", compact(bytes({0x31, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))},
      {"a BCD digit above 9", compact(bytes({0x31, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))},
      {"a code point above 10FFFFh", compact(bytes({0x0A, 0x80, 0x80, 0xC4, 0x00}))},
      {"a vector of 2-byte floats", compact(bytes({0x23, 0x31, 0x00}))},
      {"datatype id 0", compact(bytes({0x01, 0x00}))},
      {"a C1h prefix before an integer byte", compact(bytes({0xC1, 0x81}))},
      {"a C4h prefix in user data", compact(bytes({0xC4, 0x0F, 0x00, 0x81}), {"a"})},
      {"a path that selects no cell", compact(bytes({0x05, 0x01, 0xFF, 0x02, 0x00, 0x05}))},
      {"a string unit code 3", compact(bytes({0x07, 0x07, 0, 0, 0, 0}))},
      {"a count larger than the data", compact(bytes({0x05, 0x7F, 0x80}))},
      {"a symbol index without a table", compact(bytes({0x0F, 0x00}))},
      {"a name table not ended by NUL",
       bytes({'Z', 'E', 'L', 'B', 'I', 'N', 2, 5, 1, 2, 1, 1, 0, 0, 0, 0, 'a', 0x0F, 0x00})},
      {"a records size larger than the data",
       bytes({'Z', 'E', 'L', 'B', 'I', 'N', 2, 1, 1, 9, 0x80})},
      {"a forged function context",
       compact(bytes({0x18, 0x02, 0x00, 0x0E, 0x05, 0x01, 0x00, 0x05, 0x02, 0x0F, 0x00, 0x0F,
                      0x01, 0x05, 0x00}),
               {"x", "y"})},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.payload), bad) << c.what;
  EXPECT_EQ(decode(bytes({'Z', 'E', 'L', 'B', 'I', 'X', 2, 1, 1, 1, 0x80})), "container");
  EXPECT_EQ(decode(bytes({'Z', 'E', 'L', 'B', 'I', 'N', 2, 3, 1, 2, 3, 4})), "container");
  const std::string no_codec = "error " + std::to_string(static_cast<int>(ErrorCategory::access)) +
                               " " + std::to_string(access_error::no_codec);
  EXPECT_EQ(decode(compact(bytes({0x2E}))), no_codec) << "a handle! record";
}

}  // namespace
}  // namespace zel
