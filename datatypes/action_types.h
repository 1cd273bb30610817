// The argument lists of the datatype action functions, the 62 action slots in table order, and
// one row of the dispatch table: a record of typed function pointers, one per slot, so that an
// action reaches its datatype function without any cast.
//
// Conventions shared by every datatype function:
// - A cell argument of an absent refinement is a cell below the current arguments base (see
//   stack::present_q); `remove` takes null for an absent /part.
// - form and mold take and return the part budget: the characters the caller still allows.
// - "Frame" functions take no arguments: they read the current call frame and leave their
//   result in arguments[0].
#pragma once
#include "runtime/cell.h"

namespace zel {

// The refinements of find and select, read once by the actions' stack entries. A cell of an
// absent refinement is null or a cell below the arguments base; select has no /tail or /match.
struct FindArgs {
  Cell* part = nullptr;
  Cell* with = nullptr;
  Cell* skip = nullptr;
  bool only = false;
  bool case_ = false;
  bool same = false;
  bool any = false;
  bool last = false;
  bool reverse = false;
  bool tail = false;
  bool match = false;
};

// The refinements of random.
struct RandomArgs {
  bool seed = false;
  bool secure = false;
  bool only = false;
};

// The refinements of open. An `allow` cell of an absent /allow is null or below the arguments base.
struct OpenArgs {
  Cell* allow = nullptr;
  bool new_ = false;
  bool read = false;
  bool write = false;
  bool seek = false;
};

// The refinements of read. A cell of an absent refinement is null or below the arguments base.
struct ReadArgs {
  Cell* part = nullptr;
  Cell* seek = nullptr;
  Cell* as = nullptr;
  bool binary = false;
  bool lines = false;
  bool info = false;
};

// The refinements of write. A cell of an absent refinement is null or below the arguments base.
struct WriteArgs {
  Cell* part = nullptr;
  Cell* seek = nullptr;
  Cell* allow = nullptr;
  Cell* as = nullptr;
  bool binary = false;
  bool lines = false;
  bool info = false;
  bool append = false;
};

// The refinements of sort. A cell of an absent refinement is null or below the arguments base.
struct SortArgs {
  Cell* skip = nullptr;
  Cell* comparator = nullptr;
  Cell* part = nullptr;
  bool case_ = false;
  bool all = false;
  bool reverse = false;
  bool stable = false;
};

// The refinements of trim. A `with` cell of an absent /with is null or below the arguments base.
struct TrimArgs {
  Cell* with = nullptr;
  bool head = false;
  bool tail = false;
  bool auto_ = false;
  bool lines = false;
  bool all = false;
};

// The refinements of append, insert and change, read once by the actions' stack entries: the
// count of the value taken (/part; -1: all of it; change counts the series cells it replaces),
// the copies (/dup) and /only. `append` tells append from insert; change does not read it.
struct InsertArgs {
  i32 part = -1;
  i32 dup = 1;
  bool only = false;
  bool append = false;
};

// The refinements of mold. Nested values are molded with `only` off; the part budget and the
// indent level are passed beside, as they change while molding.
struct MoldArgs {
  Cell* part = nullptr;
  bool only = false;
  bool all = false;
  bool flat = false;

  // The same refinements for a value inside the one being molded.
  constexpr MoldArgs nested() const { return {part, false, all, flat}; }
};

// One step of a path walk: the path (null for a step taken alone), the value that held the
// parent and the element that selected it (null when there is none), the element's index in
// the path (0: the one after the head; -1: not in a path), /case, a get-path, the path's last
// element, and whether a set must tell the grandparent's change handlers (the parent is held in
// one of its fields). The defaults are those of a step taken alone, as eval-path's stack entry
// takes it.
struct EvalPathArgs {
  Cell* path = nullptr;
  Cell* grandparent = nullptr;
  Cell* previous = nullptr;
  i32 index = -1;
  bool case_ = false;
  bool get = false;
  bool last = true;
  bool notify = false;
};

// The tie and direction refinements of round; none set rounds half away from zero.
struct RoundModes {
  bool even = false;
  bool down = false;
  bool half_down = false;
  bool floor = false;
  bool ceiling = false;
  bool half_ceiling = false;
};

}  // namespace zel

namespace zel::action_fn {

using Make = Cell* (*)(Cell* prototype, Cell* spec, i32 type);
using Random = Cell* (*)(Cell* value, const RandomArgs& args);
using Reflect = Cell* (*)(Cell* value, i32 field_symbol);
using Form = i32 (*)(Cell* value, Cell* out, Cell* part, i32 budget);
using Mold = i32 (*)(Cell* value, Cell* out, const MoldArgs& args, i32 budget, i32 indent);
using EvalPath = Cell* (*)(Cell* parent, Cell* element, Cell* value, const EvalPathArgs& args);
using Compare = i32 (*)(Cell* value1, Cell* value2, i32 op);
using Frame = Cell* (*)();
using Unary = Cell* (*)(Cell* value);
using Truth = bool (*)(Cell* value);
using Round = Cell* (*)(Cell* value, Cell* scale, const RoundModes& modes);
// append, insert, change
using Insert = Cell* (*)(Cell* series, Cell* value, const InsertArgs& args);
using Copy = Cell* (*)(Cell* value, Cell* result, Cell* part, bool deep, Cell* types);
using Find = Cell* (*)(Cell* series, Cell* value, const FindArgs& args);  // find, select
using Length = i32 (*)(Cell* series);
using ThreeCells = Cell* (*)(Cell* first, Cell* second, Cell* third);  // move, reverse
using Pick = Cell* (*)(Cell* series, i32 index, Cell* index_cell);
using Poke = Cell* (*)(Cell* series, i32 index, Cell* value, Cell* index_cell);
using Put = Cell* (*)(Cell* target, Cell* key, Cell* value, bool case_);  // put, modify
using Sort = Cell* (*)(Cell* series, const SortArgs& args);
using TwoCells = Cell* (*)(Cell* first, Cell* second);  // swap, rename
using Take = Cell* (*)(Cell* series, Cell* part, bool deep, bool last);
using Trim = Cell* (*)(Cell* series, const TrimArgs& args);
using Open = Cell* (*)(Cell* port, const OpenArgs& args);
using Read = Cell* (*)(Cell* source, const ReadArgs& args);
using Write = Cell* (*)(Cell* destination, Cell* data, const WriteArgs& args);
// The eighth slot holds nothing for any type.
using Empty = void (*)();

}  // namespace zel::action_fn

// X(slot, member name, function type): the 62 slots in table order (action id = slot + 1).
// clang-format off
#define ZEL_ACTION_SLOTS(X)                                                                 \
  X(0, make, Make) X(1, random, Random) X(2, reflect, Reflect) X(3, to, Make)               \
  X(4, form, Form) X(5, mold, Mold) X(6, eval_path, EvalPath) X(7, empty, Empty)            \
  X(8, compare, Compare) X(9, absolute, Frame) X(10, add, Frame) X(11, divide, Frame)       \
  X(12, multiply, Frame) X(13, negate, Unary) X(14, power, Frame) X(15, remainder, Frame)   \
  X(16, round, Round) X(17, subtract, Frame) X(18, even_q, Truth) X(19, odd_q, Truth)       \
  X(20, and_tilde, Frame) X(21, complement, Unary) X(22, or_tilde, Frame)                   \
  X(23, xor_tilde, Frame) X(24, append, Insert) X(25, at, Frame) X(26, back, Frame)         \
  X(27, change, Insert) X(28, clear, Unary) X(29, copy, Copy) X(30, find, Find)             \
  X(31, head, Frame) X(32, head_q, Frame) X(33, index_q, Frame) X(34, insert, Insert)       \
  X(35, length_q, Length) X(36, move, ThreeCells) X(37, next, Frame) X(38, pick, Pick)      \
  X(39, poke, Poke) X(40, put, Put) X(41, remove, ThreeCells) X(42, reverse, ThreeCells)    \
  X(43, select, Find) X(44, sort, Sort)   X(45, skip, Frame) X(46, swap, TwoCells)          \
  X(47, tail, Frame) X(48, tail_q, Frame) X(49, take, Take) X(50, trim, Trim)               \
  X(51, create, Unary) X(52, close, Unary) X(53, delete_, Unary) X(54, modify, Put)         \
  X(55, open, Open) X(56, open_q, Unary) X(57, query, Unary) X(58, read, Read)              \
  X(59, rename, TwoCells) X(60, update, Unary) X(61, write, Write)
// clang-format on

namespace zel {

inline constexpr int kActionSlots = 62;

// Slot numbers, for registrations and error messages.
enum class Slot : u8 {
#define ZEL_SLOT_ENUM(n, name, type) name = n,
  ZEL_ACTION_SLOTS(ZEL_SLOT_ENUM)
#undef ZEL_SLOT_ENUM
};

// One type's functions; a null member means the type has no such action.
struct ActionRow {
#define ZEL_ROW_MEMBER(n, name, type) action_fn::type name = nullptr;
  ZEL_ACTION_SLOTS(ZEL_ROW_MEMBER)
#undef ZEL_ROW_MEMBER
};

}  // namespace zel
