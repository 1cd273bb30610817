// The level builder: the cells of a closed block, paren, map or path level become the content
// of a new series value written over the level's marker. The level's cells stay in the run's
// buffer (a collector root) until they are copied, so allocating the new buffer cannot lose
// anything they refer to.
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/map.h"
#include "runtime/memory.h"
#include "runtime/roots.h"
#include "services/lexer_load.h"

namespace zel::lexer {

void build_level(Cell* target, const Cell* cells, u32 count, u8 type) {
  const u32 new_line = target->header & kNewLineFlag;
  Cell block{};
  const CellRoot keep(block);
  block::make_at(&block, static_cast<i32>(count));
  SeriesBuffer* buffer = memory::series_of(block.data2);
  std::memcpy(arena::at(buffer->offset), cells, sizeof(Cell) * count);
  buffer->tail = buffer->offset + count * sizeof(Cell);
  if (type == TYPE_MAP) {
    map::make_at(target, &block, static_cast<i32>(count / 2));
  } else {
    *target = block;
  }
  target->header = new_line | type;
}

}  // namespace zel::lexer
