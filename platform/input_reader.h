// Standard input for every reader of the process: the console's plain lines, the line editor's
// keys (with a timeout and a wake-up descriptor, for the Esc wait and the terminal signals),
// and raw blocks. They share one byte of read-ahead, so what one leaves unread the next gets.
//
// Invariants: at most one byte is read ahead; once the input has ended (end of file, a read
// error such as EIO, or a hang-up while a HangUpWatch is held) every later read answers the
// end at once, without another system call, so no caller can spin on a dead input.
#pragma once
#include <csignal>

#include "runtime/arena.h"

namespace zel::platform {

// What read_input_byte answers besides a byte.
inline constexpr i32 kInputEnded = -1;
inline constexpr i32 kInputTimedOut = -3;
inline constexpr i32 kInputSignalled = -4;

// One byte: waits at most timeout_ms (-1: for ever), and answers kInputSignalled as soon as
// `signal_fd` (-1: none) becomes readable.
i32 read_input_byte(i32 timeout_ms = -1, int signal_fd = -1);
// Puts one byte back: the next read answers it first.
void keep_input_byte(u8 byte);

// Reads up to `size` bytes (a hang-up watched meanwhile); answers the count, 0 at the end.
i32 read_input(u8* into, i32 size);

// What standard input holds right now, without waiting: the count, 0 when nothing is ready or
// the input has ended (input_ended_q tells which).
i32 read_input_now(u8* into, i32 size);
// Waits until standard input is readable or has ended, `signal_fd` (-1: none) is readable, or
// timeout_ms passed. Once the input has ended it only sleeps, so a caller in a loop never spins.
void wait_for_input(i32 timeout_ms, int signal_fd);

// Whether the input has ended (and nothing is read ahead); whether it ended by a failure.
bool input_ended_q();
bool input_failed_q();

// While one is held, a hang-up (SIGHUP) ends the input instead of the process, so the console
// can end as at the end of its input; outside, the process's own handler stays in charge.
class HangUpWatch {
 public:
  HangUpWatch();
  ~HangUpWatch();
  HangUpWatch(const HangUpWatch&) = delete;
  HangUpWatch& operator=(const HangUpWatch&) = delete;

 private:
  struct sigaction saved_ {};
};

}  // namespace zel::platform
