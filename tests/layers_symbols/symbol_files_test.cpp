// Symbol files: a definition saved with the symbols it uses, found by name,
// inserted into a drawing that lacks it, and damaged files refused.
#include "layers_symbols/symbol_files.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/stored_entity.h"
#include "layers_symbols/symbol_file_load.h"
#include "platform/paths.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// A helper for the describer: a failed read shows in the text.
#define ASSERT_TRUE_OR_EMPTY(x) \
  if (!(x)) return "(unreadable)"

class SymbolFilesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    UseUndo();
    entprops_init(props);
  }
  void TearDown() override {
    SymFileSpaceClose(false);
    DrawingTest::TearDown();
  }

  SymRec Define(const std::string& name) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, name);
    r.extmin = {0, 0, 0};
    r.extmax = {4, 4, 0};
    sym_update(r);
    return r;
  }
  // Appends the entity to the definition on a symbol layer matching the
  // current layer.
  void Put(SymRec& def, EntRecord e) {
    sym_mustget(def, def.addr);
    LyrRecord symLayer;
    e.space = AddrSpaceIdOf(&space);
    e.layer = lgl_addr{layer.addr};
    ASSERT_TRUE(MatchEntLayer(&space, e, symLayer, false));
    lgl_addr first = def.entfirst, last = def.entlast, a = NilAddr();
    int32_t count = def.entcount;
    ASSERT_TRUE(WriteNewEntity(&space, e, props, symLayer.addr, a, count, nullptr, nullptr, false, last, first, true));
    def.entfirst = first;
    def.entlast = last;
    def.entcount = count;
    sym_update(def);
  }
  static EntRecord Line(point p1, point p2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = p1;
    e.line.p2 = p2;
    return e;
  }
  static EntRecord Instance(const std::string& name) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(name);
    return e;
  }
  void Attribute(SymRec& def, const std::string& name, int32_t value) {
    sym_mustget(def, def.addr);
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    a.value.intVal = value;
    ASSERT_TRUE(atr_link2sym(a, def));
    sym_update(def);
  }

  // DOOR: two lines, an instance of LEAF and an attribute; LEAF: one line.
  void MakeDoor() {
    SymRec leaf = Define("LEAF");
    Put(leaf, Line({0, 0, 0}, {1, 1, 0}));
    SymRec door = Define("DOOR");
    Put(door, Line({0, 0, 0}, {4, 0, 0}));
    Put(door, Instance("LEAF"));
    Put(door, Line({0, 4, 0}, {4, 4, 0}));
    Attribute(door, "WIDTH", 900);
  }

  // A definition as text: its fields, attributes and entities (addresses
  // left out), then the same for every symbol its instances use.
  std::string Describe(const std::string& name, int depth = 0) {
    SymRec r;
    if (depth > 5 || !FindSymbolByName(&space, name, r)) return "(none " + name + ")";
    std::ostringstream out;
    out << SymName(r) << " n=" << r.entcount << " type=" << int{r.symtype} << " ext=" << r.extmin.x << ","
        << r.extmin.y << ".." << r.extmax.x << "," << r.extmax.y << "\n";
    AtrRecord a;
    for (lgl_addr at = r.atrfirst; !isnil(at) && ReadAttribRecord(a, &space, at); at = a.next) {
      if (AtrName(a) == "*KV_NESTED*") continue;  // the insert's own tag, tested apart
      std::string v;
      atr_2str(a, v, 255);
      out << "  atr " << AtrName(a) << "=" << v << "\n";
    }
    std::vector<std::string> used;
    EntRecord e;
    int n = 0;
    for (lgl_addr at = r.entfirst; !isnil(at) && n < 50 && ent_getin(e, &space, at, false); ++n, at = e.next) {
      LyrRecord l;
      ASSERT_TRUE_OR_EMPTY(ReadLayerRecord(&space, e.layer, l));
      out << "  kind " << int{e.kind} << " on " << GetFullLayerName(l);
      if (e.kind == kEntLine)
        out << " " << e.line.p1.x << "," << e.line.p1.y << "-" << e.line.p2.x << "," << e.line.p2.y;
      if (e.kind == kEntSymbol) {
        out << " of " << e.sym.symname.str() << (isnil(e.sym.symaddr) ? " unresolved" : "");
        used.push_back(e.sym.symname.str());
      }
      out << "\n";
    }
    for (const std::string& u : used) out << Describe(u, depth + 1);
    return out.str();
  }
  std::vector<std::string> ChainNames() {
    std::vector<std::string> names;
    SymRec r;
    for (lgl_addr a = SymAnchorOf(&space).first; !isnil(a) && names.size() < 50; a = lgl_addr{r.next}) {
      if (!sym_get(r, a)) break;
      names.push_back(SymName(r));
    }
    return names;
  }
  void DeleteAll() {
    for (const std::string& n : ChainNames()) {
      SymRec r;
      ASSERT_TRUE(FindSymbolByName(&space, n, r));
      sym_delete(r);
    }
  }
  std::string Saved(const std::string& relative) {
    SymRec door;
    EXPECT_TRUE(FindSymbolByName(&space, "DOOR", door));
    EXPECT_EQ(SaveSymbolFile(door, path(relative), false), kSymFileOk);
    return path(relative);
  }
  // The file's bytes, changed by fn, written back.
  template <typename Fn>
  void Damage(const std::string& relative, Fn fn) {
    std::string bytes = readFile(relative);
    fn(bytes);
    writeFile(relative, bytes);
  }

  LyrRecord layer;
  EntProps props;
};

TEST_F(SymbolFilesTest, SavedSymbolInsertsIntoADrawingThatLacksIt) {
  MakeDoor();
  writeFile("syms/readme.txt", "");
  const std::string before = Describe("DOOR");
  const std::string file = Saved("syms/DOOR.V2.ksf");
  DeleteAll();
  ASSERT_TRUE(ChainNames().empty());

  SymRec inserted;
  ASSERT_EQ(InsertSymbolFile(inserted, path("syms/DOOR.V2"), "DOOR", false), kSymFileOk);
  EXPECT_EQ(Describe("DOOR"), before);
  EXPECT_EQ(SymName(inserted), "DOOR");
  // The nested symbol arrives first, tagged once.
  EXPECT_EQ(ChainNames(), (std::vector<std::string>{"LEAF", "DOOR"}));
  SymRec leaf;
  ASSERT_TRUE(FindSymbolByName(&space, "LEAF", leaf));
  AtrRecord tag;
  EXPECT_TRUE(atr_findin(&space, leaf.atrfirst, "*KV_NESTED*", tag));

  // A second insert without replacing finds the one there and loads nothing.
  SymRec again;
  ASSERT_EQ(InsertSymbolFile(again, path("syms/DOOR.V2"), "DOOR", false), kSymFileOk);
  EXPECT_TRUE(eq_lgl_addr(again.addr, inserted.addr));
  EXPECT_EQ(ChainNames().size(), 2u);
  // Replacing refills it in place: the address stays, the attribute is not doubled.
  ASSERT_EQ(InsertSymbolFile(again, path("syms/DOOR.V2"), "DOOR", true), kSymFileOk);
  EXPECT_TRUE(eq_lgl_addr(again.addr, inserted.addr));
  EXPECT_EQ(Describe("DOOR"), before);
}

TEST_F(SymbolFilesTest, TheFileHeaderHoldsTheSymbolsFields) {
  MakeDoor();
  Saved("DOOR.ksf");
  const std::string bytes = readFile("DOOR.ksf");
  ASSERT_EQ(bytes.size() % 8192, 0u);
  EXPECT_EQ(bytes.substr(64, 32), std::string("Korvane symbol file 11.00.\x1a") + std::string(5, '\0'));
  int32_t count;
  std::memcpy(&count, bytes.data() + kSfEntCount, 4);
  EXPECT_EQ(count, 3);
  double ext[6];
  std::memcpy(ext, bytes.data() + kSfExtMin, sizeof ext);
  EXPECT_EQ(ext[3], 4.0);
  EXPECT_EQ(ext[4], 4.0);
}

// Names are resolved through each symbol-file extension, replaced and then
// appended, first where the name says and then in the symbol folders.
TEST_F(SymbolFilesTest, FindSymbolFileTriesExtensionsAndFolders) {
  writeFile("a/DOOR.V2.ksf", std::string(8192, '\0'));
  writeFile("a/WIN.sm3", std::string(8192, '\0'));
  writeFile("Lib/CHAIR.ksf", std::string(8192, '\0'));
  SetPathFolder(programDir() + "Lib\\", PATH_SYMBOL, true);

  std::string name = path("a/DOOR.V2");
  ASSERT_TRUE(FindSymbolFile(name, false));
  EXPECT_EQ(name, path("a/DOOR.V2"));
  name = path("a/door.v2");
  ASSERT_TRUE(FindSymbolFile(name, true));
  EXPECT_TRUE(platform::FileExists(name));

  name = path("a/WIN.ksf");  // only the file with the second extension exists
  ASSERT_TRUE(FindSymbolFile(name, true));
  EXPECT_EQ(platform::FileSize(name), 8192);

  name = "CHAIR";  // no folder: the symbol folder holds it
  ASSERT_TRUE(FindSymbolFile(name, false));
  EXPECT_TRUE(platform::FileExists(name + ".ksf"));

  name = path("nowhere/CHAIR");  // the folder is removed for the second round
  EXPECT_TRUE(FindSymbolFile(name, false));
  name = "MISSING";
  EXPECT_FALSE(FindSymbolFile(name, false));
  EXPECT_EQ(name, "MISSING");
}

TEST_F(SymbolFilesTest, DamagedFilesAreRefusedAndTheDrawingUnchanged) {
  MakeDoor();
  Saved("good.ksf");
  DeleteAll();
  const std::string good = readFile("good.ksf");
  auto setAddr = [](std::string& b, size_t at, int32_t page, int32_t offset) {
    std::memcpy(&b[at], &page, 4);
    std::memcpy(&b[at + 4], &offset, 4);
  };
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"length not a multiple of 8192", [](std::string& b) { b.resize(b.size() - 100); }},
      {"signature without the prefix", [](std::string& b) { b.replace(64, 7, "Kxrvane"); }},
      {"version below 11.00", [](std::string& b) { b.replace(84, 5, "10.00"); }},
      {"extras address past the file", [&](std::string& b) { setAddr(b, kSfExtras, 999, 0); }},
      {"entity chain address past the file", [&](std::string& b) { setAddr(b, kSfEntFirst, 5000, 64); }},
      {"odd block offset", [&](std::string& b) { setAddr(b, kSfSymFirst, 0, 65); }},
      // Damage inside the file: the symbol would lose entities.
      {"the last entity's record zeroed",
       [&](std::string& b) {
         lgl_addr last;
         std::memcpy(&last, &b[kSfEntLast], 8);
         std::memset(&b[static_cast<size_t>(last.page) * 8192 + static_cast<size_t>(last.offset)], 0, 64);
       }},
      {"more entities counted than the chain holds",
       [&](std::string& b) {
         int32_t n;
         std::memcpy(&n, &b[kSfEntCount], 4);
         ++n;
         std::memcpy(&b[kSfEntCount], &n, 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("bad.ksf", good);
    Damage("bad.ksf", c.damage);
    SymRec r;
    bool opened = true;
    EXPECT_FALSE(LoadSymbolFile(path("bad.ksf"), r, opened, 0));
    EXPECT_FALSE(opened);
    EXPECT_EQ(SymFileSpace(), nullptr);
    EXPECT_EQ(InsertSymbolFile(r, path("bad.ksf"), "DOOR", false), kSymFileRefused);
    EXPECT_TRUE(ChainNames().empty());
  }
}

// A door whose nested leaf holds 300 lines, with 4 KB zeroed at every
// 4 KB of the file in turn: each damaged file is refused and left as it is,
// or it inserts exactly the door that was saved. The leaf's lines used to
// be lost without a word.
TEST_F(SymbolFilesTest, AFileWithFourKilobytesZeroedAnywhereIsRefusedOrWhole) {
  MakeDoor();
  SymRec leaf;
  ASSERT_TRUE(FindSymbolByName(&space, "LEAF", leaf));
  for (int i = 0; i < 300; ++i) Put(leaf, Line({0, static_cast<double>(i), 0}, {1, static_cast<double>(i), 0}));
  const std::string before = Describe("DOOR");
  Saved("big.ksf");
  DeleteAll();
  const std::string good = readFile("big.ksf");
  int refused = 0;
  for (size_t at = 0; at + 4096 <= good.size(); at += 4096) {
    SCOPED_TRACE(at);
    std::string bad = good;
    std::memset(&bad[at], 0, 4096);
    writeFile("bad.ksf", bad);
    SymRec r;
    const int32_t rc = InsertSymbolFile(r, path("bad.ksf"), "DOOR", false);
    if (rc == kSymFileOk) {
      EXPECT_EQ(Describe("DOOR"), before);
      DeleteAll();
    } else {
      ++refused;
      EXPECT_EQ(rc, kSymFileRefused);
      EXPECT_TRUE(ChainNames().empty());
    }
    EXPECT_EQ(readFile("bad.ksf"), bad);
  }
  EXPECT_GT(refused, 0);
}

TEST_F(SymbolFilesTest, ChainCyclesInAFileEndTheWalks) {
  MakeDoor();
  Saved("loop.ksf");
  DeleteAll();
  // The file's one nested symbol names itself as its successor.
  Damage("loop.ksf", [](std::string& b) {
    lgl_addr first;
    std::memcpy(&first, &b[kSfSymFirst], 8);
    std::memcpy(&b[static_cast<size_t>(first.page) * 8192 + first.offset + kSymB1Next], &first, 8);
  });
  SymRec r;
  EXPECT_EQ(InsertSymbolFile(r, path("loop.ksf"), "DOOR", false), kSymFileOk);
  EXPECT_EQ(ChainNames(), (std::vector<std::string>{"LEAF", "DOOR"}));
}

// A nested symbol that holds itself cannot be copied nested-first without
// end: the copy is refused and leaves no half definition behind.
TEST_F(SymbolFilesTest, SelfHoldingNestedSymbolIsRefusedWhole) {
  MakeDoor();
  SymRec leaf;
  ASSERT_TRUE(FindSymbolByName(&space, "LEAF", leaf));
  Put(leaf, Instance("DOOR"));  // LEAF holds DOOR, which holds LEAF
  SymRec door;
  ASSERT_TRUE(FindSymbolByName(&space, "DOOR", door));

  TKVMemoryStream stream2;
  TKVAddrSpace other;
  ASSERT_TRUE(addrSpcCreate("other", &other, &stream2));
  SymRec copied;
  EXPECT_FALSE(CopySymbolDef(door, copied, &other, true, true));
  EXPECT_EQ(SymAnchorOf(&other).count, 0) << "a half definition stayed";
  EXPECT_TRUE(isnil(SymAnchorOf(&other).first));
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgSymbolHoldsItself});
  addrSpcClose(&other, false, false);
}

TEST_F(SymbolFilesTest, SaveRefusesOtherSpacesAndUncreatableFiles) {
  MakeDoor();
  SymRec door;
  ASSERT_TRUE(FindSymbolByName(&space, "DOOR", door));
  SymRec foreign = door;
  foreign.space = 0;
  EXPECT_EQ(SaveSymbolFile(foreign, path("x.ksf"), false), kSymFileRefused);
  EXPECT_FALSE(platform::FileExists(path("x.ksf")));
  EXPECT_EQ(SaveSymbolFile(door, path("no/such/folder/x.ksf"), false), kSymFileCannotCreate);
  EXPECT_EQ(sink.line(platform::Panel::Error), msg_get(kMsgSymFileCannotCreate) + " " + path("no/such/folder/x.ksf"));
}

// A user's file of the target name survives a save that fails, and one
// that succeeds replaces it whole.
TEST_F(SymbolFilesTest, SaveWritesUnderATemporaryName) {
  MakeDoor();
  writeFile("keep.ksf", "the user's own file");
  SymRec door;
  ASSERT_TRUE(FindSymbolByName(&space, "DOOR", door));
  setMessageTexts("KrvnWin.Msg", {{kMsgSymFileSignature, std::string(30, 'K')}});
  EXPECT_EQ(SaveSymbolFile(door, path("keep.ksf"), false), kSymFileCannotCreate);
  EXPECT_TRUE(readFile("keep.ksf") == "the user's own file");
  setMessageTexts("KrvnWin.Msg", {{kMsgSymFileSignature, "Korvane symbol file "}});
  EXPECT_EQ(SaveSymbolFile(door, path("keep.ksf"), false), kSymFileOk);
  EXPECT_EQ(readFile("keep.ksf").size() % 8192, 0u);
}

// A deleted definition comes back with Undo, with its name, attributes,
// entities and nested references, at its place in the chain; Redo deletes
// it again.
TEST_F(SymbolFilesTest, DeletedDefinitionUndoesAndRedoes) {
  undo->AddStop();  // recording starts with the first stop request
  MakeDoor();
  Define("LAST");
  // An instance of DOOR on the drawing's layer, pointing at its definition.
  EntRecord placed = Instance("DOOR");
  AddEntity(placed, layer.addr);
  UndoSetStopPoint(undo.get());
  const std::string before = Describe("DOOR");
  const std::vector<std::string> names = ChainNames();

  SymRec door;
  ASSERT_TRUE(FindSymbolByName(&space, "DOOR", door));
  sym_delete(door);
  UndoSetStopPoint(undo.get());
  ASSERT_EQ(Describe("DOOR"), "(none DOOR)");
  const std::vector<std::string> after = ChainNames();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    undo->UndoStep();
    EXPECT_EQ(Describe("DOOR"), before);
    EXPECT_EQ(ChainNames(), names);
    EXPECT_EQ(SymAnchorOf(&space).count, 3);
    ASSERT_TRUE(FindSymbolByName(&space, "DOOR", door));
    EXPECT_TRUE(eq_lgl_addr(ReadEntity(lgl_addr{placed.addr}).sym.symaddr, door.addr)) << "the instance finds it again";
    undo->RedoStep();
    EXPECT_EQ(Describe("DOOR"), "(none DOOR)");
    EXPECT_EQ(ChainNames(), after);
  }
}

// An insert is one step: undone, the drawing lacks the symbol and its
// nested symbols again; redone, both are back.
TEST_F(SymbolFilesTest, InsertUndoesAndRedoesAsOneStep) {
  MakeDoor();
  writeFile("syms/readme.txt", "");
  const std::string before = Describe("DOOR");
  Saved("syms/DOOR.ksf");
  DeleteAll();
  undo->AddStop();
  UndoSetStopPoint(undo.get());
  SymRec inserted;
  ASSERT_EQ(InsertSymbolFile(inserted, path("syms/DOOR"), "DOOR", false), kSymFileOk);
  UndoSetStopPoint(undo.get());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    undo->UndoStep();
    EXPECT_TRUE(ChainNames().empty());
    undo->RedoStep();
    EXPECT_EQ(Describe("DOOR"), before);
    EXPECT_EQ(ChainNames(), (std::vector<std::string>{"LEAF", "DOOR"}));
  }
}

// The signatures shipped leave room for the version, "." and character 26
// in the 32-byte field: a longer one would be cut without notice.
TEST(SymbolFileSignatures, ShippedPrefixesFitTheField) {
  std::ifstream in(std::string(KRVN_TEST_FIXTURES_DIR) + "/../../support/messages/main/file_signatures.txt");
  ASSERT_TRUE(in.good());
  int found = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t bar = line.find('|');
    ASSERT_NE(bar, std::string::npos);
    const std::string text = line.substr(bar + 1);
    EXPECT_LE(text.size(), kSfMaxPrefix) << line;
    ++found;
  }
  EXPECT_EQ(found, 3);
}

}  // namespace
}  // namespace krvn
