#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/address_space.h"

namespace krvn {

// The definitions and referenced drawings a walk is inside, outermost first:
// a definition or drawing that holds itself is walked once, not for ever.
class OpenWalks {
 public:
  bool IsOpen(AddrSpaceId space, uint64_t addr) const {
    return std::any_of(open_.begin(), open_.end(), [&](const Entry& w) { return w.space == space && w.addr == addr; });
  }

  // Keeps the definition open for the scope's life.
  class Scope {
   public:
    Scope(OpenWalks& walks, AddrSpaceId space, uint64_t addr) : walks_(walks) { walks_.open_.push_back({space, addr}); }
    ~Scope() { walks_.open_.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    OpenWalks& walks_;
  };

 private:
  struct Entry {
    AddrSpaceId space;
    uint64_t addr;
  };
  std::vector<Entry> open_;
};

}  // namespace krvn
