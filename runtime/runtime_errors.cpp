// The runtime-error message table and the report printed through the typed print.
#include "runtime/runtime_errors.h"

#include <cstdlib>

#include "platform/fault_signals.h"
#include "runtime/tracked_heap.h"
#include "runtime/typed_print.h"

namespace zel::runtime {

namespace {

// One row of the message table: a runtime error code and the text the report prints after it.
struct ErrorMessage {
  i32 code;
  const char* text;
};

// Searched linearly, so the order of rows has no effect; the rows from 94 on are the codes named
// by the kError constants.
constexpr ErrorMessage kMessages[] = {
    {1, "access violation"},
    {2, "invalid alignment"},
    {3, "breakpoint"},
    {4, "single step"},
    {5, "bounds exceeded"},
    {6, "float denormal operan"},
    {7, "float divide by zero"},
    {8, "float inexact result"},
    {9, "float invalid operation"},
    {10, "float overflow"},
    {11, "float stack check"},
    {12, "float underflow"},
    {13, "integer divide by zero"},
    {14, "integer overflow"},
    {15, "privileged instruction"},
    {16, "invalid virtual address"},
    {17, "illegal instruction"},
    {18, "non-continuable exception"},
    {19, "stack error or overflow"},
    {20, "invalid disposition"},
    {21, "guard page"},
    {22, "invalid handle"},
    {23, "illegal operand"},
    {24, "illegal addressing mode"},
    {25, "illegal trap"},
    {26, "coprocessor error"},
    {27, "non-existent physical address"},
    {28, "object specific hardware error"},
    {29, "hardware memory error consumed AR"},
    {30, "hardware memory error consumed AO"},
    {31, "privileged register"},
    {32, "segmentation fault"},
    {33, "FPU error"},
    {34, "Bus error"},
    {94, "out of memory"},
    {95, "no CATCH for THROW"},
    {98, "assertion failed"},
    {99, "unknown error"},
    {100, "no value matched in CASE"},
    {101, "no value matched in SWITCH"},
};

}  // namespace

// For example, 95 gives "no CATCH for THROW"; 0 or 50 match no row and get the fallback text,
// which is not the text of code 99.
const char* error_message(i32 code) {
  for (const ErrorMessage& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return "unknown error code!";
}

void quit() { free_all(); }

void error(i32 code, std::uintptr_t address) {
  // The terminal is restored for every code, code 0 included, before any report is printed.
  platform::restore_terminal();
  if (code != 0) {
    print({PrintItem::byte('\n'), PrintItem::text("*** Runtime Error "), PrintItem::int32(code),
           PrintItem::text(": "), PrintItem::text(error_message(code))});
    print_line({PrintItem::byte('\n'), PrintItem::text("*** at: "), PrintItem::address(address),
                PrintItem::text("h")});
  }
  // Code 0 also reaches quit and exit, so the quiet exit frees the tracked heap too and ends with
  // status 0.
  quit();
  std::exit(code);
}

}  // namespace zel::runtime
