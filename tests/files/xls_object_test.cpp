// Workbook tables: the spreadsheet object keeps its workbook and shows the
// workbook's converted drawing as a reference placed at its first point and
// turned to its second; it is one undo step, and a saved drawing opens with
// the table regenerated from the workbook.
#include <cmath>
#include <numbers>
#include <fstream>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "files/xls_object.h"
#include "attributes/properties/object_properties_form.h"
#include "controls/property_item.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/views.h"
#include "files/xref_instances.h"
#include "geometry/matrix.h"
#include "fonts/font_name_lists.h"
#include "text/styles/font_dialog.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/object_entities.h"
#include "database/undo_buffer.h"
#include "files/xls_convert.h"
#include "files/xref_attributes.h"
#include "files/xref_place_state.h"
#include "files/xref_fixture.h"
#include "style_tables/linetypes/stored_line_types.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class XlsObjectTest : public XrefTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    XrefTest::SetUp();
    SetCurrentUndoBuf(&undo);
    InstallLineTypeHooks();
    InstallSpreadsheets();
    setMessageTexts("KrvnWin3.Msg", {{1560, " Grid"}, {1561, " Text"}});
    WorkbookReader() = [this](const std::string& file, XlsWorkbook& out, int32_t&) {
      ++reads;
      out = XlsWorkbook{};
      out.version = 8;
      out.fonts.push_back(XlsFont{});
      out.formatFonts.push_back(1);
      XlsSheet sheet;
      sheet.columns = 2;
      XlsRow row;
      row.cells.push_back(XlsCell{0, "Cost", 0, 0});
      row.cells.push_back(XlsCell{1, file.substr(file.size() - 4), 0, 0});
      sheet.rows.push_back(row);
      out.sheets.push_back(sheet);
      return true;
    };
    XlsChooseFileHook() = [this](std::string& file) {
      if (answer.empty()) return false;
      file = answer;
      return true;
    };
  }
  void TearDown() override {
    WorkbookReader() = &ReadXlsWorkbook;
    XlsChooseFileHook() = nullptr;
    XlsStyleDialogHook() = nullptr;
    SetCurrentUndoBuf(nullptr);
    XrefTest::TearDown();
  }

  // A workbook file (the reader above gives its content).
  std::string Book(const std::string& name) {
    const std::string file = path(name);
    std::ofstream(nativePath(name)) << "book";
    return file;
  }

  // As menu 4002 places a table: a point, the workbook, a second point, the
  // object copied into the drawing as one undo step.
  EntRecord Place(point first, point second) {
    TKVXLS made(nullptr, kEntSpreadsheet);
    made.points.Clear();
    made.AddPoint(first);
    EXPECT_TRUE(made.ChooseFile());
    made.AddPoint(second);
    undo.AddStop();
    EntRecord e;
    EntInitDefault(e, kEntSpreadsheet, made.Id());
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    undo.AddStop();
    return e;
  }

  // What the object shows: its reference records.
  static std::vector<EntRecord> Shown(EntRecord e) {
    std::vector<EntRecord> out;
    TKVEntityObj* obj = objent_attach(e, e.kind, true, false);
    if (!obj) return out;
    objent_rebuildrec(e);
    ObjDrawContext ctx;
    ctx.callback = [&](const EntRecord& g, ObjDrawContext&) { out.push_back(g); };
    obj->EnumEntities(&e, ctx);
    return out;
  }

  // The drawing's records as bytes, run-time fields cleared, each object
  // with what its stream holds.
  static std::string Drawing() {
    std::string out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) {
        EntRecord plain = e;
        plain.obj.obj = 0;
        out.append(reinterpret_cast<const char*>(&plain), 120);
        if (Copy(e.kind) == kEntSpreadsheet)
          if (TKVEntityObj* obj = objent_attach(e, e.kind, true, false)) {
            const std::vector<uint8_t> bytes = obj->StreamToBuffer();
            out.append(bytes.begin(), bytes.end());
          }
        out += "|";
      }
    }
    return out;
  }

  std::vector<EntRecord> Entities() {
    std::vector<EntRecord> out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l); la = l.next) {
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) out.push_back(e);
    }
    return out;
  }

  TKVUndoBuf undo;
  std::string answer;
  int reads = 0;
};

TEST_F(XlsObjectTest, ATableShowsItsWorkbookTurnedToItsSecondPointAndIsOneUndoStep) {
  NewDrawing(path("Plan.kvd"));
  answer = Book("Costs.xls");
  const std::string before = Drawing();
  const EntRecord placed = Place(point{100, 50, 0}, point{100, 150, 0});
  const std::string after = Drawing();
  ASSERT_NE(after, before);

  // Showing the table writes nothing into the drawing being edited.
  const int32_t used = ActiveAddrSpace()->usedTotal;
  const std::vector<EntRecord> shown = Shown(placed);
  EXPECT_EQ(ActiveAddrSpace()->usedTotal, used);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Copy(shown[0].kind), kEntXRef);
  // The grid layer's entry carries its block, on, in the table's colour;
  // the text layer's none.
  AtrRecord entry;
  XrefLayerHilite block;
  ASSERT_TRUE(xref_findlyr(shown[0], "Costs Grid", entry));
  ASSERT_TRUE(xref_layer_hilite(entry, block));
  EXPECT_EQ(block.on, 1);
  EXPECT_EQ(block.colour, Copy(shown[0].color));
  ASSERT_TRUE(xref_findlyr(shown[0], "Costs Text", entry));
  EXPECT_FALSE(xref_layer_hilite(entry, block));
  const int32_t index = shown[0].xref.xrefidx;
  ASSERT_GE(index, 1);
  TKVAddrSpace* book = list->AddrSpc(index);
  ASSERT_NE(book, nullptr);
  // The converted workbook: its text and grid layers.
  std::vector<std::string> names;
  LyrRecord l;
  for (lgl_addr la = book->firstLayer; !isnil(la) && ReadLayerRecord(book, la, l); la = l.next)
    names.push_back(GetFullLayerName(l));
  EXPECT_NE(std::find(names.begin(), names.end(), "Costs Text"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Costs Grid"), names.end());
  // Turned a quarter turn about z, then moved to the first point.
  const mat4 m = shown[0].matrix;
  point x;
  pnt_xform(point{10, 0, 0}, x, m);
  EXPECT_NEAR(x.x, 100, 1e-9);
  EXPECT_NEAR(x.y, 60, 1e-9);

  undo.UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo.RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(XlsObjectTest, ASavedTableOpensWithItsWorkbookAndIsShownAgain) {
  NewDrawing(path("Plan.kvd"));
  answer = Book("Costs.xls");
  Place(point{0, 0, 0}, point{10, 0, 0});
  Save(path("Plan.kvd"));
  list->Clear();

  ASSERT_TRUE(LoadDrawing(path("Plan.kvd"), WorkFileName(path("Plan.kvd")), true, true));
  keepActive();
  const std::vector<EntRecord> stored = Entities();
  ASSERT_EQ(stored.size(), 1u);
  EntRecord e = stored[0];
  ASSERT_EQ(Copy(e.kind), kEntSpreadsheet);
  auto* obj = dynamic_cast<TKVXLS*>(objent_attach(e, e.kind, true, false));
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->workbook, answer);
  EXPECT_EQ(obj->points.Count(), 2);
  const std::vector<EntRecord> shown = Shown(e);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(list->AddrSpc(shown[0].xref.xrefidx), nullptr);
}

TEST_F(XlsObjectTest, AWorkbookThatCannotBeReadShowsNothingAndLeavesNoSwapFile) {
  NewDrawing(path("Plan.kvd"));
  WorkbookReader() = [](const std::string&, XlsWorkbook&, int32_t& message) {
    message = kMsgXlsUnreadable;
    return false;
  };
  answer = Book("Broken.xls");
  const EntRecord placed = Place(point{0, 0, 0}, point{10, 0, 0});
  const std::vector<EntRecord> shown = Shown(placed);
  for (const EntRecord& g : shown) EXPECT_EQ(list->AddrSpc(g.xref.xrefidx), nullptr);
  EXPECT_FALSE(platform::PathExists(XrefSwapFileName(answer)));
  // Cancelling the file dialog leaves the table without a workbook.
  answer.clear();
  TKVXLS made(nullptr, kEntSpreadsheet);
  made.points.Clear();
  EXPECT_FALSE(made.ChooseFile());  // no point yet
  made.AddPoint(point{0, 0, 0});
  EXPECT_FALSE(made.ChooseFile());
  EXPECT_TRUE(made.workbook.empty());
}

// The object properties window on a table: the own-style row switches the
// font row on, whose dialog edits the table's own style at size 1; the
// workbook row chooses another workbook, which the table then shows. OK
// writes it all as one step that Undo and Redo take back and give again.
TEST_F(XlsObjectTest, ThePropertyRowsSetTheOwnStyleAndAnotherWorkbookAsOneStep) {
  NewDrawing(path("Plan.kvd"));
  answer = Book("Costs.xls");
  const EntRecord placed = Place(point{0, 0, 0}, point{10, 0, 0});
  const std::string before = Drawing();
  std::vector<uint8_t> modes;
  double heightShown = 0;
  XlsStyleDialogHook() = [&](uint8_t mode, TextAttrRec& rec, TTFFillRec& fill) {
    modes.push_back(mode);
    heightShown = rec.height;
    rec.fontName.set("Courier");
    rec.aspect = 2;
    rec.weight = 3;
    rec.underline = 1;
    fill.fillColor = 0x00FF00;
    return true;
  };
  answer = Book("Sales.xls");

  TObjectPropertiesForm form;
  EntRecord stored;
  ASSERT_TRUE(ent_get(stored, placed.addr, false));
  form.Open(stored);
  form.Fill(false, true);
  TKRVNMenuItem* own = FindPropItem(&form.Items(), kCapXlsOwnStyle);
  TKRVNMenuItem* font = FindPropItem(&form.Items(), kCapXlsFont);
  TKRVNMenuItem* book = FindPropItem(&form.Items(), kCapXlsChooseFile);
  ASSERT_TRUE(own && font && book);
  EXPECT_FALSE(IsItemEnabled(*font)) << "no own style yet";
  auto* ownCombo = qobject_cast<QComboBox*>(own->Editor);
  ASSERT_NE(ownCombo, nullptr);
  ownCombo->setCurrentIndex(0);  // yes
  QCoreApplication::sendPostedEvents(&form);
  EXPECT_TRUE(IsItemEnabled(*font));
  auto* fontButton = qobject_cast<QPushButton*>(font->Editor ? font->Editor : font->Button);
  auto* bookButton = qobject_cast<QPushButton*>(book->Editor ? book->Editor : book->Button);
  ASSERT_TRUE(fontButton && bookButton);
  fontButton->click();
  bookButton->click();
  QCoreApplication::sendPostedEvents(&form);
  form.Apply(form.BtnOk());
  EXPECT_EQ(modes, (std::vector<uint8_t>{kFontDlgRecord}));
  EXPECT_DOUBLE_EQ(heightShown, 1.0);

  ASSERT_TRUE(ent_get(stored, placed.addr, false));
  auto* obj = dynamic_cast<TKVXLS*>(objent_attach(stored, stored.kind, true, false));
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->GetOwnStyle());
  EXPECT_EQ(obj->FontName(), "Courier");
  EXPECT_DOUBLE_EQ(double{obj->style.aspect}, 2);
  EXPECT_EQ(int32_t{obj->style.weight}, 3);
  EXPECT_EQ(int32_t{obj->style.colour}, 0x00FF00);
  EXPECT_EQ(obj->workbook, answer);
  const std::vector<EntRecord> shown = Shown(stored);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].xref.xrefpath.str(), "Sales.xls");
  const std::string after = Drawing();
  EXPECT_NE(after, before);

  undo.UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo.RedoStep();
  EXPECT_EQ(Drawing(), after);
}

// The style dialog before placement edits the drawing's current settings
// (which the table then takes); a cancelled dialog changes nothing.
TEST_F(XlsObjectTest, TheStyleDialogBeforePlacementTakesTheCurrentSettingsAndCancelKeepsTheStyle) {
  NewDrawing(path("Plan.kvd"));
  TKVXLS made(nullptr, kEntSpreadsheet);
  made.points.Clear();
  uint8_t mode = 255;
  XlsStyleDialogHook() = [&](uint8_t m, TextAttrRec&, TTFFillRec&) {
    mode = m;
    return true;
  };
  EXPECT_TRUE(made.StyleDialog());
  EXPECT_EQ(mode, kFontDlgText);

  made.AddPoint(point{0, 0, 0});
  made.AddPoint(point{10, 0, 0});
  const std::vector<uint8_t> kept = made.StreamToBuffer();
  XlsStyleDialogHook() = [](uint8_t, TextAttrRec& rec, TTFFillRec&) {
    rec.fontName.set("Other");
    return false;
  };
  EXPECT_FALSE(made.StyleDialog());
  EXPECT_EQ(made.StreamToBuffer(), kept);
}

// Without an answer the program's font dialog opens on the table's own
// style: what the user types there and confirms becomes the style.
TEST_F(XlsObjectTest, TheFontDialogOpensOnTheOwnStyleAndItsOkIsKept) {
  NewDrawing(path("Plan.kvd"));
  TKVXLS made(nullptr, kEntSpreadsheet);
  made.points.Clear();
  made.AddPoint(point{0, 0, 0});
  made.AddPoint(point{10, 0, 0});
  // A font this system has.
  made.style.fontKind = 1;
  made.SetFontName("DejaVu Sans");
  ClearFontNameLists();
  bool opened = false;
  WhenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFFontDlg*>(w);
    ASSERT_NE(dialog, nullptr) << "the font dialog was expected";
    opened = true;
    dialog->CBAspect->setText("2");
    dialog->BtnOk->click();
    if (dialog->isVisible()) {  // a field refused: leave
      ADD_FAILURE() << dialog->LastErrors();
      dialog->reject();
    }
  });
  EXPECT_TRUE(made.StyleDialog());
  ASSERT_TRUE(opened);
  EXPECT_DOUBLE_EQ(double{made.style.aspect}, 2.0);
  EXPECT_EQ(made.FontName(), "DejaVu Sans");
  EXPECT_EQ(int{made.style.fontKind}, 1);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// Menu 4002 through the command driver: two picks place a table, the
// workbook chosen after the first; a cancelled choice starts over; the exit
// key ends the command.
class XlsPlaceCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    InstallSpreadsheets();
    RegisterXlsPlaceStates();
    XlsChooseFileHook() = [this](std::string& file) {
      ++asked;
      if (answer.empty()) return false;
      file = answer;
      return true;
    };
  }
  void TearDown() override {
    XlsChooseFileHook() = nullptr;
    CommandTest::TearDown();
  }
  static std::string Drawing() {
    std::string out;
    for (EntRecord e : Stored()) {
      e.obj.obj = 0;
      out.append(reinterpret_cast<const char*>(&e), 120);
      out += "|";
    }
    return out;
  }

  std::string answer;
  int asked = 0;
};

TEST_F(XlsPlaceCommandTest, TwoPicksPlaceATableAsOneUndoStepAndACancelledChoiceStartsOver) {
  const std::string before = Drawing();
  const int32_t depth = Depth();
  mstate_result(kMenuXlsPlace);
  ASSERT_GT(Depth(), depth);
  Pick(10, 10);  // no workbook chosen: the point is dropped
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Drawing(), before);

  answer = "C:\\Books\\Costs.xls";
  Pick(10, 10);
  EXPECT_EQ(asked, 2);
  Pick(10, 110);
  const std::vector<EntRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EntRecord e = stored[0];
  EXPECT_EQ(Copy(e.kind), kEntSpreadsheet);
  auto* obj = dynamic_cast<TKVXLS*>(objent_attach(e, e.kind, true, false));
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->workbook, answer);
  point p0, p1;
  ASSERT_TRUE(obj->points.GetPoint(0, p0));
  ASSERT_TRUE(obj->points.GetPoint(1, p1));
  EXPECT_NEAR(p1.y - p0.y, 100, 1e-9);
  EXPECT_GT(Depth(), depth);  // ready for the next table
  const std::string after = Drawing();

  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);

  FnKey(1);  // own style on: key 2 shows
  Exit();
  EXPECT_EQ(Depth(), depth);
}

// The picked points lie at the current Z base; in a parallel view they are
// carried from the view plane into the drawing. In plan only z changes.
TEST_F(XlsPlaceCommandTest, PointsTakeTheZBaseAndAParallelViewsPlane) {
  answer = "C:\\Books\\Costs.xls";
  SetSavevarZBase(96);
  struct Case {
    int32_t mode;
    point first, second;  // as stored
  };
  // The parallel view looks along -y: view x is drawing x, view y drawing
  // z, view z drawing -y.
  mat4 inv;
  setrotate(inv, std::numbers::pi / 2, 0);
  for (const Case& c : {Case{kViewPlan, {10, 10, 96}, {10, 110, 96}},
                        Case{kViewParallel, {10, -96, 10}, {10, -96, 110}}}) {
    ViewRecord plan, view;
    view_fromcurr(plan);
    view = plan;
    view.mode = c.mode;
    if (c.mode == kViewParallel) mat_invert(inv, view.viewMat);
    view.clipOn = 0;
    view_apply(view, false);
    const std::string before = Drawing();
    mstate_result(kMenuXlsPlace);
    Pick(10, 10);
    Pick(10, 110);
    Exit();
    view_apply(plan, false);
    const std::vector<EntRecord> stored = Stored();
    ASSERT_FALSE(stored.empty());
    EntRecord e = stored.back();
    auto* obj = dynamic_cast<TKVXLS*>(objent_attach(e, e.kind, true, false));
    ASSERT_NE(obj, nullptr);
    point p0, p1;
    ASSERT_TRUE(obj->points.GetPoint(0, p0));
    ASSERT_TRUE(obj->points.GetPoint(1, p1));
    for (const auto& [got, want] : {std::pair{p0, c.first}, std::pair{p1, c.second}}) {
      EXPECT_NEAR(got.x, want.x, 1e-9) << c.mode;
      EXPECT_NEAR(got.y, want.y, 1e-9) << c.mode;
      EXPECT_NEAR(got.z, want.z, 1e-9) << c.mode;
    }
    const std::string after = Drawing();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
}

// A workbook placed as a plain reference (the reference menu's road): its
// grid layer's entry is highlighted like the object's, and its flat table
// gets a clip box with height.
TEST_F(XlsObjectTest, AWorkbookPlacedAsAReferenceMarksItsGridAndClipsWithHeight) {
  NewDrawing(path("Plan.kvd"));
  const std::string book = Book("Costs.xls");
  EntRecord e;
  ASSERT_TRUE(xref_prepare(e, book, false));
  ASSERT_FALSE(isnil(xref_place(e, book, point{0, 0, 0}, point{100, 50, 0}, 1.0, 0.0)));
  AtrRecord entry;
  XrefLayerHilite block;
  ASSERT_TRUE(xref_findlyr(e, "Costs Grid", entry));
  ASSERT_TRUE(xref_layer_hilite(entry, block));
  EXPECT_EQ(block.on, 1);
  EXPECT_EQ(block.colour, Copy(e.color));
  ASSERT_TRUE(xref_findlyr(e, "Costs Text", entry));
  EXPECT_FALSE(xref_layer_hilite(entry, block));
  point top;
  ASSERT_TRUE(XrefAtrPoint(e, "KV-XCLIP_MAX", top));
  EXPECT_DOUBLE_EQ(top.z, 9600.0);

  // A drawing keeps its own clip box and plain layer entries.
  SavedDrawing(path("B.kvd"), 1);
  EntRecord d;
  ASSERT_TRUE(xref_prepare(d, path("B.kvd"), false));
  ASSERT_FALSE(isnil(xref_place(d, path("B.kvd"), point{0, 0, 0}, point{0, 0, 0}, 1.0, 0.0)));
  ASSERT_TRUE(XrefAtrPoint(d, "KV-XCLIP_MAX", top));
  EXPECT_LT(top.z, 9600.0);
}

}  // namespace
}  // namespace krvn::test
