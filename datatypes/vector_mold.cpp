// vector! literal output: the elements separated by spaces (form), inside "make vector! [...]"
// with the explicit element type and bit size when the width is not the default (mold).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "datatypes/string.h"
#include "datatypes/string_mold.h"
#include "datatypes/vector.h"
#include "datatypes/vector_elements.h"
#include "runtime/roots.h"
#include "runtime/stack.h"

namespace zel::vector {

using namespace detail;

namespace {

// Text kinds of float elements: 0 float32, 1 float64, 2 float32 percent, 3 float64 percent
// (the percent value already multiplied by 100).
const char* kFormats[] = {"%.7g", "%.16g", "%.7g", "%.13g"};
// The retry formats are indexed by the same kind as kFormats and are used when retry_q rejects the
// first text.
const char* kRetryFormats[] = {"%.5g", "%.14g", "%.14g", "%.14g"};

// A text needs the retry format only when its mantissa is longer than 16 characters and ends in 01
// or 99. A text with no exponent that is exactly 17 characters long, with 0 as its first digit
// after any sign, is kept.
bool retry_q(const std::string& text) {
  const size_t e = text.find('e');
  const std::string mantissa = e == std::string::npos ? text : text.substr(0, e);
  if (mantissa.size() <= 16) return false;
  if (e == std::string::npos) {
    const size_t digits_from = text[0] == '-' ? 1 : 0;
    if (text[digits_from] == '0' && text.size() == 17) return false;
  }
  const std::string last = mantissa.substr(mantissa.size() - 2);
  return last == "01" || last == "99";
}

// Drops a plus sign and the leading zeros of the exponent but keeps a minus and at least one
// digit, so 1e+020 becomes 1e20 and 1e-05 becomes 1e-5.
std::string clean_exponent(const std::string& text) {
  const size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string out(text, 0, e + 1);
  size_t i = e + 1;
  if (text[i] == '-') out.push_back('-');
  if (text[i] == '-' || text[i] == '+') ++i;
  while (i + 1 < text.size() && text[i] == '0') ++i;
  out.append(text, i, std::string::npos);
  return out;
}

std::string float_text(double x, int kind) {
  if (std::isnan(x)) return "1.#NaN";
  if (std::isinf(x)) return x < 0 ? "-1.#INF" : "1.#INF";
  const bool percent = kind >= 2;
  // Magnitudes below this threshold are written as 0.0, or as 0% for percents, before any
  // formatting.
  if (std::fabs(x) < 2.220446049250313e-16) return percent ? "0%" : "0.0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, kFormats[kind], x);
  std::string text = buffer;
  if (retry_q(text)) {
    std::snprintf(buffer, sizeof buffer, kRetryFormats[kind], x);
    text = buffer;
  }
  text = clean_exponent(text);
  if (percent) {
    text.push_back('%');
    return text;
  }
  // A float text without a point gets .0 inserted before any exponent: 3 becomes 3.0 and 1e20
  // becomes 1.0e20. Percent texts returned earlier, so 50% never gains a point.
  if (text.find('.') != std::string::npos) return text;
  const size_t e = std::min(text.find('e'), text.size());
  std::string completed(text, 0, e);
  completed.append(".0");
  completed.append(text, e, std::string::npos);
  return completed;
}

std::string element_text(Cell* v, i32 i) {
  const i32 width = width_of(v);
  const addr_t at = element_at(v, i);
  switch (v->data3) {
    case TYPE_FLOAT:
      return float_text(read_float(at, width), width == 4 ? 0 : 1);
    case TYPE_PERCENT:
      // Percent elements are scaled by 100 before formatting, so a stored 0.5 prints as 50%.
      return float_text(read_float(at, width) * 100.0, width == 4 ? 2 : 3);
    default:
      // Integer elements are written as signed decimals read at the element width.
      return std::to_string(read_int(at, width));
  }
}

// Writes the elements from the head, separated by spaces, stopping once a /part budget is
// spent; a char element is escaped as in a molded string and, when molding, wrapped as a char
// literal.
i32 write_elements(Cell* v, Cell* out, bool molding, const MoldArgs& args, i32 budget) {
  // Each separating space costs 1 from the budget. A char costs 4 when molding, whatever its
  // escape length, and 1 when forming; any other element costs its text length. A /part budget is
  // checked only after an element is written, so at least one element always appears.
  const bool limited = stack::present_q(args.part);
  const i32 head = head_of(v);
  const i32 n = count_of(v);
  for (i32 i = head; i < n; ++i) {
    if (i > head) {
      string::append_char_to(out, ' ');
      budget -= 1;
    }
    if (v->data3 == TYPE_CHAR) {
      const u32 cp = static_cast<u32>(read_element(element_at(v, i), width_of(v), TYPE_CHAR));
      if (molding) string::concatenate_literal(out, "#\"");
      if (molding) string::append_escaped_char(out, cp, args.all);
      else
        string::append_char_to(out, cp);
      if (molding) string::append_char_to(out, '"');
      budget -= molding ? 4 : 1;
    } else {
      const std::string text = element_text(v, i);
      string::concatenate_literal(out, text.c_str());
      budget -= static_cast<i32>(text.size());
    }
    if (limited && budget < 1) break;
  }
  return budget;
}

// Any type other than char!, float! and percent! is named integer!.
const char* type_name(u32 type) {
  switch (type) {
    case TYPE_CHAR:
      return "char!";
    case TYPE_FLOAT:
      return "float!";
    case TYPE_PERCENT:
      return "percent!";
    default:
      return "integer!";
  }
}

// Appends the text and charges its length to the budget.
i32 literal(Cell* out, const char* text, i32 budget) {
  string::concatenate_literal(out, text);
  return budget - static_cast<i32>(std::strlen(text));
}

}  // namespace

i32 form(Cell* value, Cell* out, Cell* part, i32 budget) {
  // The vector is copied into a rooted local, so head_of can clamp the head without writing to the
  // caller's cell. Only part is passed through MoldArgs.
  Cell v = *value;
  const CellRoot keep(v);
  return write_elements(&v, out, false, MoldArgs{.part = part}, budget);
}

i32 mold(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32) {
  Cell v = *value;
  const CellRoot keep(v);
  const bool limited = stack::present_q(args.part);
  // /only leaves out the make vector! wrapper and its closing bracket.
  if (!args.only) budget = literal(out, "make vector! [", budget);
  // The type and bit size are written whenever the width is not the type's default or the vector
  // holds no elements. An integer vector at width 2, for example, molds as make vector! [integer!
  // 16 [1 2]].
  const bool plain = count_of(&v) > 0 && width_of(&v) == default_width(v.data3);
  if (!plain) {
    budget = literal(out, type_name(v.data3), budget);
    budget = literal(out, " ", budget);
    budget = literal(out, std::to_string(8 * width_of(&v)).c_str(), budget);
    budget = literal(out, " [", budget);
  }
  budget = write_elements(&v, out, true, args, budget);
  // Once a /part budget is spent, mold returns without writing the closing brackets.
  if (limited && budget < 1) return budget;
  if (!plain) budget = literal(out, "]", budget);
  if (!args.only) budget = literal(out, "]", budget);
  return budget;
}

}  // namespace zel::vector
