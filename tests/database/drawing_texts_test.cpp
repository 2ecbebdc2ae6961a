#include "database/drawing_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/object_registry.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class Labels : public CommandHooks {
 public:
  bool LabelCaption(int32_t n, std::string& caption) override {
    if (n != 7) return false;
    caption = std::string(90, 'c');
    return true;
  }
};

class LineTypes : public StyleHooks {
 public:
  bool LineTypeName(int32_t n, std::string& name) override {
    if (n != 30) return false;
    name = "FENCE";
    return true;
  }
  int32_t ColourTableEntry(TKVAddrSpace*, lgl_addr, int32_t colour) override { return colour == 3 ? 2 : 0; }
};

class MaterialTable : public MaterialHooks {
 public:
  std::vector<std::string> LoadedMaterials() override { return {"Default", "Brick", "Glass"}; }
  bool MaterialName(TKVAddrSpace*, int32_t n, std::string& name) override {
    if (n != 2) return false;
    name = "Glass";
    return true;
  }
};

using AddrKey = std::pair<int32_t, int32_t>;
AddrKey KeyOf(const EntRecord& e) {
  const lgl_addr a = e.addr;
  return {a.page, a.offset};
}

// Style names by entity address.
class StyleNames : public ArchHooks {
 public:
  bool StyleName(const EntRecord& e, std::string& name) override {
    const auto it = names.find(KeyOf(e));
    if (it == names.end()) return false;
    name = it->second;
    return true;
  }
  bool OpeningWidth(const EntRecord&, double& width) override {
    width = 960;
    return true;
  }
  std::map<AddrKey, std::string> names;
};

class DrawingTextsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    setMessageTexts("KrvnWin.Msg", {{135, "Solid"}, {136, "Dotted"}, {137, "Dashed"}, {138, "Centre"},
                                    {5159, "By colour"}, {5160, "By layer"},
                                    {6592, " instances of \""}, {6593, " instance of \""},
                                    {6595, " door of style "}, {6596, " doors of style "},
                                    {6597, " window of style "}, {6598, " windows of style "},
                                    {6599, ", width "}, {6604, ", any width"}});
  }
  void TearDown() override {
    ResetUpcalls();
    DrawingTest::TearDown();
  }

  // An object entity of the kind on the layer, its first two points width
  // apart.
  EntRecord AddObject(int32_t kind, lgl_addr layer, double width) {
    TKVEntityObj source(nullptr, kind);
    source.AddPoint({0, 0, 0});
    source.AddPoint({width, 0, 0});
    EntRecord e;
    EntInitIn(&space, e, kind, source.Id());
    AddEntity(e, layer);
    return e;
  }
};

TEST_F(DrawingTextsTest, LabelsLineTypesAndMaterials) {
  std::string s = "Key: ";
  strcatlbl(s, 255, 7);
  EXPECT_EQ(s, "Key: ********");  // no labels loaded
  Labels labels;
  SetCommandHooks(&labels);
  s.clear();
  strcatlbl(s, 255, 7);
  EXPECT_EQ(s, std::string(81, 'c'));

  const struct {
    int32_t n;
    const char* name;
  } types[] = {{1, "Solid"}, {2, "Dashed"}, {3, "Dotted"}, {4, "Centre"}, {30, ""}};
  for (const auto& t : types) {
    s.clear();
    strcat_ltype(s, 255, t.n);
    EXPECT_EQ(s, t.name) << t.n;
  }
  LineTypes lineTypes;
  SetStyleHooks(&lineTypes);
  s.clear();
  strcat_ltype(s, 255, 30);
  EXPECT_EQ(s, "FENCE");

  MaterialTable materials;
  SetMaterialHooks(&materials);
  LyrRecord lyr = UseLayer();
  EntRecord e;
  ent_init(e, kEntLine);
  e.layer = lyr.addr;
  e.space = AddrSpaceIdOf(&space);
  struct Case {
    int16_t material;
    int16_t layerMaterial;
    uint8_t byColour;
    int32_t colour;
    const char* name;
  } cases[] = {
      {2, 0, 0, 1, "Glass"},    {1, 0, 0, 1, "Default"},  // Brick is loaded but not in the drawing's table
      {5, 0, 0, 1, "Default"},  {0, 4, 0, 1, "By layer"},  {0, 0, 1, 3, "By colour"},
      {0, 4, 1, 1, "Default"},  {2, 4, 0, 1, "Glass"},
  };
  for (const auto& c : cases) {
    lyr.material = c.layerMaterial;
    WriteLayerRecord(lyr, true);
    SetSvViewerObjectsBy(c.byColour);
    e.material = c.material;
    e.color = c.colour;
    s.clear();
    strcat_material(s, 255, e);
    EXPECT_EQ(s, c.name) << c.material << " " << c.layerMaterial << " " << int(c.byColour);
  }
}

TEST_F(DrawingTextsTest, NamesShortenLikePaths) {
  const struct {
    const char* name;
    int32_t chars;
    const char* shown;
  } cases[] = {
      {"C:\\Symbols\\Doors\\Oak.ksf", 40, "C:\\Symbols\\Doors\\Oak.ksf"},
      {"C:\\Symbols\\Doors\\Oak.ksf", 20, "C:\\...\\Doors\\Oak.ksf"},
      {"C:\\Symbols\\Doors\\Oak.ksf", 14, "C:\\...\\Oak.ksf"},
      {"C:\\Symbols\\Doors\\Oak.ksf", 11, "...\\Oak.ksf"},
      {"C:\\Symbols\\Doors\\Oak.ksf", 5, "C:\\Sy"},
      {"Oak", 2, "Oa"},
      {"Oak", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortenNameToFit(c.name, c.chars), c.shown) << c.name << " " << c.chars;
}

TEST_F(DrawingTextsTest, SymbolUsageCountsTheInstancesOfTheScope) {
  LyrRecord current = UseLayer();
  LyrRecord other = NewLayer();
  lgl_addr a, b;
  ASSERT_TRUE(sym_appendCur(a));
  ASSERT_TRUE(sym_appendCur(b));
  SymRec door, window;
  sym_mustget(door, a);
  sym_mustget(window, b);
  SetSymName(door, "DOOR");
  SetSymName(window, "WINDOW");
  sym_update(door);
  sym_update(window);
  auto place = [&](const SymRec& def, lgl_addr layer) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(SymName(def));
    e.sym.symaddr = def.addr;
    AddEntity(e, layer);
  };
  place(door, current.addr);
  place(door, other.addr);
  place(window, current.addr);

  std::string s;
  SymUseCountText(s, 255, door, ReportPanel{}, 2, "DOOR");
  EXPECT_EQ(s, "2 instances of \"DOOR\".");
  SymUseCountText(s, 255, door, ReportPanel{}, 0, "DOOR");
  EXPECT_EQ(s, "1 instance of \"DOOR\".");
  // A long name gives way so that the report fits its panel.
  SymUseCountText(s, 255, window, ReportPanel{30}, 2, "C:\\Symbols\\Windows\\W1.ksf");
  EXPECT_EQ(s, "1 instance of \"C:\\...\\W1.ksf\".");
  EXPECT_LE(s.size(), 30u);
}

// The counts read only an object's first two points: the doors and windows
// of this case are plain objects, whatever class the program binds to them.
std::unique_ptr<TKVEntityObj> PlainObject(const EntRecord* e, int32_t kind) {
  return std::make_unique<TKVEntityObj>(e, kind);
}

class PlainObjects {
 public:
  explicit PlainObjects(int32_t kind) : row_(EntClassForKind(EntClassRegistry(), kind)) {
    if (row_) std::swap(row_->entClass, saved_);
    if (row_) row_->entClass = &PlainObject;
  }
  ~PlainObjects() {
    if (row_) row_->entClass = saved_;
  }

 private:
  TKVEntClassRegObj* row_;
  EntObjClass saved_ = nullptr;
};

TEST_F(DrawingTextsTest, StyleUsageCountsByNameAndWidth) {
  const PlainObjects plainDoors(kEntDoor);
  const PlainObjects plainWindows(kEntWindow);
  StyleNames styles;
  SetArchHooks(&styles);
  LyrRecord lyr = UseLayer();
  const EntRecord oak1 = AddObject(kEntDoor, lyr.addr, 768);
  const EntRecord oak2 = AddObject(kEntDoor, lyr.addr, 768);
  const EntRecord oakWide = AddObject(kEntDoor, lyr.addr, 1152);
  const EntRecord pine = AddObject(kEntDoor, lyr.addr, 768);
  const EntRecord oakWindow = AddObject(kEntWindow, lyr.addr, 768);
  for (const EntRecord* e : {&oak1, &oak2, &oakWide, &oakWindow}) styles.names[KeyOf(*e)] = "Oak";
  styles.names[KeyOf(pine)] = "Pine";
  SetSavevarUnitSystem(2);

  std::string s;
  StyleUseCountText(s, oak1, "OAK", ReportPanel{}, 2, false);
  EXPECT_EQ(s, "2 doors of style OAK, width 2.000'.");
  StyleUseCountText(s, oak1, "OAK", ReportPanel{}, 2, true);
  EXPECT_EQ(s, "3 doors of style OAK, width 2.500'.");  // the width the door reports
  StyleUseCountText(s, oakWindow, "Oak", ReportPanel{}, 2, false);
  EXPECT_EQ(s, "1 window of style Oak, width 2.000'.");

  StyleUseCountText2(s, "Pine", true, kEntDoor, 2, 384);
  EXPECT_EQ(s, "1 door of style Pine, width 1.000'.");
  StyleUseCountText2(s, "Oak", false, kEntDoor, 2, 384);
  EXPECT_EQ(s, "3 doors of style Oak, any width.");
}

}  // namespace
}  // namespace krvn
