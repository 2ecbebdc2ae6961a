#include "display/display_list_pool.h"

#include <new>

namespace krvn {

DLPool::~DLPool() {
  for (std::byte* b : blocks_) ::operator delete(b, std::align_val_t{kAlign});
}

void* DLPool::Take(size_t bytes) {
  const size_t n = Rounded(bytes == 0 ? 1 : bytes);
  if (n > kMaxPooled) return ::operator new(n, std::align_val_t{kAlign});
  FreeItem*& head = free_[n / kAlign - 1];
  if (head) {
    FreeItem* f = head;
    head = f->next;
    return f;
  }
  if (blocks_.empty() || used_ + n > kBlockSize) {
    // The next block: one kept from before a reset, or a new one.
    if (!blocks_.empty()) ++block_;
    if (block_ >= blocks_.size()) {
      blocks_.push_back(static_cast<std::byte*>(::operator new(kBlockSize, std::align_val_t{kAlign})));
      block_ = blocks_.size() - 1;
    }
    used_ = 0;
  }
  void* p = blocks_[block_] + used_;
  used_ += n;
  return p;
}

void DLPool::Give(void* p, size_t bytes) {
  if (!p) return;
  const size_t n = Rounded(bytes == 0 ? 1 : bytes);
  if (n > kMaxPooled) {
    ::operator delete(p, std::align_val_t{kAlign});
    return;
  }
  FreeItem*& head = free_[n / kAlign - 1];
  head = ::new (p) FreeItem{head};
}

void DLPool::Reset() {
  free_.fill(nullptr);
  block_ = 0;
  used_ = 0;
}

}  // namespace krvn
