// Bit operations, the 256-member set, date-time comparison, the packed 32-bit
// date-time stamp, the 8-byte unique time stamps of object-entity
// regeneration and their tracker, per-view-mode slots, the drawing-file
// version text and the message beep.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

// ---- Bits -------------------------------------------------------------------

// Bit numbers are taken modulo 32.
int32_t bitset(int32_t value, int32_t n);
int32_t bitclear(int32_t value, int32_t n);
bool bittest(int32_t value, int32_t n);
// Lowest set bit; 0 when none is set (the same answer as for bit 0).
int32_t bitfirst(int32_t value);
bool bitmaskall(int32_t value, int32_t mask);

// Byte forms; bit numbers are taken modulo 8.
uint8_t bytebitset(uint8_t value, int32_t n);
uint8_t bytebitclear(uint8_t value, int32_t n);
bool bytebittest(uint8_t value, int32_t n);

// Sixteen int32 words of which only the low 16 bits carry members: member n
// is bit n mod 16 of word n div 16.
struct BitSet256 {
  int32_t words[16];
};
static_assert(sizeof(BitSet256) == 64, "the member set is sixteen int32 words");

void bitsetclr(BitSet256& set);
// Numbers outside 0..255 are ignored (bitsetin) or not members (bittestin).
void bitsetin(BitSet256& set, int32_t n);
bool bittestin(const BitSet256& set, int32_t n);

// ---- Dates ------------------------------------------------------------------

// Date-times are day counts with the time of day as fraction. 0 when they
// differ by less than one millisecond, 1 when a is later, -1 when earlier.
int CmpDateTime(double a, double b);

// Packed stamp: bits 0-5 minute, 6-10 hour, 11-19 day of the year, 20-31
// year. Years from 2048 set bit 31, so the stamp is read as unsigned.
int32_t DayOfYear(int32_t year, int32_t month, int32_t day);
int32_t timestamp_pack(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
void timestamp_now(int32_t& stamp);
// Minutes from b to a.
int32_t timestamp_diff(int32_t a, int32_t b);
// -1, 0 or 1 as a is earlier than, equal to or later than b.
int timestamp_compare(int32_t a, int32_t b);

void NowParts(int32_t& hour, int32_t& minute, int32_t& second, int32_t& day, int32_t& month,
              int32_t& year);
int32_t SecondsOfDay(int32_t hour, int32_t minute, int32_t second);
void SplitSeconds(int32_t seconds, int32_t& hour, int32_t& minute, int32_t& second);
// end - start, counting over midnight when end is before start.
int32_t ElapsedSeconds(int32_t start, int32_t end);
void ElapsedSeconds(int32_t start, int32_t end, int32_t& elapsed);
void NowSeconds(int32_t& seconds);
// "hh:mm:ss", each part at least two digits; dest is 81 wide.
void SecondsToText(std::string& dest, int32_t seconds);
std::string SecondsToText(int32_t seconds);
// Error line: message n followed by the time text.
void wrtelapsed(int32_t seconds, int32_t n);

// ---- Unique time stamps -----------------------------------------------------

// Date: the program's start day as days since 1 January of year 1, plus one.
// Counter: starts at the milliseconds since midnight of the start, so that
// stamps of a later run differ from earlier ones. The null stamp is (0, 0).
struct TTimeStamp {
  int32_t date;
  int32_t counter;
};
static_assert(sizeof(TTimeStamp) == 8, "a time stamp is two int32 words");

void NewTimeStamp(TTimeStamp& stamp);
TTimeStamp NewTimeStamp();
bool SameTimeStamp(const TTimeStamp& a, const TTimeStamp& b);

// One mapping of an object's old stamp to its new one.
class TTimeStampTrackerObj {
 public:
  TTimeStampTrackerObj(const TTimeStamp& oldStamp, const TTimeStamp& newStamp)
      : OldStamp(oldStamp), NewStamp(newStamp) {}
  TTimeStamp OldStamp;
  TTimeStamp NewStamp;
};

// The mappings made during one regeneration or copy pass.
class TTimeStampUpdateList {
 public:
  TTimeStampUpdateList(uint8_t kind, const TTimeStamp& stamp) : Kind(kind), Stamp(stamp) {}
  uint8_t Kind;
  TTimeStamp Stamp;
  std::vector<std::unique_ptr<TTimeStampTrackerObj>> Items;
};

class TTimeStampTrackerObjectList {
 public:
  TTimeStampTrackerObjectList();

  void Push(uint8_t kind, const TTimeStamp& stamp);
  // The bottom list is never popped away; an unmatched Pop gives a fresh
  // start list (kind 0, null stamp) instead of leaving no current list.
  void Pop();
  uint8_t CurrentKind() const;
  TTimeStamp CurrentStamp() const;
  void CurrentStamp(TTimeStamp& stamp) const;
  void AddMapping(const TTimeStamp& oldStamp, const TTimeStamp& newStamp);
  bool MapStamp(const TTimeStamp& oldStamp, TTimeStamp& newStamp) const;

  // Lists pushed below the current one (tests, diagnostics).
  size_t Depth() const { return stack_.size(); }
  // Back to the start-up state: one empty list of kind 0 with the null stamp.
  void Reset();

 private:
  std::unique_ptr<TTimeStampUpdateList> current_;
  std::vector<std::unique_ptr<TTimeStampUpdateList>> stack_;
};

// The program's one tracker.
TTimeStampTrackerObjectList& TimeStampTracker();

// ---- View-mode slots --------------------------------------------------------

// Modes 0 to 3 have a slot each; the parallel variants 5 to 8 share mode 1's.
bool IsParallelViewMode(int32_t mode);
// The mode's byte for 0 to 3; 0 for 5 to 8; 1 for every other mode.
uint8_t ViewModeFlagGet(const uint8_t* table, int32_t mode);
void ViewModeFlagSet(uint8_t* table, int32_t mode, uint8_t value);
void ViewModeAddrSet(lgl_addr* table, int32_t mode, lgl_addr addr);

// ---- Version, beep ----------------------------------------------------------

void VersionText(std::string& dest, int max);
// A 6-byte short-string field (length byte and five characters): "15.00"
// with the flag, "11.00" without.
void VersionHeaderInit(uint8_t* field, bool current);
bool IsVer11OrLater(int32_t version);

// 1 information, 2 warning, 3 error, 4 question, any other the default beep.
void MsgBeep(int32_t kind);

}  // namespace krvn
