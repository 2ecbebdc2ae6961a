// The styles travel with the drawing header: saved, read back, every style
// compares field for field.
#include "files/drawing_header.h"
#include "styles/arch_style_fixture.h"

namespace krvn::test {
namespace {

// The drawing window's file services as far as the styles reach them.
class StyleFileHooks : public FileHooks {
 public:
  void StoreStyleLists(TKVAddrSpace& space, ObjEntDefaultsRecord& rec) override { StoreDrawingStyleLists(space, rec); }
  void LoadStyleLists(TKVAddrSpace& space, const ObjEntDefaultsRecord& rec) override {
    LoadDrawingStyleLists(space, rec);
  }
  void InvertWallStyleFlags(TKVAddrSpace& space) override { InvertStoredPlanSwitches(space); }
};

class ArchStyleHeader : public ArchStyleTest {
 protected:
  void SetUp() override {
    ArchStyleTest::SetUp();
    if (HasFatalFailure()) return;
    uint8_t* frame = nullptr;
    addrSpcLoadPage(&space, 0, frame, true);
    for (int32_t slot = 1; slot < kSlotsPerPage; ++slot) addrSpcSlotMark(&space, 0, slot, true);
    UseDefaultProps();
    UseLayer();
    SetFileHooks(&hooks);
  }
  void TearDown() override {
    SetFileHooks(nullptr);
    ArchStyleTest::TearDown();
  }
  StyleFileHooks hooks;
};

TEST_F(ArchStyleHeader, StylesSavedAndReopenedFieldForField) {
  for (int i = 0; i < 9; ++i) {
    std::string name = "Wall " + std::to_string(i);
    auto* w = dynamic_cast<TWallStyleObj*>(Lists().Walls().GetStyle(name));
    w->SetLineCount(2 + i % 3);
    w->Settings().openingsInheritInside = static_cast<uint8_t>(i % 2);
  }
  std::string d = "Oak", n = "Pine";
  dynamic_cast<TDoorStyleObj*>(Lists().Doors().GetStyle(d))->Rec().doorType = 6;
  dynamic_cast<TWindowStyleObj*>(Lists().Windows().GetStyle(n))->Rec().doSash2d = 1;
  const auto saved = Lists().Snapshot();

  space.saveFormat = 0;
  ASSERT_TRUE(PutVars(&space));
  EXPECT_FALSE(isnil(ObjEntDefaults.styleChain));
  Lists().Walls().Clear();
  Lists().Doors().Clear();
  Lists().Windows().Clear();
  int32_t version = 0;
  ASSERT_TRUE(GetVarsGlobal(version));
  EXPECT_EQ(Lists().Walls().Count(), 9);
  EXPECT_EQ(Lists().Snapshot(), saved);
}

// Drawings before the plan switches took their present meaning stored them
// inverted: every window style's four switches flip once, nothing else.
TEST_F(ArchStyleHeader, OlderDrawingsInvertTheWindowPlanSwitches) {
  std::string n = "Pine", w = "Brick";
  auto* window = dynamic_cast<TWindowStyleObj*>(Lists().Windows().GetStyle(n));
  Lists().Walls().GetStyle(w);
  const auto walls = Lists().Walls().StyleAt(0)->SaveToBuffer(w);
  const WindowStyleRecord before = window->Rec();
  hooks.InvertWallStyleFlags(space);
  const WindowStyleRecord after = window->Rec();
  EXPECT_EQ(Copy(after.doJamb2d), !before.doJamb2d);
  EXPECT_EQ(Copy(after.doSill2d), !before.doSill2d);
  EXPECT_EQ(Copy(after.doSash2d), !before.doSash2d);
  EXPECT_EQ(Copy(after.doGlass2d), !before.doGlass2d);
  EXPECT_EQ(Copy(after.reverseOpening), before.reverseOpening);
  EXPECT_EQ(Lists().Walls().StyleAt(0)->SaveToBuffer(w), walls);
}

}  // namespace
}  // namespace krvn::test
