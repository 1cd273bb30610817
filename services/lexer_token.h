// What a token's recognition hands to its loader, and the tables through which value loaders
// and level builders plug into the lexer.
//
// The lexer recognises every token fully (extent, flags, kind, and every field of the value it
// spells, checked) before any value is built. A loader only builds: it receives the token and
// its `Scanned` record and appends one cell through `lexer::new_cell`. A class without a loader
// is still recognised and checked; it just yields no cell.
#pragma once
#include "runtime/cell.h"

namespace zel::lexer {

struct LexerState;

struct Token {
  u8 cls;          // TokenClass
  const u8* start;
  const u8* end;   // the byte that ended the token (not part of it)
  u32 flags;       // token flag word (lexer_tables.h `flag`)
};

// Text content of string-like tokens.
struct TextContent {
  const u8* start;     // content without delimiters or marks
  const u8* end;
  u8 unit;             // 1, 2 or 4 bytes per character needed
  u32 length;          // code points the content decodes to
  bool escapes;        // carets are escapes (else plain characters)
  bool percent_coded;  // "%xx" sequences are to be decoded (unquoted files, urls)
};

struct DateFields {
  i32 year, month, day;
  double time;  // seconds of the day
  i32 zone_hours, zone_minutes;  // hours carry the zone's sign when not zero
  bool zone_negative;            // west of UTC ("-00:30" too)
  bool has_time;
  bool has_zone;
};

struct MoneyFields {
  bool negative;
  const u8* currency;  // 3 letters, or null
  const u8* int_start;  // integer digit run (apostrophes included)
  const u8* int_end;
  const u8* frac_start;  // fraction digits, or null
  const u8* frac_end;
};

// Values that construction literals spell.
enum class Construct : u8 { logic_false, logic_true, none, unset, datatype };

struct Scanned {
  i32 kind = -1;  // the value's TypeId
  TextContent text{};
  i32 integer = 0;    // integer, hex integer, char code point
  double number = 0;  // float, percent, time in seconds, integer overflowing to float
  u8 parts[12]{};     // tuple parts
  u8 part_count = 0;
  i32 pair[2]{};
  float coords[3]{};  // point components
  u8 dims = 0;
  DateFields date{};
  MoneyFields money{};
  u8 base = 0;              // binary base
  u32 byte_count = 0;       // binary decoded size
  Construct construct{};
  u8 construct_type = 0;    // the datatype named by a construction literal
};

// A value loader: builds the token's value in a new cell (`lexer::new_cell`).
using Loader = void (*)(LexerState& state, const Token& token, const Scanned& scanned);

// A level builder: turns the `count` cells of a closed level into one value of `type` (block!,
// paren!, map!, path!, lit-path!, get-path!, set-path!) written into `target`, which lies just
// before them in the cell buffer.
using LevelBuilder = void (*)(Cell* target, const Cell* cells, u32 count, u8 type);

// Registration, once at start-up: the lexer installs its own loaders and level builder when its
// tables are first used, a datatype's initialisation may install the loader of its literals
// (float!, percent!, time!), and tests may swap entries.
void set_loader(u8 token_class, Loader loader);
Loader loader_of(u8 token_class);
LevelBuilder level_builder();

}  // namespace zel::lexer
