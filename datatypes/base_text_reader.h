// Reads the text handed to the base decoders: characters stored at 1, 2 or 4 bytes each,
// with ";" comments (the ";" and everything up to and including the next line feed) left out.
// It reads only whole units inside its view.
#pragma once
#include <optional>

#include "runtime/arena.h"
#include "runtime/code_units.h"
#include "runtime/unicode_errors.h"
#include "services/bytes.h"

namespace zel::binary {

class BaseTextReader {
 public:
  BaseTextReader(ByteView text, u32 unit) : text_(text), unit_(unit) {
    if (unit != 1 && unit != 2 && unit != 4) unicode::bad_unit(unit);
    count_ = text.size() / unit;
  }

  std::size_t length() const { return count_; }

  // The next character outside comments, or nothing at the end of the text.
  std::optional<u32> next() {
    while (index_ < count_) {
      const u32 c = at(index_++);
      if (c != ';') return c;
      while (index_ < count_ && at(index_++) != '\n') {
      }
    }
    return std::nullopt;
  }

 private:
  u32 at(std::size_t i) const { return unicode::read_unit(text_.data() + i * unit_, unit_); }

  ByteView text_;
  u32 unit_;
  std::size_t count_ = 0;
  std::size_t index_ = 0;
};

}  // namespace zel::binary
