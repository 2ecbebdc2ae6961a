// Layer files from before the material table kept a layer's material in two
// layer attributes; loading one gives the layer a material of the table.
#include <cstring>
#include <string>

#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "files/layer_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "o2c/materials/material_files.h"
#include "database/material_record.h"
#include "database/material_table.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class OldMaterialFileTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    UseDefaultProps();
    source = UseLayer();
    target = NewLayer();
    UseUndo();
  }

  // A layer file of one line, in the writer's layout, whose layer carries
  // the old material attributes.
  void WriteLayerFile(const std::string& relative, const char* version) {
    LyrRecord holder = NewLayer();
    MaterialRec params = MatZero();
    params.diffusePct = 70;
    params.textureScale = 2.5;
    params.options = 1;  // textured
    AtrRecord a;
    atr_init(a, kAtrLongString);
    SetAtrName(a, "KV-o2cmat");
    SetAtrStructData(a, &params, 46);
    ASSERT_TRUE(atr_add2lyr(a, holder));
    AtrRecord t;
    atr_init(t, kAtrString);
    SetAtrName(t, "KV-o2ctex");
    SetAtrString(t, "brick.jpg");
    ASSERT_TRUE(atr_add2lyr(t, holder));
    lyr_put(holder);  // the layer keeps its new chain

    TKVAddrSpace file;
    ASSERT_TRUE(addrSpcCreate(path(relative), &file, nullptr));
    for (int32_t slot = 1; slot <= 7; ++slot) addrSpcSlotMark(&file, 0, slot, true);
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p2 = {0, 10, 0};
    AddEntity(e, source.addr);
    LyrRecord l;
    ASSERT_TRUE(MatchEntLayer(&file, e, l, false));
    EntRecord copy;
    ASSERT_TRUE(ent_copyto(&file, e, copy, false, false, true, l));
    const lgl_addr first = lgl_addr{l.entfirst}, last = lgl_addr{l.entlast};
    lgl_addr af = NilAddr(), al = NilAddr();
    ASSERT_TRUE(atr_copychain(lgl_addr{holder.atrfirst}, af, al, false, true, kAtrOwnerLayer, NilAddr(), &file, &space));

    const std::string sig = std::string("Korvane layer file ") + version + ".\x1a";
    auto put = [&](int32_t offset, const void* v, size_t n) {
      std::memcpy(addrSpcPtr(&file, lgl_addr{0, offset & ~63}, true) + (offset & 63), v, n);
    };
    put(64, sig.data(), sig.size());
    const int32_t colour = 5, lockWord = -1;
    put(kLfColour, &colour, 4);
    put(kLfLock, &lockWord, 4);
    put(kLfEntFirst, &first, 8);
    put(kLfEntFirst + 8, &last, 8);
    const lgl_addr nil = NilAddr();
    for (int32_t at : {kLfSymFirst, kLfSymLast}) put(at, &nil, 8);
    put(kLfAtrFirst, &af, 8);
    put(kLfAtrLast, &al, 8);
    const int16_t material = 0;
    put(kLfMaterial, &material, 2);
    addrSpcClose(&file, true, false);
  }
  bool HasAttribute(const LyrRecord& l, const char* name) {
    AtrRecord a;
    return atr_findin(&space, lgl_addr{l.atrfirst}, name, a);
  }

  LyrRecord source, target;
};

TEST_F(OldMaterialFileTest, AnOldLayerFilesAttributesBecomeAMaterialOfTheTable) {
  WriteLayerFile("old.lyr", "11.00");
  int32_t code = 0;
  LoadLayerFile(path("old.lyr"), target.addr, false, code, false);
  ASSERT_EQ(code, kLayerFileOk);
  const LyrRecord t = ReadLayer(target.addr);
  ASSERT_NE(Copy(t.material), 0);
  MaterialRec m;
  ASSERT_TRUE(matFindNum(&space, t.material, m));
  EXPECT_EQ(MatName(m), LyrFullName(t));
  EXPECT_EQ(Copy(m.diffusePct), 70);
  EXPECT_EQ(Copy(m.textureScale), 2.5);
  EXPECT_EQ(Copy(m.textureOn), 1);
  EXPECT_NE(MatTexture(m).find("brick.jpg"), std::string::npos);
  EXPECT_FALSE(HasAttribute(t, "KV-o2cmat"));
  EXPECT_FALSE(HasAttribute(t, "KV-o2ctex"));
}

TEST_F(OldMaterialFileTest, ACurrentLayerFileIsLeftAsItIs) {
  WriteLayerFile("new.lyr", "15.00");
  int32_t code = 0;
  LoadLayerFile(path("new.lyr"), target.addr, false, code, false);
  ASSERT_EQ(code, kLayerFileOk);
  const LyrRecord t = ReadLayer(target.addr);
  EXPECT_EQ(Copy(t.material), 0);
  EXPECT_TRUE(matList(&space).empty());
  EXPECT_TRUE(HasAttribute(t, "KV-o2cmat"));
}

}  // namespace
}  // namespace krvn
