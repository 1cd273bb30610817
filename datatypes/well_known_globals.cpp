// The global words, refinements and issue of the well-known vocabulary, in creation order.
#include "datatypes/well_known_globals.h"

#include <array>

#include "datatypes/context.h"
#include "datatypes/issue.h"
#include "datatypes/symbol.h"
#include "datatypes/word.h"
#include "runtime/collector.h"

namespace zel::words {

namespace {

using W = Word;

struct GlobalEntry {
  const char* name;
  Word word;
};

struct LoadEntry {
  const char* name;
  Word word;
  bool context_word;  // added to the global context by symbol (`end`), not loaded by name
};

// Global-context words added by symbol, in order; `collect` twice is one word.
constexpr GlobalEntry kContextWords[] = {
    {"Windows", W::windows}, {"Syllable", W::syllable}, {"macOS", W::macos}, {"Linux", W::linux},
    {"NetBSD", W::netbsd}, {"to", W::to}, {"thru", W::thru}, {"not", W::not_}, {"remove",
    W::remove}, {"while", W::while_}, {"collect", W::collect}, {"keep", W::keep}, {"ahead",
    W::ahead}, {"|", W::bar}, {"any", W::any}, {"some", W::some}, {"copy", W::copy}, {"opt",
    W::opt}, {"into", W::into}, {"insert", W::insert}, {"if", W::if_}, {"quote", W::quote},
    {"collect", W::collect}, {"set", W::set}, {"case", W::case_}
};

// Global words, in order; the repeated `throw` is one word.
// clang-format off
constexpr LoadEntry kLoaded[] = {
    {"at", W::at, false}, {"back", W::back, false}, {"find", W::find, false}, {"head", W::head,
    false}, {"head?", W::head_q, false}, {"index?", W::index_q, false}, {"length?", W::length_q,
    false}, {"next", W::next, false}, {"pick", W::pick, false}, {"skip", W::skip, false},
    {"select", W::select, false}, {"tail", W::tail, false}, {"tail?", W::tail_q, false},
    {"change", W::change, false}, {"changed", W::changed, false}, {"clear", W::clear, false},
    {"cleared", W::cleared, false}, {"set-path", W::set_path, false}, {"append", W::append,
    false}, {"appended", W::appended, false}, {"move", W::move, false}, {"moved", W::moved,
    false}, {"poke", W::poke, false}, {"poked", W::poked, false}, {"put", W::put, false},
    {"put-ed", W::put_ed, false}, {"removed", W::removed, false}, {"random", W::random, false},
    {"randomized", W::randomized, false}, {"reverse", W::reverse, false}, {"reversed",
    W::reversed, false}, {"sort", W::sort, false}, {"sorted", W::sorted, false}, {"swap", W::swap,
    false}, {"swaped", W::swaped, false}, {"take", W::take, false}, {"taken", W::taken, false},
    {"trim", W::trim, false}, {"trimmed", W::trimmed, false}, {"inserted", W::inserted, false},
    {"uppercase", W::uppercase, false}, {"lowercase", W::lowercase, false}, {"checksum",
    W::checksum, false}, {"push", W::push, false}, {"pop", W::pop, false}, {"fetch", W::fetch,
    false}, {"match", W::match, false}, {"iterate", W::iterate, false}, {"paren", W::paren,
    false}, {"<anon>", W::anon_frame, false}, {"<body>", W::body_frame, false}, {"<not-found>",
    W::not_found_frame, false}, {"end", W::end, true}, {"add", W::add, false}, {"subtract",
    W::subtract, false}, {"divide", W::divide, false}, {"on-parse-event", W::on_parse_event,
    false}, {"on-change*", W::on_change_star, false}, {"on-deep-change*", W::on_deep_change_star,
    false}, {"type", W::type, false}, {"id", W::id, false}, {"try", W::try_, false}, {"catch",
    W::catch_, false}, {"name", W::name, false}, {"multiply", W::multiply, false}, {"browse",
    W::browse, false}, {"open", W::open, false}, {"create", W::create, false}, {"close", W::close,
    false}, {"delete", W::delete_, false}, {"modify", W::modify, false}, {"query", W::query,
    false}, {"read", W::read, false}, {"rename", W::rename, false}, {"update", W::update, false},
    {"write", W::write, false}, {"prescan", W::prescan, false}, {"scan", W::scan, false}, {"load",
    W::load, false}, {"error", W::error, false}, {"comment", W::comment, false}, {"init", W::init,
    false}, {"exec", W::exec, false}, {"call", W::call, false}, {"return", W::return_, false},
    {"enter", W::enter, false}, {"exit", W::exit, false}, {"prolog", W::prolog, false}, {"epilog",
    W::epilog, false}, {"throw", W::throw_, false}, {"expr", W::expr, false},
    {"<interp-callback>", W::interp_callback_frame, false}, {"<lexer-callback>",
    W::lexer_callback_frame, false}, {"<parse-callback>", W::parse_callback_frame, false},
    {"<compare-callback>", W::compare_callback_frame, false}, {"throw", W::throw_, false},
    {"note", W::note, false}, {"syntax", W::syntax, false}, {"script", W::script, false}, {"math",
    W::math, false}, {"access", W::access, false}, {"user", W::user, false}, {"internal",
    W::internal, false}, {"invalid-error", W::invalid_error, false}, {"local", W::local, false},
    {"<applied>", W::applied_frame, false}, {"reduce", W::reduce, false}, {"form", W::form, false}
};
// clang-format on
static_assert(std::size(kLoaded) == 108);

constexpr const char* kRefinements[] = {"local", "extern", "compare", "part", "skip", "with"};

std::array<Cell, static_cast<std::size_t>(Word::count)> kept{};
std::array<Cell, static_cast<std::size_t>(Refinement::count)> refinements{};
Cell ooo{};

void mark() {
  collector::mark_block(kept.data(), kept.data() + kept.size());
  collector::mark_block(&ooo, &ooo + 1);
}

}  // namespace

void build_globals() {
  collector::register_(&mark);
  for (const GlobalEntry& e : kContextWords) {
    kept[static_cast<std::size_t>(e.word)] = context::add_global(symbol::make(e.name));
  }
  for (const LoadEntry& e : kLoaded) {
    const Cell w = e.context_word ? context::add_global(symbol::make(e.name)) : word::load(e.name);
    kept[static_cast<std::size_t>(e.word)] = w;
  }
  for (std::size_t i = 0; i < refinements.size(); ++i) {
    refinements[i] = refinement::load(kRefinements[i]);
  }
  issue::make_at(&ooo, "ooo");
}

void reset_globals() {
  collector::unregister(&mark);
  kept.fill(Cell{});
  ooo = Cell{};
}

Cell word(Word w) { return kept[static_cast<std::size_t>(w)]; }
Cell refinement(Refinement r) { return refinements[static_cast<std::size_t>(r)]; }
Cell issue_ooo() { return ooo; }

}  // namespace zel::words
