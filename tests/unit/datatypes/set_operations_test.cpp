// Set operations on blocks and strings against an order-keeping reference built with std::set,
// with and without /case, and with records (/skip).
#include <cctype>
#include <random>
#include <set>

#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/set_operations.h"
#include "series_builders.h"

namespace zel::test {
namespace {

using SetOperationsTest = Values;
using set_operations::Operation;

// The reference: keys in order of first appearance, set1's records before set2's.
template <class Key, class Fold>
std::vector<std::vector<Key>> reference(const std::vector<std::vector<Key>>& a,
                                        const std::vector<std::vector<Key>>& b, i32 op, Fold fold) {
  // in_a and in_b hold the folded key, the first item of each record, for each side; seen spans
  // both passes, so each key is emitted once, at its first appearance.
  std::set<Key> in_a, in_b, seen;
  for (const auto& r : a) in_a.insert(fold(r[0]));
  for (const auto& r : b) in_b.insert(fold(r[0]));
  std::vector<std::vector<Key>> out;
  const auto pass = [&](const std::vector<std::vector<Key>>& from, const std::set<Key>* against,
                        bool keep_found) {
    for (const auto& r : from) {
      // When there is a set to check against, a record passes only if its presence there matches
      // keep_found: intersect keeps the keys found in b, while exclude and difference keep the
      // missing ones.
      if (against && (against->count(fold(r[0])) > 0) != keep_found) continue;
      if (!seen.insert(fold(r[0])).second) continue;
      out.push_back(r);
    }
  };
  switch (op) {
    case Operation::UNIQUE: pass(a, nullptr, false); break;
    case Operation::UNION: pass(a, nullptr, false); pass(b, nullptr, false); break;
    case Operation::INTERSECT: pass(a, &in_b, true); break;
    case Operation::EXCLUDE: pass(a, &in_b, false); break;
    // Every other op, difference among them, takes a's records missing from b and then b's records
    // missing from a: 1 2 against 2 3 gives [1 3].
    default: pass(a, &in_b, false); pass(b, &in_a, false); break;
  }
  return out;
}

TEST_F(SetOperationsTest, SpecimenResults) {
  struct Case {
    const char* a;
    const char* b;
    i32 op;
    const char* expected;
  } cases[] = {
      {"1 2 1 3 2", "", Operation::UNIQUE, "[1 2 3]"},
      {"1 2", "2 3", Operation::UNION, "[1 2 3]"},
      {"1 2 3", "2 3 4", Operation::INTERSECT, "[2 3]"},
      {"1 2 3", "2", Operation::EXCLUDE, "[1 3]"},
      {"1 2", "2 3", Operation::DIFFERENCE, "[1 3]"},
      {"[1] 2 [1]", "", Operation::UNIQUE, "[[1] 2]"},
  };
  for (const Case& c : cases) {
    Cell* a = build(c.a);
    Cell* b = build(c.b);
    // on_blocks writes the result into a in place; a null skip means records of one value.
    set_operations::on_blocks(a, b, false, nullptr, c.op);
    EXPECT_EQ(mold(*a), c.expected) << c.a << " op " << c.op << " " << c.b;
  }
  Cell* hash = build("1 2");
  cell::set_type(hash, TYPE_HASH);
  Cell* a = build("3");
  // A union with a hash! as the second set turns the block result into a hash!.
  set_operations::on_blocks(a, hash, false, nullptr, Operation::UNION);
  EXPECT_EQ(type_of(a), static_cast<u32>(TYPE_HASH));
  struct Text {
    const char* a;
    const char* b;
    i32 op;
    const char* expected;
  } texts[] = {{"abcabc", "", Operation::UNIQUE, "abc"},
               {"ab", "bc", Operation::UNION, "abc"},
               {"abc", "bcd", Operation::INTERSECT, "bc"},
               {"abc", "b", Operation::EXCLUDE, "ac"},
               {"abc", "bcd", Operation::DIFFERENCE, "ad"}};
  for (const Text& t : texts) {
    Cell* x = str(t.a);
    set_operations::on_strings(x, str(t.b), false, nullptr, t.op);
    EXPECT_EQ(text(*x), t.expected);
  }
}

// integer! 1 and float! 1.0 count as the same key: the union of [1 2] and [1.0] stays [1 2], and
// excluding [1] drops both 1.0 and 1.
TEST_F(SetOperationsTest, NumbersMeetByValue) {
  Cell f{};
  zel::float_::make_at(&f, 1.0);
  Cell* a = blk({integer(1), integer(2)});
  set_operations::on_blocks(a, blk({f}), false, nullptr, Operation::UNION);
  EXPECT_EQ(mold(*a), "[1 2]");
  Cell* b = blk({f, integer(1), integer(3)});
  set_operations::on_blocks(b, blk({integer(1)}), false, nullptr, Operation::EXCLUDE);
  EXPECT_EQ(mold(*b), "[3]");
}

TEST_F(SetOperationsTest, UniqueWithRecords) {
  // With records of two, only the first value is the key, so the record 1 8 is dropped as a repeat
  // of 1, even though 8 is new, and the result is [1 7 2 9].
  Cell* a = build("1 7 1 8 2 9");
  const Cell two = integer(2);
  Cell* size = stack::push(&two);
  const Cell w{TYPE_WORD, 0, 0, 0};
  // A native frame is built by hand, with the marker word, a pushed as both sets, and the skip
  // size; argument 2 is passed as the /skip value, and the result is read from argument 0 before
  // the frame is unwound.
  stack::mark_native(&w);
  stack::push(a);
  stack::push(a);
  stack::push(size);
  set_operations::do_block_set_op(false, stack::argument(2), Operation::UNIQUE);
  const Cell r = *stack::argument(0);
  stack::unwind();
  EXPECT_EQ(mold(r), "[1 7 2 9]");
  EXPECT_TRUE(raises(
      [&] {
        const Cell zero = integer(0);
        // A skip size of 0 raises invalid_refine_arg.
        set_operations::on_blocks(a, a, false, stack::push(&zero), Operation::UNIQUE);
      },
      ErrorCategory::script, script_error::invalid_refine_arg));
}

TEST_F(SetOperationsTest, StringsAgainstReference) {
  // A fixed seed makes every round, and any failure, repeat from run to run.
  std::mt19937 random(11);
  const auto fold_none = [](char c) { return c; };
  const auto fold_case = [](char c) { return static_cast<char>(std::toupper(c)); };
  for (int round = 0; round < 200; ++round) {
    // op cycles through five consecutive values, so each one is met 40 times over the 200 rounds.
    const i32 op = 8 + round % 5;
    // In even rounds the comparison is case-sensitive and the reference uses no folding; in odd
    // rounds toupper folds keys, so 'a' meets 'A'.
    const bool case_ = round % 2 == 0;
    // The record size is 1, 2 or 3 and changes every 10 rounds; a skip argument is pushed only for
    // sizes above 1.
    const i32 size = 1 + (round / 10) % 3;
    std::string a_text, b_text;
    std::vector<std::vector<char>> a, b;
    // random() % 6 is drawn again at each loop test, so the number of records is decided while the
    // loop runs.
    for (int i = 0; i < static_cast<int>(random() % 6); ++i) {
      std::vector<char> r;
      for (int k = 0; k < size; ++k) r.push_back("aAbBcCd"[random() % 7]);
      a.push_back(r);
      a_text.append(r.begin(), r.end());
    }
    for (int i = 0; i < static_cast<int>(random() % 6); ++i) {
      std::vector<char> r;
      for (int k = 0; k < size; ++k) r.push_back("aAbBcCd"[random() % 7]);
      b.push_back(r);
      b_text.append(r.begin(), r.end());
    }
    // Only keys are folded; the kept records are the originals, so the case of the first
    // occurrence appears in the expected text.
    const auto expected_records = case_ ? reference<char>(a, b, op, fold_none)
                                        : reference<char>(a, b, op, fold_case);
    std::string expected;
    for (const auto& r : expected_records) expected.append(r.begin(), r.end());
    Cell* x = str(a_text);
    Cell* y = str(b_text);
    const Cell skip_value = integer(size);
    Cell* skip = size > 1 ? stack::push(&skip_value) : nullptr;
    set_operations::on_strings(x, y, case_, skip, op);
    ASSERT_EQ(text(*x), expected) << a_text << " op " << op << " " << b_text << " case " << case_
                                  << " skip " << size;
  }
}

TEST_F(SetOperationsTest, BlocksAgainstReference) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    const i32 op = 8 + round % 5;
    const bool case_ = round % 2 == 0;
    // The pool mixes strings that differ only in case, integers and blocks; only the strings are
    // affected by case folding.
    const std::vector<std::string> pool{"a", "A", "b", "B", "1", "2", "[1]", "[2]"};
    std::vector<std::vector<std::string>> a, b;
    Cell* x = build("");
    Cell* y = build("");
    for (auto* side : {&a, &b}) {
      for (int i = 0; i < static_cast<int>(random() % 7); ++i) {
        const std::string key = pool[random() % pool.size()];
        side->push_back({key});
        const Cell v = key[0] == '[' ? value(key)
                       : std::isdigit(static_cast<unsigned char>(key[0])) ? integer(key[0] - '0')
                                                                           : *str(key);
        block::append_cell(side == &a ? x : y, &v);
      }
    }
    // Folding applies only in case-insensitive rounds and only to the letter strings; blocks and
    // digits are compared as they stand.
    const auto fold = [case_](const std::string& s) {
      return case_ || s[0] == '[' ? s : std::string(1, static_cast<char>(std::toupper(s[0])));
    };
    std::string expected = "[";
    for (const auto& r : reference<std::string>(a, b, op, fold)) {
      if (expected.size() > 1) expected += ' ';
      // The expected mold writes blocks and integers bare and strings in quotes, separated by
      // single spaces.
      const bool bare = r[0][0] == '[' || std::isdigit(static_cast<unsigned char>(r[0][0]));
      expected += bare ? r[0] : "\"" + r[0] + "\"";
    }
    expected += "]";
    set_operations::on_blocks(x, y, case_, nullptr, op);
    ASSERT_EQ(mold(*x), expected) << "op " << op << " case " << case_;
  }
}

}  // namespace
}  // namespace zel::test
