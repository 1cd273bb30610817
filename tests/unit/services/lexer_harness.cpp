// Recording loaders and level builder for the lexer tests (lexer_harness.h).
#include "lexer_harness.h"

#include <cstdio>

#include "datatypes/core_types.h"
#include "services/lexer_probe.h"
#include "services/lexer_tables.h"

namespace zel::lexer::test {

namespace {

// A function-local static shared by every RecordingLoaders for the life of the process. A recorded
// cell's data1 is an index into this vector.
std::vector<std::string>& renderings() {
  static std::vector<std::string> r;
  return r;
}

// Every type id's name, registered yet or not, for the renderings.
constexpr const char* kTypeNames[TYPE_COUNT] = {
    "",          "datatype",  "unset",    "none",    "logic",    "block",   "paren",
    "string",    "file",      "url",      "char",    "integer",  "float",   "symbol",
    "context",   "word",      "set-word", "lit-word", "get-word", "refinement", "issue",
    "native",    "action",    "op",       "function", "path",    "lit-path", "set-path",
    "get-path",  "routine",   "bitset",   "triple",  "object",   "typeset", "error",
    "vector",    "hash",      "pair",     "percent", "tuple",    "map",     "binary",
    "series",    "time",      "tag",      "email",   "handle",   "date",    "port",
    "money",     "ref",       "point2D",  "point3D", "image",    "event"};

// Every name gets a "!" suffix, so 11 gives "integer!". Ids of 0, negative ids and ids from
// TYPE_COUNT up render as "?!".
std::string type_name(i32 type) {
  return std::string(type > 0 && type < TYPE_COUNT ? kTypeNames[type] : "?") + "!";
}

// Copies the bytes from start to end. A unit other than 1 is appended, so 2-byte text "x" renders
// as "x/u2".
std::string text_of(const TextContent& t) {
  std::string s(reinterpret_cast<const char*>(t.start), static_cast<size_t>(t.end - t.start));
  if (t.unit != 1) s += "/u" + std::to_string(t.unit);
  return s;
}

void append(std::string& s, const char* separator, const std::string& part) {
  s += separator;
  s += part;
}

// %.17g prints enough significant digits to round-trip a double. That is why 1.5% renders as
// 0.014999999999999999 in the load tests.
std::string number(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// Chooses the format by the token's class, not by the scanned kind. For integer and hex tokens the
// kind decides, because a decimal value too large for 32 bits comes back as a float, as
// "2147483648" does.
std::string body(const Token& token, const Scanned& v) {
  switch (token.cls) {
    case T_INTEGER: case T_HEX:
      return v.kind == TYPE_FLOAT ? number(v.number) : std::to_string(v.integer);
    case T_FLOAT: case T_NAN_INF: case T_PERCENT: case T_TIME:
      return number(v.number);
    case T_CHAR: return std::to_string(v.integer);
    case T_TUPLE: {
      std::string s;
      // Parts are joined with "." and no leading separator, so parts 1, 2, 3 give "1.2.3".
      for (int i = 0; i < v.part_count; ++i) append(s, i ? "." : "", std::to_string(v.parts[i]));
      return s;
    }
    case T_PAIR: return std::to_string(v.pair[0]) + "x" + std::to_string(v.pair[1]);
    case T_POINT: {
      std::string s;
      for (int i = 0; i < v.dims; ++i) append(s, i ? "," : "", number(v.coords[i]));
      return s;
    }
    case T_DATE: {
      const DateFields& d = v.date;
      std::string s = std::to_string(d.year);
      append(s, "-", std::to_string(d.month));
      append(s, "-", std::to_string(d.day));
      // The time is in seconds, so 10:30 appears as "/37800".
      if (d.has_time) append(s, "/", number(d.time));
      if (d.has_zone) {
        // The zone renders as "z" hours ":" minutes, so +5:30 gives "z5:30" and -0130 gives
        // "z-1:30".
        append(s, "z", std::to_string(d.zone_hours));
        append(s, ":", std::to_string(d.zone_minutes));
      }
      return s;
    }
    case T_MONEY: {
      const MoneyFields& m = v.money;
      std::string s = m.negative ? "-" : "";
      // The currency is read as exactly 3 bytes. Without a currency only the sign stays before the
      // "/", so "-$0.5" renders as "-/0/5".
      if (m.currency) s += std::string(reinterpret_cast<const char*>(m.currency), 3);
      append(s, "/", std::string(reinterpret_cast<const char*>(m.int_start),
                                 static_cast<size_t>(m.int_end - m.int_start)));
      if (m.frac_start) {
        append(s, "/", std::string(reinterpret_cast<const char*>(m.frac_start),
                                   static_cast<size_t>(m.frac_end - m.frac_start)));
      }
      return s;
    }
    case T_BINARY: {
      // Renders the base, then the decoded byte count, so "#{0A 0b}" gives "16:2".
      std::string s = std::to_string(v.base);
      append(s, ":", std::to_string(v.byte_count));
      return s;
    }
    case T_CONSTRUCT:
      switch (v.construct) {
        case Construct::logic_true: return "true";
        case Construct::logic_false: return "false";
        case Construct::none: return "none";
        case Construct::unset: return "unset";
        case Construct::datatype: return type_name(v.construct_type);
      }
      // Covers any construct value the switch does not list.
      return "?";
    default:
      // Every other class (words, strings, files, tags and so on) renders its raw text span.
      return text_of(v.text);
  }
}

// Replaces the real loaders: it appends a cell with new_cell and ORs the scanned type into the
// header, which keeps any bits new_cell set. Instead of building a value, it stores in data1 the
// index of the rendering it pushes.
void record(LexerState& s, const Token& token, const Scanned& scanned) {
  Cell* c = new_cell(s);
  c->header |= static_cast<u32>(scanned.kind);
  c->data1 = static_cast<u32>(renderings().size());
  renderings().push_back(type_name(scanned.kind) + ":" + body(token, scanned));
}

// Replaces the real level builder: it renders the count child cells into "type![...]" with single
// spaces. It keeps only the target's new-line flag, sets the type in the rest of the header, and
// stores the index of the new rendering.
void build_level(Cell* target, const Cell* cells, u32 count, u8 type) {
  std::string s = type_name(type) + "[";
  for (u32 i = 0; i < count; ++i) append(s, i ? " " : "", RecordingLoaders::render(cells[i]));
  s += "]";
  target->header = (target->header & kNewLineFlag) | type;
  target->data1 = static_cast<u32>(renderings().size());
  renderings().push_back(s);
}

}  // namespace

namespace {
// Shared by all instances: the constructor fills these and the destructor writes them back.
Loader saved_loaders[kTokenClassCount];  // the loaders installed before the recording ones
LevelBuilder saved_builder = nullptr;
}  // namespace

RecordingLoaders::RecordingLoaders() {
  // The lexer is initialised before the current loaders and builder are read and saved.
  init();
  datatypes::register_core_types();  // type names for construction literals and renderings
  saved_builder = level_builder();
  for (u8 cls = 0; cls < kTokenClassCount; ++cls) saved_loaders[cls] = loader_of(cls);
  // Classes below T_BRACE_CLOSE, and the path, comment, comma and map-open classes, keep their own
  // loaders. Paths and maps still appear in renderings because the level builder records them.
  for (u8 cls = T_BRACE_CLOSE; cls < kTokenClassCount; ++cls) {
    if (cls != T_PATH && cls != T_COMMENT && cls != T_COMMA && cls != T_MAP_OPEN) {
      set_loader(cls, record);
    }
  }
  probe::set_level_builder(build_level);
}

RecordingLoaders::~RecordingLoaders() {
  // Restores every class, not only those the constructor replaced.
  for (u8 cls = 0; cls < kTokenClassCount; ++cls) set_loader(cls, saved_loaders[cls]);
  probe::set_level_builder(saved_builder);
  // Clearing makes the next instance's renderings start again at index 0.
  renderings().clear();
}

std::string RecordingLoaders::render(const Cell& cell) {
  // An index past the end renders as "?". A cell with the new-line flag gets a literal backslash-n
  // prefix, as in "\nword!:b".
  std::string s = cell.data1 < renderings().size() ? renderings()[cell.data1] : "?";
  return (cell.header & kNewLineFlag) ? "\\n" + s : s;
}

std::string RecordingLoaders::load(const std::string& text) {
  Cell result{};
  ScanOptions options;
  scan(&result, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), options,
       nullptr);
  const std::string block = render(result);
  // Drop the "block![" and "]" of the wrapping block.
  return block.substr(7, block.size() - 8);
}

std::string load_error(const std::string& text) {
  RecordingLoaders loaders;
  try {
    loaders.load(text);
  } catch (const SyntaxError& e) {
    // Any id other than invalid, missing or malconstruct is rendered as bad-char.
    std::string what = e.id == syntax_error::invalid        ? "invalid " + type_name(e.datatype)
                       : e.id == syntax_error::missing      ? std::string("missing ") + e.expected
                       : e.id == syntax_error::malconstruct ? "malconstruct"
                                                            : "bad-char";
    return what + " at '" + e.near + "' " + e.line_text;
  }
  return "no error";
}

// Scan and prescan build no cells, so the result pointer is null. Prescan sets only prescan, while
// scan mode sets one and scan and clears prescan. The answer is a type id, for example 0 for empty
// input.
i32 scan_type(const std::string& text, bool prescan, u32* consumed) {
  init();
  ScanOptions options;
  options.one = !prescan;
  options.scan = !prescan;
  options.prescan = prescan;
  return scan(nullptr, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()),
              options, consumed);
}

}  // namespace zel::lexer::test
