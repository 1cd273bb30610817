// A runtime booted as `zel` boots it (boot library and `system` included), in a fresh APPDATA,
// with a helper that evaluates Zel source and answers the mold of its value.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "datatypes/action_entries.h"
#include "datatypes/string_utf8.h"
#include "evaluator/interpreter.h"
#include "runtime/collector.h"
#include "runtime/process_record.h"
#include "runtime/stack.h"
#include "startup/boot_load.h"
#include "startup/runtime_init.h"
#include "startup/start.h"

namespace zel::test {

class Booted : public ::testing::Test {
 protected:
  // The program's arguments for the boot; a fixture that needs others gives its own.
  virtual std::vector<std::string> arguments() const { return {"zel"}; }

  void SetUp() override {
    char pattern[] = "/tmp/zel-booted-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    const char* old = getenv("APPDATA");
    had_appdata_ = old != nullptr;
    if (old) old_appdata_ = old;
    setenv("APPDATA", home_.c_str(), 1);
    // The process record keeps pointers into these, so they outlive the test.
    static std::vector<std::string> args;
    static std::vector<char*> argv;
    args = arguments();
    argv.clear();
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    runtime::get_cmdline_args(static_cast<int>(args.size()), argv.data());
    startup::boot();
  }
  // Undoes the boot, so that the fixtures that follow in the same process start from nothing
  // the boot recorded.
  void TearDown() override {
    runtime::end();
    if (had_appdata_) {
      setenv("APPDATA", old_appdata_.c_str(), 1);
    } else {
      unsetenv("APPDATA");
    }
    rmdir((home_ + "/.zel").c_str());
    rmdir(home_.c_str());
  }

  // Evaluates the source; answers its value.
  static Cell eval(const char* source) {
    const std::string text(source);
    Cell* block = boot_load::push_text(reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<unsigned>(text.size()));
    const Cell word{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&word);
    interpreter::eval_block(block, true);
    const Cell value = *stack::arguments();
    stack::unwind();
    stack::pop(1);
    return value;
  }

  static std::string mold(const Cell& value) {
    const Cell word{TYPE_WORD, 0, 0, 0};
    stack::mark_native(&word);
    stack::push(&value);
    actions::mold_star(-1, -1, -1, -1);
    const std::string molded = string_utf8::of(stack::arguments());
    stack::unwind();
    return molded;
  }

  static std::string eval_mold(const char* source) { return mold(eval(source)); }

  std::string home_;

 private:
  std::string old_appdata_;
  bool had_appdata_ = false;
};

}  // namespace zel::test
