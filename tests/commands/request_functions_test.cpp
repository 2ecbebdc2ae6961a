#include "commands/request_functions.h"

#include <cstring>
#include <functional>
#include <vector>

#include "commands/command_state.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

static_assert(sizeof(void*) == 8, "the golden bytes below hold 64-bit pointers");

class RequestFunctionsTest : public test::KrvnTest {};

// A pointer value that is only stored, never followed.
template <typename T>
T* Fake(uintptr_t v) {
  return reinterpret_cast<T*>(v);
}

// Every case fills a record of 0xEE bytes; the golden string shows the
// bytes of the record afterwards ("ee" where the function must not write).
struct GoldenCase {
  const char* name;
  size_t size;
  std::function<void(void* rec, int32_t* next)> call;
  int32_t menu;
  std::string bytes;  // empty: not compared
};

std::string Untouched(size_t n) { return std::string(2 * n, 'e'); }

TEST_F(RequestFunctionsTest, RecordsHoldTheirFieldsAtTheirOffsets) {
  const GoldenCase cases[] = {
      {"callGetint", sizeof(IntRequest),
       [](void* r, int32_t* n) { callGetint(-7, Fake<int32_t>(0x1122), 6, 1, static_cast<IntRequest*>(r), n); }, 5,
       "2211000000000000 06000000 f9ffffff 01 00"},
      {"callGetReal", sizeof(RealRequest),
       [](void* r, int32_t* n) { callGetReal(3, 15, Fake<double>(0x33), 0, static_cast<RealRequest*>(r), n); }, 7,
       "3300000000000000 0f000000 03000000 00"},
      {"callDGetint", sizeof(FieldRequest),
       [](void* r, int32_t* n) { callDGetint(Fake<int32_t>(0x44), 9, static_cast<FieldRequest*>(r), n); }, 9,
       "4400000000000000 09000000 ee eeeeeeee 00"},
      {"callGetesc", sizeof(EscapeRequest),
       [](void* r, int32_t* n) { callGetesc(1, static_cast<EscapeRequest*>(r), n); }, 11, "01 00000000"},
      {"callGetDis", sizeof(DisRequest),
       [](void* r, int32_t* n) { callGetDis(4992, Fake<double>(0x55), 1, static_cast<DisRequest*>(r), n); }, 13,
       "5500000000000000 80130000 eeeeeeee 01"},
      {"callDGetang", sizeof(FieldDisRequest),
       [](void* r, int32_t* n) { callDGetang(Fake<double>(0x66), 2, static_cast<FieldDisRequest*>(r), n); }, 14,
       "6600000000000000 eeeeeeeeeeeeeeeeee 02"},
      {"callGetclr", sizeof(ClrRequest),
       [](void* r, int32_t* n) { callGetclr(0, Fake<int32_t>(0x77), static_cast<ClrRequest*>(r), n); }, 508,
       "7700000000000000 00000000 00 00"},
      {"callAnswer", sizeof(AnswerRequest),
       [](void* r, int32_t* n) { callAnswer(3, static_cast<AnswerRequest*>(r), n); }, 530, "eeee 03000000"},
      {"callGetPlin", sizeof(PlineRequest),
       [](void* r, int32_t* n) {
         callGetPlin(1, 2, 3, 4, Fake<uint8_t>(5), Fake<uint8_t>(6), Fake<lgl_addr>(7), Fake<lgl_addr>(8),
                     Fake<uint8_t>(9), Fake<uint8_t>(10), 11, static_cast<PlineRequest*>(r), n);
       },
       16,
       "01000000 03 04 0500000000000000 0600000000000000 0700000000000000 0800000000000000 ee 01 00 "
       "eeeeeeee eeeeeeee 02000000 0000000000000000 01 0900000000000000 0a00000000000000 0b ffffffff00000000 "
       "00 00 01 00 01 00 0000000000000000 01 00 00"},
      {"callGetPlin_r", sizeof(PlineRequest),
       [](void* r, int32_t* n) {
         callGetPlin_r(1, 2, 3, 4, Fake<uint8_t>(5), Fake<uint8_t>(6), Fake<lgl_addr>(7), Fake<lgl_addr>(8),
                       Fake<uint8_t>(9), Fake<uint8_t>(10), static_cast<PlineRequest*>(r), n);
       },
       16,
       "01000000 03 04 0500000000000000 0600000000000000 0700000000000000 0800000000000000 ee 00 00 "
       "eeeeeeee eeeeeeee 02000000 0000000000000000 00 0900000000000000 0a00000000000000 00 ffffffff00000000 "
       "00 00 01 00 01 00 eeeeeeeeeeeeeeee 01 00 ee"},
      {"callGetflname80", sizeof(FileNameRequest),
       [](void* r, int32_t* n) {
         callGetflname80(Fake<uint8_t>(0x88), 46, 900, 4, Fake<uint8_t>(0x55), 6, 7, 8,
                         static_cast<FileNameRequest*>(r), n);
       },
       504,
       "50000000 00 8800000000000000 2e000000 84030000 04000000 07 08 5500000000000000 06 ee eeeeeeee ffffffff "
       "eeeeeeee 01000000 84030000" +
           Untouched(4 * (kMaxFilterMessages - 1))},
      {"callMenu599", 268, [](void* r, int32_t* n) { callMenu599(9, "abc", 10, 11, r, n); }, 599,
       "09 eeeeee 0a000000 0b000000 03616263" + Untouched(252)},
      {"input_req_self", 40, [](void* r, int32_t* n) { input_req_self(7, r, n); }, 1,
       Untouched(33) + "07" + Untouched(6)},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rec(c.size, 0xEE);
    int32_t next = -1;
    c.call(rec.data(), &next);
    EXPECT_EQ(next, c.menu);
    EXPECT_EQ(MState().next_args, rec.data());
    std::string want = c.bytes;
    std::erase(want, ' ');
    EXPECT_EQ(Hex(rec.data(), rec.size()), want);
  }
}

TEST_F(RequestFunctionsTest, TextsAreCutToTheirFields) {
  uint8_t rec[600];
  std::memset(rec, 0xEE, sizeof rec);
  int32_t next = 0;
  callMenu5013(std::string(300, 'x'), rec, &next);
  EXPECT_EQ(next, 5013);
  EXPECT_EQ(rec[0], 255);
  EXPECT_EQ(rec[255], 'x');
  for (size_t at : {256, 257, 283, 544}) EXPECT_EQ(rec[at], 0) << at;
  EXPECT_EQ(rec[258], 0xEE);

  FileNameSpecRequest f;
  std::memset(&f, 0xEE, sizeof f);
  callGetflname1_80(nullptr, nullptr, std::string(260, 'n'), 1, nullptr, 3, 4, 5, &f, &next);
  EXPECT_EQ(next, 505);
  EXPECT_EQ(Copy(f.Cut), 1);
  EXPECT_EQ(Copy(f.Capacity), 80);
  EXPECT_EQ(Copy(f.Spec[0]), 255);
  EXPECT_EQ(Copy(f.TitleMessage), 1);
  EXPECT_EQ(Copy(f.KeepExtension), 3);
  EXPECT_EQ(Copy(f.Reserved), -1);
  EXPECT_EQ(Copy(f.ResultKind), 0xEE);
  callgetflname1_255(nullptr, nullptr, "short", 1, nullptr, 3, 4, 5, &f, &next);
  EXPECT_EQ(Copy(f.Cut), 0);
  EXPECT_EQ(Copy(f.Capacity), 255);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f) + offsetof(FileNameSpecRequest, Spec) + 1, f.Spec[0]),
            "short");

  uint8_t r309[300];
  callMenu309(nullptr, std::string(90, 'a'), "b", "", nullptr, nullptr, r309, &next);
  EXPECT_EQ(r309[8], 80);
}

TEST_F(RequestFunctionsTest, APointRequestCopiesTheCallFlagWhenMade) {
  PointRequest p;
  std::memset(&p, 0xEE, sizeof p);
  int32_t next = 0;
  MState().call_flag = 1;
  callGetpoint(5, &p, 1, &next);
  MState().call_flag = 0;
  EXPECT_EQ(next, 3);
  EXPECT_EQ(Copy(p.callFlag), 1);
  EXPECT_EQ(Copy(p.viewMode), 5);
  EXPECT_EQ(Copy(p.directKeys), 0);
  EXPECT_EQ(Copy(p.noSymbolClicks), 0);
  EXPECT_EQ(Copy(p.navigationEnds), 1);
  EXPECT_EQ(Copy(p.key552Ends), 0);
  EXPECT_EQ(Copy(p.kind), 0xEE);  // the answer fields are the pick state's

  callGetpointNoSym(0, &p, &next);
  EXPECT_EQ(Copy(p.callFlag), 0);
  EXPECT_EQ(Copy(p.noSymbolClicks), 1);
  EXPECT_EQ(Copy(p.navigationEnds), 0);
  EXPECT_EQ(in_flag_get(), 0);
}

TEST_F(RequestFunctionsTest, MenusWithoutARecordKeepThePreviousRequest) {
  IntRequest rec{};
  int32_t next = 0;
  callGetint(0, nullptr, 5, 0, &rec, &next);
  const struct {
    void (*fn)(int32_t*);
    int32_t menu;
  } cases[] = {{callDimLin, 301}, {callDimAng, 302}, {callDimDia, 303}, {callDimRad, 304}, {callDimXplode, 311},
               {callNone, 506},   {menuDivide, 553}, {menuIntrsect, 554}, {callMenu308, 308}, {callMenu314, 314},
               {callMenu439, 439}, {callMenu5017, 5017}};
  for (const auto& c : cases) {
    c.fn(&next);
    EXPECT_EQ(next, c.menu);
    EXPECT_EQ(MState().next_args, &rec);
  }
}

TEST_F(RequestFunctionsTest, NilRecordsAndResultsAreNotWritten) {
  int32_t next = 0;
  callGetint(1, nullptr, 5, 0, nullptr, &next);
  EXPECT_EQ(next, 5);
  EXPECT_EQ(MState().next_args, nullptr);
  callGetPlin(1, 2, 3, 4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 11, nullptr, nullptr);
  callMenu316(nullptr, nullptr, &next);
  EXPECT_EQ(next, 316);
  callMenu5013("x", nullptr, &next);
  callGetpointNoSym(0, nullptr, &next);
  EXPECT_EQ(next, 3);
}

}  // namespace
}  // namespace krvn
