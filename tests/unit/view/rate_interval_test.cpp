// A face's rate as a timer interval: integers, times, none, and the values refused.
#include <gtest/gtest.h>

#include "runtime/fire.h"
#include "tests/unit/booted_fixture.h"
#include "view/backends/terminal/widget_timers.h"

namespace zel::gui {
namespace {

class RateInterval : public test::Booted {};

// Intervals are in milliseconds: rate 4 gives 1000/4 = 250, 3 gives 333 after truncation, 2000
// truncates to 0, half a second gives 500, and none gives -1.
TEST_F(RateInterval, Cases) {
  const struct {
    const char* rate;
    i32 interval;
  } cases[] = {{"4", 250}, {"3", 333}, {"2000", 0}, {"0:0:0.5", 500}, {"none", -1}};
  for (const auto& c : cases) EXPECT_EQ(rate_interval(eval(c.rate)), c.interval) << c.rate;
  // Each refused value must raise the script error invalid_facet_type; any other outcome,
  // including a different error, leaves raised false.
  for (const char* refused : {"0", "-1", "0:0:0", "1.5", "\"fast\"", "1000000:0:0"}) {
    const Cell rate = eval(refused);
    bool raised = false;
    try {
      rate_interval(rate);
    } catch (const FiredError& e) {
      raised = e.category == ErrorCategory::script && e.id == script_error::invalid_facet_type;
    }
    EXPECT_TRUE(raised) << refused;
  }
}

}  // namespace
}  // namespace zel::gui
