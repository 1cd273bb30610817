// Trace events: which events a run reports, with their types, extents and lines, and how the
// callback's answers and input moves steer the run.
#include <gtest/gtest.h>

#include "lexer_harness.h"
#include "services/lexer_probe.h"

namespace zel::lexer::test {
namespace {

// Indexed by the numeric value of Event, so these names must stay in the order of the Event
// enumerators for the recorded strings below to match.
const char* const kEventNames[] = {"prescan", "scan", "load", "open", "close", "error"};

// Trace data that logs every event it is given as "name type start-end Lline" and answers each one
// according to its flags.
struct Recorder {
  std::vector<std::string> events;
  bool decline_errors = false;
  bool decline_loads = false;
  u32 skip_to = 0;  // with decline_errors: where to move the input

  // Answers true to accept an event and false to decline it. Error events are declined only when
  // decline_errors is set, and then the callback may first move the input to skip_to; a skip_to of
  // zero leaves the input alone. Load events are declined only when decline_loads is set, and
  // every other event is accepted.
  static bool callback(void* data, EventArgs& a) {
    auto* r = static_cast<Recorder*>(data);
    r->events.push_back(std::string(kEventNames[static_cast<int>(a.event)]) + " " +
                        std::to_string(a.type) + " " + std::to_string(a.token_start) + "-" +
                        std::to_string(a.token_end) + " L" + std::to_string(a.line));
    if (a.event == Event::error && r->decline_errors) {
      if (r->skip_to) a.input = r->skip_to;
      return false;
    }
    return !(a.event == Event::load && r->decline_loads);
  }

  // Runs a load with this recorder as the trace data. The mask chooses which events reach the
  // callback, and the result is the rendered top-level values.
  std::string load(const std::string& text, u32 mask = kAllEvents) {
    ScanOptions options;
    options.trace = Trace{callback, this, mask};
    Cell result{};
    scan(&result, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()),
         options, nullptr);
    const std::string block = RecordingLoaders::render(result);
    // Strips the wrapping block: "block![" is 7 characters, and size - 8 drops those 7 plus the
    // final "]". For example, "block![word!:a]" (15 characters) becomes substr(7, 7), which is
    // "word!:a".
    return block.substr(7, block.size() - 8);
  }

  // Every event is followed by "; ", which is why each expected log below ends with "; ".
  std::string joined() const {
    std::string s;
    for (const auto& e : events) s += e + "; ";
    return s;
  }
};

TEST(LexerEvents, EveryEventOfALoad) {
  RecordingLoaders loaders;
  Recorder r;
  EXPECT_EQ(r.load("a [1]\n;c"), "word!:a block![integer!:1]");
  EXPECT_EQ(r.joined(),
            "prescan 15 0-1 L1; scan 15 0-1 L1; load 15 0-1 L1; "
            "prescan -3 2-2 L1; open 5 2-3 L1; "
            "prescan 11 3-4 L1; scan 11 3-4 L1; load 11 3-4 L1; "
            "prescan -4 4-4 L1; close 5 2-5 L1; "
            "prescan -12 6-8 L2; scan -12 6-8 L2; ");
}

TEST(LexerEvents, MaskSelectsEvents) {
  RecordingLoaders loaders;
  Recorder r;
  // Only the braces are reported, with the string type 7; open covers one byte (0-1) and close
  // covers the whole "{a}" (0-3). The word x sends no event through this mask.
  r.load("{a} x", event_bit(Event::open) | event_bit(Event::close));
  EXPECT_EQ(r.joined(), "open 7 0-1 L1; close 7 0-3 L1; ");
}

TEST(LexerEvents, DeclinedErrorLetsLoadingContinue) {
  RecordingLoaders loaders;
  Recorder r;
  r.decline_errors = true;
  // Declining drops the bad token "1''0" (2-6) and the stray "}" at 9, and loading goes on with b
  // and c. The "}" is reported twice at the same empty extent, both times with the error type.
  EXPECT_EQ(r.load("a 1''0 b } c", event_bit(Event::error)), "word!:a word!:b word!:c");
  EXPECT_EQ(r.joined(), "error 11 2-6 L1; error 34 9-9 L1; error 34 9-9 L1; ");
}

TEST(LexerEvents, CallbackMovesTheInput) {
  RecordingLoaders loaders;
  Recorder r;
  r.decline_errors = true;
  r.skip_to = 8;  // past "1''0 x"
  // Scanning resumes at offset 8, the space before y, so x is never loaded even though it is
  // valid.
  EXPECT_EQ(r.load("a 1''0 x y", event_bit(Event::error)), "word!:a word!:y");
}

TEST(LexerEvents, DeclinedErrorInsideBracesLeavesThemClosed) {
  RecordingLoaders loaders;
  Recorder r;
  r.decline_errors = true;
  // The error inside the braces is declined, yet the closing brace still ends them. The text after
  // it is therefore read as the word x and not as string content.
  EXPECT_EQ(r.load("{a\x84^-} x", event_bit(Event::error)), "word!:x");
}

TEST(LexerEvents, ACallbackDecliningEverythingStillEnds) {
  RecordingLoaders loaders;
  // Declines every event, prescans included, so no value is built. The run must still consume all
  // of the input, including the NUL byte and the stray "}".
  auto no = [](void*, EventArgs&) { return false; };
  // The explicit length of 36 keeps the embedded NUL and the " x" after it, which a plain char*
  // constructor would cut off.
  const std::string text = std::string("[a] {b} \"c\" #\"d\" (1, 2) <t> 5% } \0 x", 36);
  ScanOptions options;
  options.trace = Trace{no, nullptr, kAllEvents};
  Cell result{};
  u32 consumed = 0;
  scan(&result, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), options,
       &consumed);
  EXPECT_EQ(RecordingLoaders::render(result), "block![]");
  EXPECT_EQ(consumed, text.size());
}

TEST(LexerEvents, DeclinedPrescanSkipsTheWholeToken) {
  RecordingLoaders loaders;
  auto no_strings = [](void*, EventArgs& a) {
    // Declining at prescan drops the whole quoted token, inner space included, so no word a or b
    // appears.
    return !(a.event == Event::prescan && a.type == TYPE_STRING);
  };
  ScanOptions options;
  options.trace = Trace{no_strings, nullptr, kAllEvents};
  const std::string text = "\"a b\" x";
  Cell result{};
  scan(&result, reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), options,
       nullptr);
  EXPECT_EQ(RecordingLoaders::render(result), "block![word!:x]");
}

TEST(LexerEvents, DeclinedLoadRemovesTheValue) {
  RecordingLoaders loaders;
  Recorder r;
  r.decline_loads = true;
  // Blocks get open and close events rather than a load event, so declining loads drops a, b and 1
  // but keeps [b] as an empty block. The returned "block![]" is that inner block.
  EXPECT_EQ(r.load("a [b] 1"), "block![]");
}

}  // namespace
}  // namespace zel::lexer::test

namespace zel::lexer::test {
namespace {

// A callback that runs the lexer again: the inner run stacks above the outer one and grows
// (moves) the shared cell buffer while the outer run has an open level.
TEST(LexerEvents, NestedRunFromACallbackLeavesTheOuterRunIntact) {
  RecordingLoaders loaders;
  struct Inner {
    std::string text;
    std::string rendered;
    static bool callback(void* data, EventArgs& a) {
      auto* inner = static_cast<Inner*>(data);
      // Only the first load event starts an inner run; once rendered is non-empty, later loads of
      // the outer run do not nest again.
      if (a.event == Event::load && inner->rendered.empty()) {
        Cell result{};
        scan(&result, reinterpret_cast<const u8*>(inner->text.data()),
             static_cast<u32>(inner->text.size()), ScanOptions{}, nullptr);
        inner->rendered = RecordingLoaders::render(result);
      }
      return true;
    }
  } inner;
  // 3000 values give the inner run enough cells to grow the shared buffer.
  for (int i = 0; i < 3000; ++i) inner.text += "7 ";
  ScanOptions options;
  options.trace = Trace{Inner::callback, &inner, event_bit(Event::load)};
  const std::string outer = "[1 2 3] x";
  Cell result{};
  scan(&result, reinterpret_cast<const u8*>(outer.data()), static_cast<u32>(outer.size()), options,
       nullptr);
  EXPECT_EQ(RecordingLoaders::render(result),
            "block![block![integer!:1 integer!:2 integer!:3] word!:x]");
  std::string expected = "block![";
  for (int i = 0; i < 3000; ++i) expected += i ? " integer!:7" : "integer!:7";
  EXPECT_EQ(inner.rendered, expected + "]");
  // No run remains registered once the outer scan has returned.
  EXPECT_EQ(probe::active_run(), nullptr);
}

}  // namespace
}  // namespace zel::lexer::test
