/*
 * Puts a list node in front of each block libstrophe asks for and hands out the address just past
 * it. Release and resize step back one Block to reach that node again. The list is a ring through
 * head_, so linking and unlinking need no null checks, and the destructor frees until head_ points
 * to itself.
 */
#include "Platform/sdk/XmppMemory.hpp"

#include <cstdlib>

namespace sdk {

XmppMemory::XmppMemory() : table_{&XmppMemory::allocate, &XmppMemory::release, &XmppMemory::resize, this} {}

XmppMemory::~XmppMemory() {
  while (head_.next != &head_) {
    Block* b = head_.next;
    unlink(b);
    std::free(b);
  }
}

void XmppMemory::link(Block* b) {
  b->prev = &head_;
  b->next = head_.next;
  head_.next->prev = b;
  head_.next = b;
}

void XmppMemory::unlink(Block* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
}

void* XmppMemory::allocate(std::size_t size, void* self) {
  auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + size));
  if (!b) { return nullptr; }
  auto* memory = static_cast<XmppMemory*>(self);
  memory->link(b);
  ++memory->blocks_;
  ++memory->taken_;
  return b + 1;
}

void XmppMemory::release(void* p, void* self) {
  if (!p) { return; }
  Block* b = static_cast<Block*>(p) - 1;
  unlink(b);
  --static_cast<XmppMemory*>(self)->blocks_;
  std::free(b);
}

void* XmppMemory::resize(void* p, std::size_t size, void* self) {
  if (!p) { return allocate(size, self); }
  Block* b = static_cast<Block*>(p) - 1;
  // Taken out first: realloc may move the block, and its neighbours would then point at freed
  // memory.
  unlink(b);
  ++static_cast<XmppMemory*>(self)->taken_;
  auto* moved = static_cast<Block*>(std::realloc(b, sizeof(Block) + size));
  // A failed resize leaves the old block as it was: it stays listed.
  static_cast<XmppMemory*>(self)->link(moved ? moved : b);
  return moved ? moved + 1 : nullptr;
}

}  // namespace sdk
