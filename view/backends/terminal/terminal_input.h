// The text UI's input: bytes read from the terminal while text-UI mode is on, kept in an input
// queue until decoded with the text UI's key profile, then handed one by one to the event
// logic: keys, SGR mouse reports as button, move and wheel events, the cursor position reply
// (the inline display's origin row) and resizes.
//
// Invariants: an incomplete sequence or character waits in the decoder for the next read; a
// lone escape becomes the Esc key only when no byte follows it within the escape wait; once the
// terminal's input has ended (end of file, EIO, hang-up) input_ended_q holds for good, which ends
// every loop level.
#pragma once
#include "runtime/arena.h"

namespace zel::gui {

// Key and pointer flags of the event logic.
inline constexpr u32 kFlagControl = 0x10000000;
inline constexpr u32 kFlagShift = 0x20000000;
inline constexpr u32 kFlagAlt = 0x40000000;
inline constexpr u32 kFlagDown = 0x02000000;  // a button is held during a move

// Button event types: down/up 1/2, mid-down/mid-up 3/4, alt-down/alt-up 5/6.
inline constexpr i32 kEventDown = 1;

// The event logic's entry points, as the input layer calls them. x and y are in cells relative
// to the active window's root widget.
class InputSink {
 public:
  virtual ~InputSink() = default;
  // A character (key, special 0) or a special key (key 0, special the profile's code).
  virtual void send_key_event(i32 key, i32 special) = 0;
  virtual void mouse_event(i32 type, float x, float y, u32 flags) = 0;
  virtual void mouse_over(float x, float y, u32 flags) = 0;
  virtual void mouse_wheel(i32 delta, float x, float y, u32 flags) = 0;
  // The console now has this size.
  virtual void resize(i32 columns, i32 rows) = 0;
  // The terminal was given back after a stop: everything must be drawn again.
  virtual void redraw_all() = 0;
};

// The sink that receives every event from now on (null: events are dropped).
void set_input_sink(InputSink* sink);

// Reads what the terminal has sent; with decode? false it is thrown away. Answers the number of
// bytes read (0 outside text-UI mode). A resize or continue flagged since is handled first.
i32 read_console_input(bool decode);
// Adds bytes to the input queue as one read of the terminal would.
void queue_input(const u8* bytes, std::size_t size);
// Decodes the input queue, delivering each event to the sink; a lone escape whose wait is over
// becomes the Esc key.
void process_input();
// Waits until input arrives, a signal wakes the reader, or ms milliseconds passed (less while
// a lone escape waits); outside text-UI mode it only sleeps.
void wait_input(i32 ms);
// Empties the input queue and forgets any open sequence.
void reset_input_queue();
// Reads the console size, stores it into the first screen face and reports it to the sink.
void on_resize();

bool input_ended_q();
// 0-based row of the inline display's top line, from the last cursor position reply.
i32 inline_origin_row();
// Sets it where the screen placed the display (the terminal scrolled to make room for it).
void set_inline_origin_row(i32 row);

}  // namespace zel::gui
