// Whole records between an open macro image and the drawing: a read fetches
// the stored record first and lays the legacy fields over it, a write stores
// a zero-filled legacy record; modes bring their point lists, which go back
// when the macro closes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/views.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/record_transfers.h"
#include "macro/machine/run_macro_command.h"
#include "macro/macro_drawing_test.h"

namespace krvn::test {
namespace {

constexpr int32_t kRecordAt = 0x2000;

class RecordTransferTest : public MacroDrawingTest {
 protected:
  void SetUp() override {
    MacroDrawingTest::SetUp();
    if (HasFatalFailure()) return;
    MacroAssembler a;
    a.At(0x100).Op("op_halt");
    Open(a);
  }
  void Put(int32_t offset, const void* bytes, int n) { ASSERT_TRUE(evm_write(bytes, kRecordAt + offset, n)); }
  void PutI16(int32_t offset, int16_t v) { Put(offset, &v, 2); }
  void PutF32(int32_t offset, float v) { Put(offset, &v, 4); }
  void PutAddr(int32_t offset, lgl_addr a) {
    const int32_t v = EvmPackAddr(a);
    Put(offset, &v, 4);
  }
};

TEST_F(RecordTransferTest, AnEntityReadKeepsWhatTheLegacyRecordLacks) {
  EntRecord stored;
  ent_init(stored, kEntLine);
  stored.line.p1 = point{1.0, 1.0, 0.0};
  stored.line.p2 = point{2.0, 2.0, 0.0};
  AddEntity(stored, layer.addr);
  const EntRecord kept = ReadEntity(stored.addr);

  EntRecord written = stored;
  evm_wrent(written, kRecordAt);
  PutI16(16, 5);  // the macro changes the colour and the second point
  PutF32(98, 8.0f);

  EntRecord e;
  std::memset(&e, 0xAB, sizeof e);
  ASSERT_TRUE(evm_rdent(e, kRecordAt));
  EXPECT_EQ(+e.color, 5);
  const point p2 = e.line.p2;
  EXPECT_EQ(p2.x, 8.0);
  // The stored fields the legacy record has no room for.
  EXPECT_EQ(+e.factor, +kept.factor);
  EXPECT_EQ(+e.material, +kept.material);
  const mat4 readMatrix = e.matrix, keptMatrix = kept.matrix;
  EXPECT_EQ(std::memcmp(&readMatrix, &keptMatrix, sizeof(mat4)), 0);
  const lgl_addr own = e.addr, next = e.next;
  const lgl_addr storedAddr = stored.addr, storedNext = stored.next;
  EXPECT_TRUE(eq_lgl_addr(own, storedAddr));
  EXPECT_TRUE(eq_lgl_addr(next, storedNext));
}

TEST_F(RecordTransferTest, AnEntityNamingNoStoredEntityStartsEmptyOfItsKind) {
  std::vector<uint8_t> zero(kLegacyEntSize, 0);
  Put(0, zero.data(), kLegacyEntSize);
  PutI16(0, kEntCircle);
  PutAddr(22, NilAddr());
  PutF32(98, 3.0f);
  EntRecord e;
  std::memset(&e, 0xAB, sizeof e);
  ASSERT_TRUE(evm_rdent(e, kRecordAt));
  EntRecord fresh;
  EntInitDefault(fresh, kEntCircle, 0);
  EXPECT_EQ(+e.kind, kEntCircle);
  EXPECT_EQ(+e.circle.radius, 3.0);
  EXPECT_EQ(+e.factor, +fresh.factor);
  const lgl_addr own = e.addr;
  EXPECT_TRUE(isnil(own));

  // A kind without a layout: the header, and failure.
  PutI16(0, 15);
  EXPECT_FALSE(evm_rdent(e, kRecordAt));
  // A record that leaves the image fails without a read past it.
  EXPECT_FALSE(evm_rdent(e, kMacroImageSize - 100));
}

TEST_F(RecordTransferTest, AModePointListIsTheMachinesUntilTheMacroEnds) {
  ModeRecord m;
  mode_init(m);
  m.fence = 1;
  m.fencecount = 3;
  point pts[36] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  m.fencepts = FencePointsHandle(pts);
  evm_wrmode(m, kRecordAt);

  ModeRecord back;
  mode_init(back);
  evm_rdmode(back, kRecordAt);
  EXPECT_EQ(+back.macroWalk, 1);
  EXPECT_EQ(+back.fencecount, 3);
  const point* list = FencePointsFromId(back.fencepts);
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list, pts);
  EXPECT_EQ(list[2].y, 10.0);
  EXPECT_EQ(EvmPointListsInUse(), 1);
  // Read again into the same mode: the same list.
  const FencePointsId held = back.fencepts;
  evm_rdmode(back, kRecordAt);
  EXPECT_EQ(+back.fencepts, held);
  EXPECT_EQ(EvmPointListsInUse(), 1);

  evm_close();
  EXPECT_EQ(EvmPointListsInUse(), 0);
  // The handle still names memory, now cleared.
  EXPECT_EQ(FencePointsFromId(held)[2].y, 0.0);
}

TEST_F(RecordTransferTest, AViewReadWithoutFetchStartsFromAnEmptyView) {
  ViewRecord v;
  view_init(v);
  v.mode = 2;
  v.lens = 0.3;
  evm_wrview(v, kRecordAt);
  ViewRecord back;
  std::memset(&back, 0x5A, sizeof back);
  evm_rdview(back, kRecordAt, false);
  EXPECT_EQ(+back.mode, 2);
  EXPECT_EQ(+back.lens, kLegacyViewLens);
}

}  // namespace
}  // namespace krvn::test
