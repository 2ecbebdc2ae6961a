// Loading layer files: a paged file made here in the writer's layout is
// read into a layer of the drawing; missing, cut and older files give their
// codes and leave the drawing alone.
#include "files/layer_file_load.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class LayerFileLoadTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    source = UseLayer();
    target = NewLayer();
    UseUndo();
  }

  // A layer file holding lines, written in the layout the layer-file
  // writer uses: colour, lock word, version, material.
  void WriteLayerFile(const std::string& relative, int lines, const char* version, int32_t lockWord,
                      int16_t material) {
    TKVMemoryStream stream;
    TKVAddrSpace file;
    ASSERT_TRUE(addrSpcCreate(path(relative), &file, nullptr));
    for (int32_t slot = 1; slot <= 7; ++slot) addrSpcSlotMark(&file, 0, slot, true);
    lgl_addr first = NilAddr(), last = NilAddr();
    int32_t count = 0;
    for (int i = 0; i < lines; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = {double(i), 0, 0};
      e.line.p2 = {double(i), 10, 0};
      AddEntity(e, source.addr);
      LyrRecord l;
      ASSERT_TRUE(MatchEntLayer(&file, e, l, false));
      l.entfirst = first;
      l.entlast = last;
      l.entcount = count;
      EntRecord copy;
      ASSERT_TRUE(ent_copyto(&file, e, copy, false, false, true, l));
      first = lgl_addr{l.entfirst};
      last = lgl_addr{l.entlast};
      count = l.entcount;
      written.push_back(lgl_addr{copy.addr});
    }
    const std::string sig = std::string("Korvane layer file ") + version + ".\x1a";
    auto put = [&](int32_t offset, const void* v, size_t n) {
      std::memcpy(addrSpcPtr(&file, lgl_addr{0, offset & ~63}, true) + (offset & 63), v, n);
    };
    put(64, sig.data(), sig.size());
    const int32_t colour = 5;
    put(kLfColour, &colour, 4);
    put(kLfLock, &lockWord, 4);
    put(kLfEntFirst, &first, 8);
    put(kLfEntFirst + 8, &last, 8);
    const lgl_addr nil = NilAddr();
    for (int32_t at : {kLfSymFirst, kLfSymLast, kLfAtrFirst, kLfAtrLast}) put(at, &nil, 8);
    put(kLfMaterial, &material, 2);
    addrSpcClose(&file, true, false);
  }
  int32_t Load(const std::string& relative, bool replace) {
    int32_t code = 12345;
    LoadLayerFile(path(relative), target.addr, replace, code, false);
    return code;
  }

  LyrRecord source, target;
  std::vector<lgl_addr> written;  // the file's entities, in chain order
};

TEST_F(LayerFileLoadTest, EntitiesSettingsAndTheFilesLockArrive) {
  WriteLayerFile("walls.lyr", 3, "15.00", 1, 7);
  lyr_lock(target.addr, true);
  ASSERT_EQ(Load("walls.lyr", false), kLayerFileOk);
  const LyrRecord t = ReadLayer(target.addr);
  EXPECT_EQ(Copy(t.entcount), 3);
  EXPECT_EQ(Copy(t.color), 5);
  EXPECT_EQ(Copy(t.lock), 1);
  EXPECT_EQ(Copy(t.material), 7);
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), lgl_addr{source.addr})) << "the previous layer is current again";
  const EntRecord e = ReadEntity(lgl_addr{t.entfirst});
  EXPECT_EQ(Copy(e.kind), kEntLine);
  EXPECT_EQ(Copy(e.line.p2.y), 10.0);
}

TEST_F(LayerFileLoadTest, ReplacingTwiceLeavesOneCopy) {
  WriteLayerFile("walls.lyr", 2, "15.00", -1, 0);
  ASSERT_EQ(Load("walls.lyr", true), kLayerFileOk);
  ASSERT_EQ(Load("walls.lyr", true), kLayerFileOk);
  EXPECT_EQ(Copy(ReadLayer(target.addr).entcount), 2);
  ASSERT_EQ(Load("walls.lyr", false), kLayerFileOk);
  EXPECT_EQ(Copy(ReadLayer(target.addr).entcount), 4);
}

TEST_F(LayerFileLoadTest, VersionElevenHundredCarriesNoMaterial) {
  WriteLayerFile("old.lyr", 1, "11.00", -1, 9);
  ASSERT_EQ(Load("old.lyr", false), kLayerFileOk);
  EXPECT_EQ(Copy(ReadLayer(target.addr).material), 0);
}

TEST_F(LayerFileLoadTest, BadFilesGiveTheirCodesAndChangeNothing) {
  WriteLayerFile("good.lyr", 1, "15.00", -1, 0);
  const std::string good = readFile("good.lyr");
  writeFile("short.lyr", good.substr(0, good.size() - 10));
  std::string older = good;
  older.replace(64 + 19, 5, "06.00");
  writeFile("older.lyr", older);
  std::string unsigned_ = good;
  unsigned_.replace(64, 19, std::string(19, 'x'));
  writeFile("nosig.lyr", unsigned_);
  std::string wild = good;
  const lgl_addr far{4000, 0};
  std::memcpy(&wild[kLfEntFirst], &far, 8);
  writeFile("wild.lyr", wild);

  const struct {
    const char* file;
    int32_t code;
  } cases[] = {{"missing.lyr", kLayerFileMissing},
               {"short.lyr", kLayerFileNoVersion},
               {"nosig.lyr", kLayerFileNoVersion},
               {"older.lyr", kLayerFileOlderFailed},
               {"wild.lyr", kLayerFileNoVersion}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Load(c.file, true), c.code);
    EXPECT_EQ(Copy(ReadLayer(target.addr).entcount), 0);
    EXPECT_EQ(SymFileSpace(), nullptr);
  }
}

// A layer file whose entity chain is damaged used to load the entities up to
// the damage and report success; now it loads nothing and says so.
TEST_F(LayerFileLoadTest, ADamagedEntityChainLoadsNothing) {
  WriteLayerFile("twenty.lyr", 20, "15.00", -1, 0);
  ASSERT_EQ(written.size(), 20u);
  const std::string good = readFile("twenty.lyr");
  auto at = [](lgl_addr a) { return static_cast<size_t>(a.page) * kPageSize + static_cast<size_t>(a.offset); };
  auto with = [&](size_t offset, const std::string& bytes) {
    std::string out = good;
    out.replace(offset, bytes.size(), bytes);
    return out;
  };
  auto addr = [](lgl_addr a) { return std::string(reinterpret_cast<const char*>(&a), sizeof a); };
  const struct {
    const char* file;
    std::string bytes;
  } cases[] = {
      // The sixth entity's first block zeroed: the chain ends early.
      {"zeroed.lyr", with(at(written[5]), std::string(kBlockSize, '\0'))},
      // The file names its fifth entity as the last: the chain runs past it.
      {"lastearly.lyr", with(kLfEntFirst + 8, addr(written[4]))},
      // The chain's head names the third entity: what comes before is lost.
      {"headlate.lyr", with(kLfEntFirst, addr(written[2]))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    writeFile(c.file, c.bytes);
    EXPECT_EQ(Load(c.file, false), kLayerFileDamaged);
    EXPECT_EQ(Copy(ReadLayer(target.addr).entcount), 0);
    EXPECT_EQ(SymFileSpace(), nullptr);
    EXPECT_EQ(readFile(c.file), c.bytes);
  }
  // The file as written loads whole.
  ASSERT_EQ(Load("twenty.lyr", false), kLayerFileOk);
  EXPECT_EQ(Copy(ReadLayer(target.addr).entcount), 20);
}

}  // namespace
}  // namespace krvn
