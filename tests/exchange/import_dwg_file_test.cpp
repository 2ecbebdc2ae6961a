#include "exchange/dwg/import_dwg_file.h"

#include <malloc.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/views.h"
#include "database/extents.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "database/symbol_table.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_group_reader.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/import_records.h"
#include "core/folders.h"
#include "platform/input_pump.h"
#include "platform/paths.h"
#include "exchange/ezdxf_script.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

class ImportDwgFileTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    UseLayer();
    platform::ClearPendingInput();
    Write_Ini_Bool(kDxfSection, "Interactive", false);
    Write_Ini_String(kDxfSection, "Settings File", "ASSIGN.INI");
  }
  void TearDown() override {
    platform::ClearPendingInput();
    DrawingTest::TearDown();
  }
  void WriteTable(const std::string& text) { ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), text), 0); }
  static std::string Fixture(const char* name) { return std::string(KRVN_TEST_FIXTURES_DIR) + "/dxf/" + name; }
  // Entities on all layers, on or off.
  int32_t EntityCount() {
    int32_t n = 0;
    for (lgl_addr a = space.firstLayer; !isnil(a);) {
      const LyrRecord r = ReadLayer(a);
      n += r.entcount;
      a = r.next;
    }
    return n;
  }
  std::vector<std::string> LayerNames() {
    std::vector<std::string> names;
    for (lgl_addr a = space.firstLayer; !isnil(a) && names.size() < 100;) {
      const LyrRecord r = ReadLayer(a);
      names.push_back(GetFullLayerName(r));
      a = r.next;
    }
    return names;
  }
};

// The R12 file headless: its layers are made with "LYR_ACAD", its entities
// converted, the import marked with "IMP_DWG"; "BASE UNIT" 3 turns the
// drawing to millimetres and divides its dimension rounding by 0.79375.
TEST_F(ImportDwgFileTest, FileImportsItsLayersAndEntitiesUnderItsUnits) {
  WriteTable("[DEFAULTS]\r\nBASE UNIT=3\r\nENLARGEMENT=1\r\n");
  SetSavevarUnitSystem(1);
  SetSvRoundOffIncrement(4.0);
  SetSavevarExchangeUnitScale(2.54);  // what an earlier export left
  const size_t layersBefore = LayerNames().size();
  ASSERT_TRUE(ImportDwgFile(Fixture("r12_kinds.dxf")));
  EXPECT_EQ(SavevarUnitSystem(), 7);
  EXPECT_DOUBLE_EQ(SavevarExchangeUnitScale(), 32.0);
  EXPECT_DOUBLE_EQ(SvRoundOffIncrement(), 4.0 / 0.79375);
  // The file's 22 entities (the INSERT's instance among them) on its layers
  // "0" and "WALLS" (off).
  EXPECT_EQ(EntityCount(), 22);
  const std::vector<std::string> names = LayerNames();
  EXPECT_GT(names.size(), layersBefore);
  LyrRecord last = ReadLayer(space.lastLayer);
  AtrRecord a;
  EXPECT_TRUE(atr_findin(&space, last.atrfirst, "LYR_ACAD", a));
  EXPECT_EQ(CountImportedDwgIn(&space), 1);
}

// The drawing as text: each layer's entity kinds with the spacing of
// instances, then the symbols with their entity counts.
std::string DrawingText(TKVAddrSpace* space) {
  std::string out;
  for (lgl_addr a = space->firstLayer; !isnil(a);) {
    LyrRecord r;
    if (!ReadLayerRecord(space, a, r)) break;
    out += "layer " + GetFullLayerName(r) + ":";
    EntRecord e;
    for (lgl_addr x = r.entfirst; !isnil(x) && ent_getin(e, space, x, false); x = e.next) {
      out += " " + std::to_string(int{e.kind});
      if (e.kind == kEntSymbol) out += "@" + std::to_string(+e.spacing);
    }
    out += "\n";
    a = r.next;
  }
  lgl_addr s;
  sym_first(s);
  for (int guard = 0; !isnil(s) && guard < 100; ++guard) {
    SymRec sym;
    if (!sym_getin(space, sym, s, false)) break;
    out += "symbol " + SymName(sym) + " " + std::to_string(+sym.entcount) + "\n";
    sym_next(s, sym);
  }
  return out;
}

// Blocks, attribute values and dimensions through the whole import: the
// instances take one foot of spacing per unit of X scale, and the import
// is one undo step, symbols included.
TEST_F(ImportDwgFileTest, BlocksImportAsOneUndoStep) {
  WriteTable("[DEFAULTS]\r\n");
  TKVUndoBuf& undo = UseUndo();
  undo.AddStop();
  const std::string before = DrawingText(&space);
  ASSERT_TRUE(ImportDwgFile(Fixture("r12_blocks.dxf")));
  const std::string after = DrawingText(&space);
  EXPECT_NE(after.find("symbol DOOR 6"), std::string::npos) << after;
  EXPECT_NE(after.find("symbol PING 2"), std::string::npos) << after;
  EXPECT_EQ(after.find("symbol EMPTY"), std::string::npos) << after;
  EXPECT_NE(after.find(" 11@768.0"), std::string::npos) << after;  // DOOR at X scale 2
  EXPECT_NE(after.find(" 10"), std::string::npos) << after;          // the linear dimension
  undo.UndoStep();
  EXPECT_EQ(DrawingText(&space), before);
  undo.RedoStep();
  EXPECT_EQ(DrawingText(&space), after);
}

// A spline out of the plane and a radius dimension, each kept whole as the
// instance of a symbol of its own, and a hatch whose edges its boundary
// keeps: the import is still one undo step, their symbols included.
TEST_F(ImportDwgFileTest, CurvesAndDimensionsKeptWholeImportAsOneUndoStep) {
  WriteTable("[DEFAULTS]\r\n");
  const std::string folder = programDirNative();
  ASSERT_FALSE(test::RunEzdxf(folder, R"(
doc = ezdxf.new('R2000')
msp = doc.modelspace()
msp.add_open_spline([(0, 0, 0), (10, 20, 5), (30, -10, 15), (50, 15, 5)], degree=3)
msp.add_radius_dim(center=(80, 0), radius=8, angle=60).render()
h = msp.add_hatch(color=1)
p = h.paths.add_edge_path()
p.add_spline(control_points=[(0, 0), (10, 20), (20, -10), (30, 0)], knot_values=[0, 0, 0, 0, 1, 1, 1, 1])
p.add_line((30, 0), (0, 0))
doc.saveas('kept.dxf')
print('saved')
)").empty());
  TKVUndoBuf& undo = UseUndo();
  undo.AddStop();
  const std::string before = DrawingText(&space);
  ASSERT_TRUE(ImportDwgFile(folder + "/kept.dxf"));
  const std::string after = DrawingText(&space);
  EXPECT_NE(after.find("symbol KV_SPLINE_0"), std::string::npos) << after;
  EXPECT_NE(after.find("symbol KV_DIM_"), std::string::npos) << after;
  undo.UndoStep();
  EXPECT_EQ(DrawingText(&space), before);
  undo.RedoStep();
  EXPECT_EQ(DrawingText(&space), after);
}

// The 2000 file with paper space read as sheets: each layout a saved view
// marked as a sheet of the file, the paper-space line marked with its
// sheet, the viewport a saved view naming its known frozen layer, the
// insert's clip and the reference instance of the xref block.
TEST_F(ImportDwgFileTest, PaperSpaceSheetsViewportsClipsAndReferences) {
  WriteTable("[DEFAULTS]\r\n");
  DxfSetIncludePaperSpace(true);
  ASSERT_TRUE(ImportDwgFile(Fixture("v2000_kinds.dxf")));
  DxfSetIncludePaperSpace(false);

  std::vector<std::string> sheets, frozen;
  ViewRecord v;
  AtrRecord a;
  int guard = 0;
  for (lgl_addr at = SvFirstView(); !isnil(at) && guard++ < 20 && view_get(v, at); at = v.next) {
    const lgl_addr first = v.atrFirst;
    if (atr_findin(&space, first, "ACAD_SHEET", a)) {
      std::string name = ViewName(v);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      sheets.push_back(name);
      ASSERT_TRUE(atr_findin(&space, first, "SHEET_ACAD", a));
      EXPECT_EQ(AtrString(a), "v2000_kinds.dxf");
    }
    if (ViewName(v).rfind("PAPERSPACE_VIEWPORT", 0) == 0) {
      for (lgl_addr x = first; !isnil(x) && ReadAttribRecord(a, &space, x); x = a.next)
        if (AtrName(a) == "VP_FL_NAME") frozen.push_back(AtrString(a));
    }
  }
  EXPECT_EQ(sheets, (std::vector<std::string>{"Layout1", "Layout2"}));  // in tab order
  EXPECT_EQ(frozen, (std::vector<std::string>{"0"}));

  int paperLines = 0, clipped = 0, references = 0;
  for (lgl_addr l = space.firstLayer; !isnil(l);) {
    const LyrRecord r = ReadLayer(l);
    EntRecord e;
    for (lgl_addr x = r.entfirst; !isnil(x) && ent_getin(e, &space, x, false); x = e.next) {
      const lgl_addr atrs = e.atrfirst;
      if (e.kind == kEntLine && atr_findin(&space, atrs, "PSPC_ENT", a)) ++paperLines;
      if (e.kind == kEntSymbol && atr_findin(&space, atrs, "KV-XCLIP_ON", a)) ++clipped;
      if (e.kind == kEntXRef) ++references;
    }
    l = r.next;
  }
  EXPECT_EQ(paperLines, 2);  // one of each paper space
  EXPECT_EQ(clipped, 1);
  EXPECT_EQ(references, 1);
}

// With "ToAbsZero" the imported drawing is moved afterwards so that its
// extents start at the origin.
TEST_F(ImportDwgFileTest, MoveToOriginMovesTheDrawingAfterwards) {
  WriteTable("[DEFAULTS]\r\n");
  Write_Ini_Bool(kDxfSection, "ToAbsZero", true);
  ASSERT_TRUE(ImportDwgFile(Fixture("r12_blocks.dxf")));
  point lo, hi, centre;
  dwg_extents(lo, hi, centre, true);
  EXPECT_NEAR(lo.x, 0.0, 1e-6);
  EXPECT_NEAR(lo.y, 0.0, 1e-6);
  EXPECT_GT(hi.x, 0.0);
}

// A missing assignment table, a DWG file and a damaged DXF file: false, and
// the drawing gets nothing.
TEST_F(ImportDwgFileTest, RefusedFilesChangeNothing) {
  const size_t layersBefore = LayerNames().size();
  EXPECT_FALSE(ImportDwgFile(Fixture("r12_kinds.dxf")));  // no table yet
  WriteTable("[DEFAULTS]\r\n");
  ASSERT_EQ(platform::WriteWholeFile(PathInFolder(PATH_SUPPORT, "PLAN.DWG"), "AC1018 whatever"), 0);
  EXPECT_FALSE(ImportDwgFile(PathInFolder(PATH_SUPPORT, "PLAN.DWG")));
  ASSERT_EQ(platform::WriteWholeFile(PathInFolder(PATH_SUPPORT, "BROKEN.DXF"),
                                     "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n0\nENDSEC\n0\nEOF\n"),
            0);
  EXPECT_FALSE(ImportDwgFile(PathInFolder(PATH_SUPPORT, "BROKEN.DXF")));
  EXPECT_EQ(EntityCount(), 0);
  EXPECT_EQ(LayerNames().size(), layersBefore);
  EXPECT_EQ(CountImportedDwgIn(&space), 0);
}

// A record whose number does not parse is left out alone: the records
// round it come in, and the error line names the damage and its line.
TEST_F(ImportDwgFileTest, ADamagedRecordCostsOnlyItself) {
  WriteTable("[DEFAULTS]\r\n");
  std::string file = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 3; ++i) {
    file += "0\nLINE\n8\nL1\n";
    if (i == 1) file += "420\nred\n";
    file += "10\n" + std::to_string(i) + "\n20\n0\n30\n0\n11\n" + std::to_string(i) + "\n21\n1\n31\n0\n";
  }
  file += "0\nENDSEC\n0\nEOF\n";
  ASSERT_EQ(platform::WriteWholeFile(PathInFolder(PATH_SUPPORT, "ONEBAD.DXF"), file), 0);
  EXPECT_TRUE(ImportDwgFile(PathInFolder(PATH_SUPPORT, "ONEBAD.DXF")));
  EXPECT_EQ(EntityCount(), 2);
  const std::string error = sink.line(platform::Panel::Error);
  EXPECT_NE(error.find(msg_get(kMsgDxfBadNumber)), std::string::npos) << error;
}


// Bytes the heap has handed out: the arenas' chunks and the mapped ones.
int64_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

// The import reads the whole file into memory; once it is over, opened or
// refused, none of the file stays. Each file is a line and a preview
// section the import passes over, so the drawing gains next to nothing and
// what the heap keeps is the file's. Each file is four times the one
// before, so that the room a file left behind cannot hide the next one.
TEST_F(ImportDwgFileTest, NoneOfTheFileStaysInMemoryAfterTheImport) {
  WriteTable("[DEFAULTS]\r\n");
  const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n";
  const struct {
    const char* name;
    const char* entity;  // the line's first coordinate
    int previewLines;
    bool opens;
  } cases[] = {
      {"PREVIEW.DXF", "10\n0\n", 60000, true},
      {"PREVIEWBAD.DXF", "10\nx\n", 240000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = PathInFolder(PATH_SUPPORT, c.name);
    size_t size = 0;
    {
      std::string text = "0\nSECTION\n2\nTHUMBNAILIMAGE\n90\n1\n";
      for (int i = 0; i < c.previewLines; ++i) text += "310\n" + std::string(128, 'F') + "\n";
      text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + line + "0\nLINE\n8\n0\n" + c.entity +
              "20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n";
      size = text.size();
      ASSERT_EQ(platform::WriteWholeFile(file, text), 0);
    }
    const int64_t before = HeapInUse();
    EXPECT_EQ(ImportDwgFile(file), c.opens);
    EXPECT_LT(HeapInUse() - before, static_cast<int64_t>(size / 4)) << size << " bytes read";
  }
}

}  // namespace
}  // namespace krvn::dxf
