// The well-known symbols, in creation order.
#include "runtime/well_known_words.h"

#include <array>
#include <cstring>

#include "runtime/symbols.h"

namespace zel::words {

namespace {

using S = Symbol;

// Pairs a name as written in the vocabulary with the enum slot that receives its id; names are
// literals, so the pointers stay valid for the program's life.
struct Entry {
  const char* name;
  Symbol symbol;
};

// Creation order: it decides the symbol ids, so it never changes.
constexpr Entry kSymbols[] = {
    {"spec", S::spec}, {"body", S::body}, {"words", S::words}, {"class", S::class_},
    {"logic!", S::logic_type}, {"integer!", S::integer_type}, {"char!", S::char_type},
    {"float!", S::float_type}, {"percent!", S::percent_type}, {"any-type!", S::any_type_type},
    {"exit", S::exit}, {"return", S::return_}, {"Windows", S::windows},
    {"Syllable", S::syllable}, {"macOS", S::macos}, {"Linux", S::linux_}, {"NetBSD", S::netbsd},
    {"repeat", S::repeat}, {"foreach", S::foreach}, {"map-each", S::map_each},
    {"remove-each", S::remove_each}, {"any", S::any}, {"break", S::break_}, {"copy", S::copy},
    {"end", S::end}, {"fail", S::fail}, {"into", S::into}, {"opt", S::opt}, {"not", S::not_},
    {"quote", S::quote}, {"case", S::case_}, {"reject", S::reject}, {"set", S::set},
    {"skip", S::skip}, {"some", S::some}, {"thru", S::thru}, {"to", S::to}, {"none", S::none},
    {"|", S::bar}, {"-", S::dash}, {"if", S::if_}, {"remove", S::remove}, {"while", S::while_},
    {"insert", S::insert}, {"only", S::only}, {"collect", S::collect}, {"keep", S::keep},
    {"pick", S::pick}, {"ahead", S::ahead}, {"after", S::after}, {"x", S::x}, {"y", S::y},
    {"z", S::z}, {"self", S::self}, {"values", S::values}, {"owner", S::owner},
    {"owned", S::owned}, {"events?", S::events_q}, {"true", S::true_}, {"false", S::false_},
    {"yes", S::yes}, {"no", S::no}, {"on", S::on}, {"off", S::off}, {"type", S::type},
    {"face", S::face}, {"window", S::window}, {"offset", S::offset}, {"key", S::key},
    {"flag", S::flag}, {"code", S::code}, {"picked", S::picked}, {"flags", S::flags},
    {"away?", S::away_q}, {"ctrl?", S::ctrl_q}, {"shift?", S::shift_q}, {"down?", S::down_q},
    {"mid-down?", S::mid_down_q}, {"alt-down?", S::alt_down_q}, {"aux-down?", S::aux_down_q},
    {"orientation", S::orientation}, {"get", S::get}, {"put", S::put}, {"post", S::post},
    {"head", S::head}, {"size", S::size}, {"rgb", S::rgb}, {"alpha", S::alpha},
    {"argb", S::argb}, {"date", S::date}, {"year", S::year}, {"month", S::month},
    {"day", S::day}, {"zone", S::zone}, {"isoweek", S::isoweek}, {"week", S::week},
    {"weekday", S::weekday}, {"yearday", S::yearday}, {"julian", S::julian}, {"time", S::time},
    {"hour", S::hour}, {"minute", S::minute}, {"second", S::second},
    {"timezone", S::timezone}, {"code", S::code}, {"amount", S::amount}, {"user", S::user},
    {"host", S::host}, {"system", S::system}, {"system-global", S::system_global},
    {"stack", S::stack}, {"trace", S::trace}, {"no-trace", S::no_trace},
};
// The list has one entry more than the enum has members because code appears twice; the check
// catches an entry added or dropped without updating the count.
static_assert(std::size(kSymbols) == 113);

// One id per enum member, indexed by the member's value and value-initialised to zero until build
// fills it.
std::array<i32, static_cast<size_t>(Symbol::count)> ids{};

}  // namespace

// Walks kSymbols front to back, so the first make call is for spec and the last for no-trace.
void build() {
  for (const Entry& e : kSymbols) {
    // The two code entries write the same slot, and the id from the later make call is the one
    // kept. strlen gives the length because every name is a NUL-terminated literal.
    ids[static_cast<size_t>(e.symbol)] =
        symbol_table::make(e.name, static_cast<i32>(std::strlen(e.name)));
  }
}

// Indexes ids by the enum value with no check; every named member is below Symbol::count, which
// sized the array.
i32 symbol(Symbol s) { return ids[static_cast<size_t>(s)]; }

}  // namespace zel::words
