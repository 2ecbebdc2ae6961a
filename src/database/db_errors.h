// Database errors: the one exception through which the drawing database
// reports a broken invariant, the numbered codes it carries, and the
// program-wide switches around it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace krvn {

// Every code the database raises, by its raiser. Numbers missing from the
// list (4, 15, 16, 20, 22 to 26, 29 to 31, 34, 41, 46, 48) are not used.
enum DbErr : int32_t {
  kDbErrSlotPageNotResident = 1,    // slot marking: the page is not resident
  kDbErrSlotAlreadyUsed = 2,        // slot marking: marking a used slot used
  kDbErrSlotAlreadyFree = 3,        // slot marking: marking a free slot free
  kDbErrSearchPageNotResident = 5,  // free-slot search: the page is not resident
  kDbErrSearchPageFull = 6,         // free-slot search: used count above 127
  kDbErrSearchWordNoClearBit = 7,   // free-slot search: a word not all ones has no clear bit
  kDbErrSearchNoClearBit = 8,       // free-slot search: no word has a clear bit
  kDbErrNilPage = 9,                // addrSpcPtr: page -1 (a nil address dereferenced)
  kDbErrPageOutOfTable = 10,        // addrSpcPtr: page below -1 or beyond the page table
  kDbErrLayerReadFault = 11,        // layer read: access fault
  kDbErrLayerNilAddr = 12,          // layer write: the record's own address is nil
  kDbErrEntityKindSize = 13,        // entity size by kind: kind 0, 29 or above 45
  kDbErrEntityKindLayout = 14,      // stored entity writer: kind without stored layout
  kDbErrSpaceNotOpen = 17,          // new page: the address space is not open
  kDbErrFreeInvalidAddr = 18,       // slot release: the address is not valid
  kDbErrBadOffset = 19,             // addrSpcPtr: offset outside 0..8191 or not a multiple of 64
  kDbErrFlushWrite = 21,            // addrSpcFlush: writing a dirty page back failed
  kDbErrEntDelPrev = 27,            // ent_del: no previous entity but not the layer's first
  kDbErrEntDelNext = 28,            // ent_del: no next entity but not the layer's last
  kDbErrEntMovePrev = 32,           // entity to another layer: not the old layer's first
  kDbErrEntMoveNext = 33,           // entity to another layer: not the old layer's last
  kDbErrSelSetChainEnd = 35,        // selection-set removal: chain ends too early
  kDbErrLoadPage = 36,              // addrSpcLoadPage: page read or frame write-back failed
  kDbErrResizeLink = 37,            // blk_resize: the chain's last block has a link
  kDbErrSymbolFetch = 38,           // symbol fetch: the record cannot be read
  kDbErrAtrNeighbour = 39,          // attribute unlink: a neighbour cannot be read
  kDbErrAtrType = 40,               // attribute value size: type not 0..8
  kDbErrAtrUnlinkPrev = 42,         // attribute unlink: not the owner's first
  kDbErrAtrUnlinkNext = 43,         // attribute unlink: not the owner's last
  kDbErrSymDeletePrev = 44,         // symbol delete: not the first
  kDbErrSymDeleteNext = 45,         // symbol delete: not the last
  kDbErrSymbolLookup = 47,          // symbol lookup / selection-set block not in the table
  kDbErrRelinkMovedNext = 49,       // ent_relink: moved entity not its layer's last
  kDbErrRelinkMovedPrev = 50,       // ent_relink: moved entity not its layer's first
  kDbErrRelinkAnchorNext = 51,      // ent_relink: anchor entity not its layer's last
  kDbErrEntFetch = 301,             // ent_fetch, ent_fetchin: the entity cannot be read
  kDbErrVertexNeighbour = 701,      // vertex insertion: a neighbour cannot be read
  kDbErrAddrListPrev = 702,         // address-list removal: not the list's first
  kDbErrAddrListNext = 703,         // address-list removal: not the list's last
  kDbErrVertexFetch = 704,          // vertex fetch: the vertex cannot be read
  kDbErrVoidLink = 731,             // void link: the owner's last void cannot be read
  kDbErrVoidRead = 738,             // void read-or-raise: a void that must exist is unreadable
  kDbErrAddrListWalk = 804,         // address-list walk: a block cannot be read
  kDbErrViewFetch = 820,            // view fetch: the view cannot be read
  kDbErrStatePushOdd = 1000,        // command-state push: top offset odd
  kDbErrStatePopOdd = 1001,         // command-state pop: frame offset odd
  kDbErrStatePopRange = 1002,       // command-state pop: frame offset outside the arena
};

// Message numbers of the error text.
inline constexpr int32_t kMsgDatabaseError = 1175;
inline constexpr int32_t kMsgDatabaseErrorStep = 1579;

// The step a long-running operation is in; named by the next database error.
// Operations set it and clear it back to 0.
extern int32_t StepCode;
// While true, database errors are raised without being shown. Readers that
// expect damaged data set it around their work and restore it afterwards.
extern bool DbErrQuiet;
// Set whenever an EKorvaneInvalidOperation is made; the shell saves its
// window layout at exit only while it is still false.
extern bool InvalidOpSeen;

// The program's invalid-operation exception. Making one sets InvalidOpSeen.
class EKorvaneInvalidOperation : public std::exception {
 public:
  // show: whether the text is shown before the exception is raised.
  EKorvaneInvalidOperation(std::string text, bool show, int32_t code = 0);

  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& Text() const { return text_; }
  bool Shown() const { return show_; }
  // The database error code, 0 when the exception came from elsewhere.
  int32_t Code() const { return code_; }

 private:
  std::string text_;
  bool show_;
  int32_t code_;
};

// The text of a database error: message 1175, the code, and message 1579
// with StepCode when a step is set; at most 81 characters.
std::string DbErrText(int32_t code);

// Never returns: reports the error (error line and message dialog, unless
// DbErrQuiet) and raises EKorvaneInvalidOperation. Nothing in the database
// catches it; the command in progress ends and the program goes on.
[[noreturn]] void raise_dberr(int32_t code);

}  // namespace krvn
