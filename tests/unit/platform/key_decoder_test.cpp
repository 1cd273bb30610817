// The terminal key decoder with the line editor's profile: every sequence of the profile, and
// the framing cases, fed whole and split at each byte (as reads may cut them).
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_editor_keys.h"

namespace zel::platform {
namespace {

using Kind = KeyEvent::Kind;

struct Expected {
  Kind kind;
  i32 code;
  u8 modifiers = 0;
};

// Decodes the bytes in two reads cut at `split`. Between the reads the reader's wait may run
// out: that expires a lone escape only when the cut falls right behind it, which the reader
// prevents by waiting for the byte after an escape; here the wait runs out only at the end.
std::vector<KeyEvent> decode(const std::string& bytes, std::size_t split) {
  KeyDecoder decoder(kLineEditorKeys);
  std::vector<KeyEvent> events;
  auto take = [&](const KeyDecoder::Events& e) {
    for (std::size_t i = 0; i < e.count; ++i) events.push_back(e.event[i]);
  };
  auto feed = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) take(decoder.feed(static_cast<u8>(bytes[i])));
  };
  feed(0, split);
  if (!decoder.escape_pending()) take(decoder.expire());  // a wait that runs out changes nothing
  feed(split, bytes.size());
  take(decoder.expire());
  return events;
}

void expect_events(const std::string& bytes, const std::vector<Expected>& expected) {
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    const std::vector<KeyEvent> got = decode(bytes, split);
    ASSERT_EQ(got.size(), expected.size()) << "split at " << split;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, expected[i].kind) << "event " << i << " split at " << split;
      EXPECT_EQ(got[i].code, expected[i].code) << "event " << i << " split at " << split;
      EXPECT_EQ(got[i].modifiers, expected[i].modifiers) << "event " << i;
    }
  }
}

Expected key(i32 code, u8 modifiers = 0) { return {Kind::key, code, modifiers}; }
Expected chr(i32 code) { return {Kind::character, code}; }

TEST(KeyDecoder, EverySequenceOfTheLineEditorProfile) {
  const struct {
    const char* bytes;
    i32 code;
  } cases[] = {
      {"\x1B[A", kKeyUp},       {"\x1BOA", kKeyUp},        {"\x1B[B", kKeyDown},
      {"\x1BOB", kKeyDown},     {"\x1B[C", kKeyRight},     {"\x1BOC", kKeyRight},
      {"\x1B[D", kKeyLeft},     {"\x1BOD", kKeyLeft},      {"\x1B[H", kKeyHome},
      {"\x1BOH", kKeyHome},     {"\x1B[1~", kKeyHome},     {"\x1B[7~", kKeyHome},
      {"\x1B[F", kKeyEnd},      {"\x1BOF", kKeyEnd},       {"\x1B[4~", kKeyEnd},
      {"\x1B[8~", kKeyEnd},     {"\x1B[2~", kKeyInsert},   {"\x1B[3~", kKeyDelete},
      {"\x1B[5~", kKeyPageUp},  {"\x1B[6~", kKeyPageDown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    expect_events(c.bytes, {key(c.code)});
    expect_events(std::string("a") + c.bytes + "b", {chr('a'), key(c.code), chr('b')});
  }
}

TEST(KeyDecoder, ModifiedKeysActAsThePlainKeyWithTheirModifiers) {
  expect_events("\x1B[1;5C", {key(kKeyRight, 4)});
  expect_events("\x1B[1;2H", {key(kKeyHome, 1)});
  expect_events("\x1B[3;5~", {key(kKeyDelete, 4)});
  expect_events("\x1BO5D", {key(kKeyLeft, 4)});
}

TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
  expect_events("\x1B[15~x", {chr('x')});          // F5: not in the profile
  expect_events("\x1B[<0;12;5Mx", {chr('x')});     // a mouse report
  expect_events("\x1B[1;2;3;4;5;6Ax", {chr('x')});  // too many parameters
  expect_events("\x1BOPx", {chr('x')});             // F1
  expect_events("\x1B[99999999999999~x", {chr('x')});
}

TEST(KeyDecoder, EscapeForms) {
  expect_events("\x1B", {{Kind::escape, 27}});
  expect_events("\x1B\x1B", {{Kind::escape, 27}, {Kind::escape, 27}});
  expect_events("\x1B" "a", {chr('a')});  // Alt with a key: the key
  expect_events("\x1B\r", {chr('\r')});
  expect_events("\x1B\xC3\xA9", {chr(0xE9)});
  // A control byte breaks an open sequence and is decoded itself.
  expect_events("\x1B[1\r", {chr('\r')});
  expect_events("\x1BO\r", {chr('\r')});
}

TEST(KeyDecoder, CharactersAndUtf8Framing) {
  expect_events("\x7F\x08\n\t\x03", {chr(127), chr(8), chr('\n'), chr('\t'), chr(3)});
  expect_events("\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {chr(0xE9), chr(0x4E2D), chr(0x1F600)});
  expect_events("\xFF" "a", {chr(0xFFFD), chr('a')});        // cannot lead
  expect_events("\x80", {chr(0xFFFD)});                      // stray continuation
  expect_events("\xE4\xB8" "a", {chr(0xFFFD), chr('a')});    // cut short
  expect_events("\xED\xA0\x80", {chr(0xFFFD)});              // a surrogate
  expect_events("\xE0\x80\x80", {chr(0xFFFD)});              // overlong
  expect_events("\xE4\xB8\x1B[A", {chr(0xFFFD), key(kKeyUp)});
}

TEST(KeyDecoder, CursorReport) {
  const std::vector<KeyEvent> got = decode("\x1B[12;34R", 3);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, Kind::cursor_report);
  EXPECT_EQ(got[0].code, 12);
  EXPECT_EQ(got[0].column, 34);
}

TEST(KeyDecoder, ALoneEscapeWaitsAndNothingElseDoes) {
  KeyDecoder decoder(kLineEditorKeys);
  EXPECT_EQ(decoder.feed(0x1B).count, 0u);
  EXPECT_TRUE(decoder.escape_pending());
  EXPECT_EQ(decoder.feed('[').count, 0u);
  EXPECT_FALSE(decoder.escape_pending());
  EXPECT_EQ(decoder.expire().count, 0u);  // an open CSI is not the Esc key
  EXPECT_EQ(decoder.feed('A').event[0].code, kKeyUp);
}

}  // namespace
}  // namespace zel::platform
