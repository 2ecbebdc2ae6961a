#include "core/bits_dates.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "platform/dialogs.h"

namespace krvn {

// ---- Bits -------------------------------------------------------------------

namespace {
uint32_t Bit32(int32_t n) { return uint32_t{1} << (static_cast<uint32_t>(n) & 31u); }
uint8_t Bit8(int32_t n) { return static_cast<uint8_t>(1u << (static_cast<uint32_t>(n) & 7u)); }
}  // namespace

int32_t bitset(int32_t value, int32_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) | Bit32(n));
}
int32_t bitclear(int32_t value, int32_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) & ~Bit32(n));
}
bool bittest(int32_t value, int32_t n) { return (static_cast<uint32_t>(value) & Bit32(n)) != 0; }

int32_t bitfirst(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int32_t i = 0; i < 32; ++i)
    if (v & (uint32_t{1} << i)) return i;
  return 0;
}

bool bitmaskall(int32_t value, int32_t mask) { return (value & mask) == mask; }

uint8_t bytebitset(uint8_t value, int32_t n) { return static_cast<uint8_t>(value | Bit8(n)); }
uint8_t bytebitclear(uint8_t value, int32_t n) { return static_cast<uint8_t>(value & ~Bit8(n)); }
bool bytebittest(uint8_t value, int32_t n) { return (value & Bit8(n)) != 0; }

void bitsetclr(BitSet256& set) {
  for (auto& w : set.words) w = 0;
}

void bitsetin(BitSet256& set, int32_t n) {
  if (n < 0 || n > 255) return;
  set.words[n / 16] |= static_cast<int32_t>(1u << (n % 16));
}

bool bittestin(const BitSet256& set, int32_t n) {
  if (n < 0 || n > 255) return false;
  return (set.words[n / 16] & static_cast<int32_t>(1u << (n % 16))) != 0;
}

// ---- Dates ------------------------------------------------------------------

int CmpDateTime(double a, double b) {
  constexpr double kOneMs = 1.0 / 86400000.0;
  if (std::fabs(a - b) < kOneMs) return 0;
  return a > b ? 1 : -1;
}

namespace {

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct LocalNow {
  int32_t year, month, day, hour, minute, second, millisecond;
};

// One read of the clock for all parts, so that a stamp taken at midnight
// cannot mix the old day with the new hour.
LocalNow ReadLocalNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
          tm.tm_min,         tm.tm_sec,      static_cast<int32_t>(ms < 0 ? ms + 1000 : ms)};
}

struct StampParts {
  int64_t year, day, hour, minute;
};

// The year field fills bits 20-31: from 2048 on it sets the sign bit, so the
// fields are taken from the unsigned word.
StampParts SplitStamp(int32_t stamp) {
  const uint32_t u = static_cast<uint32_t>(stamp);
  return {static_cast<int64_t>(u >> 20), static_cast<int64_t>((u >> 11) & 0x1FFu),
          static_cast<int64_t>((u >> 6) & 0x1Fu), static_cast<int64_t>(u & 0x3Fu)};
}

int64_t StampMinutes(int32_t stamp) {
  const StampParts p = SplitStamp(stamp);
  const int64_t y = p.year;
  // Floor division keeps year 0 (y - 1 = -1) from rounding toward zero.
  auto fdiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const int64_t days = 365 * y + fdiv(y - 1, 4) - fdiv(y - 1, 100) + fdiv(y - 1, 400) + p.day + 1;
  return (days * 24 + p.hour) * 60 + p.minute;
}

}  // namespace

int32_t DayOfYear(int32_t year, int32_t month, int32_t day) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int32_t doy = day;
  for (int32_t m = 1; m < month && m <= 12; ++m) doy += (m == 2 && IsLeapYear(year)) ? 29 : kDays[m - 1];
  return doy;
}

int32_t timestamp_pack(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
  const uint32_t v = (static_cast<uint32_t>(year) << 20) +
                     (static_cast<uint32_t>(DayOfYear(year, month, day)) << 11) +
                     (static_cast<uint32_t>(hour) << 6) + static_cast<uint32_t>(minute);
  return static_cast<int32_t>(v);
}

void timestamp_now(int32_t& stamp) {
  const LocalNow n = ReadLocalNow();
  stamp = timestamp_pack(n.year, n.month, n.day, n.hour, n.minute);
}

int32_t timestamp_diff(int32_t a, int32_t b) {
  const int64_t d = StampMinutes(a) - StampMinutes(b);
  if (d > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (d < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(d);
}

int timestamp_compare(int32_t a, int32_t b) {
  const uint32_t ua = static_cast<uint32_t>(a);
  const uint32_t ub = static_cast<uint32_t>(b);
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

void NowParts(int32_t& hour, int32_t& minute, int32_t& second, int32_t& day, int32_t& month,
              int32_t& year) {
  const LocalNow n = ReadLocalNow();
  hour = n.hour;
  minute = n.minute;
  second = n.second;
  day = n.day;
  month = n.month;
  year = n.year;
}

int32_t SecondsOfDay(int32_t hour, int32_t minute, int32_t second) {
  return hour * 3600 + minute * 60 + second;
}

void SplitSeconds(int32_t seconds, int32_t& hour, int32_t& minute, int32_t& second) {
  hour = seconds / 3600;
  minute = (seconds % 3600) / 60;
  second = seconds % 60;
}

int32_t ElapsedSeconds(int32_t start, int32_t end) {
  if (end < start) return end - (start - 86400);
  return end - start;
}

void ElapsedSeconds(int32_t start, int32_t end, int32_t& elapsed) { elapsed = ElapsedSeconds(start, end); }

void NowSeconds(int32_t& seconds) {
  const LocalNow n = ReadLocalNow();
  seconds = SecondsOfDay(n.hour, n.minute, n.second);
}

void SecondsToText(std::string& dest, int32_t seconds) {
  int32_t h = 0, m = 0, s = 0;
  SplitSeconds(seconds, h, m, s);
  auto two = [](int32_t v) {
    std::string t = std::to_string(v);
    return t.size() < 2 ? "0" + t : t;
  };
  dest = two(h) + ":" + two(m) + ":" + two(s);
  strcut(dest, 81);
}

std::string SecondsToText(int32_t seconds) {
  std::string s;
  SecondsToText(s, seconds);
  return s;
}

void wrtelapsed(int32_t seconds, int32_t n) {
  std::string text;
  strcpyi(text, kShortMax, n);
  strappend(text, kShortMax, SecondsToText(seconds));
  wrterr(text, true);
}

// ---- Unique time stamps -----------------------------------------------------

namespace {

struct StampSource {
  int32_t date = 0;
  uint32_t counter = 0;

  StampSource() {
    using namespace std::chrono;
    const LocalNow n = ReadLocalNow();
    const sys_days today{year{n.year} / month{static_cast<unsigned>(n.month)} /
                         day{static_cast<unsigned>(n.day)}};
    const sys_days first{year{1} / January / 1};
    date = static_cast<int32_t>((today - first).count() + 1);
    counter = static_cast<uint32_t>(SecondsOfDay(n.hour, n.minute, n.second)) * 1000u +
              static_cast<uint32_t>(n.millisecond);
  }
};

StampSource& Stamps() {
  static StampSource source;
  return source;
}
// Takes the start date when the library loads, not at the first stamp.
[[maybe_unused]] const StampSource& kStampsAtLoad = Stamps();

}  // namespace

void NewTimeStamp(TTimeStamp& stamp) {
  StampSource& s = Stamps();
  stamp.date = s.date;
  stamp.counter = static_cast<int32_t>(s.counter);
  ++s.counter;
}

TTimeStamp NewTimeStamp() {
  TTimeStamp s;
  NewTimeStamp(s);
  return s;
}

bool SameTimeStamp(const TTimeStamp& a, const TTimeStamp& b) {
  return a.date == b.date && a.counter == b.counter;
}

TTimeStampTrackerObjectList::TTimeStampTrackerObjectList() { Reset(); }

void TTimeStampTrackerObjectList::Reset() {
  stack_.clear();
  current_ = std::make_unique<TTimeStampUpdateList>(0, TTimeStamp{0, 0});
}

void TTimeStampTrackerObjectList::Push(uint8_t kind, const TTimeStamp& stamp) {
  stack_.push_back(std::move(current_));
  current_ = std::make_unique<TTimeStampUpdateList>(kind, stamp);
}

void TTimeStampTrackerObjectList::Pop() {
  if (stack_.empty()) {
    current_ = std::make_unique<TTimeStampUpdateList>(0, TTimeStamp{0, 0});
    return;
  }
  current_ = std::move(stack_.back());
  stack_.pop_back();
}

uint8_t TTimeStampTrackerObjectList::CurrentKind() const { return current_->Kind; }
TTimeStamp TTimeStampTrackerObjectList::CurrentStamp() const { return current_->Stamp; }
void TTimeStampTrackerObjectList::CurrentStamp(TTimeStamp& stamp) const { stamp = current_->Stamp; }

void TTimeStampTrackerObjectList::AddMapping(const TTimeStamp& oldStamp, const TTimeStamp& newStamp) {
  current_->Items.push_back(std::make_unique<TTimeStampTrackerObj>(oldStamp, newStamp));
}

bool TTimeStampTrackerObjectList::MapStamp(const TTimeStamp& oldStamp, TTimeStamp& newStamp) const {
  for (const auto& item : current_->Items) {
    if (SameTimeStamp(item->OldStamp, oldStamp)) {
      newStamp = item->NewStamp;
      return true;
    }
  }
  newStamp = oldStamp;
  return false;
}

namespace {
void ResetTracker() { TimeStampTracker().Reset(); }
const GlobalResetRegistration kResetTracker(&ResetTracker);
}  // namespace

TTimeStampTrackerObjectList& TimeStampTracker() {
  static TTimeStampTrackerObjectList tracker;
  return tracker;
}

// ---- View-mode slots --------------------------------------------------------

bool IsParallelViewMode(int32_t mode) { return mode == 1 || (mode >= 5 && mode <= 8); }

uint8_t ViewModeFlagGet(const uint8_t* table, int32_t mode) {
  if (mode >= 0 && mode <= 3) return table[mode];
  if (mode >= 5 && mode <= 8) return 0;
  return 1;
}

void ViewModeFlagSet(uint8_t* table, int32_t mode, uint8_t value) {
  if (mode >= 0 && mode <= 3)
    table[mode] = value;
  else if (mode >= 5 && mode <= 8)
    table[1] = value;
}

void ViewModeAddrSet(lgl_addr* table, int32_t mode, lgl_addr addr) {
  if (mode >= 0 && mode <= 3)
    table[mode] = addr;
  else if (mode >= 5 && mode <= 8)
    table[1] = addr;
}

// ---- Version, beep ----------------------------------------------------------

void VersionText(std::string& dest, int max) {
  dest = "15.00";
  strcut(dest, max);
}

void VersionHeaderInit(uint8_t* field, bool current) {
  const char* text = current ? "15.00" : "11.00";
  field[0] = 5;
  for (int i = 0; i < 5; ++i) field[1 + i] = static_cast<uint8_t>(text[i]);
}

bool IsVer11OrLater(int32_t version) { return version > 1099; }

void MsgBeep(int32_t kind) { platform::Beep(kind >= 1 && kind <= 4 ? kind : 0); }

}  // namespace krvn
