// The text UI's input: terminal bytes, in one read or split over several, decoded with the text
// UI's key profile and delivered to a recording sink, one table of cases.
#include "view/backends/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::gui {
namespace {

class RecordingSink : public InputSink {
 public:
  std::vector<std::string> events;

  void send_key_event(i32 key, i32 special) override {
    events.push_back("key " + std::to_string(key) + " " + std::to_string(special));
  }
  void mouse_event(i32 type, float x, float y, u32 flags) override {
    events.push_back("button " + std::to_string(type) + at(x, y, flags));
  }
  void mouse_over(float x, float y, u32 flags) override {
    events.push_back("over" + at(x, y, flags));
  }
  void mouse_wheel(i32 delta, float x, float y, u32 flags) override {
    events.push_back("wheel " + std::to_string(delta) + at(x, y, flags));
  }
  void resize(i32 columns, i32 rows) override {
    events.push_back("resize " + std::to_string(columns) + "x" + std::to_string(rows));
  }
  void redraw_all() override { events.push_back("redraw"); }

 private:
  static std::string at(float x, float y, u32 flags) {
    char text[64];
    std::snprintf(text, sizeof text, " %g,%g %08X", static_cast<double>(x),
                  static_cast<double>(y), flags);
    return text;
  }
};

// Each read of the terminal is one string; a read of "" lets the escape wait run out.
std::vector<std::string> deliver(const std::vector<std::string>& reads) {
  RecordingSink sink;
  set_input_sink(&sink);
  reset_input_queue();
  for (const std::string& read : reads) {
    if (read.empty()) {
      process_input();
      wait_input(1000);
    }
    queue_input(reinterpret_cast<const u8*>(read.data()), read.size());
    process_input();
  }
  set_input_sink(nullptr);
  return sink.events;
}

using Events = std::vector<std::string>;

TEST(TerminalInput, ByteTable) {
  const struct {
    std::vector<std::string> reads;
    Events events;
  } cases[] = {
      // Cursor and editing keys, xterm and Linux forms; modifiers only on "~" keys.
      {{"\x1B[A\x1B[B\x1B[C\x1B[D"}, {"key 0 -20", "key 0 -21", "key 0 -22", "key 0 -23"}},
      {{"\x1BOA\x1BOB\x1BOC\x1BOD"}, {"key 0 -20", "key 0 -21", "key 0 -22", "key 0 -23"}},
      {{"\x1B[H\x1BOH\x1B[1~\x1B[7~"}, {"key 0 -25", "key 0 -25", "key 0 -25", "key 0 -25"}},
      {{"\x1B[F\x1BOF\x1B[4~\x1B[8~"}, {"key 0 -24", "key 0 -24", "key 0 -24", "key 0 -24"}},
      {{"\x1B[3~\x1B[5~\x1B[6~\x1B[Z"}, {"key 0 -27", "key 0 -28", "key 0 -29", "key 0 10"}},
      {{"\x1B[3;5~"}, {"key 0 -27"}},
      {{"\x1B[1;5A\x1B[2~\x1BO5A\x1B[1A" "a"}, {"key 97 0"}},
      {{"\x1BOP\x1BOQ\x1BOR\x1BOS\x1B[15~\x1B[17~"},
       {"key 0 -31", "key 0 -32", "key 0 -33", "key 0 -34", "key 0 -35", "key 0 -36"}},
      {{"\x1B[18~\x1B[19~\x1B[20~\x1B[21~\x1B[23~\x1B[24~"},
       {"key 0 -37", "key 0 -38", "key 0 -39", "key 0 -40", "key 0 -41", "key 0 -42"}},
      // Split reads: an escape that ends a read waits for the rest of its sequence.
      {{"x\x1B", "[A"}, {"key 120 0", "key 0 -20"}},
      {{"\x1B", "[", "3", "~"}, {"key 0 -27"}},
      {{"\xE4", "\xB8\xAD"}, {"key 20013 0"}},
      {{"\xF0\x9F", "\x98", "\x80"}, {"key 128512 0"}},
      // A lone escape is the Esc key once its wait is over; escape and another byte is nothing.
      {{"\x1B", ""}, {"key 27 0"}},
      {{"\x1Bx" "y"}, {"key 121 0"}},
      {{"\x1B\x1B" "z"}, {"key 122 0"}},
      // An escape or a control byte inside a sequence ends it and is decoded itself.
      {{"\x1B[1\x1B[A\x1B[2\r"}, {"key 0 -20", "key 13 0"}},
      // Controls: Backspace as 8 or 127, Enter as LF or CR.
      {{"\x08\x7F\n\r\t\x03"},
       {"key 127 0", "key 127 0", "key 13 0", "key 13 0", "key 9 0", "key 3 0"}},
      // Control strings end at ESC "\", BEL or the end of the read, never waiting.
      {{"\x1BP1$r0m\x1B\\a"}, {"key 97 0"}},
      {{"\x1B]11;rgb:0000/0000/0000\x07" "b"}, {"key 98 0"}},
      {{"\x1B]11;rgb:00", "c"}, {"key 99 0"}},
      // Bytes that cannot start or continue UTF-8 are dropped.
      {{"\xFF" "a\x80\xE4\xB8" "b\xED\xA0\x80" "c"}, {"key 97 0", "key 98 0", "key 99 0"}},
      // SGR mouse: origin row 2 (reply ESC[3;1R), press, drag, release; wheel; other buttons.
      {{"\x1B[3;1R\x1B[<0;10;5M\x1B[<32;11;5M\x1B[<0;11;5m"},
       {"button 1 9,2 00000000", "over 10,2 02000000", "button 2 10,2 00000000"}},
      {{"\x1B[1;1R\x1B[<64;1;1M\x1B[<65;1;1M"},
       {"wheel 1 0,0 00000000", "wheel -1 0,0 00000000"}},
      {{"\x1B[1;1R\x1B[<1;2;3M\x1B[<1;2;3m\x1B[<30;4;5M\x1B[<2;4;5m\x1B[<35;6;7M"},
       {"button 3 1,2 00000000", "button 4 1,2 00000000", "button 5 3,4 70000000",
        "button 6 3,4 00000000", "over 5,6 00000000"}},
      {{"\x1B[<66;1;1M\x1B[<0;1M" "d"}, {"key 100 0"}},
      {{"\x1B[1;1R\x1B[<0;3", ";4M"}, {"button 1 2,3 00000000"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& r : c.reads) shown += "|" + r;
    SCOPED_TRACE(shown);
    EXPECT_EQ(deliver(c.reads), c.events);
  }
}

TEST(TerminalInput, CursorReplySetsTheInlineOrigin) {
  deliver({"\x1B[12;40R"});
  EXPECT_EQ(inline_origin_row(), 11);
}

TEST(TerminalInput, OutsideTextUiModeNothingIsReadAndWaitsSleep) {
  EXPECT_EQ(read_console_input(true), 0);
}

}  // namespace
}  // namespace zel::gui
