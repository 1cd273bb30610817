// The hand-over from start-up to the console (console_launch.h).
#include "startup/console_launch.h"

#include <string_view>

#include "runtime/fire.h"
#include "runtime/stack.h"
#include "startup/boot_load.h"
#include "startup/start.h"

namespace zel::startup {

namespace {

// The source text of the launch call, parsed like any other source text.
constexpr std::string_view kLaunch = "cli-console-ctx/launch";

}  // namespace

int hand_over() {
  try {
    Cell* code = boot_load::push_text(reinterpret_cast<const unsigned char*>(kLaunch.data()),
                                      static_cast<unsigned>(kLaunch.size()));
    boot_load::eval_top(code, "launch");
    stack::pop(1);
    return 0;
  } catch (const FiredError& e) {
    boot_load::print_error(e);
    return kStatusUncaught;
  }
}

}  // namespace zel::startup
