// The value loaders of the token classes whose makers exist: each builds its value in a new
// cell of the run from what the scanner recognised. The other classes get their loaders from
// the datatypes that own their values (lexer_token.h, `set_loader`).
#include "datatypes/calendar.h"
#include "services/lexer_internal.h"

namespace zel::lexer {

namespace {

void load_date(LexerState& s, const Token& t, const Scanned& v) {
  const DateFields& d = v.date;
  const u32 index = s.tail;
  Cell* cell = new_cell(s);
  const date::Status status = date::make_at_fields(*cell, d.year, d.month, d.day, d.time,
                                                   d.zone_negative, d.zone_hours, d.zone_minutes,
                                                   d.has_time);
  if (status != date::Status::ok) {
    drop_cells(s, index);
    invalid(s, t, TYPE_DATE);
  }
}

}  // namespace

void register_loaders(Loader* table) { table[T_DATE] = load_date; }

}  // namespace zel::lexer
