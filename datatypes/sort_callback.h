// Sorting through a comparator function of the language (sort/compare with a function!).
//
// The caller gets the function and its two arguments (stack cells) and answers the function's
// result; what it leaves on the evaluation stack is dropped after the result is read. By
// default the function is called through the interpreter; tests may install their own caller
// (datatypes/sort_callback_probe.h).
//
// Sign convention, the same for blocks and strings: a comparator answers true, or a positive
// integer! or float!, when its FIRST argument belongs BEFORE its second; false, none! or a
// negative number when the first belongs after the second; 0 or 0.0 (and NaN) when the two are
// equivalent; any other value counts as true. /reverse exchanges the two arguments. So
// `func [a b] [a < b]` sorts ascending and `func [a b] [b - a]` too.
//
// The buffer never moves under the sort engine: the engine sorts a permutation of record
// indexes held outside the arena, and the comparator reads the records through the series'
// node on each call (it may run the collector, which moves buffers and nodes). The permutation
// is applied once the sort is over, with nothing allocated in between; when the comparator has
// meanwhile shortened the series below the sorted range, the series is left as it is. An error
// raised by the comparator leaves the series untouched.
#pragma once
#include "runtime/cell.h"

namespace zel::sort_callback {

using Caller = Cell* (*)(Cell* function, Cell* first, Cell* second);

// The sign of a comparator's result under the convention above, seen from the first argument.
i32 sign_of(const Cell* result);

// Makes the argument that stands for the record at unit index `index` (`record` units long)
// into `out`: the element itself, or with `whole` a series covering the whole record.
using MakeArgument = void (*)(Cell* series, i32 index, i32 record, bool whole, Cell* out);

struct Job {
  Cell* series;      // a reachable cell (stack slot)
  Cell* function;    // a reachable cell
  i32 first;         // unit index of the first record
  i32 records;       // number of records
  i32 record;        // units per record
  bool whole;        // pass whole records
  bool reverse;
  bool stable;
  MakeArgument make_argument;
};

// Sorts the records with the function; raises internal `not-done` when no caller is installed.
void sort(const Job& job);

}  // namespace zel::sort_callback
