// Layer files: written from one layer, read back into layers of the drawing
// under a name no other layer has, and refused whole when damaged.

#include <fstream>
#include <iterator>

#include "files/layer_file_commands.h"
#include "controls/file_name_input.h"
#include "files/layer_file_states.h"
#include "database/attributes.h"
#include "layers_symbols/layer_files.h"
#include "layers_fixture.h"

namespace krvn::test {
namespace {

class LayerFilesTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    MessageTexts({{kMsgLayerFileExt, ".klf"}});
    walls = AddLayer("Walls", 2);
    Stop();
    RegisterDialogStates();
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

  int32_t Write(lgl_addr at, const std::string& relative) {
    SymReloadRequest rec{};
    int32_t next = 0;
    callLayerFileWrite(at, path(relative), &rec, &next);
    menu_enter(next);
    return rec.result;
  }
  int32_t Load(lgl_addr target, const std::string& relative) {
    LayerFileRequest rec{};
    int32_t next = 0;
    callMenu578(target, path(relative), 0, 1, &rec, &next);
    menu_enter(next);
    return rec.result;
  }
  lgl_addr Empty(const std::string& name) { return AddLayer(name); }

  std::string Bytes(const std::string& relative) {
    std::ifstream in(nativePath(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Put(const std::string& relative, const std::string& bytes) {
    std::ofstream(nativePath(relative), std::ios::binary | std::ios::trunc) << bytes;
  }

  lgl_addr walls;
};

TEST_F(LayerFilesTest, ALoadedLayerTakesAFreeName) {
  ASSERT_EQ(Write(walls, "walls.xyz"), kLayerFileWritten);
  EXPECT_FALSE(Bytes("walls.klf").empty());  // the extension is replaced
  const lgl_addr first = Empty("Copy 1"), second = Empty("Copy 2");
  ASSERT_EQ(Load(first, "walls.klf"), 0);
  ASSERT_EQ(Load(second, "walls.klf"), 0);
  EXPECT_EQ(NameAt(first), "Walls (01)");
  EXPECT_EQ(NameAt(second), "Walls (02)");
  EXPECT_EQ(int32_t{ReadLayer(second).entcount}, 2);
  // Into the current layer the file's name is kept as it is.
  lyr_setcurr(first, false, false);
  ASSERT_EQ(Load(first, "walls.klf"), 0);
  EXPECT_EQ(NameAt(first), "Walls");
}

TEST_F(LayerFilesTest, TheCommandsSaveAskBeforeOverwritingAndLoadIntoANewLayer) {
  menu_enter(kMenuSaveLayer);
  answers = {path("walls.klf")};
  Enter("Walls");
  Stop();
  ASSERT_FALSE(Bytes("walls.klf").empty());
  const std::string first = Bytes("walls.klf");
  // Again under the same name: asked, and No keeps the file.
  AddLine(walls, 7);
  answers = {path("walls.klf")};
  Enter("Walls");
  FnKey(6);  // no
  EXPECT_EQ(Bytes("walls.klf"), first);
  answers = {path("walls.klf")};
  Enter("Walls");
  FnKey(5);  // yes
  EXPECT_NE(Bytes("walls.klf"), first);
  Exit();
  ASSERT_NE(Menu(), kMenuSaveLayer);

  // Load into a new layer (F7): the file's name, made unique.
  const std::string before = Drawing();
  menu_enter(kMenuLoadLayer);
  answers = {path("walls.klf")};
  FnKey(7);
  Stop();
  EXPECT_EQ(Names().back(), "Walls (01)");
  lgl_addr loaded = Find("Walls (01)");
  EXPECT_EQ(int32_t{ReadLayer(loaded).entcount}, 3);
  // The new layer and the load are undone in at most two steps.
  Undo();
  if (Drawing() != before) Undo();
  EXPECT_EQ(Drawing(), before);
}

TEST_F(LayerFilesTest, UniqueNamesCountOnFromTen) {
  const struct {
    std::vector<std::string> taken;
    std::string expected;
  } cases[] = {
      {{}, "Walls"},
      {{"WALLS"}, "Walls (01)"},
      {{"WALLS", "WALLS (01)"}, "Walls (02)"},
      {{"WALLS", "WALLS (01)", "WALLS (02)", "WALLS (03)", "WALLS (04)", "WALLS (05)", "WALLS (06)", "WALLS (07)",
        "WALLS (08)", "WALLS (09)"},
       "Walls (10)"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeLayerNameUnique("  Walls ", c.taken), c.expected);
}

TEST_F(LayerFilesTest, AnEmptyLayerCarriesTheChainMarkAlone) {
  const lgl_addr empty = Empty("A rather long layer name");
  LyrRecord l = ReadLayer(empty);
  l.lock = 1;  // locked layers are written too
  lyr_put(l);
  ASSERT_EQ(WriteLayerFile(empty, path("empty.klf")), kLayerFileWritten);
  TKVMemoryStream stream;
  TKVAddrSpace file;
  LayerFileHead head;
  ASSERT_TRUE(OpenLayerFile(path("empty.klf"), file, stream, head));
  EXPECT_TRUE(isnil(head.entFirst));
  EXPECT_EQ(head.fullName, "A rather long layer name");
  const uint8_t* block = addrSpcPtr(&file, lgl_addr{0, kLfhAtrFirst}, false);
  lgl_addr at;
  std::memcpy(&at, block, sizeof at);
  std::vector<std::string> names;
  AtrRecord a;
  for (int n = 0; n < 10 && !isnil(at) && ReadAttribRecord(a, &file, at); ++n, at = a.next) names.push_back(AtrName(a));
  addrSpcClose(&file, false, false);
  EXPECT_EQ(names, (std::vector<std::string>{"*KVLYRNAMEX", kLayerFileChainMark}));
}

TEST_F(LayerFilesTest, AWorkLayerIsRefusedAndNothingIsCreated) {
  LyrRecord l = ReadLayer(walls);
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, "MyWorkspace");
  ASSERT_TRUE(atr_add2lyr(a, l));
  lyr_put(l);
  EXPECT_EQ(Write(walls, "work.klf"), kLayerFileWorkLayer);
  EXPECT_TRUE(Bytes("work.klf").empty());
  setworklyr(1);
  EXPECT_EQ(Write(walls, "work.klf"), kLayerFileWritten);
  setworklyr(0);
}

TEST_F(LayerFilesTest, DamagedFilesAreRefusedAndTheDrawingStaysAsItWas) {
  ASSERT_EQ(Write(walls, "good.klf"), kLayerFileWritten);
  const std::string good = Bytes("good.klf");
  ASSERT_GE(good.size(), 8192u);
  // Page 0 starts the file.
  ASSERT_EQ(good.compare(64, 5, "Korva"), 0);
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const std::string farAway("\x63\x00\x00\x00\x40\x00\x00\x00", 8);  // page 99
  const std::string head("\x00\x00\x00\x00\x80\x00\x00\x00", 8);      // page 0, the head
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, 8191)},
      {"not a multiple of a page", good + "x"},
      {"another signature", patched(64, "Korvane symbol")},
      {"an older version", patched(64 + 19, "09.00")},
      {"entity chain outside the file", patched(kLfhEntFirst, farAway)},
      {"entity chain in the head", patched(kLfhEntFirst, head)},
      {"attribute chain outside", patched(kLfhAtrFirst, farAway)},
      {"symbol chain outside", patched(kLfhSymFirst, farAway)},
  };
  const lgl_addr target = Empty("Target");
  Stop();
  const std::string before = Drawing();
  for (const auto& c : cases) {
    Put("bad.klf", c.bytes);
    LayerFileHead head;
    EXPECT_FALSE(ReadLayerFileHead(path("bad.klf"), head)) << c.what;
    EXPECT_NE(Load(target, "bad.klf"), 0) << c.what;
    EXPECT_EQ(Drawing(), before) << c.what;
  }
}

}  // namespace
}  // namespace krvn::test
