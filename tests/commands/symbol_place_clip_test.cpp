// The clipboard's content as a new symbol of the placement command: the name
// is asked (again while the drawing has it), the symbol is made under it and
// placed; a file the user keeps under that name is neither written nor
// deleted, and the program's own temporary file does not stay behind.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/symbol_place_clip.h"
#include "commands/symbol_place_state.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"
#include "layers_symbols/symbol_files.h"
#include "platform/paths.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;

constexpr int32_t kCaller = 100;

class SymbolPlaceClipTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetSavevarSymScaleX(1.0);
    SetSavevarSymScaleY(1.0);
    SetSavevarSymScaleZ(1.0);
    SetSavevarSymLineTypeScale(1.0);
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    SymRec door;
    sym_mustget(door, a);
    SetSymName(door, "DOOR");
    door.extmin = P(0, 0, 0);
    door.extmax = P(4, 2, 0);
    sym_update(door);
    EntRecord line;
    ent_init(line, kEntLine);
    line.line.p1 = P(0, 0, 0);
    line.line.p2 = P(4, 2, 0);
    lgl_addr first = door.entfirst, last = door.entlast, at;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, line, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                               first, true));
    door.entfirst = first;
    door.entlast = last;
    sym_update(door);
    writeFile("clips/keep.txt", "");
    // The clip's store: a clip is kept as a symbol file of its own.
    ASSERT_EQ(SaveSymbolFile(door, path("clips/CLIP.clipbook"), false), kSymFileOk);
    clip = door;
    SetSymName(clip, path("clips/CLIP"));
  }
  void TearDown() override {
    SymFileSpaceClose(false);
    CommandTest::TearDown();
  }
  void Start() {
    Script(kCaller, static_cast<int32_t>(sizeof(SymPlaceRequest)), [this](uint8_t action, void* record, void*) {
      auto* req = static_cast<SymPlaceRequest*>(record);
      if (action == kActionEnter) {
        int32_t next = 0;
        menuSymPlace(&clip, P(0, 0, 0), req, &next);
        req->zero2 = 1;  // from the clipboard
        return next;
      }
      if (action == kActionContinue) ++returns;
      return kResultDone;
    });
    mstate_result(kCaller);
  }
  std::vector<EntRecord> Instances() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntSymbol) out.push_back(e);
    return out;
  }
  std::vector<std::string> ClipFolder() {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(platform::ToNativePath(path("clips"))))
      names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  SymRec clip;
  int returns = 0;
};

TEST_F(SymbolPlaceClipTest, TheNewSymbolIsNamedPlacedAndNoUserFileIsTouched) {
  writeFile("clips/MINE.ksf", "the user's own file");
  const std::vector<std::string> before = ClipFolder();
  MessageTexts({{kMsgClipSymbolName, "Name:"}, {kMsgClipSymbolNameTaken, "Taken"}});
  Start();
  const std::vector<int> asked = Prompts();
  EXPECT_NE(std::find(asked.begin(), asked.end(), kMsgClipSymbolName), asked.end());

  TypeInField("door");
  const std::vector<int> e = Errors();
  EXPECT_NE(std::find(e.begin(), e.end(), kMsgClipSymbolNameTaken), e.end()) << "DOOR is taken";
  EXPECT_NE(Menu(), 3) << "the name is asked again";
  TypeInField("MINE");
  ASSERT_EQ(Menu(), 3) << "placing";
  SymRec mine;
  ASSERT_TRUE(FindSymbolByName(&space, "MINE", mine));
  EXPECT_EQ(Copy(mine.entcount), 1);
  Pick(20, 10);
  Exit();
  EXPECT_EQ(returns, 1);
  ASSERT_EQ(Instances().size(), 1u);
  EXPECT_TRUE(SymbolNameMatch(Copy(Instances()[0].sym.symname).str(), "MINE"));
  EXPECT_EQ(readFile("clips/MINE.ksf"), "the user's own file");
  EXPECT_EQ(ClipFolder(), before) << "no temporary file stays";
}

TEST_F(SymbolPlaceClipTest, WithoutAClipStoreThePlacementRunsAsUsual) {
  std::filesystem::remove(platform::ToNativePath(path("clips/CLIP.clipbook")));
  EXPECT_FALSE(ClipboardSymbolPending(clip));
  EXPECT_EQ(ClipSymbolDefaultName().size(), 15u);
}

}  // namespace
}  // namespace krvn
