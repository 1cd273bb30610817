// The text UI's input queue and its delivery (terminal_input.h).
#include "view/backends/terminal/terminal_input.h"

#include <poll.h>

#include <chrono>
#include <vector>

#include "platform/input_reader.h"
#include "platform/key_decoder.h"
#include "platform/terminal_mode.h"
#include "platform/text_ui_keys.h"
#include "view/backends/terminal/console_modes.h"
#include "view/backends/terminal/screen_faces.h"

namespace zel::gui {

namespace {

using platform::KeyEvent;
using Clock = std::chrono::steady_clock;

// read_console_input reads until a read returns nothing, so a longer burst is taken in several
// reads of this size.
constexpr std::size_t kReadSize = 4096;

struct InputState {
  std::vector<u8> queue;  // bytes read and not decoded yet
  platform::KeyDecoder decoder{platform::kTextUiKeys};
  Clock::time_point escape_since{};  // when the decoder's lone escape began to wait
  bool escape_waiting = false;
  // 0-based; it makes the terminal rows of mouse reports relative to the inline display.
  i32 inline_origin_row = 0;
  bool last_button_pressed = false;  // the kind of the last SGR button report
};

InputState input;
// Events decoded while this is null are dropped, except for cursor reports.
InputSink* sink = nullptr;

// A control byte as the event logic expects it: Backspace is 127 and Enter 13, whichever byte
// the terminal sends for them.
i32 control_key(i32 code) {
  // For example, a terminal that sends 8 for Backspace delivers 127.
  if (code == 8) return 127;
  if (code == 10) return 13;
  return code;
}

void deliver_mouse(const KeyEvent& e) {
  // SGR reports are 1-based: with the display's top at row 10, a report at row 12 gives y = 12 -
  // 10 - 1 = 1.
  const float x = static_cast<float>(e.column - 1);
  const float y = static_cast<float>(e.row - input.inline_origin_row - 1);
  const i32 b = e.code;
  u32 flags = 0;
  if ((b & 4) != 0) flags |= kFlagShift;
  if ((b & 8) != 0) flags |= kFlagAlt;
  if ((b & 16) != 0) flags |= kFlagControl;
  // Bit 64 marks the wheel, giving buttons 4 and 5; low bits 0 to 2 are left, middle and right,
  // and 3 is a move with no button. A left press gives type 1 and its release 2; a right press
  // gives 5.
  const i32 button = (b & 64) != 0 ? (b & 3) + 4 : b & 3;
  const bool pressed = e.kind == KeyEvent::Kind::mouse_press;
  if (button <= 2) {
    // A report of the same kind as the previous one is a move with the button held; SGR repeats
    // press reports while dragging.
    if (pressed != input.last_button_pressed) {
      input.last_button_pressed = pressed;
      sink->mouse_event(kEventDown + 2 * button + (pressed ? 0 : 1), x, y, flags);
    } else {
      sink->mouse_over(x, y, flags | kFlagDown);
    }
  } else if (button == 3) {
    sink->mouse_over(x, y, flags);
  } else if (button == 4 || button == 5) {
    sink->mouse_wheel(button == 4 ? 1 : -1, x, y, flags);
  }
}

void deliver(const KeyEvent& e) {
  switch (e.kind) {
    case KeyEvent::Kind::character:
      if (sink != nullptr) sink->send_key_event(e.code < 32 ? control_key(e.code) : e.code, 0);
      break;
    case KeyEvent::Kind::key:
      if (sink != nullptr) sink->send_key_event(0, e.code);
      break;
    case KeyEvent::Kind::escape:
      if (sink != nullptr) sink->send_key_event(27, 0);
      break;
    // Recorded even without a sink, because it is not an event for the logic.
    case KeyEvent::Kind::cursor_report: input.inline_origin_row = e.code - 1; break;
    case KeyEvent::Kind::mouse_press:
    case KeyEvent::Kind::mouse_release:
      if (sink != nullptr) deliver_mouse(e);
      break;
  }
}

void deliver(const platform::KeyDecoder::Events& events) {
  for (std::size_t i = 0; i < events.count; ++i) deliver(events.event[i]);
}

i32 escape_wait_left() {
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      Clock::now() - input.escape_since);
  const auto left = platform::kEscapeWaitMs - waited.count();
  return left > 0 ? static_cast<i32>(left) : 0;
}

}  // namespace

void set_input_sink(InputSink* s) { sink = s; }

void queue_input(const u8* bytes, std::size_t size) {
  input.queue.insert(input.queue.end(), bytes, bytes + size);
}

i32 read_console_input(bool decode) {
  if (!text_ui_active_q()) return 0;
  // A continue or resize flagged since the last read is handled before reading; with decode false
  // the bytes are only counted.
  if (platform::take_continued() && sink != nullptr) sink->redraw_all();
  if (platform::take_resized()) on_resize();
  platform::drain_signal_fd();
  i32 total = 0;
  u8 bytes[kReadSize];
  for (;;) {
    const i32 n = platform::read_input_now(bytes, static_cast<i32>(kReadSize));
    if (n <= 0) break;
    total += n;
    if (decode) queue_input(bytes, static_cast<std::size_t>(n));
  }
  return total;
}

void process_input() {
  if (!input.queue.empty()) {
    // The queue leaves this function empty; delivery may not add to it meanwhile.
    const std::vector<u8> bytes = std::move(input.queue);
    input.queue.clear();
    for (const u8 b : bytes) deliver(input.decoder.feed(b));
    // The escape wait restarts from the next call, since new bytes arrived.
    input.decoder.end_of_read();
    input.escape_waiting = false;
  }
  if (!input.decoder.escape_pending()) return;
  // The first call that finds a lone escape starts its clock; a later call, after kEscapeWaitMs,
  // turns it into the Esc key.
  if (!input.escape_waiting) {
    input.escape_waiting = true;
    input.escape_since = Clock::now();
  } else if (escape_wait_left() == 0) {
    input.escape_waiting = false;
    deliver(input.decoder.expire());
  }
}

void wait_input(i32 ms) {
  // Shortened so the wait ends when a pending escape falls due.
  if (input.escape_waiting && escape_wait_left() < ms) ms = escape_wait_left();
  if (!text_ui_active_q()) {
    poll(nullptr, 0, ms);  // the input is never read: sleep only
    return;
  }
  platform::wait_for_input(ms, platform::signal_fd());
}

void reset_input_queue() {
  input.queue.clear();
  // A new decoder drops any partial sequence; the inline origin row and the last button state are
  // kept.
  input.decoder = platform::KeyDecoder(platform::kTextUiKeys);
  input.escape_waiting = false;
}

void on_resize() {
  i32 columns = 0;
  i32 rows = 0;
  get_console_size(columns, rows);
  // The screen face holds the new size before the sink hears of it.
  store_screen_size(columns, rows);
  if (sink != nullptr) sink->resize(columns, rows);
}

bool input_ended_q() { return platform::input_ended_q(); }

i32 inline_origin_row() { return input.inline_origin_row; }

void set_inline_origin_row(i32 row) { input.inline_origin_row = row; }

}  // namespace zel::gui
