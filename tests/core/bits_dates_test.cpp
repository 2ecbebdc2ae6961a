#include "core/bits_dates.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/global_state.h"
#include "core/message_files.h"
#include "core/messages.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class BitsDatesTest : public test::KrvnTest {};

TEST_F(BitsDatesTest, Int32Bits) {
  EXPECT_EQ(bitset(0, 33), 2);  // bit numbers modulo 32
  EXPECT_EQ(bitset(0, 31), INT32_MIN);
  EXPECT_EQ(bitclear(-1, 0), -2);
  EXPECT_EQ(bitclear(7, 33), 5);
  EXPECT_TRUE(bittest(INT32_MIN, 31));
  EXPECT_FALSE(bittest(5, 1));
  EXPECT_EQ(bitfirst(0), 0);
  EXPECT_EQ(bitfirst(1), 0);
  EXPECT_EQ(bitfirst(8), 3);
  EXPECT_EQ(bitfirst(INT32_MIN), 31);
  EXPECT_TRUE(bitmaskall(0b1110, 0b0110));
  EXPECT_FALSE(bitmaskall(0b1010, 0b0110));
  EXPECT_TRUE(bitmaskall(5, 0));
}

TEST_F(BitsDatesTest, ByteBits) {
  EXPECT_EQ(bytebitset(0, 7), 0x80);
  EXPECT_EQ(bytebitset(0, 9), 0x02);  // modulo 8
  EXPECT_EQ(bytebitclear(0xFF, 0), 0xFE);
  EXPECT_TRUE(bytebittest(0x80, 7));
  EXPECT_FALSE(bytebittest(0x7F, 7));
}

TEST_F(BitsDatesTest, MemberSetOf256) {
  BitSet256 set;
  std::memset(&set, 0xFF, sizeof set);
  bitsetclr(set);
  for (int32_t w : set.words) EXPECT_EQ(w, 0);

  bitsetin(set, 17);
  bitsetin(set, 255);
  bitsetin(set, 256);  // ignored
  bitsetin(set, -1);   // ignored
  EXPECT_EQ(set.words[1], 2);
  EXPECT_EQ(set.words[15], 0x8000);  // only the low 16 bits carry members
  for (int i : {0, 2, 3, 14}) EXPECT_EQ(set.words[i], 0) << i;
  EXPECT_TRUE(bittestin(set, 17));
  EXPECT_TRUE(bittestin(set, 255));
  EXPECT_FALSE(bittestin(set, 16));
  EXPECT_FALSE(bittestin(set, -1));
  EXPECT_FALSE(bittestin(set, 256));
}

TEST_F(BitsDatesTest, CmpDateTimeMillisecondTolerance) {
  const double ms = 1.0 / 86400000.0;
  EXPECT_EQ(CmpDateTime(40000.5, 40000.5 + 0.5 * ms), 0);
  EXPECT_EQ(CmpDateTime(40000.5 + 2 * ms, 40000.5), 1);
  EXPECT_EQ(CmpDateTime(40000.5, 40000.5 + 2 * ms), -1);
}

TEST_F(BitsDatesTest, DayOfYearLeapRules) {
  EXPECT_EQ(DayOfYear(2000, 2, 29), 60);  // divisible by 400: leap
  EXPECT_EQ(DayOfYear(1900, 3, 1), 60);   // divisible by 100: not leap
  EXPECT_EQ(DayOfYear(2000, 3, 1), 61);
  EXPECT_EQ(DayOfYear(2004, 12, 31), 366);
  EXPECT_EQ(DayOfYear(2100, 12, 31), 365);
}

TEST_F(BitsDatesTest, PackedStamp) {
  EXPECT_EQ(timestamp_pack(2000, 2, 29, 10, 30), 2097275550);
}

TEST_F(BitsDatesTest, StampDifferenceAcrossYearEnds) {
  for (int32_t y : {1900, 1999, 2000, 2001, 2023, 2024}) {
    const int32_t dec31 = timestamp_pack(y, 12, 31, 23, 59);
    const int32_t jan1 = timestamp_pack(y + 1, 1, 1, 0, 1);
    EXPECT_EQ(timestamp_diff(jan1, dec31), 2) << y;
    EXPECT_EQ(timestamp_diff(dec31, jan1), -2) << y;
  }
  // A whole leap year and a whole common year.
  EXPECT_EQ(timestamp_diff(timestamp_pack(2001, 1, 1, 0, 0), timestamp_pack(2000, 1, 1, 0, 0)),
            366 * 24 * 60);
  EXPECT_EQ(timestamp_diff(timestamp_pack(2002, 1, 1, 0, 0), timestamp_pack(2001, 1, 1, 0, 0)),
            365 * 24 * 60);
}

TEST_F(BitsDatesTest, StampsFrom2048SetTheSignBitButStayOrdered) {
  const int32_t a = timestamp_pack(2048, 1, 1, 0, 1);
  const int32_t b = timestamp_pack(2047, 12, 31, 23, 59);
  EXPECT_LT(a, 0);  // the stored bits are unchanged: year 2048 reaches bit 31
  EXPECT_EQ(static_cast<uint32_t>(a), (2048u << 20) + (1u << 11) + 1u);
  EXPECT_EQ(timestamp_diff(a, b), 2);
  EXPECT_EQ(timestamp_diff(b, a), -2);
  EXPECT_EQ(timestamp_compare(a, b), 1);
  EXPECT_EQ(timestamp_compare(b, a), -1);
  EXPECT_EQ(timestamp_compare(a, a), 0);

  const int32_t far = timestamp_pack(4095, 12, 31, 23, 59);
  EXPECT_EQ(timestamp_diff(far, timestamp_pack(4095, 12, 31, 23, 0)), 59);
  EXPECT_EQ(timestamp_compare(far, a), 1);
}

TEST_F(BitsDatesTest, StampOfNowIsLaterThan2020) {
  int32_t now = 0;
  timestamp_now(now);
  EXPECT_GT(timestamp_diff(now, timestamp_pack(2020, 1, 1, 0, 0)), 0);
}

TEST_F(BitsDatesTest, SecondsOfTheDay) {
  EXPECT_EQ(SecondsOfDay(1, 2, 5), 3725);
  int32_t h, m, s;
  SplitSeconds(86399, h, m, s);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(m, 59);
  EXPECT_EQ(s, 59);

  EXPECT_EQ(ElapsedSeconds(SecondsOfDay(23, 59, 50), SecondsOfDay(0, 0, 10)), 20);
  EXPECT_EQ(ElapsedSeconds(100, 160), 60);
  int32_t e = 0;
  ElapsedSeconds(86000, 0, e);
  EXPECT_EQ(e, 400);

  int32_t now = -1;
  NowSeconds(now);
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86400);
}

TEST_F(BitsDatesTest, SecondsToText) {
  EXPECT_EQ(SecondsToText(3725), "01:02:05");
  EXPECT_EQ(SecondsToText(360000), "100:00:00");
  EXPECT_EQ(SecondsToText(0), "00:00:00");
}

TEST_F(BitsDatesTest, ElapsedTimeOnTheErrorLine) {
  writeFile("Support Files/Messages and Labels/KrvnWin3.Msg", "0|\xAA\r\n1|Done in \xAA\r\n");
  ASSERT_EQ(msg_reload(), 0);
  wrtelapsed(3725, -1);
  EXPECT_EQ(sink.line(platform::Panel::Error), "Done in 01:02:05");
  wrtelapsed(5, 0);
  EXPECT_EQ(sink.line(platform::Panel::Error), "00:00:05");
}

TEST_F(BitsDatesTest, UniqueStamps) {
  const TTimeStamp a = NewTimeStamp();
  TTimeStamp b;
  NewTimeStamp(b);
  EXPECT_EQ(a.date, b.date);
  EXPECT_NE(a.counter, b.counter);
  EXPECT_FALSE(SameTimeStamp(a, b));
  EXPECT_TRUE(SameTimeStamp(a, a));
  // Days since 1 January of year 1, plus one: 1 January 2020 is day 737,425.
  EXPECT_GT(a.date, 737425);
}

TEST_F(BitsDatesTest, TrackerPushMapPop) {
  auto& t = TimeStampTracker();
  const TTimeStamp null{0, 0};
  EXPECT_EQ(t.CurrentKind(), 0);
  EXPECT_TRUE(SameTimeStamp(t.CurrentStamp(), null));

  const TTimeStamp pass{700000, 1};
  const TTimeStamp oldS{700000, 5};
  const TTimeStamp newS{700000, 9};
  TTimeStamp out{};

  t.AddMapping(oldS, {1, 1});  // in the start list
  t.Push(2, pass);
  EXPECT_EQ(t.CurrentKind(), 2);
  EXPECT_TRUE(SameTimeStamp(t.CurrentStamp(), pass));
  // Only the current list maps.
  EXPECT_FALSE(t.MapStamp(oldS, out));
  EXPECT_TRUE(SameTimeStamp(out, oldS));

  t.AddMapping(oldS, newS);
  EXPECT_TRUE(t.MapStamp(oldS, out));
  EXPECT_TRUE(SameTimeStamp(out, newS));

  t.Push(1, null);
  EXPECT_FALSE(t.MapStamp(oldS, out));
  t.Pop();
  EXPECT_TRUE(t.MapStamp(oldS, out));
  t.Pop();
  EXPECT_EQ(t.CurrentKind(), 0);
  EXPECT_TRUE(t.MapStamp(oldS, out));
  EXPECT_TRUE(SameTimeStamp(out, TTimeStamp{1, 1}));
}

TEST_F(BitsDatesTest, TrackerUnmatchedPopAndReset) {
  auto& t = TimeStampTracker();
  t.Pop();  // nothing pushed: a fresh start list, never no list
  EXPECT_EQ(t.CurrentKind(), 0);
  EXPECT_EQ(t.Depth(), 0u);

  t.Push(2, {3, 4});
  t.Push(1, {5, 6});
  t.AddMapping({1, 1}, {2, 2});
  ResetGlobalState();
  EXPECT_EQ(t.Depth(), 0u);
  EXPECT_EQ(t.CurrentKind(), 0);
  TTimeStamp out{};
  EXPECT_FALSE(t.MapStamp({1, 1}, out));
}

TEST_F(BitsDatesTest, ViewModeSlots) {
  for (int32_t m : {1, 5, 6, 7, 8}) EXPECT_TRUE(IsParallelViewMode(m)) << m;
  for (int32_t m : {0, 2, 3, 4, 9, -1}) EXPECT_FALSE(IsParallelViewMode(m)) << m;

  uint8_t table[4] = {10, 11, 12, 13};
  EXPECT_EQ(ViewModeFlagGet(table, 2), 12);
  EXPECT_EQ(ViewModeFlagGet(table, 6), 0);
  EXPECT_EQ(ViewModeFlagGet(table, 4), 1);
  EXPECT_EQ(ViewModeFlagGet(table, -3), 1);
  ViewModeFlagSet(table, 7, 99);
  EXPECT_EQ(table[1], 99);
  ViewModeFlagSet(table, 3, 0);
  ViewModeFlagSet(table, 4, 55);
  ViewModeFlagSet(table, 9, 55);
  const uint8_t expected[4] = {10, 99, 12, 0};
  EXPECT_EQ(std::memcmp(table, expected, 4), 0);

  lgl_addr addrs[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  ViewModeAddrSet(addrs, 5, {7, 64});
  ViewModeAddrSet(addrs, 0, {8, 128});
  ViewModeAddrSet(addrs, 4, {9, 192});
  EXPECT_TRUE(eq_lgl_addr(addrs[0], {8, 128}));
  EXPECT_TRUE(eq_lgl_addr(addrs[1], {7, 64}));
  EXPECT_TRUE(eq_lgl_addr(addrs[2], {3, 0}));
  EXPECT_TRUE(eq_lgl_addr(addrs[3], {4, 0}));
}

TEST_F(BitsDatesTest, Version) {
  std::string s;
  VersionText(s, 80);
  EXPECT_EQ(s, "15.00");
  uint8_t field[6] = {};
  VersionHeaderInit(field, true);
  EXPECT_EQ(std::memcmp(field, "\x05" "15.00", 6), 0);
  VersionHeaderInit(field, false);
  EXPECT_EQ(std::memcmp(field, "\x05" "11.00", 6), 0);
  EXPECT_FALSE(IsVer11OrLater(1099));
  EXPECT_TRUE(IsVer11OrLater(1100));
}

}  // namespace
}  // namespace krvn
