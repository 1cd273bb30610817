// The hash! index against the linear search: random edit sequences applied alike to a hash!
// and to an equal block!, with the answers of find and select (under their refinements) for
// many keys compared after every step.
#include <cstdlib>
#include <random>
#include <string>

#include "tests/unit/booted_fixture.h"

namespace zel::test {
namespace {

// The values edits draw from and keys searched for: words of every word type and case, issues,
// integers, characters and strings of both cases, logic, none, a float and a block (the last
// ones answered by the scan).
constexpr const char* kSetUp = R"(
pool: compose [a A b a: :a 'a /a #a #A 1 2 3 #"a" #"A" "a" "A" (true) (none) 1.0 [1]]
keys: append copy pool [zz 99 #"z"]
idx: func [x] [either x [index? x] [none]]
answers: func [s p /local out t] [
  out: copy []
  t: at s p
  foreach k keys [
    append out reduce [
      idx find t k  idx find/case t k  idx find/same t k  idx find/last t k
      idx find/reverse t k  idx find/skip t k 2  idx find/part t k 3  idx find/tail t k
      idx find/match t k  idx find/last/case t k  idx find/reverse/skip t k 2
      idx find/last/part t k 2  idx find/only t k
    ]
    append/only out select t k
    append/only out select/last t k
  ]
  out
]
agree: func [p] [
  all [
    equal? mold/only h mold/only b
    equal? mold/only h2 mold/only b2
    strict-equal? answers h p answers b p
    strict-equal? answers h2 1 answers b2 1
  ]
]
h: make hash! [a 1 "a" b]
b: copy [a 1 "a" b]
h2: make hash! [1 a]
b2: copy [1 a]
)";

class HashIndex : public Booted {
 protected:
  // One random edit, written for the series named S (replaced by h and by b) and T, a second
  // series cells move to and from (h2 and b2).
  std::string random_edit(std::mt19937& rng, i32 length) {
    auto pick = [&](i32 n) { return static_cast<i32>(rng() % static_cast<u32>(n)); };
    auto value = [&] { return "pick pool " + std::to_string(pick(20) + 1); };
    auto values = [&] { return "reduce [" + value() + " " + value() + " " + value() + "]"; };
    const std::string p = std::to_string(pick(length + 1) + 1);
    const std::string q = std::to_string(pick(length + 1) + 1);
    const std::string c = std::to_string(pick(5));
    const std::string at = "at S " + p;
    // Growing edits dominate while the series is short, shrinking ones once it is long.
    const i32 kind = length > 60 ? 9 + pick(11) : pick(20);
    switch (kind) {
      case 0: return "insert " + at + " " + value();
      case 1: return "insert " + at + " " + values();
      case 2: return "insert/dup " + at + " " + value() + " " + c;
      case 3: return "append S " + values();
      case 4: return "append/only S " + value();
      case 5: return "reduce/into [" + value() + "] " + at;
      case 6: return "put S " + value() + " " + value();
      case 7: return "change " + at + " " + value();
      case 8: return "change/part " + at + " " + values() + " " + c;
      case 9: return length > 0 ? "poke S " + std::to_string(pick(length) + 1) + " " + value()
                                : "append S " + value();
      case 10: return "take " + at;
      case 11: return "take/part " + at + " " + c;
      case 12: return "take/last S";
      case 13: return "remove " + at;
      case 14: return "remove/part " + at + " " + c;
      case 15: return "reverse/part " + at + " " + c;
      case 16: return "move/part " + at + " at S " + q + " " + c;
      case 17: return pick(2) ? "swap " + at + " at S " + q : "move/part " + at + " T " + c;
      case 18: return pick(8) == 0 ? "clear " + at : (pick(2) ? "trim S" : "move/part T S 1");
      default: return "change/part " + at + " " + value() + " " + c;
    }
  }

  static std::string for_both(const std::string& edit) {
    std::string out;
    for (const auto& [series, other] : {std::pair{"h", "h2"}, std::pair{"b", "b2"}}) {
      std::string one;
      for (const char c : edit) {
        one += c == 'S' ? std::string(series) : c == 'T' ? std::string(other) : std::string(1, c);
      }
      // An edit may fail (put with a none key); the contents check shows it failed alike.
      out += "try [" + one + "]\n";
    }
    return out;
  }
};

TEST_F(HashIndex, FindAndSelectAgreeWithTheBlockAfterRandomEdits) {
  eval(kSetUp);
  std::mt19937 rng(20261214);
  // Collecting at every allocation, or an unoptimised build, makes each step far slower; fewer
  // steps still cover every edit kind many times.
#ifdef NDEBUG
  constexpr i32 kSteps = 2500;
#else
  constexpr i32 kSteps = 500;
#endif
  const i32 steps = std::getenv("ZEL_GC_STRESS") ? 80 : kSteps;
  for (i32 step = 0; step < steps; ++step) {
    const i32 length = static_cast<i32>(eval("length? head h").data2);
    const std::string edit = random_edit(rng, length);
    eval(for_both(edit).c_str());
    const std::string position = std::to_string(rng() % static_cast<u32>(length + 2) + 1);
    const std::string check = "agree 1  agree " + position;
    ASSERT_EQ(eval_mold(("all [" + check + "]").c_str()), "true")
        << "step " << step << " after " << edit << "\n"
        << eval_mold("h") << "\n"
        << eval_mold("b");
  }
}

}  // namespace
}  // namespace zel::test
