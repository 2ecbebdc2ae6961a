// The logical address of a stored record: a page of the drawing's address
// space and the byte offset of the record's first 64-byte block in that page.
#pragma once

#include <cstdint>

namespace krvn {

struct lgl_addr {
  int32_t page;
  int32_t offset;  // a multiple of 64 from 0 to 8,128
};
static_assert(sizeof(lgl_addr) == 8, "a logical address is two int32 words");

// Nil is page -1 with offset 0; this writes exactly that.
inline lgl_addr* setnil(lgl_addr& a) {
  a.page = -1;
  a.offset = 0;
  return &a;
}

// A nil address, as setnil writes it.
inline lgl_addr NilAddr() { return lgl_addr{-1, 0}; }

// Page 0 offset 0 is the page-0 header block, which never holds a record, so
// it means "no record" just as page -1 does (whatever its offset).
inline bool isnil(lgl_addr a) { return a.page == -1 || (a.page == 0 && a.offset == 0); }

// Exact comparison: the two nil forms are not equal to each other.
inline bool eq_lgl_addr(lgl_addr a, lgl_addr b) { return a.page == b.page && a.offset == b.offset; }

// One number per address, for hashing and sets.
inline uint64_t lgl_addr_key(lgl_addr a) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a.page)) << 32) | static_cast<uint32_t>(a.offset);
}

}  // namespace krvn
