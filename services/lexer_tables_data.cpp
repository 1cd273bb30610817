// The lexer's tables, written as the automaton's rules and built from them at compile time: the
// byte classes (which bytes form each class, with the flag bit they add to a token's flag
// word), one row of rules per scanning state ("classes -> target; ... otherwise -> target",
// classes by number, a range as "lo-hi", Tn the terminal state that ends a token of class n,
// any words after a target only name it), and the datatype of every state.
//
// The builders refuse, at compile time, a byte given two classes or none, a class listed twice
// in a row, a row without a target for some class, and rows out of order.
#include "services/lexer_tables.h"

#include <array>

namespace zel::lexer {

namespace {

// Bytes [lo, hi], or the bytes of `set` when it is given, form class `cls`; `flag` is the bit
// (18-31) they add to the token's flag word, 0 for none.
struct ByteRule {
  // Builds the lexer's four constant tables by constant evaluation: byte classes from kByteRules,
  // class-indexed transition rows from each kStateRules string as read by RuleText, a byte-indexed
  // copy of those rows, and each state's datatype. Rows must come in state order, and each must
  // give every class a target, either listed or through "otherwise". A malformed rule reaches a
  // call to one of the non-constexpr failure functions, which makes the constant initialization
  // ill-formed and stops the build.
  u8 cls;
  const char* set;
  u8 lo, hi;
  // A bit number, not a mask: build_byte_classes adds 1 << flag, and 0 adds nothing.
  u8 flag;
};

// A set rule leaves lo and hi at 0; they are not read when set is non-null.
constexpr ByteRule bytes(u8 cls, const char* set, u8 flag = 0) { return {cls, set, 0, 0, flag}; }
// A null set makes the builder walk the inclusive range lo..hi.
constexpr ByteRule range(u8 cls, u8 lo, u8 hi, u8 flag = 0) { return {cls, nullptr, lo, hi, flag}; }

// Each of the 256 bytes must fall in exactly one rule. A byte's entry holds its class in bits 0-7
// plus its flag bit, so "e" gives 17 | 1 << 24 = 0x01000011.
constexpr ByteRule kByteRules[] = {
    bytes(0, "\t\r "),
    bytes(1, "\n"),
    range(2, '1', '9'),
    bytes(3, "0"),
    bytes(4, "["),
    bytes(5, "]"),
    bytes(6, "("),
    bytes(7, ")"),
    bytes(8, "{"),
    bytes(9, "}"),
    bytes(10, "\""),
    bytes(11, "#", 23),
    bytes(12, "'", 25),
    bytes(13, ":", 26),
    bytes(14, "Xx"),
    bytes(15, "T"),
    bytes(16, "h"),
    bytes(17, "e", 24),
    bytes(18, "E", 24),
    bytes(19, "abcdf"),
    bytes(20, "ABCDF"),
    bytes(21, "/"),
    bytes(22, "\\"),
    bytes(23, "<", 20),
    bytes(24, ">", 19),
    bytes(25, "="),
    bytes(26, "%", 18),
    bytes(27, ",", 27),
    bytes(28, ";"),
    bytes(29, "@"),
    bytes(30, ".", 28),
    bytes(31, "$"),
    bytes(32, "+", 21),
    bytes(33, "-", 21),
    bytes(34, "^", 29),
    range(35, 0x01, 0x08), range(35, 0x0B, 0x0C), range(35, 0x0E, 0x1F),
    range(36, 0x7F, 0xBF),
    bytes(37, "!&*?UVWYZ_`gyz|~"), range(37, 'G', 'S'), range(37, 'i', 'w'),  // ASCII word bytes
    range(37, 0xC2, 0xEF, 30),  // lead bytes of 2- and 3-byte sequences
    range(37, 0xF0, 0xF7, 31),  // lead bytes of 4-byte sequences
    range(38, 0xC0, 0xC1), range(38, 0xF8, 0xFF),
    range(39, 0x00, 0x00, 22),  // NUL: the end of the input
};

// One row per scanning state, in state order: the state, its datatype, its rules.
struct StateRule {
  u8 state;
  u8 type;
  const char* rules;
};

// Each rule is "classes -> target", with ";" between rules. "otherwise" covers every class the row
// does not list, and a Tn target names terminal state kTerminalBase + n, so "T13" means state 79.
// Row n must be state n, and its type goes into state_types.
constexpr StateRule kStateRules[] = {
    {0, 0, "0-1 35 -> 0; 2-3 -> 23; 4 -> T2 [; 5 -> T3 ]; 6 -> T4 (; 7 -> T5 ); 8 -> T6 {; "
        "9 22 36 38 -> T1 error; 10 -> 2; 11 -> 16; 12-13 -> 51; 18 20 -> 40; 21 -> 13; "
        "23 -> 43; 25 -> 58; 26 -> 6; 27 -> T12 comma; 28 -> 1; 29 -> 57; 30 -> 49; 31 -> 36; "
        "32-33 -> 47; 39 -> T0 end; otherwise -> 52"},
    {1, 0, "1 39 -> T11 comment; 38 -> T1 error; otherwise -> 1"},
    {2, TYPE_STRING, "1 38-39 -> T1 error; 10 -> T13 string; 34 -> 3; otherwise -> 2"},
    {3, TYPE_STRING, "38-39 -> T1 error; otherwise -> 2"},
    {4, TYPE_STRING, "8 -> T6 {; 9 -> T7 }; 34 -> 5; 38-39 -> T1 error; otherwise -> 4"},
    {5, TYPE_STRING, "38-39 -> T1 error; otherwise -> 4"},
    {6, TYPE_FILE,
        "0-1 4-7 9 28-29 35 39 -> T14 word; 8 -> 10; 10 -> 8; 13 -> 54; 26 -> 9; 38 -> T1 error; "
        "otherwise -> 7"},
    {7, TYPE_FILE, "0-1 4-9 13 28-29 39 -> T19 file; 10 38 -> T1 error; otherwise -> 7"},
    {8, TYPE_FILE, "1 38-39 -> T1 error; 10 -> T19 file; otherwise -> 8"},
    {9, TYPE_FILE,
        "0-1 4-7 9-10 22 28 35 39 -> T14 word; 8 -> 10; 26 -> 9; 38 -> T1 error; otherwise -> 7"},
    {10, TYPE_STRING, "9 -> 11; 38-39 -> T1 error; otherwise -> 10"},
    {11, TYPE_STRING, "9 -> 11; 26 -> 12; 38-39 -> T1 error; otherwise -> 10"},
    {12, TYPE_STRING, "0-1 4-8 10 23 28 35 39 -> T34 raw string; 26 -> 12; otherwise -> T1 error"},
    {13, TYPE_WORD,
        "0-1 4-11 28-29 35 39 -> T14 word; 13 -> 53; 21 -> 15; 27 38 -> T1 error; otherwise -> 14"},
    {14, TYPE_REFINEMENT,
        "0-1 4-10 21 28-29 35 39 -> T17 refinement; 13 27 38 -> T1 error; otherwise -> 14"},
    {15, TYPE_WORD,
        "0-1 4-11 28-29 35 39 -> T14 word; 21 -> 15; 26-27 31 38 -> T1 error; otherwise -> 52"},
    {16, TYPE_ISSUE,
        "0-1 5 7 9 13 23-24 27 38 -> T1 error; 4 -> T8 #[; 6 -> 21; 8 -> 17; 10 -> 19; "
        "28-29 35 39 -> T15 issue; otherwise -> 22"},
    {17, TYPE_BINARY, "0-3 14-21 25 32 37 -> 17; 9 -> T20 binary; 28 -> 18; otherwise -> T1 error"},
    {18, 0, "1 -> 17; 38-39 -> T1 error; otherwise -> 18"},
    {19, TYPE_CHAR, "10 -> T18 char; 34 -> 20; 38-39 -> T1 error; otherwise -> 19"},
    {20, TYPE_CHAR, "38-39 -> T1 error; otherwise -> 19"},
    {21, 0, "7 -> T10 #(; 38-39 -> T1 error; otherwise -> 21"},
    {22, TYPE_ISSUE, "0-1 4-10 28-29 35 39 -> T15 issue; 13 21 38 -> T1 error; otherwise -> 22"},
    {23, TYPE_INTEGER,
        "2-3 12 -> 23; 11 -> 16; 13 -> 31; 14 -> 33; 15 21 33 -> 30; 16 -> 42; 17 -> 26; "
        "18 -> 27; 19 22 24-25 31-32 34 36-38 -> T1 error; 20 -> 39; 26 -> T21 percent; "
        "29 -> 56; 30 -> 24; otherwise -> T16 integer"},
    {24, TYPE_FLOAT,
        "0-1 4-10 21 23 27-28 35 39 -> T22 float; 2-3 12 -> 25; 11 -> 28; 14 -> 33; 17-18 -> 26; "
        "26 -> T21 percent; otherwise -> T1 error"},
    {25, TYPE_FLOAT,
        "2-3 12 -> 25; 11 15-16 19-20 22 24-25 31-34 36-38 -> T1 error; 14 -> 33; 17-18 -> 26; "
        "26 -> T21 percent; 29 -> 56; 30 -> 29; otherwise -> T22 float"},
    {26, TYPE_FLOAT, "0-1 4-10 13 21 23 27-28 35 39 -> T22 float; 2-3 32-33 -> 26; 29 -> 56; "
        "otherwise -> T1 error"},
    {27, TYPE_FLOAT, "2-3 -> 27; 11-12 14-15 17 19 22 24-25 28 31 34 36-38 -> T1 error; 16 -> 42; "
        "18 20 -> 40; 26 -> T21 percent; 29 -> 56; 30 -> 29; 32-33 -> 26; otherwise -> T22 float"},
    {28, TYPE_FLOAT,
        "2 -> T22 float; 11-13 26 29 31 34 38 -> T1 error; 14-20 24-25 30 32-33 36-37 -> 28; "
        "otherwise -> T23 nan-inf"},
    {29, TYPE_TUPLE,
        "0-1 4-10 13 21 23 28 35 39 -> T24 tuple; 2-3 30 -> 29; otherwise -> T1 error"},
    {30, TYPE_DATE,
        "0-1 4-10 23 28 31 35 39 -> T25 date; 26-27 29 34 36 38 -> T1 error; otherwise -> 30"},
    {31, TYPE_TIME, "2-3 -> 32; otherwise -> T1 error"},
    {32, TYPE_TIME, "0-1 4-10 21 23 28 35 39 -> T28 time; 2-3 13 30 -> 32; otherwise -> T1 error"},
    {33, TYPE_PAIR, "2-3 32-33 -> 34; 29 -> 56; otherwise -> T1 error"},
    {34, TYPE_PAIR, "0-1 4-10 13 21 23 28 35 39 -> T26 pair; 2-3 17-18 30 -> 34; 29 -> 56; "
        "otherwise -> T1 error"},
    {35, TYPE_POINT2D,
        "0 2-3 5 11 17-20 27 30 32-33 37 -> 35; 7 -> T27 point; otherwise -> T1 error"},
    {36, TYPE_MONEY, "2-3 -> 37; otherwise -> T1 error"},
    {37, TYPE_MONEY,
        "0-1 4-11 13 21 23 28 35 39 -> T29 money; 2-3 12 -> 37; 30 -> 38; otherwise -> T1 error"},
    {38, TYPE_MONEY,
        "0-1 4-11 13 21 23 28 35 39 -> T29 money; 2-3 12 -> 38; otherwise -> T1 error"},
    {39, 0, "2-3 18 20 -> 39; 16 -> 41; 29 -> 56; otherwise -> T1 error"},
    {40, TYPE_INTEGER,
        "2-3 18 20 -> 40; 12 14-15 17 19 23-25 30 32-34 36-37 -> 52; 13 -> 53; 16 -> 41; "
        "21 -> T9 path; 26-27 38 -> T1 error; 29 -> 56; 31 -> 37; otherwise -> T14 word"},
    {41, TYPE_WORD,
        "0-1 4-10 22 28 35 39 -> T33 hex; 11 26-27 38 -> T1 error; 13 -> 53; 21 -> T9 path; "
        "29 -> 56; 31 -> 37; otherwise -> 52"},
    {42, TYPE_INTEGER, "0-1 4-10 22-23 28 35 39 -> T33 hex; 21 -> T9 path; 29 -> 56; 31 -> 37; "
        "otherwise -> T1 error"},
    {43, TYPE_TAG, "0-1 4-10 28 35 39 -> T14 word; 12 -> 46; 13 -> 53; 23 -> 43; 24-25 33 -> 52; "
        "38 -> T1 error; otherwise -> 44"},
    {44, TYPE_TAG, "10 -> 45; 12 -> 46; 24 -> T30 tag; 38-39 -> T1 error; otherwise -> 44"},
    {45, TYPE_TAG, "10 -> 44; 38-39 -> T1 error; otherwise -> 45"},
    {46, TYPE_TAG, "12 -> 44; 38-39 -> T1 error; otherwise -> 46"},
    {47, TYPE_WORD,
        "0-1 4-11 22 28 35 39 -> T14 word; 2-3 -> 23; 12 26 34 38 -> T1 error; 21 -> T9 path; "
        "30 -> 49; 31 -> 37; otherwise -> 52"},
    {48, TYPE_WORD, "0-1 4-11 22 28 35 39 -> T14 word; 12 26 31 34 38 -> T1 error; 21 -> T9 path; "
        "otherwise -> 52"},
    {49, TYPE_WORD, "0-1 4-11 22 28 35 39 -> T14 word; 2-3 32-33 -> 50; 13 -> 53; 21 -> T9 path; "
        "26-27 31 38 -> T1 error; 29 -> 56; otherwise -> 52"},
    {50, TYPE_FLOAT, "0-1 4-10 13 21 23 35 39 -> T22 float; 2-3 17-18 32-33 -> 50; 14 -> 33; "
        "26 -> T21 percent; 29 -> 56; otherwise -> T1 error"},
    {51, TYPE_WORD,
        "14-20 24 30 34 36-37 -> 52; 21 -> 13; 23 -> 43; 25 -> 58; 26 -> 54; 32-33 -> 48; "
        "otherwise -> T1 error"},
    {52, TYPE_WORD,
        "0-1 4-11 22-23 28 35 39 -> T14 word; 13 -> 53; 21 -> T9 path; 26-27 38 -> T1 error; "
        "29 -> 56; 31 -> 36; otherwise -> 52"},
    {53, TYPE_SET_WORD, "0-1 4-10 22 28 35 39 -> T14 word; 23 38 -> T1 error; otherwise -> 55"},
    {54, TYPE_WORD, "0-1 4-9 22 28 35 39 -> T14 word; 26 -> 54; otherwise -> T1 error"},
    {55, TYPE_URL, "0-1 4-10 22-23 28 35 39 -> T31 url; 24 34 38 -> T1 error; otherwise -> 55"},
    {56, TYPE_EMAIL, "2-3 14-20 26 30 32-33 36-37 -> 56; 11-13 24-25 27 29 31 34 38 -> T1 error; "
        "otherwise -> T32 email"},
    {57, TYPE_REF, "0-1 4-10 23 28 35 39 -> T35 ref; 11-12 22 24-25 27 29 31 34 38 -> T1 error; "
        "otherwise -> 57"},
    {58, TYPE_WORD,
        "0-1 4-10 13 22 28 35 39 -> T14 word; 11 26-27 29 31 38 -> T1 error; 21 -> T9 path; "
        "otherwise -> 52"},
    {59, TYPE_PATH, "2-3 -> 60; 6 -> T4 (; 7 -> T5 ); 10 -> 2; 11 -> 63; 12-13 -> 61; "
        "14-20 24-25 30 36-37 -> 62; 23 -> 43; 29 -> 57; 31 -> 36; 32-33 -> 64; "
        "otherwise -> T1 error"},
    {60, TYPE_INTEGER,
        "0-1 4-10 13 21 23 28 35 39 -> T16 integer; 2-3 12 -> 60; 14 -> 33; 17-18 -> 26; "
        "26 -> T21 percent; 29 -> 56; 30 -> 24; otherwise -> T1 error"},
    {61, TYPE_WORD, "14-20 23-25 30 32-33 36-37 -> 62; otherwise -> T1 error"},
    {62, TYPE_WORD,
        "0-1 4-10 13 21-22 28 35 39 -> T14 word; 11 26-27 38 -> T1 error; 29 -> 56; 31 -> 36; "
        "otherwise -> 62"},
    {63, TYPE_ISSUE,
        "0-1 5-9 13 21 23-25 27-29 35 38-39 -> T1 error; 4 -> 21; 10 -> 19; otherwise -> 22"},
    {64, TYPE_WORD,
        "2-3 -> 60; 11-12 23 26-27 34 38 -> T1 error; 14-20 24-25 30 36-37 -> 62; 29 -> 56; "
        "31 -> 36; 32-33 -> 64; otherwise -> T14 word"},
};

// Datatype of the terminal state of each token class, in class order.
constexpr u8 kTerminalTypes[kTokenClassCount] = {
    0, TYPE_ERROR, 0, 0, 0, 0,
    0, TYPE_STRING, 0, 0, 0, 0,
    0, TYPE_STRING, TYPE_WORD, TYPE_ISSUE, TYPE_INTEGER, TYPE_REFINEMENT,
    TYPE_CHAR, TYPE_FILE, TYPE_BINARY, TYPE_PERCENT, TYPE_FLOAT, TYPE_FLOAT,
    TYPE_TUPLE, TYPE_DATE, TYPE_PAIR, TYPE_POINT2D, TYPE_TIME, TYPE_MONEY,
    TYPE_TAG, TYPE_URL, TYPE_EMAIL, TYPE_INTEGER, TYPE_STRING, TYPE_REF,
};

// Compile-time failures: calling one of these in a constant evaluation stops the build.
void byte_classified_twice() {}
// Called when some byte from 0 to 255 appears in no ByteRule.
void byte_unclassified() {}
// Called for a class listed twice in one row or numbered 40 or more.
void class_listed_twice() {}
// Called when a row leaves a class unlisted and has no "otherwise".
void class_without_target() {}
// Called when kStateRules[n].state is not n.
void rows_out_of_order() {}
// Called when a rule text lacks a digit where a number is due, or lacks the "->" after its
// classes.
void bad_rule_text() {}

constexpr std::array<u32, 256> build_byte_classes() {
  std::array<u32, 256> t{};
  bool seen[256]{};
  // Rejects a byte that already has a class, then stores its class and flag bit.
  auto put = [&](u8 b, const ByteRule& r) {
    if (seen[b]) byte_classified_twice();
    seen[b] = true;
    t[b] = r.cls | (r.flag ? 1u << r.flag : 0u);
  };
  for (const ByteRule& r : kByteRules) {
    if (r.set) {
      for (const char* p = r.set; *p; ++p) put(static_cast<u8>(*p), r);
    } else {
      for (int b = r.lo; b <= r.hi; ++b) put(static_cast<u8>(b), r);
    }
  }
  // Every byte must have been seen, so the automaton has an entry for each input byte.
  for (bool s : seen) {
    if (!s) byte_unclassified();
  }
  // Derived flags: the token loop counts a token's lines only when it holds an LF, and the
  // word scanner looks for Unicode spaces only in a token with a byte past ASCII.
  t['\n'] |= flag::new_line;
  // Bit 15 goes on every byte from 80h up, whatever its class: 0xC3 ends up as 37 | 1 << 30 | 1 <<
  // 15 = 0x40008025.
  for (int b = 0x80; b <= 0xFF; ++b) t[b] |= flag::non_ascii;
  return t;
}

// A reader of one row's rule text.
struct RuleText {
  // Cursor into the rule text; the text ends at its NUL, and at(0) tests for that end.
  const char* p;

  // Only spaces are skipped between items.
  constexpr void skip_blanks() {
    while (*p == ' ') ++p;
  }
  // Peeks at the next non-space byte without consuming it.
  constexpr bool at(char c) {
    skip_blanks();
    return *p == c;
  }
  // Reads a decimal number after any spaces; a missing digit is a rule-text error.
  constexpr int number() {
    skip_blanks();
    if (*p < '0' || *p > '9') bad_rule_text();
    int n = 0;
    while (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
    return n;
  }
  // Consumes w only on a full match. On a mismatch p stays just after the skipped spaces, so a
  // caller can try something else. It matches a prefix, so "T" matches the start of "T13".
  constexpr bool word(const char* w) {
    skip_blanks();
    int i = 0;
    while (w[i] && p[i] == w[i]) ++i;
    if (w[i]) return false;
    p += i;
    return true;
  }
  // "n" a scanning state, "Tn name" the terminal state of token class n.
  constexpr u8 target() {
    const bool terminal = word("T");
    const int n = number();
    while (*p && *p != ';') ++p;  // the token's name
    // "T13" gives 66 + 13 = 79; a plain "2" gives state 2.
    return static_cast<u8>(terminal ? kTerminalBase + n : n);
  }
};

constexpr std::array<u8, kStateCount * kClassCount> build_transitions() {
  std::array<u8, kStateCount * kClassCount> t{};
  for (int state = 0; state < kStateCount; ++state) {
    const StateRule& row = kStateRules[state];
    // Rows must be in state order, so kStateRules[state] is that state's row.
    if (row.state != state) rows_out_of_order();
    // listed marks the classes that already have a target in this row; otherwise stays -1 until an
    // "otherwise" rule appears.
    bool listed[kClassCount]{};
    int otherwise = -1;
    RuleText text{row.rules};
    // One rule per pass, until the row's NUL.
    while (!text.at(0)) {
      int classes[kClassCount]{};
      int count = 0;
      const bool fallback = text.word("otherwise");
      // Class numbers are read until the "-" that begins "->"; an "otherwise" rule has none.
      while (!fallback && !text.at('-')) {
        const int lo = text.number();
        int hi = lo;
        // A "-" not followed by ">" makes a range: "2-3" yields classes 2 and 3, and "0-1 35"
        // yields 0, 1 and 35.
        if (text.at('-') && text.p[1] != '>') {
          ++text.p;
          hi = text.number();
        }
        for (int c = lo; c <= hi; ++c) classes[count++] = c;
      }
      if (!text.word("->")) bad_rule_text();
      const u8 target = text.target();
      if (fallback) otherwise = target;
      for (int i = 0; i < count; ++i) {
        // Any class named twice in the row, or out of range, stops the build.
        if (classes[i] >= kClassCount || listed[classes[i]]) class_listed_twice();
        listed[classes[i]] = true;
        t[state * kClassCount + classes[i]] = target;
      }
      // The last rule of a row has no ";" after it.
      if (text.at(';')) ++text.p;
    }
    // Classes that no rule named take the otherwise target; a row without one must name all 40.
    for (int c = 0; c < kClassCount; ++c) {
      if (listed[c]) continue;
      if (otherwise < 0) class_without_target();
      t[state * kClassCount + c] = static_cast<u8>(otherwise);
    }
  }
  return t;
}

// Composes the two tables: the entry for state s and byte b, at s * 256 + b, is the row entry for
// b's class.
constexpr std::array<u8, kByteTransitionCount> build_byte_transitions(
    const std::array<u32, 256>& classes, const std::array<u8, kStateCount * kClassCount>& rows) {
  std::array<u8, kByteTransitionCount> t{};
  for (int state = 0; state < kStateCount; ++state) {
    for (int b = 0; b < 256; ++b) {
      // The u8 cast keeps bits 0-7, the class, and drops the flag bits: for state 0 and "e" it
      // reads rows[0 * 40 + 17].
      t[state * 256 + b] = rows[state * kClassCount + static_cast<u8>(classes[b])];
    }
  }
  return t;
}

// Scanning states take their row's datatype; state 65 is never produced and has none.
constexpr std::array<u8, kTerminalBase + kTokenClassCount> build_state_types() {
  // Zero-filled, so state 65, which neither loop below fills, keeps type 0.
  std::array<u8, kTerminalBase + kTokenClassCount> t{};
  for (int state = 0; state < kStateCount; ++state) t[state] = kStateRules[state].type;
  // The terminal state of class c sits at 66 + c, so class 13 takes the entry at 79.
  for (int c = 0; c < kTokenClassCount; ++c) t[kTerminalBase + c] = kTerminalTypes[c];
  return t;
}

}  // namespace

// constinit requires constant initialization, so any failure call reached while building makes the
// program ill-formed.
constinit const std::array<u32, 256> byte_classes = build_byte_classes();
constinit const std::array<u8, kStateCount * kClassCount> transitions = build_transitions();
// The builders are called again rather than reading byte_classes and transitions: those are const
// but not constexpr arrays, which a constant expression cannot read.
constinit const std::array<u8, kByteTransitionCount> byte_transitions =
    build_byte_transitions(build_byte_classes(), build_transitions());
constinit const std::array<u8, kTerminalBase + kTokenClassCount> state_types =
    build_state_types();

}  // namespace zel::lexer
