// The value loaders of the integer, pair, point, tuple, binary, money and date tokens, and the
// registration of every loader group with the lexer's loader table. Each builds its value in a
// new cell of the run from what the scanner recognised and checked. The float, percent and time
// loaders are installed by their datatypes' initialisation.
#include "datatypes/binary.h"
#include "datatypes/calendar.h"
#include "datatypes/float.h"
#include "datatypes/money.h"
#include "datatypes/money_currencies.h"
#include "datatypes/pair.h"
#include "datatypes/point.h"
#include "datatypes/tuple.h"
#include "runtime/memory.h"
#include "services/lexer_binary.h"
#include "services/lexer_load.h"

namespace zel::lexer {

namespace {

// Replaces the cell's type and payload, keeping its new-line flag.
void keep_new_line(Cell* cell, u32 new_line) {
  cell->header = (cell->header & ~kNewLineFlag) | new_line;
}

void load_integer(LexerState& s, const Token&, const Scanned& v) {
  Cell* cell = new_cell(s);
  const u32 new_line = cell->header & kNewLineFlag;
  if (v.kind == TYPE_FLOAT) {
    float_::make_at(cell, v.number);
  } else {
    *cell = Cell{TYPE_INTEGER, 0, static_cast<u32>(v.integer), 0};
  }
  keep_new_line(cell, new_line);
}

void load_pair(LexerState& s, const Token&, const Scanned& v) {
  pair::make_at(new_cell(s), v.pair[0], v.pair[1]);
}

void load_point(LexerState& s, const Token&, const Scanned& v) {
  Cell* cell = new_cell(s);  // new-line flag of the "(" (the scanner set the count)
  if (v.dims == 3) {
    point3D::make_at(cell, v.coords[0], v.coords[1], v.coords[2]);
  } else {
    point2D::make_at(cell, v.coords[0], v.coords[1]);
  }
}

void load_tuple(LexerState& s, const Token&, const Scanned& v) {
  Cell* cell = new_cell(s);
  cell->header |= TYPE_TUPLE | (static_cast<u32>(v.part_count) << tuple::kLengthShift);
  for (int i = 0; i < v.part_count; ++i) tuple::set_byte(cell, i, v.parts[i]);
}

void load_money(LexerState& s, const Token& t, const Scanned& v) {
  const MoneyFields& m = v.money;
  const i32 currency =
      m.currency ? money::find_currency_text(reinterpret_cast<const char*>(m.currency), 3) : 0;
  Cell amount{};
  const auto text = [](const u8* p) { return reinterpret_cast<const char*>(p); };
  const money::Status status =
      currency < 0 ? money::Status::bad_text
                   : money::from_string(amount, m.negative, text(m.int_start),
                                        m.frac_start ? text(m.int_end) : nullptr,
                                        text(m.frac_start ? m.frac_end : m.int_end));
  if (status != money::Status::ok) invalid(s, t, TYPE_MONEY);
  money::set_currency(amount, static_cast<u8>(currency));
  Cell* cell = new_cell(s);
  const u32 new_line = cell->header & kNewLineFlag;
  *cell = amount;
  keep_new_line(cell, new_line);
}

void load_binary(LexerState& s, const Token&, const Scanned& v) {
  Cell* cell = new_cell(s);
  const u32 new_line = cell->header & kNewLineFlag;
  const TextContent& text = v.text;
  binary::make_at(cell, static_cast<i32>(binary_capacity(v.base, text.length)));
  SeriesBuffer* buffer = memory::series_of(cell->data2);
  const BinaryDecode d = decode_base(v.base, text.start, text.end, arena::at(buffer->offset));
  buffer->tail = buffer->offset + d.count;
  keep_new_line(cell, new_line);
}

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

void register_number_loaders(Loader* table) {
  table[T_INTEGER] = load_integer;
  table[T_HEX] = load_integer;
  table[T_PAIR] = load_pair;
  table[T_POINT] = load_point;
  table[T_TUPLE] = load_tuple;
  table[T_MONEY] = load_money;
  table[T_BINARY] = load_binary;
  table[T_DATE] = load_date;
}

}  // namespace

void register_loaders(Loader* table) {
  register_text_loaders(table);
  register_word_loaders(table);
  register_number_loaders(table);
}

}  // namespace zel::lexer
