// The Layers menu, its layer commands and the layer request, run through the
// driver the way a user meets them.

#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/input_field.h"
#include "commands/layer_menus.h"
#include "commands/layer_request.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "layers_symbols/layer_delete.h"
#include "layers_symbols/layer_select.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class LayerMenusTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    previous = SetLabelSink(&keys);
    const lgl_addr base = layer.addr;
    SetFullLayerNameAt(base, true, "Main", false);
    SetSvLayerRedraw(false);
  }
  void TearDown() override {
    SetLabelSink(previous);
    CommandTest::TearDown();
  }

  // The Layers menu from the root's second page.
  void OpenLayers() {
    FnKey(20);
    FnKey(3);
    ASSERT_EQ(Below(), kMenuLayers);
  }

  lgl_addr AddLayer(const std::string& name) {
    LyrRecord l = NewLayer();
    l.on = 1;
    lyr_put(l);
    const lgl_addr at = l.addr;
    EXPECT_TRUE(SetFullLayerNameAt(at, true, name, false));
    return at;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> out;
    ForEachLayer([&](const LyrRecord& l) {
      out.push_back(GetFullLayerName(l));
      return true;
    });
    return out;
  }

  // Every layer as the user could tell it apart.
  std::string Layers() {
    std::ostringstream out;
    ForEachLayer([&](const LyrRecord& l) {
      const int32_t ordinal = l.ordinal;
      const int32_t lock = l.lock;
      out << GetFullLayerName(l) << " on=" << int(l.on) << " lock=" << lock << " position=" << ordinal << "\n";
      return true;
    });
    return out.str();
  }

  // The drawing's layers whole: every layer record byte for byte with its
  // full name, and the current layer.
  std::string LayerRecords() {
    std::ostringstream out;
    const lgl_addr current = SavevarCurrentLayer();
    out << "current " << current.page << ":" << current.offset << "\n";
    ForEachLayer([&](const LyrRecord& l) {
      out << GetFullLayerName(l) << ":";
      const auto* p = reinterpret_cast<const uint8_t*>(&l);
      for (size_t i = 0; i < sizeof l; ++i) out << " " << int(p[i]);
      out << "\n";
      return true;
    });
    return out.str();
  }

  // Text typed in the input field, then Enter.
  static void Enter(const std::string& text) {
    TheInputField().SetText(text);
    input_field_keypress(kKeyEnter);
  }

  // The state under the input it waits in: the escape input (11) asks
  // through the pick state (3), so both are passed over.
  int32_t Below() const {
    MStateHeader h;
    std::memcpy(&h, MStateArena() + MState().mstate_frame, sizeof h);
    for (int guard = 0; guard < 4 && (h.prev_menu == 3 || h.prev_menu == 11); ++guard)
      std::memcpy(&h, MStateArena() + h.prev_frame, sizeof h);
    return h.prev_menu;
  }

  // Packed fields, copied out.
  int32_t LockOf(lgl_addr at) {
    const int32_t lock = ReadLayer(at).lock;
    return lock;
  }
  int OnOf(lgl_addr at) {
    const int on = ReadLayer(at).on;
    return on;
  }

  bool HasError(int32_t n) {
    for (int e : Errors())
      if (e == n) return true;
    return false;
  }

  RecordingLabelSink keys;
  LabelSink* previous = nullptr;
};

TEST_F(LayerMenusTest, NewLayerByNameBecomesCurrentAndNamesAreChecked) {
  OpenLayers();
  FnKey(8);
  Enter("Walls");
  lgl_addr walls;
  ASSERT_EQ(LayerNameCheckAddr("Walls", walls), kLayerNameInUse);
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), walls));
  const int32_t ordinal = ReadLayer(walls).ordinal;
  EXPECT_EQ(ordinal, numlayer() - 1);
  EXPECT_EQ(numlayer(), 2);

  // The same name in other case is refused and asked again; the exit key
  // then leaves without a layer.
  FnKey(8);
  Enter("walls");
  EXPECT_TRUE(HasError(kMsgLayerNameInUse));
  EXPECT_EQ(Below(), 8);
  Enter("a*b");
  EXPECT_TRUE(HasError(kMsgLayerNameBadChar));
  Enter("   ");
  EXPECT_TRUE(HasError(kMsgLayerNameEmpty));
  Exit();
  EXPECT_EQ(numlayer(), 2);
  EXPECT_EQ(Below(), kMenuLayers);
}

TEST_F(LayerMenusTest, NewLayersSkipNamesInUse) {
  // A fresh drawing's one layer renamed as the third default name.
  const lgl_addr first = layer.addr;
  ASSERT_TRUE(SetFullLayerNameAt(first, true, LayerDefaultName(3), false));
  OpenLayers();
  FnKey(9);
  Enter("3");
  EXPECT_EQ(Names(), (std::vector<std::string>{LayerDefaultName(3), LayerDefaultName(2), LayerDefaultName(4),
                                                LayerDefaultName(5)}));
  EXPECT_EQ(Below(), kMenuLayers);
}

// Menu 523 asked for one layer at a time names each layer from the drawing
// as it stands at that call, whatever changed its names since the last call:
// the next default name from the layer count on that no layer holds in any
// case. Past 999 layers the default names no longer fit the name field, so
// that a rename may change only a name's continuation.
TEST_F(LayerMenusTest, OneNewLayerACallNamesFromTheDrawingAsItIsNow) {
  NewLayersNumbered(998);
  ASSERT_EQ(numlayer(), 999);
  const lgl_addr main = layer.addr;
  // What a fresh look at the drawing's names gives the next layer (the
  // layers counted along the chain).
  auto expected = [&] {
    std::set<std::string> used;
    const std::vector<std::string> names = Names();
    for (const std::string& name : names) used.insert(AnsiUpperCase(name));
    for (int32_t k = static_cast<int32_t>(names.size()) + 1;; ++k)
      if (!used.count(AnsiUpperCase(LayerDefaultName(k)))) return LayerDefaultName(k);
  };
  auto rename = [&](const std::string& from, const std::string& to) {
    FnKey(6);
    Enter(from);
    Enter(to);
    Exit();
    ASSERT_EQ(Below(), kMenuLayers);
  };
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  // Another drawing made active, given a layer and one layer by the menu,
  // and closed; then the same again in the same record with the same
  // writes; then this drawing active again.
  auto otherDrawings = [&] {
    for (const char* first : {"Other", "Main"}) {
      ASSERT_TRUE(addrSpcCreate("other", &other, &otherStream));
      SetActiveAddrSpace(&other);
      LyrRecord l;
      ASSERT_EQ(lyr_new(l), 0);
      SetSavevarCurrentLayer(l.addr);
      ASSERT_TRUE(SetFullLayerNameAt(l.addr, true, first, false));
      NewLayersNumbered(1);
      EXPECT_EQ(GetLayerNameAt(other.lastLayer, true), LayerDefaultName(2)) << first;
      SetActiveAddrSpace(nullptr);
      addrSpcClose(&other, false, false);
    }
    SetActiveAddrSpace(&space);
    SetSavevarCurrentLayer(main);
  };
  struct Step {
    const char* what;
    std::function<void()> between;
  };
  // Each change makes a name gathered before it wrong for the next call.
  const Step steps[] = {
      {"nothing between the calls", [] {}},
      {"a layer renamed to the next default name", [&] { rename("Main", LayerDefaultName(numlayer() + 1)); }},
      // Layer1001 and Layer1003 share their first 8 characters.
      {"only the continuation of a name changed", [&] { rename(LayerDefaultName(1001), LayerDefaultName(1003)); }},
      {"the last layer made undone", [&] { undo->UndoStep(); }},
      {"a layer undone and redone",
       [&] {
         undo->UndoStep();
         undo->RedoStep();
       }},
      {"the layer of the next default name deleted",
       [&] {
         lgl_addr doomed;
         ASSERT_EQ(LayerNameCheckAddr(LayerDefaultName(numlayer() + 1), doomed), kLayerNameInUse);
         ASSERT_TRUE(lyr_delete(doomed));
       }},
      {"other drawings in between", [&] { otherDrawings(); }},
  };
  OpenLayers();
  for (const Step& step : steps) {
    undo->AddStop();
    step.between();
    undo->AddStop();
    const std::string next = expected();
    FnKey(9);
    Enter("1");
    ASSERT_EQ(Below(), kMenuLayers) << step.what;
    EXPECT_EQ(GetLayerNameAt(space.lastLayer, true), next) << step.what;
    EXPECT_EQ(numlayer(), static_cast<int32_t>(Names().size())) << step.what;
    std::set<std::string> seen;
    for (const std::string& name : Names()) EXPECT_TRUE(seen.insert(AnsiUpperCase(name)).second) << step.what << ": " << name;
  }
}

TEST_F(LayerMenusTest, CreatingAndRenamingUndoAndRedoAsOneStepEach) {
  OpenLayers();
  undo->AddStop();
  const std::string before = Layers();
  FnKey(8);
  Enter("Walls");
  undo->AddStop();
  const std::string made = Layers();
  ASSERT_NE(made, before);

  FnKey(6);            // rename
  Enter("Walls");       // the layer to rename
  Enter("Doors");       // its new name
  Exit();              // back in the Layers menu
  undo->AddStop();
  const std::string renamed = Layers();
  EXPECT_NE(renamed.find("Doors"), std::string::npos);

  undo->UndoStep();
  EXPECT_EQ(Layers(), made);
  undo->UndoStep();
  EXPECT_EQ(Layers(), before);
  undo->RedoStep();
  EXPECT_EQ(Layers(), made);
  undo->RedoStep();
  EXPECT_EQ(Layers(), renamed);
}

// A layer made by the menu comes back on redo exactly as it was made: its
// position and the current layer's settings were stored after its creation
// was recorded.
TEST_F(LayerMenusTest, LayersMadeByTheMenuComeBackWholeOnRedo) {
  LyrRecord cur = ReadLayer(layer.addr);
  cur.color = 5;
  cur.settingA = point{10, 20, 0};
  cur.settingB = point{25, 25, 0};
  cur.sflag1 = 1;
  cur.sint = 8;
  cur.sreal = 0.5;
  lyr_put(cur);
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"new layer by name", [&] { FnKey(8), Enter("Walls"); }},
      {"new layer by a name longer than the name field", [&] { FnKey(8), Enter("Ground floor walls"); }},
      {"new layers", [&] { FnKey(9), Enter("2"); }},
  };
  OpenLayers();
  for (const Case& c : cases) {
    undo->AddStop();
    c.make();
    undo->AddStop();
    const std::string made = LayerRecords();
    undo->UndoStep();
    ASSERT_NE(LayerRecords(), made) << c.what;
    undo->RedoStep();
    EXPECT_EQ(LayerRecords(), made) << c.what;
    EXPECT_EQ(Below(), kMenuLayers) << c.what;
  }
}

TEST_F(LayerMenusTest, RenameKeepsTheLayerItsOwnNameInOtherCase) {
  const lgl_addr walls = AddLayer("Walls");
  AddLayer("Doors");
  OpenLayers();
  FnKey(6);
  Enter("walls");
  Enter("Doors");
  EXPECT_TRUE(HasError(kMsgLayerNameInUse));
  Enter("WALLS");
  EXPECT_EQ(GetLayerNameAt(walls, true), "WALLS");
}

TEST_F(LayerMenusTest, MaskNarrowsTheKeysAndANameChoosesTheLayer) {
  AddLayer("Alpha");
  AddLayer("Beta");
  const lgl_addr gamma = AddLayer("Gamma");
  OpenLayers();
  FnKey(3);  // current layer: a layer request
  Enter("b*");
  EXPECT_EQ(keys.shownCaption(1), "Beta");
  EXPECT_EQ(keys.shownCaption(2), "");
  EXPECT_TRUE(LyrMaskActive());
  Enter("gamma");
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), gamma));
  EXPECT_EQ(Below(), kMenuLayers);
}

TEST_F(LayerMenusTest, UnknownNameIsRefusedWithMessage131) {
  AddLayer("Alpha");
  OpenLayers();
  FnKey(3);
  Enter("Nothing");
  EXPECT_TRUE(HasError(kMsgNoSuchLayer));
  EXPECT_EQ(Below(), 8);
}

TEST_F(LayerMenusTest, DamagedPositionCellReadsAsFirstOrLastPage) {
  for (int i = 0; i < 20; ++i) AddLayer("L" + std::to_string(100 + i));  // 21 layers: two pages
  struct Case {
    int32_t stored;
    int32_t shown;
    std::string firstKey;
  };
  const Case cases[] = {{-7, 0, "Main"}, {500, 15, "L114"}, {21, 15, "L114"}};
  for (const Case& c : cases) {
    int32_t cell = c.stored;
    Lblsinit();
    LyrKeysLabel(&cell, kAllWildMask, false);
    lblson1();
    EXPECT_EQ(cell, c.shown) << c.stored;
    EXPECT_EQ(keys.shownCaption(1), c.firstKey) << c.stored;
  }
}

TEST_F(LayerMenusTest, PagesStepThroughTheLayers) {
  for (int i = 0; i < 39; ++i) AddLayer("L" + std::to_string(100 + i));  // 40 layers
  OpenLayers();
  FnKey(3);
  EXPECT_EQ(keys.shownCaption(1), GetLayerNameAt(layer.addr, true));
  FnKey(17);
  EXPECT_EQ(keys.shownCaption(1), "L114");
  FnKey(17);
  EXPECT_EQ(keys.shownCaption(1), "L129");
  EXPECT_EQ(keys.shownCaption(10), "L138");
  EXPECT_EQ(keys.shownCaption(11), "");
  EXPECT_EQ(keys.shownCaption(17), "");
  FnKey(17);
  EXPECT_EQ(keys.shownCaption(1), "L129");
  FnKey(16);
  EXPECT_EQ(keys.shownCaption(1), "L114");
  FnKey(2);  // the key names the layer
  lgl_addr l115;
  ASSERT_EQ(LayerNameCheckAddr("L115", l115), kLayerNameInUse);
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), l115));
}

TEST_F(LayerMenusTest, TurningOffTheOnlyLayerOnIsRefused) {
  OpenLayers();
  FnKey(1);
  Enter(GetLayerNameAt(layer.addr, true));
  EXPECT_TRUE(HasError(kMsgOnlyLayerOn));
  EXPECT_EQ(OnOf(layer.addr), 1);
}

TEST_F(LayerMenusTest, TurningOffTheCurrentLayerWrapsToAnEarlierLayerOn) {
  const lgl_addr b = AddLayer("B");
  const lgl_addr c = AddLayer("C");
  LyrRecord lc = ReadLayer(c);
  lc.on = 0;
  lyr_put(lc);
  lyr_setcurr(b, false, false);
  OpenLayers();
  FnKey(1);
  Enter("B");
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), layer.addr));
  EXPECT_EQ(OnOf(b), 0);
  Enter("C");  // an off layer goes on
  EXPECT_EQ(OnOf(c), 1);
}

TEST_F(LayerMenusTest, ThisLayerOnlyLeavesOneLayerOnAndCurrent) {
  AddLayer("B");
  const lgl_addr c = AddLayer("C");
  OpenLayers();
  FnKey(4);
  Enter("C");
  Exit();
  int on = 0;
  ForEachLayer([&](const LyrRecord& l) {
    on += l.on;
    return true;
  });
  EXPECT_EQ(on, 1);
  EXPECT_EQ(OnOf(c), 1);
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), c));
  FnKey(2);  // all layers on, yes
  FnKey(5);
  on = 0;
  ForEachLayer([&](const LyrRecord& l) {
    on += l.on;
    return true;
  });
  EXPECT_EQ(on, 3);
}

TEST_F(LayerMenusTest, LockKeyFlipsTheLockWordAndRedrawKeyTheSwitch) {
  OpenLayers();
  FnKey(5);
  Enter(GetLayerNameAt(layer.addr, true));
  EXPECT_EQ(LockOf(layer.addr), 1);
  Enter(GetLayerNameAt(layer.addr, true));
  EXPECT_EQ(LockOf(layer.addr), -1);
  Exit();
  FnKey(19);
  EXPECT_TRUE(SvLayerRedraw());
  FnKey(19);
  EXPECT_FALSE(SvLayerRedraw());
}

}  // namespace
}  // namespace krvn::test
