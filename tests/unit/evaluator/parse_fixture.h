// PARSE tests: the word fixture plus the parse stacks, a small reader that turns rule text into
// values on the evaluation stack, and a runner that calls the `parse` native.
//
// Reader syntax: [ ] blocks, ( ) parens, "text" strings, #"c" chars, <tag>, #{hex} binaries,
// integers, 'lit-word, :get-word, set-word:, a/b paths, type names ending in "!" (datatype!
// values), /refinements, and any other name as a word bound in the global context.
#pragma once
#include <cctype>
#include <string>

#include "eval_fixture.h"
#include "datatypes/binary.h"
#include "datatypes/bitset.h"
#include "datatypes/constants.h"
#include "evaluator/parse.h"
#include "evaluator/parse_stacks.h"
#include "services/lexer.h"

namespace zel::test {

// The parse stacks without the evaluator (rules without parens).
class ParseCore : public Words {
 protected:
  void SetUp() override {
    Words::SetUp();
    parse::init();
    lexer::init();
  }
  void TearDown() override {
    parse::release();
    collector::set_root(collector::Root::lexer_states, nullptr);
    Words::TearDown();
  }
};

class Parse : public Eval {
 protected:
  void SetUp() override {
    Eval::SetUp();
    parse::init();
    lexer::init();
    const auto n = [](const char* t, u32 type = TYPE_WORD) { return eval_harness::name(t, type); };
    eval_harness::define(
        "parse", TYPE_NATIVE, 40,
        eval_harness::block_of({n("input"), n("rules"), n("case", TYPE_REFINEMENT),
                                n("part", TYPE_REFINEMENT), n("length"),
                                n("trace", TYPE_REFINEMENT), n("callback")}));
    define_value("true", logic(true));
    define_value("false", logic(false));
  }
  void TearDown() override {
    parse::release();
    collector::set_root(collector::Root::lexer_states, nullptr);
    Eval::TearDown();
  }
  static void define_value(const char* name, const Cell& value) {
    eval_harness::set_global(name, value);
  }
};

class RuleReader {
 public:
  explicit RuleReader(const std::string& text) : s_(text) {}

  // A block of every value in the text, on the evaluation stack.
  Cell* read_block() {
    Cell* b = block::push_only_star(8);
    while (true) {
      skip_space();
      if (at_ >= s_.size() || s_[at_] == ']' || s_[at_] == ')') break;
      const Cell v = read_value();
      block::append_cell(b, &v);
      stack::pop(1);
    }
    return b;
  }

 private:
  void skip_space() {
    while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
  }

  // Reads one value and leaves it on the stack top.
  Cell read_value() {
    const char c = s_[at_];
    if (c == '[' || c == '(') {
      ++at_;
      Cell* b = read_block();
      ++at_;
      if (c == '(') cell::set_type(b, TYPE_PAREN);
      return *b;
    }
    if (c == '"') return *str(delimited('"'));
    if (c == '<') {
      Cell* t = str(delimited('>'));
      cell::set_type(t, TYPE_TAG);
      return *t;
    }
    if (c == '#' && s_[at_ + 1] == '"') {
      ++at_;
      const std::string one = delimited('"');
      Cell ch = character(static_cast<u8>(one[0]));
      return *stack::push(&ch);
    }
    if (c == '#' && s_[at_ + 1] == '{') {
      ++at_;
      const std::string hex = delimited('}');
      std::string bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      }
      return *binary::load(reinterpret_cast<const u8*>(bytes.data()),
                           static_cast<i32>(bytes.size()));
    }
    std::string name;
    while (at_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[at_])) &&
           s_[at_] != ']' && s_[at_] != ')' && s_[at_] != '[' && s_[at_] != '(') {
      name += s_[at_++];
    }
    Cell v = atom(name);
    return *stack::push(&v);
  }

  std::string delimited(char close) {
    ++at_;
    std::string out;
    while (s_[at_] != close) out += s_[at_++];
    ++at_;
    return out;
  }

  static Cell atom(const std::string& name) {
    if (std::isdigit(static_cast<unsigned char>(name[0])) ||
        (name[0] == '-' && name.size() > 1)) {
      return integer(std::stoi(name));
    }
    if (name.back() == '!') return type_value(type_named(name));
    if (name[0] == '/') return global(name.substr(1).c_str(), TYPE_REFINEMENT);
    if (name.find('/') != std::string::npos) {
      Cell* p = block::push_only_star(2);
      const size_t slash = name.find('/');
      const Cell a = global(name.substr(0, slash).c_str());
      const Cell b = global(name.substr(slash + 1).c_str());
      block::append_cell(p, &a);
      block::append_cell(p, &b);
      cell::set_type(p, TYPE_PATH);
      const Cell path = *p;
      stack::pop(1);
      return path;
    }
    if (name[0] == '\'') return global(name.substr(1).c_str(), TYPE_LIT_WORD);
    if (name[0] == ':') return global(name.substr(1).c_str(), TYPE_GET_WORD);
    if (name.back() == ':') return global(name.substr(0, name.size() - 1).c_str(), TYPE_SET_WORD);
    return global(name.c_str());
  }

  static u32 type_named(const std::string& name) {
    if (name == "integer!") return TYPE_INTEGER;
    if (name == "string!") return TYPE_STRING;
    if (name == "word!") return TYPE_WORD;
    if (name == "block!") return TYPE_BLOCK;
    if (name == "char!") return TYPE_CHAR;
    if (name == "tag!") return TYPE_TAG;
    return TYPE_NONE;
  }

  std::string s_;
  size_t at_ = 0;
};

// The rules text as a block on the stack.
inline Cell* rules(const std::string& text) { return RuleReader(text).read_block(); }

// Calls the `parse` native on the input with the rules; `part` is the /part value when given.
inline Cell run_parse(const Cell& input, const std::string& rule_text, bool case_ = false,
                      const Cell* part = nullptr) {
  const Cell r = *rules(rule_text);
  const Cell name{TYPE_WORD, 0, 0, 0};
  stack::mark_native(&name);
  stack::push(&input);
  stack::push(&r);
  if (part) stack::push(part);
  Cell result{};
  try {
    result = *natives::parse_star(true, case_ ? 0 : -1, part ? 2 : -1, -1);
  } catch (...) {
    stack::unwind();
    throw;
  }
  stack::unwind();
  return result;
}

inline bool parses(const Cell& input, const std::string& rule_text, bool case_ = false) {
  Cell r{};
  try {
    r = run_parse(input, rule_text, case_);
  } catch (const FiredError& e) {
    ADD_FAILURE() << "[" << rule_text << "] raised " << static_cast<int>(e.category) << "/" << e.id;
    return false;
  }
  EXPECT_EQ(type_of(&r), TYPE_LOGIC);
  return r.data1 == 1;
}

// Sets a global word to a value.
inline void define(const char* name, const Cell& value) {
  const Cell* kept = stack::push(&value);  // the value stays reachable while the word is made
  eval_harness::set_global(name, *kept);
}

// Evaluates the code text (read like rules); answers the result.
inline Cell run_code(const std::string& code_text) { return eval_harness::eval(rules(code_text)); }

// The first line of the report of the error the code raises ("" when it raises none).
inline std::string error_line(const std::string& code_text) {
  const Cell r = run_code("try [" + code_text + "]");
  if (type_of(&r) != TYPE_ERROR) return "";
  const std::string report = form(r);
  return report.substr(0, report.find('\n'));
}

// The value of a global word.
inline Cell value_of(const char* name) {
  const Cell w = global(name);
  return *context::get_address(&w);
}

// A bitset of the characters of the text (on the stack; pass it on before anything allocates).
inline Cell charset(const std::string& chars) {
  Cell proto = type_value(TYPE_BITSET);
  Cell spec = *str(chars);
  return *stack::push(bitset::make(&proto, &spec, TYPE_BITSET));
}

}  // namespace zel::test
