// now: the current date and time in the local zone (or UTC with /utc), or one field of it.
// At most one field refinement may be given; /precise adds sub-second precision and may go with
// /time (and alone), /utc goes with everything.
#include "datatypes/calendar.h"
#include "datatypes/date.h"
#include "evaluator/host_native_support.h"
#include "evaluator/host_natives.h"

namespace zel::natives {

namespace {

using namespace host_natives;

// Refinement positions, in spec order.
enum Refinement : i32 { kYear, kMonth, kDay, kTime, kZone, kDate, kWeekday, kYearday, kPrecise,
                        kUtc };

// The date field each field refinement answers (date.h's field indexes).
struct FieldOf {
  Refinement refinement;
  i32 field;
};
constexpr FieldOf kFields[] = {{kYear, 2}, {kMonth, 3}, {kDay, 4},      {kZone, 5},
                               {kTime, 6}, {kWeekday, 10}, {kYearday, 11}};

// More than one of the nine refinements before /utc is refused, /time with /precise excepted.
// (Letting any other refinement ride along with that pair would leave the answer undefined.)
void check_refinements(const i32* refinements) {
  i32 count = 0;
  for (i32 r = kYear; r <= kPrecise; ++r) count += used(refinements, r) ? 1 : 0;
  if (used(refinements, kTime) && used(refinements, kPrecise)) --count;
  if (count > 1) fire(ErrorCategory::script, script_error::bad_refines);
}

}  // namespace

void now_star(bool, const i32* refinements) {
  check_refinements(refinements);
  Cell now{};
  date::make_now(now, used(refinements, kUtc), used(refinements, kPrecise));
  if (used(refinements, kDate)) {
    const date::Date d = date::read(now);
    date::write(now, date::Date{d.packed & ~(date::kHasTime | date::kZoneMask), 0.0});
    stack::set_last(&now);
    return;
  }
  for (const FieldOf& f : kFields) {
    if (!used(refinements, f.refinement)) continue;
    stack::set_last(date::get_field(&now, f.field));
    return;
  }
  stack::set_last(&now);
}

}  // namespace zel::natives
