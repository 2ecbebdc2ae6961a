#include "database/material_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "database/blocks.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "o2c/materials/material_cleanup.h"
#include "o2c/materials/material_files.h"
#include "shell/context_symbol_actions.h"
#include "files/drawing_header.h"
#include "platform/dialogs.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

MaterialRec Named(const std::string& name, int32_t diffuse = 40) {
  MaterialRec m = MatNoneDefaults();
  SetMatName(m, name);
  m.diffusePct = diffuse;
  return m;
}

std::vector<std::string> Names(TKVAddrSpace* space) {
  std::vector<std::string> out;
  for (const MaterialRec& m : matList(space)) out.push_back(MatName(m) + "=" + std::to_string(m.number));
  return out;
}

class MaterialTableTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    UseDefaultProps();
    layer = UseLayer().addr;
  }
  int16_t Add(const std::string& name, int32_t diffuse = 40) {
    MaterialRec m = Named(name, diffuse);
    return matTableGet(&space, m, false);
  }
  // A line on the layer with the material number (adding takes the
  // current properties, the material among them).
  EntRecord Line(int16_t material, lgl_addr on) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p2 = point{1, 0, 0};
    AddEntity(e, on);
    e = ReadEntity(e.addr);
    e.material = material;
    EXPECT_TRUE(ent_update(e));
    return ReadEntity(e.addr);
  }
  lgl_addr layer;
};

TEST_F(MaterialTableTest, NumbersRunFromOneAndAGapIsNeverReused) {
  EXPECT_EQ(Add("Brick"), 1);
  EXPECT_EQ(Add("Glass"), 2);
  EXPECT_EQ(Add("Steel"), 3);
  MaterialRec glass;
  ASSERT_TRUE(matFindName(&space, "GLASS", glass));
  matDelete(&space, glass);
  EXPECT_EQ(Add("Wood"), 4);
  EXPECT_EQ(Names(&space), (std::vector<std::string>{"Brick=1", "Steel=3", "Wood=4"}));
  // Deleting the first and the last keeps the anchors on what is left.
  MaterialRec m;
  ASSERT_TRUE(matFindNum(&space, 1, m));
  matDelete(&space, m);
  ASSERT_TRUE(matFindNum(&space, 4, m));
  matDelete(&space, m);
  EXPECT_EQ(Names(&space), (std::vector<std::string>{"Steel=3"}));
  EXPECT_TRUE(eq_lgl_addr(space.materialFirst, space.materialLast));
}

// The index answers as the walk does: a gap, a number held twice (the
// first in the chain wins), a deleted material, numbers never given.
TEST_F(MaterialTableTest, TheIndexByNumberAnswersAsTheWalkDoes) {
  Add("Brick", 10);
  Add("Glass", 20);
  Add("Steel", 30);
  Add("Wood", 50);
  MaterialRec glass;
  ASSERT_TRUE(matFindName(&space, "Glass", glass));
  matDelete(&space, glass);
  MaterialRec twice = Named("Second steel", 60);
  twice.number = 3;
  matAppend(&space, twice);
  ASSERT_EQ(twice.number, 3);
  MaterialRec steel;
  ASSERT_TRUE(matFindName(&space, "Steel", steel));
  matDelete(&space, steel);
  MaterialRec third = Named("Third steel", 70);
  third.number = 3;
  matAppend(&space, third);

  MaterialIndex index, nameless(false);
  for (int32_t number = -1; number <= 6; ++number) {
    SCOPED_TRACE(number);
    MaterialRec walked = MatZero(), indexed = MatZero(), bare = MatZero();
    const bool found = matFindNum(&space, number, walked);
    ASSERT_EQ(index.Find(&space, number, indexed), found);
    ASSERT_EQ(nameless.Find(&space, number, bare), found);
    if (!found) continue;
    EXPECT_EQ(MatName(indexed), MatName(walked));
    EXPECT_TRUE(eq_lgl_addr(indexed.own, walked.own));
    // Every byte as the walk reads it, and the index's own record the same.
    EXPECT_EQ(std::memcmp(&indexed, &walked, sizeof walked), 0);
    const MaterialRec* kept = index.Find(&space, number);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::memcmp(kept, &walked, sizeof walked), 0);
    EXPECT_EQ(index.Find(&space, number), kept);
    // Without names: the same record but for its empty name and folder.
    EXPECT_EQ(std::memcmp(&bare, &walked, kMatParamBytes), 0);
    EXPECT_EQ(MatTexture(bare), MatTexture(walked));
    EXPECT_TRUE(eq_lgl_addr(bare.own, walked.own));
    EXPECT_EQ(MatName(bare), "");
    EXPECT_EQ(MatFolder(bare), "");
    // Asked again, the index gives the record it read.
    MaterialRec again = MatZero();
    ASSERT_TRUE(index.Find(&space, number, again));
    EXPECT_EQ(MatName(again), MatName(walked));
  }
  MaterialRec m;
  ASSERT_TRUE(index.Find(&space, 3, m));
  EXPECT_EQ(MatName(m), "Second steel");
  EXPECT_FALSE(index.Find(&space, 2, m));
  EXPECT_FALSE(index.Find(nullptr, 1, m));
  EXPECT_EQ(index.Find(&space, 2), nullptr);
  EXPECT_EQ(index.Find(nullptr, 1), nullptr);
}

TEST_F(MaterialTableTest, AddingANameTheTableHoldsInOtherLettersGivesTheStoredOne) {
  MaterialRec brick = Named("BRICK", 70);
  SetMatFolder(brick, "Walls\\");
  ASSERT_EQ(matTableGet(&space, brick, false), 1);

  MaterialRec kept = Named("Brick", 20);
  EXPECT_EQ(matTableGet(&space, kept, false), 1);
  EXPECT_EQ(MatName(kept), "BRICK");
  EXPECT_EQ(+kept.diffusePct, 70);

  MaterialRec replacing = Named("Brick", 20);
  EXPECT_EQ(matTableGet(&space, replacing, true), 1);
  MaterialRec stored;
  ASSERT_TRUE(matFindNum(&space, 1, stored));
  EXPECT_EQ(MatName(stored), "BRICK");
  EXPECT_EQ(MatFolder(stored), "Walls\\");
  EXPECT_EQ(+stored.diffusePct, 20);
  EXPECT_EQ(matList(&space).size(), 1u);
}

TEST_F(MaterialTableTest, OptionBytesAndWordStayInStepThroughTheStore) {
  MaterialRec m = Named("Lit");
  m.textureOn = 1;
  m.selfIllum = 1;
  m.bothFaces = 0;
  m.textureReflect = 1;
  m.options = 0;  // stale: the write recomputes it
  matTableGet(&space, m, false);
  MaterialRec back;
  ASSERT_TRUE(matFindName(&space, "Lit", back));
  EXPECT_EQ(+back.options, 1 | 4 | 32);
  EXPECT_EQ(+back.textureOn, 1);
  EXPECT_EQ(+back.bothFaces, 0);
  EXPECT_EQ(std::memcmp(&m, &back, kMatParamBytes), 0);
}

TEST_F(MaterialTableTest, TexturePathsAreStoredRelativeToTheTextureBaseOnlyWhenInsideIt) {
  const std::string base = GetPathFolder(PATH_O2CTEXTUREBASEPATH, false);
  struct Case {
    std::string texture;
    std::string stored;
  } cases[] = {
      {base + "Stone\\granite.jpg", "Stone\\granite.jpg"},
      {"Q:\\Elsewhere\\granite.jpg", "Q:\\Elsewhere\\granite.jpg"},
      {"\\\\server\\share\\granite.jpg", "\\\\server\\share\\granite.jpg"},
      {"", ""},
  };
  for (const Case& c : cases) {
    MaterialRec m = Named("T" + std::to_string(matList(&space).size()));
    SetMatTexture(m, c.texture);
    matTableGet(&space, m, false);
    uint8_t b[kBlockSize];
    ASSERT_TRUE(StoredBlockRead(&space, m.own, b));
    lgl_addr blob;
    std::memcpy(&blob, b + 40, sizeof blob);
    std::string raw;
    blob_readsafe(&space, blob, raw);
    EXPECT_EQ(raw, c.stored) << c.texture;
    EXPECT_EQ(c.texture.empty(), isnil(blob)) << c.texture;
    MaterialRec back;
    lgl_addr next;
    ASSERT_TRUE(matRead(&space, m.own, next, back));
    EXPECT_EQ(MatTexture(back), c.texture);
  }
}

TEST_F(MaterialTableTest, TheTableComesBackFromTheHeaderWithTexturesAbsoluteAgain) {
  // A drawing file's space: page 0 holds the header and no record.
  TKVMemoryStream fileStream;
  TKVAddrSpace drawing;
  ASSERT_TRUE(addrSpcCreate("saved", &drawing, &fileStream));
  for (int32_t slot = 1; slot < kSlotsPerPage; ++slot) addrSpcSlotMark(&drawing, 0, slot, true);
  SetActiveAddrSpace(&drawing);
  const std::string texture = GetPathFolder(PATH_O2CTEXTUREBASEPATH, false) + "Stone\\granite.jpg";
  MaterialRec brick = Named("Brick");
  matTableGet(&drawing, brick, false);
  MaterialRec stone = Named("Stone", 33);
  SetMatTexture(stone, texture);
  matTableGet(&drawing, stone, false);
  EXPECT_TRUE(PutVars(&drawing));
  // What an open starts from: a space that knows nothing of its table.
  drawing.materialFirst = drawing.materialLast = NilAddr();
  int32_t version = 0;
  EXPECT_TRUE(GetVarsGlobal(version));
  EXPECT_EQ(Names(&drawing), (std::vector<std::string>{"Brick=1", "Stone=2"}));
  MaterialRec back;
  EXPECT_TRUE(matFindName(&drawing, "stone", back));
  EXPECT_EQ(MatTexture(back), texture);
  EXPECT_EQ(+back.diffusePct, 33);
  MaterialRec glass = Named("Glass");
  EXPECT_EQ(matTableGet(&drawing, glass, false), 3);
  SetActiveAddrSpace(&space);
  addrSpcClose(&drawing, false, false);
}

TEST_F(MaterialTableTest, DamagedChainsEndTheWalkAndLongFileBlobsAreCut) {
  Add("One");
  Add("Two");
  // The second material's next link points back at the first: a loop.
  uint8_t* b = Block(space.materialLast);
  std::memcpy(b + 16, &space.materialFirst, sizeof(lgl_addr));
  EXPECT_EQ(matList(&space).size(), 2u);
  MaterialRec m;
  EXPECT_FALSE(matFindName(&space, "Three", m));
  // A link past the file.
  const lgl_addr past{9999, 64};
  std::memcpy(b + 16, &past, sizeof past);
  EXPECT_EQ(matList(&space).size(), 2u);
  lgl_addr next;
  EXPECT_FALSE(matRead(&space, past, next, m));
  EXPECT_TRUE(isnil(next));

  // A file blob longer than a short string.
  const std::string longName(400, 'x');
  lgl_addr blob = NilAddr();
  ASSERT_TRUE(blob_write(&space, blob, longName.data(), true, static_cast<int32_t>(longName.size())));
  std::memcpy(Block(space.materialFirst) + 32, &blob, sizeof blob);
  ASSERT_TRUE(matRead(&space, space.materialFirst, next, m));
  EXPECT_EQ(MatName(m).size(), 255u);
}

TEST_F(MaterialTableTest, LoadedNamesSortedWithTheNoneEntryFirst) {
  EXPECT_EQ(GetLoadedMaterials(true, true).size(), 1u);
  Add("beta");
  Add("Alpha");
  const std::vector<std::string> names = GetLoadedMaterials(true, true);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], "Alpha");
  EXPECT_EQ(names[2], "beta");
  EXPECT_EQ(GetLoadedMaterials(false, false), (std::vector<std::string>{"beta", "Alpha"}));
}

class MaterialCopyTest : public MaterialTableTest {
 protected:
  void SetUp() override {
    MaterialTableTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(addrSpcCreate("other", &other, &otherStream));
    ASSERT_EQ(lyr_newin(otherLayer, &other), 0);
  }
  void TearDown() override {
    addrSpcClose(&other, false, false);
    MaterialTableTest::TearDown();
  }
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  LyrRecord otherLayer;
};

TEST_F(MaterialCopyTest, CopiesIntoAnotherDrawingCarryTheMaterialByName) {
  // The other drawing already numbers its materials differently.
  MaterialRec own = Named("Concrete");
  matTableGet(&other, own, false);
  Add("Glass", 11);
  Add("Brick", 12);
  const EntRecord brick = Line(2, layer);

  EntRecord copy;
  ASSERT_TRUE(ent_copyto(&other, brick, copy, false, false, true, otherLayer));
  EntRecord stored;
  ASSERT_TRUE(ent_getin(stored, &other, copy.addr, false));
  MaterialRec there;
  ASSERT_TRUE(matFindNum(&other, stored.material, there));
  EXPECT_EQ(MatName(there), "Brick");
  EXPECT_EQ(+there.diffusePct, 12);
  EXPECT_EQ(+stored.material, 2);  // next number there: Concrete is 1
  // A second copy finds the material it brought and adds nothing.
  ASSERT_TRUE(ent_copyto(&other, brick, copy, false, false, true, otherLayer));
  EXPECT_EQ(matList(&other).size(), 2u);

  // A layer copied across carries its material the same way.
  LyrRecord l = ReadLayer(layer);
  l.material = 1;
  WriteLayerRecord(l, true);
  LyrRecord made;
  ASSERT_TRUE(lyr_addcopy(made, &other, ReadLayer(layer), true, false));
  ASSERT_TRUE(ReadLayerRecord(&other, made.addr, made));
  ASSERT_TRUE(matFindNum(&other, made.material, there));
  EXPECT_EQ(MatName(there), "Glass");
}

TEST_F(MaterialCopyTest, RemapIntoTheOldFormatOrOfAnUnknownNumberGivesNone) {
  Add("Brick");
  int16_t n = 1;
  other.saveFormat = 1;  // 11.00
  matRemap(&space, &other, n, false);
  EXPECT_EQ(n, 0);
  other.saveFormat = 4;  // 14.00 keeps a table
  n = 1;
  matRemap(&space, &other, n, false);
  EXPECT_EQ(n, 1);
  n = 7;
  matRemap(&space, &other, n, false);
  EXPECT_EQ(n, 0);
  // The number map of a run does not outlive a rename in the target.
  MaterialRec m;
  ASSERT_TRUE(matFindNum(&other, 1, m));
  SetMatName(m, "Renamed");
  matWrite(&other, m);
  n = 1;
  matRemap(&space, &other, n, false);
  EXPECT_EQ(n, 2);
  int32_t out = -1;
  matNumIn(&space, &other, 1, out);
  EXPECT_EQ(out, 2);
}

TEST_F(MaterialTableTest, UnloadRenumbersByPlaceEvenWithGapsInTheNumbers) {
  Add("A");
  Add("B");
  Add("Gone");
  Add("C");
  Add("D");
  MaterialRec gone;
  ASSERT_TRUE(matFindName(&space, "Gone", gone));
  matDelete(&space, gone);  // numbers 1, 2, 4, 5
  const EntRecord b = Line(2, layer), c = Line(4, layer), d = Line(5, layer);
  LyrRecord l = ReadLayer(layer);
  l.material = 5;
  WriteLayerRecord(l, true);

  matUnload(2);
  EXPECT_EQ(Names(&space), (std::vector<std::string>{"A=1", "C=2", "D=3"}));
  EXPECT_EQ(+ReadEntity(b.addr).material, 0);
  EXPECT_EQ(+ReadEntity(c.addr).material, 2);
  EXPECT_EQ(+ReadEntity(d.addr).material, 3);
  EXPECT_EQ(+ReadLayer(layer).material, 3);
}

TEST_F(MaterialTableTest, PurgeKeepsWhatIsUsedInTheOrderItIsMet) {
  Add("Unused");
  Add("Second");
  Add("First");
  LyrRecord l = ReadLayer(layer);
  l.material = 3;
  WriteLayerRecord(l, true);
  const EntRecord e = Line(2, layer);
  EXPECT_EQ(matPurge(true, false), 1);
  EXPECT_EQ(Names(&space), (std::vector<std::string>{"First=1", "Second=2"}));
  EXPECT_EQ(+ReadLayer(layer).material, 1);
  EXPECT_EQ(+ReadEntity(e.addr).material, 2);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, platform::kMtInformation);

  // Strict: a layer without entities loses its material.
  LyrRecord empty = NewLayer();
  empty.material = 1;
  WriteLayerRecord(empty, true);
  EXPECT_EQ(matPurge(false, true), 0);
  EXPECT_EQ(+ReadLayer(empty.addr).material, 0);
  EXPECT_EQ(matPurge(false, false), 0);
}

TEST_F(MaterialTableTest, TheExplodeOptionsAndTheMaterialAnchorsNoLongerShareBytes) {
  Add("Brick");
  Add("Glass");
  SetSavevarExplode2DOnly(true);
  SetSavevarExplode3DOnly(true);
  SetSavevarExplodeHiddenLayersToo(true);
  // Toggles touch nothing of the stored anchors, and a save keeps them.
  EXPECT_TRUE(eq_lgl_addr(Savevar.Get<lgl_addr>(kSvrMaterialFirst), space.materialFirst) ||
              isnil(Savevar.Get<lgl_addr>(kSvrMaterialFirst)));
  ASSERT_TRUE(PutVars(&space));
  EXPECT_TRUE(eq_lgl_addr(Savevar.Get<lgl_addr>(kSvrMaterialFirst), space.materialFirst));
  EXPECT_TRUE(eq_lgl_addr(Savevar.Get<lgl_addr>(kSvrMaterialLast), space.materialLast));
  EXPECT_TRUE(SavevarExplode2DOnly());
  EXPECT_TRUE(SavevarExplode3DOnly());
  EXPECT_TRUE(SavevarExplodeHiddenLayersToo());
  SetSavevarExplode2DOnly(false);
  EXPECT_TRUE(eq_lgl_addr(Savevar.Get<lgl_addr>(kSvrMaterialFirst), space.materialFirst));
}

}  // namespace
}  // namespace krvn
