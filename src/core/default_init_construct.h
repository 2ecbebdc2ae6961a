// The construct of an allocator whose elements made without a value are
// left as they come (default-initialised, not zeroed): a resize of a large
// array then writes nothing, for arrays every user fills before reading.
#pragma once

#include <new>
#include <utility>

namespace krvn {

struct DefaultInitConstruct {
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

}  // namespace krvn
