// The external-handle table: class table, slot table with its free and used chains, and the
// sweep that releases what the collector did not mark.
#include "runtime/externals.h"
#include "runtime/externals_probe.h"

#include <vector>

namespace zel::externals {

namespace {

// A registered class. Its 1-based class index, the number kept in a slot's low 8 bits, is its
// position in classes plus one.
struct Class {
  const char* name;
  Release release;
};

// Module state shared by every function below. init must run before store, because store reads
// slots[free_chain] and an empty vector has no slot 0.
std::vector<Class> classes;
std::vector<Slot> slots;
i32 free_chain = 0;
i32 used_chain = -1;

// Threads slots [from, end) into one chain in index order ending in -1.
void thread_free(i32 from) {
  const i32 end = static_cast<i32>(slots.size());
  for (i32 i = from; i < end; ++i) slots[static_cast<size_t>(i)] = Slot{kFree, nullptr, i + 1};
  // Only the last slot of the run ends the chain. After growth, store links the old head onto the
  // new run.
  slots[static_cast<size_t>(end - 1)].next = -1;
}

Slot& at(i32 index) { return slots[static_cast<size_t>(index)]; }

bool in_use(i32 index) {
  return index >= 0 && index < static_cast<i32>(slots.size()) && at(index).class_word != kFree;
}

void push_free(i32 index) {
  at(index) = Slot{kFree, nullptr, free_chain};
  free_chain = index;
}

}  // namespace

void init() {
  classes.clear();
  classes.reserve(kMaxClasses);
  slots.assign(kInitialSlots, Slot{});
  thread_free(0);
  free_chain = 0;
  used_chain = -1;
}

int register_type(const char* name, Release callback) {
  if (static_cast<int>(classes.size()) >= kMaxClasses) return 0;
  classes.push_back({name, callback});
  return static_cast<int>(classes.size());
}

i32 store(void* object, int class_index) {
  // The table grows before its last free slot is handed out, so free_chain always names a slot.
  // With 1000 slots and a head whose next is -1, the table becomes 2000 slots, 1000 to 1999 are
  // chained, and the head is linked to 1000, which becomes the head once the old head is taken.
  if (at(free_chain).next == -1) {
    const i32 old_count = static_cast<i32>(slots.size());
    slots.resize(2 * slots.size());
    thread_free(old_count);
    at(free_chain).next = old_count;
  }
  const i32 index = free_chain;
  Slot& s = at(index);
  free_chain = s.next;
  // Masking keeps only the low 8 bits of the class, so kFree and kMark stay clear. The new slot
  // becomes the head of the used chain.
  s = Slot{static_cast<u32>(class_index) & kClassMask, object, used_chain};
  used_chain = index;
  return index;
}

void remove(i32 index, bool with_release) {
  if (!in_use(index)) return;
  // The resource is released before unlinking, while the slot still holds its class and object.
  if (with_release) release(index);
  if (used_chain == index) {
    used_chain = at(index).next;
  } else {
    // Walks the used chain to find the predecessor, so removal takes time linear in the number of
    // slots in use.
    i32 prev = used_chain;
    while (prev != -1 && at(prev).next != index) prev = at(prev).next;
    // An index not found on the used chain is left as it is rather than freed.
    if (prev == -1) return;
    at(prev).next = at(index).next;
  }
  push_free(index);
}

bool mark(i32 index, void* object) {
  if (!in_use(index)) return false;
  Slot& s = at(index);
  // The object is replaced even when the slot was already marked.
  if (object) s.object = object;
  if (s.class_word & kMark) return false;
  s.class_word |= kMark;
  return true;
}

void release(i32 index) {
  const int class_index = static_cast<int>(at(index).class_word & kClassMask);
  // Class 0, which a full register_type returns, and any unknown class release nothing.
  if (class_index < 1 || class_index > static_cast<int>(classes.size())) return;
  const Release callback = classes[static_cast<size_t>(class_index - 1)].release;
  if (callback) callback(at(index).object);
}

void sweep() {
  i32 prev = -1;
  i32 index = used_chain;
  while (index != -1) {
    // Read first, because push_free overwrites next with the free chain.
    const i32 next = at(index).next;
    if (at(index).class_word & kMark) {
      at(index).class_word &= ~kMark;
      prev = index;
    } else {
      release(index);
      // No kept slot comes before this one, so the chain's head itself moves past the freed slot.
      if (prev == -1) used_chain = next;
      else at(prev).next = next;
      push_free(index);
    }
    index = next;
  }
}

const Slot& slot(i32 index) { return at(index); }
i32 probe::slot_count() { return static_cast<i32>(slots.size()); }
i32 probe::free_head() { return free_chain; }
i32 probe::used_head() { return used_chain; }

const char* probe::class_name(int class_index) {
  if (class_index < 1 || class_index > static_cast<int>(classes.size())) return nullptr;
  return classes[static_cast<size_t>(class_index - 1)].name;
}

}  // namespace zel::externals
