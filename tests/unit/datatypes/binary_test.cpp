// binary!: building by append, insert and change, conversion with `to`, literal output,
// comparison, trim and the bitwise actions.
#include "datatypes/binary.h"

#include <cstring>
#include <vector>

#include "datatypes/action_entries.h"
#include "datatypes/bitset.h"
#include "value_fixture.h"

namespace zel::test {
namespace {

using Bytes = std::vector<u8>;

// Helpers that load binaries into the arena and read their bytes back as plain vectors, so each
// test compares byte lists rather than cells.
class BinaryTest : public Values {
 protected:
  // The vector's size is cast to i32 for the loader, so a zero-length vector gives an empty
  // binary.
  static Cell* bin(const Bytes& bytes) {
    return binary::load(bytes.data(), static_cast<i32>(bytes.size()));
  }
  // Reads from the value's head offset in data1 up to the tail. The cell is taken by copy, so
  // callers can pass `*target` without changing it.
  static Bytes bytes_of(Cell value) {
    const u8* head = arena::at(binary::head_address(&value));
    return Bytes(head, head + binary::length_from_head(&value));
  }
  // Sets data1 to 0 on the copy only, so the bytes that lie before a moved head are shown too, as
  // after insert or change.
  static Bytes whole(Cell value) {
    value.data1 = 0;
    return bytes_of(value);
  }
  // memcpy copies the double's bit pattern without converting it. The low 32 bits go in the third
  // field and the high 32 bits in the fourth: 1.5 is 0x3FF8000000000000, and `to binary!` writes
  // it back as 3F F8 00 00 00 00 00 00.
  static Cell float_cell(double d) {
    u64 bits;
    std::memcpy(&bits, &d, sizeof d);
    return Cell{TYPE_FLOAT, 0, static_cast<u32>(bits), static_cast<u32>(bits >> 32)};
  }
  static Cell issue(const char* name) { return word(name, TYPE_ISSUE); }
  // The integer 5 used as the /part budget in the mold test. It is a static member so it has an
  // address that stack::push can copy from.
  static inline Cell constants_part = Cell{TYPE_INTEGER, 0, 5, 0};
};

// Appending flattens each value to bytes. Integers give one byte, so -1 gives 0xFF. Chars and
// strings give UTF-8, so 0xE9 gives C3 A9. Nested blocks are walked in order. On a block, /part
// counts values, not bytes: part 2 of ["ab" "cd" 3] keeps the two strings, which is 4 bytes.
TEST_F(BinaryTest, AppendConvertsEachValueType) {
  struct Case {
    const char* name;
    std::function<Cell()> value;
    i32 part;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"integer 255", [] { return integer(255); }, -1, {0xFF}},
      {"integer -1", [] { return integer(-1); }, -1, {0xFF}},
      {"char e-acute", [] { return character(0xE9); }, -1, {0xC3, 0xA9}},
      {"string", [] { return *str("\xC3\xA9"); }, -1, {0xC3, 0xA9}},
      {"string part 2", [] { return *str("abc"); }, 2, {0x61, 0x62}},
      {"nested block",
       [] {
         Cell inner = *blk({integer(2)});
         return *blk({integer(1), character('a'), *str("b"), inner});
       },
       -1,
       {0x01, 0x61, 0x62, 0x02}},
      {"block part counts values",
       [] {
         return *blk({*str("ab"), *str("cd"), integer(3)});
       },
       2,
       {0x61, 0x62, 0x63, 0x64}},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh empty binary, so the bytes from earlier cases never carry
    // over.
    Cell* target = bin({});
    const Cell value = c.value();
    // append takes a mutable pointer, so the value goes through a local copy.
    Cell v = value;
    actions::append(target, &v, InsertArgs{.part = c.part});
    EXPECT_EQ(bytes_of(*target), c.expected) << c.name;
  }
}

// With /only, /part is spent on bytes: part 5 cuts the first string to 5 of its 40 bytes. Without
// /part, all 40 bytes plus the integer's byte are kept, which makes 41.
TEST_F(BinaryTest, OnlyBlockKeepsAllBytesUnlessPartLimitsThem) {
  Cell* big = str(std::string(40, 'x'));
  Cell b = *blk({*big, integer(1)});
  Cell* target = bin({});
  actions::append(target, &b, InsertArgs{.only = true});
  EXPECT_EQ(bytes_of(*target).size(), 41u);
  Cell* cut = bin({});
  actions::append(cut, &b, InsertArgs{.part = 5, .only = true});
  EXPECT_EQ(bytes_of(*cut), Bytes(5, 'x'));
}

// Each failing append must leave the binary as it was. In the block case, the leading 1 is valid
// but is still not written, because a later value in the same block fails.
TEST_F(BinaryTest, OutOfRangeIntegerLeavesBinaryUnchanged) {
  Cell* target = bin({7});
  Cell big = integer(256);
  EXPECT_TRUE(raises([&] { actions::append(target, &big, InsertArgs{}); }, ErrorCategory::script,
                     script_error::invalid_arg));
  Cell inside = *blk({integer(1), integer(-129)});
  EXPECT_TRUE(raises([&] { actions::append(target, &inside, InsertArgs{}); }, ErrorCategory::script,
                     script_error::invalid_arg));
  Cell none_value = none();
  // none is not turned into bytes here. It raises bad_to_arg, not invalid_arg.
  EXPECT_TRUE(raises([&] { actions::append(target, &none_value, InsertArgs{}); },
                     ErrorCategory::script, script_error::bad_to_arg));
  EXPECT_EQ(bytes_of(*target), Bytes{7});
}

// /dup 3 writes the 2-byte value three times. Append leaves the head at 0. Insert moves the head
// past what it wrote, to 2 × 3 = 6, so only whole() shows the inserted bytes.
TEST_F(BinaryTest, DupRepeatsAndInsertMovesTheHead) {
  Cell* appended = bin({1});
  Cell two = *bin({2, 3});
  actions::append(appended, &two, InsertArgs{.dup = 3});
  EXPECT_EQ(bytes_of(*appended), (Bytes{1, 2, 3, 2, 3, 2, 3}));
  EXPECT_EQ(appended->data1, 0u);

  Cell* inserted = bin({1});
  actions::insert(inserted, &two, InsertArgs{.dup = 3});
  EXPECT_EQ(inserted->data1, 6u);
  EXPECT_EQ(whole(*inserted), (Bytes{2, 3, 2, 3, 2, 3, 1}));
}

// Change overwrites from the head and moves the head past the new bytes, so "ab" over 1 2 leaves
// data1 at 2. With /part 3, three old bytes are replaced by one new byte, giving 9 4. none is
// formed as the text "none".
TEST_F(BinaryTest, ChangeOverwritesOrReplacesAPart) {
  Cell* over = bin({1, 2, 3, 4});
  Cell ab = *str("ab");
  actions::change(over, &ab, InsertArgs{});
  EXPECT_EQ(whole(*over), (Bytes{'a', 'b', 3, 4}));
  EXPECT_EQ(over->data1, 2u);

  Cell* part = bin({1, 2, 3, 4});
  Cell nine = integer(9);
  actions::change(part, &nine, InsertArgs{.part = 3});
  EXPECT_EQ(whole(*part), (Bytes{9, 4}));

  Cell* formed = bin({1});
  Cell n = none();
  actions::change(formed, &n, InsertArgs{});
  EXPECT_EQ(whole(*formed), (Bytes{'n', 'o', 'n', 'e'}));

  // The source is the target itself, viewed from offset 1, so it reads as 2 3. Replacing part 1 at
  // head 0 gives 2 3 2 3. This shows the source bytes are taken before the overwrite starts.
  Cell* self = bin({1, 2, 3});
  Cell same = *self;
  same.data1 = 1;
  actions::change(self, &same, InsertArgs{.part = 1});
  EXPECT_EQ(whole(*self), (Bytes{2, 3, 2, 3}));
}

// Integers become 4 big-endian bytes and floats 8. Issues are read as hex digits and chars as
// UTF-8, so 0x20AC gives E2 82 AC. A bitset keeps its raw bytes: "a" is bit 97, which is byte 12
// with mask 0x40, so 13 bytes come out. A binary is copied from its head.
TEST_F(BinaryTest, ToBinaryOfEachType) {
  struct Case {
    const char* name;
    std::function<Cell()> spec;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"integer 1", [] { return integer(1); }, {0, 0, 0, 1}},
      {"integer -1", [] { return integer(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"float 1.5", [] { return float_cell(1.5); }, {0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
      {"issue FF00", [] { return issue("FF00"); }, {0xFF, 0x00}},
      {"char", [] { return character(0x20AC); }, {0xE2, 0x82, 0xAC}},
      {"string", [] { return *str("hi"); }, {'h', 'i'}},
      {"tag", [] { return as_type(*str("a"), TYPE_TAG); }, {'a'}},
      {"block",
       [] {
         return *blk({integer(1), *str("z")});
       },
       {1, 'z'}},
      {"bitset",
       [] {
         Cell s = *str("a");
         return *bitset::make_from_spec(&s, false);
       },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
      {"binary from head",
       [] {
         Cell b = *bin({1, 2, 3});
         b.data1 = 1;
         return b;
       },
       {2, 3}},
  };
  for (const Case& c : cases) {
    Cell spec = c.spec();
    // The result slot is on the stack and holds the binary! type value, which `to` reads as the
    // target type and then overwrites with the new binary.
    Cell* result = stack::alloc_slot();
    *result = type_value(TYPE_BINARY);
    actions::to(result, &spec);
    ASSERT_EQ(type_of(result), TYPE_BINARY) << c.name;
    EXPECT_EQ(bytes_of(*result), c.expected) << c.name;
  }
  // "XYZ" is not hex digits, so the issue conversion fails with invalid_data instead of producing
  // bytes.
  Cell bad_issue = issue("XYZ");
  Cell proto = type_value(TYPE_BINARY);
  EXPECT_TRUE(raises([&] { actions::to(&proto, &bad_issue); }, ErrorCategory::script,
                     script_error::invalid_data));
  Cell n = none();
  EXPECT_TRUE(
      raises([&] { actions::to(&proto, &n); }, ErrorCategory::script, script_error::bad_to_arg));
}

TEST_F(BinaryTest, MoldBreaksLinesFrom31Bytes) {
  // Molding wraps hex digits in #{ }. A true second argument drops the brackets, and form gives
  // the same text as mold.
  EXPECT_EQ(mold(*bin({})), "#{}");
  EXPECT_EQ(mold(*bin({1, 2, 0xFF})), "#{0102FF}");
  EXPECT_EQ(mold(*bin({1, 2}), true), "0102");
  EXPECT_EQ(form(*bin({0xAB})), "#{AB}");
  const std::string d30 = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "07";
    return s;
  }();
  // Up to 30 bytes stay on one line. From 31 bytes on, the digits move to a line of their own that
  // is indented four spaces.
  EXPECT_EQ(mold(*bin(Bytes(30, 7))), "#{" + d30 + "}");
  EXPECT_EQ(mold(*bin(Bytes(31, 7))), "#{\n    " + d30 + "07\n}");
  EXPECT_EQ(mold(*bin(Bytes(32, 7))), "#{\n    " + d30 + "0707\n    }");
  // A true fourth argument keeps 31 bytes on a single line.
  EXPECT_EQ(mold(*bin(Bytes(31, 7)), false, false, true), "#{" + d30 + "07}");
}

// The result follows the sign of a compared with b, byte by byte, and a shorter prefix sorts
// first. Under EQUAL, {1} against {1 0} returns 1 because the two differ, and two empty binaries
// return 0.
TEST_F(BinaryTest, CompareIsByteOrder) {
  struct Case {
    Bytes a, b;
    i32 op, expected;
  };
  const std::vector<Case> cases = {
      {{1}, {1, 0}, actions::LESSER, -1},    {{1}, {1, 0}, actions::EQUAL, 1},
      {{1, 2}, {1, 3}, actions::LESSER, -1}, {{0xFF}, {1}, actions::GREATER, 1},
      {{}, {}, actions::EQUAL, 0},           {{5, 6}, {5, 6}, actions::STRICT_EQUAL, 0},
  };
  for (const Case& c : cases) {
    Cell a = *bin(c.a);
    Cell b = *bin(c.b);
    EXPECT_EQ(binary::compare(&a, &b, c.op), c.expected);
  }
  Cell a = *bin({'a'});
  Cell s = *str("a");
  // Comparing against a string gives -2 rather than a sign.
  EXPECT_EQ(binary::compare(&a, &s, actions::EQUAL), -2);
  Cell rule = *str("ab");
  Cell longer = *bin({'a', 'b', 'c'});
  // match_q succeeds when the rule's bytes appear at the start of the binary, so "abc" matches
  // "ab".
  EXPECT_TRUE(binary::match_q(&longer, &rule, actions::EQUAL));
}

// By default, zero bytes are trimmed from both ends. /head or /tail trims one side only, and /all
// removes every zero, including those in the middle.
TEST_F(BinaryTest, TrimHeadTailAllAndWith) {
  struct Case {
    Bytes input;
    bool head, tail, all;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {{0, 0, 1, 2, 0}, false, false, false, {1, 2}},
      {{0, 0, 1, 2, 0}, true, false, false, {1, 2, 0}},
      {{0, 0, 1, 2, 0}, false, true, false, {0, 0, 1, 2}},
      {{0, 1, 0, 2}, false, false, true, {1, 2}},
  };
  for (const Case& c : cases) {
    Cell* b = bin(c.input);
    actions::trim(b, TrimArgs{.head = c.head, .tail = c.tail, .all = c.all});
    EXPECT_EQ(bytes_of(*b), c.expected);
  }
  Cell* b = bin({'a', 'b', 'c', 'a'});
  Cell* with = str("a");
  // /with trims the listed bytes from both ends, so the two 'a's go and "bc" stays. /auto raises
  // not_done.
  actions::trim(b, TrimArgs{.with = with});
  EXPECT_EQ(bytes_of(*b), (Bytes{'b', 'c'}));
  EXPECT_TRUE(raises([&] { actions::trim(b, TrimArgs{.auto_ = true}); }, ErrorCategory::internal,
                     internal_error::not_done));
}

// The result is as long as the longer operand, and the shorter one acts as if padded with zeros.
// So 0F in the second byte of the AND meets nothing and gives 00, while the OR and XOR results
// keep the longer side's second byte.
TEST_F(BinaryTest, BitwiseActionsAndComplement) {
  const Cell and_result =
      call({*bin({0xFF, 0x0F}), *bin({0x0F})}, [] { actions::and_tilde_star(); });
  EXPECT_EQ(bytes_of(and_result), (Bytes{0x0F, 0x00}));
  const Cell or_result = call({*bin({0x01}), *bin({0x10, 0x20})}, [] { actions::or_tilde_star(); });
  EXPECT_EQ(bytes_of(or_result), (Bytes{0x11, 0x20}));
  const Cell xor_result =
      call({*bin({0xFF}), *bin({0x0F, 0x01})}, [] { actions::xor_tilde_star(); });
  EXPECT_EQ(bytes_of(xor_result), (Bytes{0xF0, 0x01}));
  EXPECT_TRUE(raises(
      [] {
        call({*bin({1}), integer(1)}, [] { actions::and_tilde_star(); });
      },
      ErrorCategory::script, script_error::invalid_arg));
  // `same` is a copy of the cell, yet b's bytes change. The two cells share storage, and
  // complement inverts the bytes in place.
  Cell* b = bin({0x00, 0xF0});
  Cell same = *b;
  actions::complement(&same);
  EXPECT_EQ(bytes_of(*b), (Bytes{0xFF, 0x0F}));
}

TEST_F(BinaryTest, ByteSeriesRoutines) {
  Cell* b = stack::alloc_slot();
  // make_at starts with zero capacity. The later appends must grow the storage: first to 5 bytes,
  // then to 105.
  binary::make_at(b, 0);
  const u8 data[] = {1, 2, 3};
  binary::append_bytes(b, data, 3);
  // Inserting the first 2 bytes of data at offset 1 of 1 2 3 gives 1 1 2 2 3.
  binary::insert_bytes(b, 1, data, 2);
  EXPECT_EQ(bytes_of(*b), (Bytes{1, 1, 2, 2, 3}));
  Bytes many(100, 9);
  binary::append_bytes(b, many.data(), 100);
  EXPECT_EQ(binary::length_from_head(b), 105);
  EXPECT_EQ(binary::abs_byte_at(b, 104), 9);
  // A head past the tail reads as length 0, and length_from_head also pulls data1 back to the
  // tail, 105.
  b->data1 = 500;
  EXPECT_EQ(binary::length_from_head(b), 0);
  EXPECT_EQ(b->data1, 105u);
}

// The part budget: output stops after the byte that spends it, without the closing brace.
TEST_F(BinaryTest, MoldStopsWhenThePartBudgetIsSpent) {
  Cell* value = bin({1, 2, 3});
  Cell* out = string::make_at(stack::alloc_slot(), 16);
  // The budget cell is pushed so mold receives a stack pointer, as a real /part argument would be.
  Cell* part = stack::push(&constants_part);
  const i32 left = actions::mold(value, out, MoldArgs{.part = part}, 5, 0);
  EXPECT_EQ(text(*out), "#{0102");
  // The return value is the budget left over. -1 means it ran out before the third byte could be
  // written.
  EXPECT_EQ(left, -1);
}

}  // namespace
}  // namespace zel::test
