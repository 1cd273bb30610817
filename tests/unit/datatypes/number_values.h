// Cells and calls for the float-layout and date tests: float!, percent!, time! and date! values
// built from numbers, the well-known words that name their fields, and the binary and round
// actions run inside a frame.
#pragma once
#include <string>

#include "datatypes/calendar.h"
#include "datatypes/float.h"
#include "runtime/well_known_words.h"
#include "word_fixture.h"

namespace zel::test {

// Texts are loaded through the lexer, whose word loader needs the global context.
class Numbers : public Words {
 protected:
  void SetUp() override {
    Words::SetUp();
    float_::pretty_print_q = true;
  }
  void TearDown() override {
    float_::pretty_print_q = true;
    Words::TearDown();
  }
};

inline Cell number(double v, u32 type) {
  Cell c{type, 0, 0, 0};
  float_::set(&c, v);
  return c;
}
inline Cell flt(double v) { return number(v, TYPE_FLOAT); }
inline Cell pct(double v) { return number(v, TYPE_PERCENT); }
inline Cell tim(double v) { return number(v, TYPE_TIME); }

// A date from its local fields and zone (hours and minutes, west negative).
inline Cell dat(i32 year, i32 month, i32 day, double local = -1, i32 zone_hours = 0,
                i32 zone_minutes = 0, bool west = false) {
  Cell c{TYPE_DATE, 0, 0, 0};
  const bool timed = local >= 0;
  date::make_at_fields(c, year, month, day, timed ? local : 0, west, zone_hours, zone_minutes,
                       timed);
  return c;
}

inline double num(const Cell& c) { return float_::get(&c); }

using Entry = Cell* (*)();
inline Cell math(Entry entry, Cell left, Cell right) {
  return call({left, right}, [entry] { entry(); });
}

// round with the named refinement ("" for none); a present scale is /to.
inline Cell round_by(Cell value, const std::string& flag, const Cell* scale = nullptr) {
  auto on = [&](const char* name) { return flag == name ? 0 : -1; };
  if (scale == nullptr) {
    return call({value}, [&] {
      actions::round_star(-1, on("even"), on("down"), on("half-down"), on("floor"),
                          on("ceiling"), on("half-ceiling"));
    });
  }
  return call({value, *scale}, [&] {
    actions::round_star(1, on("even"), on("down"), on("half-down"), on("floor"), on("ceiling"),
                        on("half-ceiling"));
  });
}

inline Cell convert(u32 type, Cell spec, bool make = false) {
  return call({type_value(type), spec}, [make] {
    if (make) actions::make_star();
    else actions::to_star();
  });
}

}  // namespace zel::test
