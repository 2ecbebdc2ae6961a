// Layer sets: their names, their deletion, the record writers of the
// older control file, and the Layers menu's Shift+F5 sub-menu writing,
// reading and deleting sets through the driver.

#include <cstring>
#include <filesystem>

#include "commands/function_labels.h"
#include "commands/layer_menus.h"
#include "database/attributes.h"
#include "core/text_files.h"
#include "controls/file_name_input.h"
#include "files/settings_trailer.h"
#include "layers_fixture.h"
#include "layers_symbols/layer_delete.h"
#include "layers_symbols/layer_files.h"
#include "layers_symbols/layer_sets.h"
#include "platform/paths.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LayerSetsTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    MessageTexts({{kMsgLayerFileExt, ".klf"}});
    RegisterDialogStates();
    EnsureApplication();  // the set writer is a window of its own
    SetFileDialogRunner([this](const FileDialogQuestion&, std::string& chosen, int32_t& index) {
      if (answers.empty()) return false;
      chosen = answers.front();
      answers.erase(answers.begin());
      index = 1;
      return true;
    });
  }
  void TearDown() override {
    SetFileDialogRunner(nullptr);
    LayersTest::TearDown();
  }
  std::vector<std::string> answers;
};

TEST_F(LayerSetsTest, DeletingASetLeavesOtherFilesAndTheirFolder) {
  writeFile("plan.set", "control");
  writeFile("plan/plan1.klf", "one");
  writeFile("plan/plan2.KLF", "two");
  EXPECT_EQ(LyrSetLayerFile(path("plan.set"), 2), path("plan/plan2.klf"));
  LyrSetDelete(path("plan.set"));
  EXPECT_FALSE(platform::PathExists(path("plan.set")));
  EXPECT_FALSE(platform::PathExists(path("plan")));
  writeFile("other.set", "control");
  writeFile("other/other1.klf", "one");
  writeFile("other/notes.txt", "mine");
  LyrSetDelete(path("other.set"));
  EXPECT_FALSE(platform::PathExists(path("other/other1.klf")));
  EXPECT_EQ(readFile("other/notes.txt"), "mine");
}

TEST_F(LayerSetsTest, TheIdentityMatrixIsWrittenRowByRow) {
  TFileCtlRec f{};
  ASSERT_EQ(f_create(f, path("m.rec"), 0), 0);
  mat4 m;
  setident(m);
  EXPECT_EQ(f_wrmod(f, m), 0);
  EXPECT_EQ(f_wrpnt(f, point{1, 2, 3}), 0);
  f_close(f);
  const std::string bytes = readFile("m.rec");
  ASSERT_EQ(bytes.size(), 19u * 8);
  std::vector<double> values(19);
  std::memcpy(values.data(), bytes.data(), bytes.size());
  EXPECT_EQ(values, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3}));
}

TEST_F(LayerSetsTest, TheLayersMenuWritesReadsAndDeletesASet) {
  const lgl_addr a = AddLayer("A", 2);
  const lgl_addr b = AddLayer("B", 1);
  lyr_seton(b, false, false);
  // A header text of the kind a set read keeps, written with the set as
  // "Old" and changed before the read.
  const std::string plotName = lbl_caption(941) + "1";
  auto setPlot = [&](const std::string& value) {
    AtrRecord h;
    if (atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), plotName, h)) atr_delsys(h);
    atr_init(h, kAtrString);
    SetAtrName(h, plotName);
    SetAtrString(h, value);
    ASSERT_TRUE(atr_link2sys(h));
  };
  setPlot("Old");
  Stop();
  (void)a;
  menu_enter(kMenuLayers);
  FnKey(15);  // Shift+F5: the sets
  FnKey(1);   // the options
  FnKey(2);   // only the layers that are on
  answers = {path("sets/Plan.kls")};
  FnKey(10);  // write
  EXPECT_TRUE(platform::FileExists(path("sets/Plan.kls")));
  EXPECT_TRUE(platform::FileExists(path("sets/Plan/Plan000.klf")));
  EXPECT_TRUE(platform::FileExists(path("sets/Plan/Plan001.klf")));
  EXPECT_FALSE(platform::FileExists(path("sets/Plan/Plan002.klf"))) << "B is off";

  // Read back: the set's layers join the drawing as one step.
  setPlot("Kept");
  Stop();
  const std::string before = Drawing();
  answers = {path("sets/Plan.kls")};
  FnKey(2);
  Stop();
  const std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names.back().substr(0, 1), "A");
  {
    AtrRecord h;
    ASSERT_TRUE(atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), plotName, h));
    EXPECT_EQ(AtrString(h), "Kept");
    int copies = 0;
    for (lgl_addr x = SavevarHeaderAtrFirst(); !isnil(x) && atr_get(h, x) && copies < 50;
         x = h.next)
      copies += AtrName(h) == plotName ? 1 : 0;
    EXPECT_EQ(copies, 1);
  }
  Undo();
  EXPECT_EQ(Drawing(), before);

  // Delete: asked again until the input is left.
  answers = {path("sets/Plan.kls")};
  FnKey(4);
  EXPECT_FALSE(platform::PathExists(path("sets/Plan.kls")));
  EXPECT_FALSE(platform::PathExists(path("sets/Plan/Plan000.klf")));
  Exit();
  Exit();
  EXPECT_NE(Menu(), kMenuLayers);
}

TEST_F(LayerSetsTest, AnOlderControlFileReadsItsLayerFilesIntoNewLayers) {
  const lgl_addr walls = AddLayer("Walls", 2);
  const lgl_addr doors = AddLayer("Doors", 1);
  std::filesystem::create_directories(platform::ToNativePath(path("old")));
  ASSERT_EQ(WriteLayerFile(walls, path("old/old1.klf")), kLayerFileWritten);
  ASSERT_EQ(WriteLayerFile(doors, path("old/old2.klf")), kLayerFileWritten);
  struct Case {
    int32_t count;
    std::vector<std::string> added;
  };
  // A count of 0 still reads the first file before the count is compared.
  const Case cases[] = {{2, {"Walls (01)", "Doors (01)"}}, {0, {"Walls (01)"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TFileCtlRec f{};
    ASSERT_EQ(f_create(f, path("old.kls"), 0), 0);
    f_wrint(f, c.count);
    f_close(f);
    const std::vector<std::string> before = Names();
    menu_enter(kMenuLayers);
    FnKey(15);
    answers = {path("old.kls")};
    FnKey(2);
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), before.size() + c.added.size());
    EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(before.size()), names.end()), c.added);
    Exit();
    Exit();
    for (const std::string& n : c.added) {
      lgl_addr at = Find(n);
      lyr_delete(at);
    }
  }
}

// One view entry of an older control file: the current view's record under
// a name, with its corner moved to winX, and an optional layer list.
void WriteOlderView(TFileCtlRec& f, const std::string& name, double winX, int32_t kind,
                    const std::vector<std::string>& layers = {}) {
  ViewRecord v;
  view_getcurr(v);
  f_wrstrn(f, name, 8);
  f_wrint(f, v.mode);
  for (const mat4& m : {mat4(v.viewMat), mat4(v.clipMat), mat4(v.curMat), mat4(v.invMat)}) f_wrmod(f, m);
  f_wrbool(f, v.reserved1 != 0);
  f_wrbool(f, v.clipOn != 0);
  f_wrpnt(f, point{v.clipMin.x, v.clipMin.y, v.clipMin.z});
  f_wrpnt(f, point{v.clipMax.x, v.clipMax.y, v.clipMax.z});
  f_wrreal(f, winX);
  f_wrreal(f, v.winY);
  f_wrreal(f, v.scaleFactor);
  f_wrint(f, v.scaleIndex);
  f_wrpnt(f, point{v.eyePnt.x, v.eyePnt.y, v.eyePnt.z});
  f_wrpnt(f, point{v.targetPnt.x, v.targetPnt.y, v.targetPnt.z});
  f_wrreal(f, v.persValue);
  f_wrbool(f, !layers.empty());
  f_wrint(f, kind);
  f_wrint(f, 0);
  if (layers.empty()) return;
  // The first name is the view's current layer, all of them are on.
  auto name255 = [&](const std::string& n) {
    f_wrint(f, static_cast<int32_t>(n.size()));
    f_wrstrn(f, n, static_cast<int>(n.size()));
  };
  name255(layers.front());
  f_wrint(f, static_cast<int32_t>(layers.size()));
  for (const std::string& n : layers) name255(n);
}

TEST_F(LayerSetsTest, AnOlderControlFileBringsItsViewsAndSettingsOnlyWhenItsViewPartIsWhole) {
  const lgl_addr walls = AddLayer("Walls", 2);
  AddLayer("Doors", 1);
  std::filesystem::create_directories(platform::ToNativePath(path("old")));
  ASSERT_EQ(WriteLayerFile(walls, path("old/old1.klf")), kLayerFileWritten);
  const int32_t units = SavevarUnitSystem();
  {
    TFileCtlRec f{};
    ASSERT_EQ(f_create(f, path("old.kls"), 0), 0);
    f_wrint(f, 1);  // one layer file
    f_wrint(f, 0);  // the view mode, not used
    for (int m = 0; m < 4; ++m) WriteOlderView(f, "Mode" + std::to_string(m), 10.0 * m, 0);
    f_wrint(f, 1);
    WriteOlderView(f, "North", 55, 0, {"Main", "Doors"});
    f_wrint(f, 1);
    WriteOlderView(f, "Sheet1", 66, 1);
    WriteOlderView(f, "Cur", 77, 0, {"Walls (01)"});
    ASSERT_EQ(f_close(f), 0);
    // The settings block follows, starting with its own offset.
    SetSavevarUnitSystem(units == 5 ? 6 : 5);
    ASSERT_TRUE(WriteSettingsTrailer(path("old.kls")));
    SetSavevarUnitSystem(units);
  }
  const std::string whole = readFile("old.kls");
  constexpr size_t kModeViewSize = 9 + 4 + 512 + 2 + 48 + 24 + 4 + 48 + 8 + 1 + 4 + 4;
  constexpr size_t kSavedCountAt = 8 + 4 * kModeViewSize;
  int32_t savedCount = 0;
  std::memcpy(&savedCount, whole.data() + kSavedCountAt, 4);
  ASSERT_EQ(savedCount, 1);
  std::string countPastBound = whole;
  const int32_t huge = 1 << 30;
  std::memcpy(countPastBound.data() + kSavedCountAt, &huge, 4);

  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  };
  const Case cases[] = {{"cut inside the current view", whole.substr(0, kSavedCountAt + 1500), false},
                        {"a saved-view count past its bound", countPastBound, false},
                        {"whole", whole, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("old.kls", c.bytes);
    const std::string viewsBefore = Views();
    const int32_t sheetsBefore = SheetViewCount;
    const lgl_addr currentBefore = SavevarCurrentLayer();
    menu_enter(kMenuLayers);
    FnKey(15);
    answers = {path("old.kls")};
    FnKey(2);
    ASSERT_FALSE(isnil(Find("Walls (01)"))) << "the layer file is read in any case";
    if (!c.whole) {
      EXPECT_EQ(Views(), viewsBefore);
      EXPECT_EQ(SheetViewCount, sheetsBefore);
      EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), currentBefore));
      EXPECT_EQ(SavevarUnitSystem(), units);
    } else {
      // North listed Main and Doors; the sheet kept the layers of the moment
      // it was read; the current view is shown and not kept.
      EXPECT_EQ(Views(), viewsBefore + "view North [ Main Doors ] current Main\n" +
                             "view Sheet1 [ Main Doors ] current Main\n");
      EXPECT_EQ(SheetViewCount, sheetsBefore + 1);
      EXPECT_EQ(NameAt(SavevarCurrentLayer()), "Walls (01)");
      for (const char* off : {"Main", "Walls", "Doors"}) EXPECT_FALSE(lyr_ison(Find(off))) << off;
      ViewRecord now;
      view_getcurr(now);
      EXPECT_DOUBLE_EQ(Copy(now.winX), 77.0);
      EXPECT_EQ(SavevarUnitSystem(), units == 5 ? 6 : 5);
    }
    Exit();
    Exit();
    lyr_setcurr(Find("Main"), false, false);
    lgl_addr added = Find("Walls (01)");
    lyr_delete(added);
  }
}

}  // namespace
}  // namespace krvn::test
