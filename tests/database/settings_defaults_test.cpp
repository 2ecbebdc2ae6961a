#include "database/settings_defaults.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t kOld = 0xA5;  // what the previous drawing left in every byte

enum class T { U8, I32, F64, Pnt, Nil };

struct Expect {
  size_t offset;
  T type;
  double x;
  double y = 0.0;
  double z = 0.0;
};

template <size_t N>
void CheckField(const OffsetRecord<N>& rec, const Expect& e, const char* name) {
  SCOPED_TRACE(std::string(name) + " offset " + std::to_string(e.offset));
  switch (e.type) {
    case T::U8: EXPECT_EQ(rec.template Get<uint8_t>(e.offset), static_cast<uint8_t>(e.x)); break;
    case T::I32: EXPECT_EQ(rec.template Get<int32_t>(e.offset), static_cast<int32_t>(e.x)); break;
    case T::F64: EXPECT_DOUBLE_EQ(rec.template Get<double>(e.offset), e.x); break;
    case T::Pnt: {
      const point p = rec.template Get<point>(e.offset);
      EXPECT_DOUBLE_EQ(p.x, e.x);
      EXPECT_DOUBLE_EQ(p.y, e.y);
      EXPECT_DOUBLE_EQ(p.z, e.z);
      break;
    }
    case T::Nil: {
      const lgl_addr a = rec.template Get<lgl_addr>(e.offset);
      EXPECT_EQ(a.page, -1);
      EXPECT_EQ(a.offset, 0);
      break;
    }
  }
}

class SettingsDefaultsTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    test::KrvnTest::SetUp();
    std::memset(Savevar.bytes, kOld, sizeof Savevar.bytes);
    std::memset(Sv.bytes, kOld, sizeof Sv.bytes);
    scales = ScaleTableRecord{};
    scales.currentIndex = 10;
    for (int i = 0; i < kScaleEntries; ++i) scales.paperFactors[i] = 32.0 * (i + 1);
  }

  ScaleTableRecord scales{};
};

// A sample of every region of Sv, transcribed on its own from the table of
// defaults: bytes, int32s, doubles, points and addresses.
TEST_F(SettingsDefaultsTest, SvDefaultsAtTheirOffsets) {
  const Expect cases[] = {
      {0, T::U8, 1},           {2, T::I32, 0},          {6, T::I32, 36},         {10, T::I32, 36},
      {17, T::U8, 1},          {21, T::U8, 0},          {23, T::U8, 0},          {28, T::U8, 0},
      {29, T::U8, 1},          {30, T::U8, 1},          {31, T::U8, 1},          {36, T::F64, 1e-5},
      {44, T::F64, 10000.0},   {52, T::F64, 1e-24},     {62, T::I32, 1},         {67, T::F64, 384.0},
      {77, T::F64, 0.5},       {101, T::F64, 2 * kPi},  {113, T::F64, 3840.0},   {121, T::F64, -kPi / 2},
      {129, T::F64, kPi / 2},  {161, T::U8, 1},         {174, T::F64, 1280.0},   {182, T::F64, 2560.0},
      {198, T::I32, 2},        {202, T::Pnt, kPi / 2, kPi / 2, kPi / 2},
      {226, T::Pnt, 0, 0, 0},  {250, T::Pnt, 1, 1, 1},  {274, T::I32, 2},        {279, T::U8, 1},
      {282, T::F64, 5 * kPi / 180},                     {298, T::F64, 1.0},      {306, T::F64, 0.175},
      {322, T::F64, 0.12},     {330, T::F64, kPi / 6},  {354, T::F64, kPi / 4},
      {370, T::Pnt, 0, 9600.0, 1920.0},                 {394, T::Pnt, 0, 0, 1920.0},
      {431, T::F64, 192.0},    {439, T::I32, 3},        {443, T::I32, 6},        {465, T::U8, 0},
      {490, T::Pnt, 9600.0, 9600.0, 9600.0},            {514, T::Nil, 0},        {522, T::Nil, 0},
      {534, T::I32, 3},        {538, T::U8, 1},         {543, T::I32, 4},        {551, T::I32, 2},
      {567, T::F64, 1920.0},   {575, T::Pnt, 0, 0, 1920.0},                      {603, T::U8, 1},
      {606, T::U8, 1},         {607, T::F64, 100.0},    {623, T::I32, 10},       {629, T::F64, kPi / 3},
      {649, T::F64, 2 * kPi},  {665, T::I32, 2},        {669, T::U8, 1},         {681, T::I32, 0},
      {717, T::I32, 0},        {729, T::F64, 384.0},    {753, T::I32, 10},       {772, T::F64, 1152.0},
      {780, T::F64, 5 * kPi / 180},  {899, T::U8, 1},  {916, T::U8, 1},         {922, T::F64, 384.0},
      {947, T::I32, 0},        {953, T::I32, 4},        {957, T::I32, 3},        {961, T::I32, 7},
      {965, T::U8, 1},         {982, T::U8, 1},         {984, T::U8, 1},         {994, T::F64, 384.0},
      {1002, T::F64, 8.0},     {1012, T::I32, 1},       {1016, T::I32, 5},       {1028, T::I32, 20},
      {1038, T::U8, 1},        {1039, T::F64, 3840.0},  {1047, T::U8, 50},       {1048, T::U8, 1},
      {1049, T::Nil, 0},       {1057, T::Nil, 0},       {1065, T::F64, 192.0},   {1074, T::U8, 0},
      {1120, T::U8, 0},        {1126, T::U8, 0},        {1128, T::F64, 384.0},   {1136, T::F64, 384.0},
  };
  SvApplyDefaults(Sv, Savevar);
  for (const Expect& e : cases) CheckField(Sv, e, "Sv");
}

TEST_F(SettingsDefaultsTest, SavevarDefaultsAtTheirOffsets) {
  const Expect cases[] = {
      {0, T::I32, 210308},     {4, T::I32, 1},          {12, T::U8, 1},          {14, T::U8, 0},
      {16, T::F64, 0.5},       {32, T::F64, 96.0},      {48, T::F64, 96.0},      {56, T::F64, 192.0},
      {64, T::F64, 768.0},     {88, T::I32, 2},         {104, T::I32, 1},        {108, T::U8, 1},
      {114, T::I32, 8},        {118, T::I32, 15},       {122, T::I32, 3},        {126, T::Pnt, 0, 0, 0},
      {153, T::U8, 1},         {162, T::I32, 15},       {178, T::F64, 384.0},    {192, T::I32, 2},
      {206, T::Pnt, 1, 1, 1},  {230, T::F64, 144.0},    {242, T::F64, 192.0},    {262, T::F64, 3.0},
      {280, T::F64, kPi / 2},  {296, T::F64, 48.0},     {304, T::F64, 1152.0},   {313, T::U8, 1},
      {314, T::I32, 20},       {318, T::F64, 0.2},      {330, T::I32, 11},       {334, T::F64, 200.0},
      {352, T::F64, 0.0},      {360, T::F64, 3072.0},   {392, T::I32, 4},        {404, T::F64, 0.5},
      {414, T::I32, 8},        {428, T::F64, kPi / 2},  {446, T::F64, 32.0},     {478, T::F64, 1.0},
      {488, T::I32, 2},        {496, T::I32, 50},       {508, T::F64, 192.0},    {528, T::F64, 1.0},
      {541, T::U8, 1},         {544, T::Pnt, 0, 0, 0},  {568, T::I32, 20},       {572, T::I32, 0},
      {588, T::F64, 1.0},      {608, T::I32, 3},        {612, T::I32, 1},        {622, T::U8, 1},
      {632, T::I32, 78},       {636, T::I32, 4},        {1000, T::F64, 0.0},     {1008, T::F64, 1.0},
      {1038, T::I32, 1},       {1044, T::I32, 2},       {1056, T::U8, 1},        {1058, T::F64, 2560.0},
      {1066, T::F64, 1280.0},  {1106, T::I32, 12},      {1110, T::I32, -200},    {1137, T::U8, 1},
      {1150, T::I32, 3},       {1154, T::F64, 42.0},    {1162, T::F64, 30.0},    {1199, T::F64, 96.0},
      {1207, T::I32, 1},       {1214, T::Nil, 0},       {1231, T::F64, 1.0},     {1242, T::F64, kPi / 2},
      {1279, T::F64, 3.0},     {1316, T::F64, 1.0},     {1326, T::Nil, 0},       {1334, T::Nil, 0},
      {1343, T::F64, 32.0},    {1353, T::U8, 1},        {1354, T::I32, 3},       {1358, T::F64, 2.0},
      {1393, T::I32, 15},      {1397, T::I32, 3},       {1402, T::U8, 4},        {1453, T::I32, 1},
      {1458, T::I32, 4},       {1464, T::I32, 2},       {1480, T::F64, 384.0},   {1538, T::U8, 0},
      {1549, T::U8, 0},        {1553, T::I32, 750},     {1563, T::I32, 15},      {1575, T::Pnt, 256.0, 128.0, 32.0},
      {1599, T::I32, 2},       {1611, T::I32, 2},       {1628, T::Nil, 0},       {1644, T::I32, 3},
      {1657, T::I32, 1},       {1662, T::Nil, 0},       {1688, T::Nil, 0},       {1696, T::F64, 384.0},
      {1720, T::F64, 384.0},   {1733, T::F64, 1.0},     {1742, T::I32, 1},       {1770, T::U8, 1},
      {1787, T::Nil, 0},       {1857, T::U8, 1},        {1860, T::U8, 1},        {1864, T::Pnt, 1, 1, 1},
      {1913, T::U8, 1},        {1921, T::U8, 1},        {1932, T::I32, 315},     {1948, T::U8, 1},
      {1951, T::U8, 1},        {1957, T::F64, 1.0},     {1981, T::F64, 1.0},     {1991, T::U8, 1},
      {2021, T::I32, 1},       {2025, T::F64, 384.0},   {2040, T::I32, 4},       {2046, T::I32, 9},
      {2050, T::U8, 1},        {2060, T::U8, 1},        {2061, T::F64, 8.0},     {2072, T::F64, 6.0},
      {2080, T::F64, 25 * kPi / 180},                   {2090, T::F64, 8.0},     {2112, T::I32, 2},
      {2118, T::U8, 3},        {2119, T::U8, 4},        {2122, T::U8, 255},      {2124, T::I32, 150},
  };
  SavevarApplyDefaults(Savevar, scales);
  for (const Expect& e : cases) CheckField(Savevar, e, "Savevar");
}

// Bytes that no default names keep what the previous drawing left; so do the
// fields that other steps own (view slots, scale count, object viewer).
TEST_F(SettingsDefaultsTest, UnlistedBytesKeepThePreviousDrawingsValues) {
  SvApplyDefaults(Sv, Savevar);
  SavevarApplyDefaults(Savevar, scales);
  for (size_t offset : {1, 22, 24, 27, 32, 420, 685, 741, 760, 771, 1075, 1096, 1116, 1119, 1598})
    EXPECT_EQ(Sv.bytes[offset], kOld) << "Sv " << offset;
  for (size_t offset : {15, 624, 640, 700, 999, 1118, 1121, 1191, 1552, 2089, 2879})
    EXPECT_EQ(Savevar.bytes[offset], kOld) << "Savevar " << offset;
  EXPECT_EQ(Savevar.bytes[2880], kOld);  // the session part is not a default
}

// Every table entry lies inside the stored part, outside the fields other
// steps own, and no two entries overlap: a slip of one offset in the
// transcription shows up here.
TEST_F(SettingsDefaultsTest, TablesAreOrderedAndDisjoint) {
  auto check = [](std::span<const SettingDefault> table, size_t size, const char* name) {
    size_t end = 0;
    for (const SettingDefault& d : table) {
      SCOPED_TRACE(std::string(name) + " offset " + std::to_string(d.offset));
      EXPECT_GE(d.offset, end);
      end = d.offset + SettingTypeSize(d.type);
      EXPECT_LE(end, size);
    }
  };
  check(SvDefaultTable(), kSvSize, "Sv");
  check(SavevarDefaultTable(), kSavevarStoredSize, "Savevar");
  for (const SettingDefault& d : SavevarDefaultTable())
    EXPECT_FALSE(d.offset + SettingTypeSize(d.type) > 640 && d.offset < 1000) << d.offset;
  for (const SettingDefault& d : SvDefaultTable()) {
    EXPECT_FALSE(d.offset + SettingTypeSize(d.type) > 1075 && d.offset < 1120) << d.offset;
    EXPECT_FALSE(d.offset + SettingTypeSize(d.type) > 685 && d.offset < 717) << d.offset;
  }
}

TEST_F(SettingsDefaultsTest, CopiesAndComputedFields) {
  Savevar.Set<uint8_t>(15, 1);  // not a default itself: its copy carries it
  SavevarApplyDefaults(Savevar, scales);
  EXPECT_EQ(Savevar.Get<uint8_t>(1288), 0);
  EXPECT_EQ(Savevar.Get<uint8_t>(1290), 0);
  EXPECT_EQ(Savevar.Get<uint8_t>(1799), 0);
  EXPECT_EQ(Savevar.Get<uint8_t>(1800), 1);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(1801), 1.0);
  EXPECT_EQ(Savevar.Get<uint8_t>(1809), 1);
  EXPECT_EQ(Savevar.Get<int32_t>(1810), 3);
  EXPECT_EQ(Savevar.Get<uint8_t>(1939), 1);
  // The plot scale is the window's scale; one paper unit is F(10) / 32.
  EXPECT_EQ(Savevar.Get<int32_t>(1082), 10);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(1816), 320.0 / 32.0);
  // A new drawing counts in feet and inches.
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(2102), 12.0);

  Savevar.Set<int32_t>(572, 7);  // Sv copies the drawing's unit system
  SvApplyDefaults(Sv, Savevar);
  EXPECT_EQ(Sv.Get<int32_t>(1020), 7);
}

TEST_F(SettingsDefaultsTest, CreationStampsAreNow) {
  int32_t before = 0, after = 0;
  timestamp_now(before);
  SavevarApplyDefaults(Savevar, scales);
  timestamp_now(after);
  for (size_t offset : {1138, 1142}) {
    const int32_t stamp = Savevar.Get<int32_t>(offset);
    EXPECT_TRUE(stamp == before || stamp == after) << offset;
  }
}

TEST_F(SettingsDefaultsTest, IniSettingsWithAndWithoutKeys) {
  SavevarApplyDefaults(Savevar, scales);
  SvApplyDefaults(Sv, Savevar);
  EXPECT_EQ(Savevar.Get<int32_t>(618), 15);
  EXPECT_EQ(Savevar.Get<uint8_t>(1678), 1);
  EXPECT_EQ(Savevar.Get<uint8_t>(1890), 0);
  EXPECT_EQ(Savevar.Get<uint8_t>(1916), 1);
  EXPECT_EQ(Savevar.Get<uint8_t>(2070), 0);
  EXPECT_EQ(Sv.Get<uint8_t>(1127), 0);

  Write_Ini_String("General", "Autosave Interval", "30");
  Write_Ini_String("XRefs", "Nesting In XRefs", "true");
  Write_Ini_String("General", "Symbol Attribute AllCaps", "TRUE");
  Write_Ini_String("SymbolBrowser", "AutoDivisions", "no");
  Write_Ini_String("XRefs", "Nesting In Self-XRefs", "True");
  Write_Ini_String("Symbols", "Default Layer Control", "2");
  SavevarApplyDefaults(Savevar, scales);
  SvApplyDefaults(Sv, Savevar);
  EXPECT_EQ(Savevar.Get<int32_t>(618), 30);
  EXPECT_EQ(Savevar.Get<uint8_t>(1678), 0);
  EXPECT_EQ(Savevar.Get<uint8_t>(1890), 1);
  EXPECT_EQ(Savevar.Get<uint8_t>(1916), 0);
  EXPECT_EQ(Savevar.Get<uint8_t>(2070), 1);
  EXPECT_EQ(Sv.Get<uint8_t>(1127), 2);
}

}  // namespace
}  // namespace krvn
