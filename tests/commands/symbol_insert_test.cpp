// The symbol insert commands: menu 415 places the symbol of a template cell
// with the grab point taken from where its preview was clicked, and ends at
// once without a browser or template window; menu 425 places a symbol
// chosen from a file, loading it first, and asks again for a file that
// cannot be loaded. The view a grab point changes is put back whatever way
// it ends.
#include "commands/symbol_insert_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/symbol_place_state.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_view_states.h"
#include "fixtures/door_symbol.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;

constexpr int32_t kCaller = 100;

// A template window with one cell 100 x 50 pixels showing DOOR.
struct OneCell : SymbolPickSources {
  int32_t TemplatePickMode() override { return mode; }
  int32_t TemplateSymbolAt(point, std::string& name) override {
    name = "DOOR";
    return 0;
  }
  bool TemplateCellRect(int32_t cell, CellRect& r) override {
    if (cell != 0) return false;
    r = CellRect{0, 0, 100, 50};
    return true;
  }
  bool SymbolWaiting() override { return waiting; }
  int32_t mode = 2;
  bool waiting = false;
};

class SymbolInsertTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    test::MakeDoorSymbol(&space, layer.addr, sym);
  }
  void TearDown() override {
    SetSymbolPickSources(nullptr);
    SymFileSpaceClose(false);
    CommandTest::TearDown();
  }

  // A caller of menu 415 at the clicked point; keeps the result key.
  void Start415(point at) {
    Script(kCaller, static_cast<int32_t>(sizeof(Sub415Request)), [this, at](uint8_t action, void* record, void*) {
      auto* req = static_cast<Sub415Request*>(record);
      if (action == kActionEnter) {
        int32_t next = 0;
        menuSub415(at, req, &next);
        return next;
      }
      if (action == kActionContinue) {
        std::memcpy(&result, req->reserved, sizeof result);
        ++returns;
      }
      return kResultDone;
    });
    mstate_result(kCaller);
  }
  // The file request answers with the names in turn.
  void AnswerFiles(std::vector<std::string> names) {
    files = std::move(names);
    Script(504, static_cast<int32_t>(sizeof(int32_t)), [this](uint8_t action, void*, void* args) {
      if (action != kActionEnter) return kResultDone;
      auto* req = static_cast<FileNameRequest*>(args);
      ++asked;
      if (files.empty()) {
        req->ResultKind = 2;
        req->KeyCode = kKeyExitCode;
        return kResultDone;
      }
      const std::string n = files.front();
      files.erase(files.begin());
      req->Name[0] = static_cast<char>(n.size());
      std::memcpy(req->Name + 1, n.data(), n.size());
      req->ResultKind = 0;
      req->KeyCode = 0;
      return kResultDone;
    });
  }
  std::vector<EntRecord> Instances() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntSymbol) out.push_back(e);
    return out;
  }
  static point Origin(const EntRecord& e) {
    const mat4 m = e.matrix;
    point o;
    mat_gettran(m, o);
    return o;
  }

  SymRec sym;
  int32_t result = 0;
  int returns = 0;
  int asked = 0;
  int flag = 0;
  std::vector<std::string> files;
};

TEST_F(SymbolInsertTest, WithoutBrowserOrTemplateWindowTheInsertEndsAtOnce) {
  Start415(P(10, 10, 0));
  EXPECT_EQ(returns, 1);
  EXPECT_TRUE(Instances().empty());
}

// A middle-button pick near the upper end of the preview's line grabs the
// symbol there: the placed instance puts that end on the picked point.
TEST_F(SymbolInsertTest, TheGrabPointComesFromWhereThePreviewWasClicked) {
  OneCell cell;
  SetSymbolPickSources(&cell);
  // The cell spans pixels (0,0)-(100,50); the symbol's 4 x 2 extents fill
  // it, so pixel (100, 0) is the symbol point (4, 2).
  CellRect r{0, 0, 100, 50};
  point grab{};
  ASSERT_TRUE(GrabPointInCell(grab, r, 97, 3, false, sym));
  EXPECT_POINT_NEAR(grab, P(4, 2, 0), 0.5);
  EXPECT_FALSE(GrabPointInCell(grab, r, 50, 45, false, sym)) << "nothing of the symbol near that spot";
}

TEST_F(SymbolInsertTest, AMissedGrabPointEndsAMiddleButtonPickWithoutPlacing) {
  OneCell cell;
  SetSymbolPickSources(&cell);
  // The driver's pixel of a drawing point far from the symbol's line.
  Start415(P(1e6, -1e6, 0));
  EXPECT_EQ(returns, 1);
  EXPECT_TRUE(Instances().empty());
  // A left-button pick falls back to the symbol's own insertion point.
  cell.mode = 1;
  returns = 0;
  Start415(P(1e6, -1e6, 0));
  EXPECT_EQ(Menu(), 3) << "placing";
  Pick(20, 20);
  Exit();
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(result, kKeyExitCode);
  ASSERT_EQ(Instances().size(), 1u);
  EXPECT_POINT_NEAR(Origin(Instances()[0]), P(20, 20, 0), 1e-9);
}

// The view mode and matrices the grab point changes come back, also when
// it fails half way.
TEST_F(SymbolInsertTest, TheViewComesBackOnEveryWayOut) {
  SetSvViewMode(3);
  mat4 before;
  setident(before);
  before[0][3] = 0.25;
  view_matrix = before;
  view_matrix2 = before;
  CellRect r{0, 0, 100, 50};
  point grab{};
  SymRec tiny = sym;
  tiny.extmax = P(0.5, 0.5, 0);
  for (bool iso : {false, true}) {
    SCOPED_TRACE(iso);
    EXPECT_FALSE(GrabPointInCell(grab, r, 10, 10, iso, tiny));
    GrabPointInCell(grab, r, 97, 3, iso, sym);
    EXPECT_EQ(SvViewMode(), 3);
    EXPECT_EQ(std::memcmp(&view_matrix, &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&view_matrix2, &before, sizeof before), 0);
  }
}

// From a file: a symbol the drawing lacks is loaded and placed; a file that
// cannot be loaded is reported and another is asked for.
TEST_F(SymbolInsertTest, FileInsertLoadsPlacesAndAsksAgainAfterAFailure) {
  ASSERT_EQ(SaveSymbolFile(sym, path("DOOR.ksf"), false), kSymFileOk);
  sym_delete(sym);
  AnswerFiles({path("MISSING.ksf"), path("DOOR.ksf")});
  Script(kCaller, 4, [](uint8_t action, void*, void*) {
    int32_t next = 0;
    if (action == kActionEnter) callMenu425(&next);
    return next;
  });
  MessageTexts({{kMsgSymFileNotLoaded, "Cannot load"}});
  mstate_result(kCaller);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(std::any_of(sink.writes.begin(), sink.writes.end(), [](const auto& w) {
    return w.panel == platform::Panel::Error && w.text.find("Cannot load") != std::string::npos &&
           w.text.find("MISSING") != std::string::npos;
  }));
  EXPECT_EQ(Menu(), 3) << "placing the loaded symbol";
  SymRec loaded;
  EXPECT_TRUE(FindSymbolByName(&space, "DOOR", loaded));
  Pick(30, 10);
  Exit();
  ASSERT_EQ(Instances().size(), 1u);
  EXPECT_TRUE(SymbolNameMatch(Copy(Instances()[0].sym.symname).str(), "DOOR")) << Copy(Instances()[0].sym.symname).str();
  EXPECT_EQ(asked, 2) << "the placement's exit ends the command";
}

// The escape-key input state's click with a symbol waiting: the symbol is
// placed through menu 415, its request's last option byte set; without a
// waiting symbol nothing is entered.
TEST_F(SymbolInsertTest, AClickWithASymbolWaitingPlacesIt) {
  OneCell cell;
  cell.mode = 1;
  SetSymbolPickSources(&cell);
  Sub415Request probe{};
  int32_t next = -1;
  EXPECT_FALSE(PlaceWaitingSymbol(P(5, 5, 0), &probe, &next));
  EXPECT_EQ(next, -1);
  cell.waiting = true;
  Script(kCaller, static_cast<int32_t>(sizeof(Sub415Request)), [this](uint8_t action, void* record, void*) {
    auto* req = static_cast<Sub415Request*>(record);
    int32_t n = kResultDone;
    if (action == kActionEnter && PlaceWaitingSymbol(P(1e6, -1e6, 0), req, &n)) {
      flag = req->zero;
      return n;
    }
    if (action == kActionContinue) ++returns;
    return kResultDone;
  });
  mstate_result(kCaller);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(Menu(), 3) << "placing the waiting symbol";
  Pick(40, 40);
  Exit();
  EXPECT_EQ(returns, 1);
  ASSERT_EQ(Instances().size(), 1u);
}

// While the symbol-layer mode is 2, a placed instance takes part in saved
// views as the placement's GTV link switch says.
TEST_F(SymbolInsertTest, PlacedInstancesFollowTheViewLinkSwitchInModeTwo) {
  OneCell cell;
  cell.mode = 1;
  SetSymbolPickSources(&cell);
  SetSvSymbolLayerMode(2);
  for (bool link : {true, false}) {
    SetSavevarSymGtvLink(link);
    Start415(P(1e6, -1e6, 0));
    Pick(10.0 + (link ? 0 : 20), 10);
    Exit();
  }
  const std::vector<EntRecord> placed = Instances();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_TRUE(SymInstViewLinked(placed[0]));
  EXPECT_FALSE(SymInstViewLinked(placed[1]));
}

// Menus 410 and 411 run the save and the load for other commands: the file
// takes the symbol-file extension whatever extension it was named with, and
// loading it into a drawing that lost the symbol brings the symbol back.
TEST_F(SymbolInsertTest, TheSaveAndLoadStatesWriteTheFileAndBringTheSymbolBack) {
  struct Steps {
    Sym410Request save;
    Sym411Request load;
    SymRec loaded;
    int32_t step;
  };
  const std::string named = path("DOOR.txt");
  int32_t loadResult = -99;
  Script(kCaller, static_cast<int32_t>(sizeof(Steps)), [&](uint8_t action, void* record, void*) {
    auto* r = static_cast<Steps*>(record);
    int32_t next = kResultDone;
    if (action == kActionEnter) {
      menuSym410(&sym, named, &r->save, &next);
    } else if (action == kActionContinue && r->step++ == 0) {
      sym_delete(sym);
      menuSym411(&r->loaded, SymFileNameWithExt(named), 0, &r->load, &next);
    } else if (action == kActionContinue) {
      loadResult = SymLoadResult(r->load);
    }
    return next;
  });
  mstate_result(kCaller);
  EXPECT_EQ(loadResult, kSymFileOk);
  SymRec back;
  EXPECT_TRUE(FindSymbolByName(&space, "DOOR", back));
}

}  // namespace
}  // namespace krvn
