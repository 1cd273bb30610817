// The line editor's key loop, redraw and history browsing (line_editor.h).
//
// Positions are display positions from column 0 of the row where the edit started (rows x
// columns + column); the terminal cursor is moved relative to where this editor left it, so
// scrolling never invalidates them.
#include "console/line_editor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <new>
#include <string>

#include "console/line_completion.h"
#include "console/line_display.h"
#include "console/terminal.h"
#include "datatypes/block.h"
#include "datatypes/string.h"
#include "platform/input_reader.h"
#include "platform/key_decoder.h"
#include "platform/line_editor_keys.h"
#include "platform/output_channel.h"
#include "platform/terminal_mode.h"
#include "runtime/references.h"

namespace zel::terminal {

namespace {

using platform::KeyEvent;

using platform::kEscapeWaitMs;
constexpr i32 kCursorReportWaitMs = 300;
constexpr u32 kEscape = 27;
constexpr i32 kUnknownColumn = -1;

enum Control : i32 {
  kCtrlA = 1, kCtrlB = 2, kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kCtrlF = 6, kBackspace = 8,
  kTab = 9, kLineFeed = 10, kCtrlK = 11, kEnter = 13, kCtrlN = 14, kCtrlP = 16, kDelete = 127,
};

// A key from the decoder, or one of these.
constexpr i32 kNoKey = 0;
constexpr i32 kEndOfInput = -1;
constexpr i32 kWindowEvent = -2;

// Between edits: the decoder's open sequence, keys read ahead, the pending line, and whether
// the terminal answers the cursor query.
platform::KeyDecoder decoder(platform::kLineEditorKeys);
std::deque<i32> queued_keys;
std::u32string pending_line;
std::size_t pending_cursor = 0;
bool cursor_reports = true;

i32 key_code(const KeyEvent& e) {
  switch (e.kind) {
    case KeyEvent::Kind::character:
    case KeyEvent::Kind::key: return e.code;
    case KeyEvent::Kind::escape: return kEscape;
    case KeyEvent::Kind::cursor_report:
    case KeyEvent::Kind::mouse_press:
    case KeyEvent::Kind::mouse_release: return kNoKey;
  }
  return kNoKey;
}

// One byte through the decoder, waiting out a lone escape; the events go to `take`. Answers
// false with `ended` set when the input ended, or with the window flags set by a signal.
template <class Take>
bool read_events(Take&& take, i32 timeout_ms, bool& ended, bool& timed_out) {
  const i32 wait = decoder.escape_pending() ? kEscapeWaitMs : timeout_ms;
  const i32 b = platform::read_input_byte(wait, platform::signal_fd());
  platform::KeyDecoder::Events events;
  if (b == platform::kInputTimedOut) {
    events = decoder.expire();
    timed_out = events.count == 0;
  } else if (b == platform::kInputSignalled) {
    platform::drain_signal_fd();
    return false;
  } else if (b < 0) {
    ended = true;
    return false;
  } else {
    events = decoder.feed(static_cast<u8>(b));
  }
  for (std::size_t i = 0; i < events.count; ++i) take(events.event[i]);
  return true;
}

// The characters of a string value from its head on.
std::u32string text_of(const Cell* s) { return chars_of(s, static_cast<i32>(s->data1)); }

// Room for one redraw; when it cannot be had the process ends (status 1) with the terminal
// restored.
void reserve(std::string& out, std::size_t bytes) {
  try {
    out.reserve(bytes);
  } catch (const std::bad_alloc&) {
    platform::leave_raw_mode();
    char message[80];
    const int n = std::snprintf(message, sizeof message,
                                "Cannot allocate memory: init-buffer: %zu\n", bytes);
    platform::write_all(platform::output_fd(), message, static_cast<std::size_t>(n));
    std::_Exit(1);
  }
}

class Editor {
 public:
  Editor(i32 line_slot, i32 history_slot, const Cell* prompt, bool hidden)
      : line_slot_(line_slot), history_slot_(history_slot), hidden_(hidden) {
    prompt_ = text_of(prompt);
    line_ = text_of(references::get(line_slot_));
    cursor_ = line_.size();
    Cell* history = references::get(history_slot_);
    if (type_of(history) == TYPE_BLOCK) history_count_ = block::length_from_head(history);
  }

  EditEnd run();

 private:
  // Display.
  void measure();
  void take_origin();
  void refresh_line(bool full);
  void move_to(std::string& out, i32 pos);
  void set_cursor(std::string& out, i32 cursor);
  bool wide_at_cursor_q() const {
    return !hidden_ && cursor_ < line_.size() && display_width(line_[cursor_]) == 2;
  }
  void wrote_up_to(i32 start, i32 end);
  void type_at_end(u32 c);
  void clear_rest() { write("\x1B[J"); }
  void finish();
  void write(const std::string& out);
  // Keys.
  i32 read_key();
  void window_event();
  bool act(i32 key, EditEnd& end);
  void insert(u32 c);
  void browse(i32 step);
  void show_history(const std::u32string& text);
  bool complete();
  void store_line();

  i32 line_slot_;
  i32 history_slot_;
  bool hidden_;
  std::u32string prompt_;
  std::u32string line_;
  std::size_t cursor_ = 0;
  i32 history_index_ = -1;
  i32 history_count_ = 0;
  bool input_ended_ = false;

  i32 columns_ = 80;
  i32 origin_ = 0;         // the prompt's column on the first row
  i32 cursor_pos_ = 0;     // where the cursor of the line is drawn
  i32 end_pos_ = 0;        // the position after the line as last composed
  i32 term_row_ = 0;       // the row the terminal cursor stands on
  i32 term_column_ = kUnknownColumn;  // and its column (unknown while it waits to wrap)
  i32 last_row_ = 0;       // the lowest row this edit has reached
};

void Editor::measure() {
  get_window_size();
  i32 columns = 0;
  i32 rows = 0;
  if (platform::terminal_size(columns, rows)) columns_ = columns;
}

// Where the edit starts: the cursor as the terminal reports it; keys typed meanwhile are kept.
void Editor::take_origin() {
  const i32 fallback = output_column(platform::line_tail(), columns_);
  origin_ = fallback;
  term_row_ = last_row_ = 0;
  term_column_ = kUnknownColumn;
  if (!cursor_reports) return;
  platform::request_cursor_position();
  bool got = false;
  bool ended = false;
  bool timed_out = false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorReportWaitMs);
  while (!got && !ended && !timed_out) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    read_events(
        [&](const KeyEvent& e) {
          if (e.kind == KeyEvent::Kind::cursor_report) {
            origin_ = e.column > 0 ? e.column - 1 : 0;
            got = true;
          } else if (const i32 key = key_code(e); key != kNoKey) {
            queued_keys.push_back(key);
          }
        },
        static_cast<i32>(left.count()), ended, timed_out);
  }
  if (ended) input_ended_ = true;
  if (!got) cursor_reports = false;  // a terminal that does not answer is not asked again
  if (origin_ >= columns_) origin_ = 0;
}

void Editor::write(const std::string& out) {
  platform::out_bytes(out.data(), out.size());
  platform::flush_output();
}

// Moves the terminal cursor to the row and column of `pos` (a row it has reached).
void Editor::move_to(std::string& out, i32 pos) {
  const i32 row = pos / columns_;
  const i32 column = pos % columns_;
  if (row == term_row_ && column == term_column_) return;
  if (row < term_row_) out += "\x1B[" + std::to_string(term_row_ - row) + "A";
  if (row > term_row_) out += "\x1B[" + std::to_string(row - term_row_) + "B";
  out += '\r';
  if (column > 0) out += "\x1B[" + std::to_string(column) + "C";
  term_row_ = row;
  term_column_ = column;
}

// After text was written from `start` to `end`: a write that filled its last row leaves the
// terminal cursor waiting at that row's end.
void Editor::wrote_up_to(i32 start, i32 end) {
  const bool waiting = end > start && end % columns_ == 0;
  term_row_ = waiting ? end / columns_ - 1 : end / columns_;
  term_column_ = waiting ? kUnknownColumn : end % columns_;
  if (term_row_ > last_row_) last_row_ = term_row_;
}

void Editor::set_cursor(std::string& out, i32 cursor) {
  i32 row = cursor / columns_;
  i32 column = cursor % columns_;
  if (wide_at_cursor_q() && column == columns_ - 1) {
    ++row;
    column = 0;
  }
  if (row > last_row_) {  // behind a full last row: line feeds make the row below
    move_to(out, last_row_ * columns_);
    for (; term_row_ < row; ++term_row_) out += "\r\n";
    term_column_ = 0;
    last_row_ = row;
  }
  move_to(out, row * columns_ + column);
}

void Editor::refresh_line(bool full) {
  std::string out;
  reserve(out, (prompt_.size() + line_.size()) * 4 + 64);
  if (full) {
    move_to(out, origin_);
    out += "\x1B[J";
  }
  std::string* text = full ? &out : nullptr;
  const i32 after_prompt = compose_prompt(prompt_, origin_, columns_, text);
  const std::u32string_view line(line_);
  cursor_pos_ = line_width(line.substr(0, cursor_), after_prompt, columns_, hidden_, text);
  end_pos_ = line_width(line.substr(cursor_), cursor_pos_, columns_, hidden_, text);
  if (full) wrote_up_to(origin_, end_pos_);
  set_cursor(out, cursor_pos_);
  write(out);
}

// Typing at the end of the line writes only the new character.
void Editor::type_at_end(u32 c) {
  std::string out;
  move_to(out, end_pos_);
  const i32 start = end_pos_;
  const std::u32string one(1, c);
  end_pos_ = line_width(one, end_pos_, columns_, hidden_, &out);
  wrote_up_to(start, end_pos_);
  line_.push_back(c);
  cursor_ = line_.size();
  cursor_pos_ = end_pos_;
  set_cursor(out, cursor_pos_);
  write(out);
}

// The cursor goes below the input, at the start of a row of its own.
void Editor::finish() {
  std::string out;
  cursor_ = line_.size();
  set_cursor(out, end_pos_);
  if (!(end_pos_ > origin_ && end_pos_ % columns_ == 0)) out += "\r\n";
  term_row_ = 0;
  term_column_ = 0;
  write(out);
}

i32 Editor::read_key() {
  while (queued_keys.empty()) {
    if (input_ended_) return kEndOfInput;
    bool timed_out = false;
    if (!read_events(
            [](const KeyEvent& e) {
              if (const i32 key = key_code(e); key != kNoKey) queued_keys.push_back(key);
            },
            -1, input_ended_, timed_out)) {
      if (input_ended_) return kEndOfInput;
      return kWindowEvent;
    }
  }
  const i32 key = queued_keys.front();
  queued_keys.pop_front();
  return key;
}

// A resize re-measures and starts the input again where its first row was; a continue after a
// stop starts it on the row the cursor stands on.
void Editor::window_event() {
  const bool resized = platform::take_resized();
  const bool continued = platform::take_continued();
  if (!resized && !continued) return;
  std::string out;
  if (continued) {
    term_row_ = 0;
    term_column_ = 0;
    out += "\r";
  } else {
    move_to(out, 0);
  }
  write(out);
  measure();
  take_origin();
  refresh_line(true);
}

void Editor::show_history(const std::u32string& text) {
  line_ = text;
  cursor_ = line_.size();
}

// Up (step 1) goes to older entries, Down (step -1) to newer ones; past either end the line is
// empty. Entries that are not strings are passed over.
void Editor::browse(i32 step) {
  Cell* history = references::get(history_slot_);
  if (type_of(history) != TYPE_BLOCK) return;
  for (;;) {
    if (step > 0 && history_index_ >= history_count_ - 1) {
      history_index_ = history_count_;
      show_history(U"");
      return;
    }
    if (step < 0 && history_index_ < 0) {
      show_history(U"");
      return;
    }
    history_index_ += step;
    if (history_index_ < 0) {
      show_history(U"");
      return;
    }
    history = references::get(history_slot_);
    Cell* entry = block::head_cell(history) + history_index_;
    if (history_index_ < block::length_from_head(history) && type_of(entry) == TYPE_STRING) {
      show_history(text_of(entry));
      return;
    }
  }
}

void Editor::insert(u32 c) {
  if (cursor_ == line_.size()) {
    type_at_end(c);
    return;
  }
  line_.insert(cursor_, 1, c);
  ++cursor_;
  refresh_line(true);
}

// Tab: answers whether the edit ends (several candidates were listed: they stay on screen
// after the prompt, and the next edit starts with the completed line).
bool Editor::complete() {
  Completion c = complete_line(line_, cursor_);
  if (c.count == 0) {
    insert(kTab);
    return false;
  }
  if (c.count == 1) {
    line_ = c.completed;
    cursor_ = c.cursor;
    refresh_line(true);
    return false;
  }
  pending_line = c.completed;
  pending_cursor = c.cursor;
  line_.clear();
  for (const std::u32string& candidate : c.listed) line_ += candidate + U" ";
  cursor_ = line_.size();
  refresh_line(true);
  line_.clear();
  return true;
}

bool Editor::act(i32 key, EditEnd& end) {
  switch (key) {
    case kTab:
      if (hidden_) {
        insert(kTab);
        return false;
      }
      if (!complete()) return false;
      end = EditEnd::other;
      return true;
    case kEnter:
    case kLineFeed:
      if (!hidden_) pending_line.clear();
      end = EditEnd::entered;
      return true;
    case kBackspace:
    case kDelete:
      if (cursor_ == 0) return false;
      line_.erase(--cursor_, 1);
      if (cursor_ == line_.size()) {
        refresh_line(false);
        clear_rest();
      } else {
        refresh_line(true);
      }
      return false;
    case platform::kKeyLeft:
    case kCtrlB:
      if (cursor_ > 0) --cursor_, refresh_line(false);
      return false;
    case platform::kKeyRight:
    case kCtrlF:
      if (cursor_ < line_.size()) ++cursor_, refresh_line(false);
      return false;
    case platform::kKeyUp:
    case kCtrlP:
      browse(1);
      refresh_line(true);
      return false;
    case platform::kKeyDown:
    case kCtrlN:
      browse(-1);
      refresh_line(true);
      return false;
    case platform::kKeyHome:
    case kCtrlA:
      cursor_ = 0;
      refresh_line(true);
      return false;
    case platform::kKeyEnd:
    case kCtrlE:
      cursor_ = line_.size();
      refresh_line(true);
      return false;
    case platform::kKeyDelete:
      if (cursor_ < line_.size()) line_.erase(cursor_, 1), refresh_line(true);
      return false;
    case kCtrlK:
      if (cursor_ < line_.size()) line_.erase(cursor_), refresh_line(true);
      return false;
    case kCtrlD:
      if (cursor_ < line_.size()) {
        line_.erase(cursor_, 1);
        refresh_line(true);
        return false;
      }
      if (!line_.empty()) return false;
      line_.assign(1, U'q');
      end = EditEnd::other;
      return true;
    case kCtrlC:
      line_.assign(1, U'q');
      end = EditEnd::other;
      return true;
    case static_cast<i32>(kEscape):
      if (!hidden_) pending_line.clear();
      line_.push_back(kEscape);
      end = EditEnd::other;
      return true;
    default:
      if (key > 31) insert(static_cast<u32>(key));
      return false;
  }
}

void Editor::store_line() {
  Cell* line = references::get(line_slot_);
  string::reset(line);
  for (const char32_t c : line_) string::append_char_to(references::get(line_slot_), c);
}

EditEnd Editor::run() {
  measure();
  take_origin();
  if (!hidden_ && !pending_line.empty()) {
    line_ += pending_line;
    cursor_ = pending_cursor;
  }
  refresh_line(true);
  EditEnd end = EditEnd::input_ended;
  for (;;) {
    const i32 key = read_key();
    if (key == kEndOfInput) break;
    if (key == kWindowEvent) {
      window_event();
      continue;
    }
    if (act(key, end)) break;
  }
  if (end == EditEnd::input_ended) line_.clear();
  finish();
  store_line();
  return end;
}

}  // namespace

EditEnd edit_line(i32 line_slot, i32 history_slot, const Cell* prompt, bool hidden) {
  if (!platform::enter_raw_mode()) return EditEnd::input_ended;
  EditEnd end = EditEnd::other;
  try {
    const platform::HangUpWatch watch;  // a hang-up ends the input, not the process
    Editor editor(line_slot, history_slot, prompt, hidden);
    end = editor.run();
  } catch (...) {
    platform::leave_raw_mode();
    throw;
  }
  platform::leave_raw_mode();
  return end;
}

}  // namespace zel::terminal
