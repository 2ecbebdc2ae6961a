#include "attributes/assign/attribute_assign.h"

#include <QComboBox>
#include <sstream>
#include <string>
#include <vector>

#include "attributes/assign/att_def_assign_dialog.h"
#include "controls/db_link.h"
#include "commands/symbol_place.h"
#include "commands/symbol_place_state.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"
#include "database/stored_texts.h"
#include "platform/dialogs.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "support/real_window.h"

namespace krvn {
namespace {

using namespace std::string_literals;
using test::P;

std::string WithoutCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A definition of the test symbol: id, flags, tag, default and its link.
struct Def {
  int32_t id;
  int32_t flags;
  std::string tag;
  std::string def;
  std::string link;  // "*KVDBLINK" value, empty for none
};

class AttributeAssignTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    test::EnsureApplication();
    SetSavevarSymScaleX(1.0);
    SetSavevarSymScaleY(1.0);
    SetSavevarSymScaleZ(1.0);
    SetSavevarSymLineTypeScale(1.0);
    SetSavevarSymbolAttrAllCaps(false);
  }
  void TearDown() override {
    SetAttDefAssignRunner(nullptr);
    SetBrowseDatabaseHandler(nullptr);
    CommandTest::TearDown();
  }

  lgl_addr Store(const std::string& s) {
    lgl_addr a = NilAddr();
    EXPECT_TRUE(WriteStoredStrCur(a, s));
    return a;
  }

  // A symbol "TAGGED" of a line and the given definitions, in chain order.
  void DefineSymbol(const std::vector<Def>& defs) {
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    sym_mustget(sym, a);
    SetSymName(sym, "TAGGED");
    sym.extmin = P(0, 0, 0);
    sym.extmax = P(4, 2, 0);
    sym_update(sym);
    EntRecord line;
    ent_init(line, kEntLine);
    line.line.p1 = P(0, 0, 0);
    line.line.p2 = P(4, 2, 0);
    Append(line);
    for (const Def& d : defs) {
      EntRecord e;
      ent_init(e, kEntAtrText);
      e.atext.size = 1;
      e.atext.atpart = d.id;
      e.atext.atflags = d.flags;
      // A new record is stored without texts; they are given to it after.
      const lgl_addr at = Append(e);
      EntRecord stored = ReadEntity(at);
      stored.atext.atown = Store(d.tag);
      stored.atext.atblob2 = Store(d.tag + "?");
      stored.atext.atshared = Store(d.def);
      ASSERT_TRUE(ent_update(stored));
      if (d.link.empty()) continue;
      AtrRecord r;
      atr_init(r, 8);
      SetAtrName(r, kDbLinkAttrName);
      SetAtrString(r, d.link);
      ASSERT_TRUE(atr_add2ent(r, stored));
    }
  }
  lgl_addr Append(EntRecord& e) {
    lgl_addr first = sym.entfirst, last = sym.entlast, at;
    int32_t count = 0;
    EXPECT_TRUE(WriteNewEntity(&space, e, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                               first, true));
    sym.entfirst = first;
    sym.entlast = last;
    sym_update(sym);
    return at;
  }
  EntRecord Place(point at) {
    lgl_addr added = NilAddr();
    EXPECT_TRUE(AddSymbolInstance(sym, false, false, 0, P(0, 0, 0), at, 0, added, false, false, false));
    sym_get(sym, sym.addr);
    return ReadEntity(added);
  }
  std::string ValuesText(const EntRecord& inst) {
    return ReadStoredStr(&space, ReadEntity(inst.addr).sym.symdata);
  }
  static std::string Entry(int32_t id, const std::string& v) { return ObjTextMarker(id) + v + '\0'; }
  static std::string Drawing() {
    std::ostringstream out;
    for (EntRecord e : test::StoredEntities()) {
      const std::string text = ReadStoredStr(AddrSpaceFromId(e.space), e.kind == kEntSymbol ? e.sym.symdata : NilAddr());
      const auto* p = reinterpret_cast<const uint8_t*>(&e);
      for (size_t i = 0; i < kEntHeaderSize; ++i) out << int{p[i]} << ",";
      out << "|" << text << "\n";
    }
    return out.str();
  }
  // The dialog answers: each call sets the given rows, then OK (or Cancel).
  void Answer(std::map<int, std::string> rows, bool ok = true) {
    SetAttDefAssignRunner([this, rows, ok](TfAttDefAssign& d) {
      ++dialogRuns;
      shown.clear();
      for (int r = 1; r <= d.RowCount(); ++r) shown.push_back(d.Value(r));
      for (const auto& [row, text] : rows) d.SetValue(row, text);
      return ok;
    });
  }

  SymRec sym;
  int dialogRuns = 0;
  std::vector<std::string> shown;
};

TEST_F(AttributeAssignTest, ValuesTextEntries) {
  const std::string t = Entry(1, "A") + Entry(2, "B~x") + Entry(3, "C");
  struct Case {
    std::string text;
    int32_t id;
    std::string value;
    std::string expected;
  } cases[] = {
      {"", 5, "v", Entry(5, "v")},
      {t, 2, "N", Entry(1, "A") + Entry(3, "C") + Entry(2, "N")},
      {t, 3, "", Entry(1, "A") + Entry(2, "B~x") + Entry(3, "")},
      {t, 4, "D", t + Entry(4, "D")},
      // A damaged last entry without its closing zero: the rest goes.
      {Entry(1, "A") + ObjTextMarker(2) + "open", 2, "Z", Entry(1, "A") + Entry(2, "Z")},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceValueEntry(c.text, c.id, c.value), c.expected);
  EXPECT_EQ(CutAttValue(std::string(300, 'x')), std::string(255, 'x'));
  EXPECT_EQ(CutAttValue("ab\0cd"s), "ab");
}

// Menu 439: one value of three changed appends one entry and keeps the
// others in place; Undo restores the text byte for byte, Redo redoes it.
TEST_F(AttributeAssignTest, MenuChangesOneValueOfThreeAsOneUndoStep) {
  DefineSymbol({{1, 0, "ROOM", "R0", ""}, {2, 0, "AREA", "A0", ""}, {3, 0, "USE", "U0", ""}});
  EntRecord inst = Place(P(20, 20, 0));
  lgl_addr text = NilAddr();
  const std::string before = Entry(1, "R1") + Entry(2, "A1") + Entry(3, "U1");
  ASSERT_TRUE(WriteStoredStrCur(text, before));
  inst.sym.symdata = text;
  ASSERT_TRUE(ent_update(inst));
  UndoSetStopPoint(GetCurrentUndoBuf());
  const std::string drawingBefore = Drawing();

  Answer({{2, "A2"}});
  mstate_result(kMenuAttribAssign);
  Pick(22, 21);
  EXPECT_EQ(dialogRuns, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"R1", "A1", "U1"}));
  EXPECT_EQ(ValuesText(inst), Entry(1, "R1") + Entry(3, "U1") + Entry(2, "A2"));
  const std::string drawingAfter = Drawing();
  EXPECT_EQ(Menu(), 3);  // picking goes on
  Exit();

  GetCurrentUndoBuf()->UndoStep();
  EXPECT_EQ(ValuesText(inst), before);
  EXPECT_EQ(Drawing(), drawingBefore);
  GetCurrentUndoBuf()->RedoStep();
  EXPECT_EQ(Drawing(), drawingAfter);
}

TEST_F(AttributeAssignTest, CancelAndUnchangedValuesWriteNothing) {
  DefineSymbol({{1, 0, "ROOM", "R0", ""}, {2, 0, "AREA", "A0", ""}});
  EntRecord inst = Place(P(20, 20, 0));
  uint8_t question = 0;
  Answer({{1, "X"}}, false);
  const int32_t records = GetCurrentUndoBuf()->Count();
  EXPECT_FALSE(AssignSymbolAttributes(inst, sym, true, nullptr, question));
  EXPECT_EQ(GetCurrentUndoBuf()->Count(), records);
  EXPECT_EQ(ValuesText(inst), "");
  // OK with the values as shown adds no entry.
  Answer({});
  AssignSymbolAttributes(inst, sym, true, nullptr, question);
  EXPECT_EQ(ValuesText(inst), "");
  // A value typed too long is cut at its width before it is stored.
  Answer({{1, std::string(300, 'L')}});
  AssignSymbolAttributes(inst, sym, true, nullptr, question);
  EXPECT_EQ(ValuesText(inst), Entry(1, std::string(255, 'L')));
}

// Constant definitions are never asked for; preset ones only when forced.
TEST_F(AttributeAssignTest, ConstantAndPresetDefinitions) {
  DefineSymbol({{1, kAttFlagConstant, "MAKER", "ACME", ""}, {2, kAttFlagPreset, "SIZE", "S", ""}});
  EntRecord inst = Place(P(20, 20, 0));
  EXPECT_TRUE(SymbolHasAttDefs(inst));
  Answer({{1, "M"}});
  uint8_t question = 0;
  AssignSymbolAttributes(inst, sym, false, nullptr, question);
  EXPECT_EQ(dialogRuns, 0);
  EXPECT_EQ(ValuesText(inst), "");
  AssignSymbolAttributes(inst, sym, true, nullptr, question);
  EXPECT_EQ(dialogRuns, 1);
  EXPECT_EQ(shown, std::vector<std::string>{"S"});  // the constant is not a row
  EXPECT_EQ(ValuesText(inst), Entry(2, "M"));
  ResetSymbolAttributes(inst, sym);
  EXPECT_EQ(ValuesText(inst), "");
  EXPECT_EQ(dialogRuns, 1);
}

TEST_F(AttributeAssignTest, ConstantOnlySymbolAndPlainSymbol) {
  DefineSymbol({{1, kAttFlagConstant, "MAKER", "ACME", ""}});
  EntRecord inst = Place(P(20, 20, 0));
  Answer({});
  uint8_t question = 0;
  EXPECT_FALSE(AssignSymbolAttributes(inst, sym, true, nullptr, question));
  EXPECT_EQ(dialogRuns, 0);
  EXPECT_TRUE(SymbolHasAttDefs(inst));
  EntRecord line;
  ent_init(line, kEntLine);
  EXPECT_FALSE(SymbolHasAttDefs(line));
}

// Placing a symbol asks for its values through the same assignment.
TEST_F(AttributeAssignTest, PlacementAsksForTheValues) {
  DefineSymbol({{1, 0, "ROOM", "R0", ""}});
  Answer({{1, "KITCHEN"}});
  Script(100, static_cast<int32_t>(sizeof(SymPlaceRequest)), [this](uint8_t action, void* record, void*) {
    if (action != kActionEnter) return kResultDone;
    int32_t next = 0;
    menuSymPlace(&sym, P(0, 0, 0), static_cast<SymPlaceRequest*>(record), &next);
    return next;
  });
  mstate_result(100);
  Pick(10, 10);
  ASSERT_EQ(dialogRuns, 1);
  EntRecord inst;
  for (const EntRecord& e : Stored())
    if (e.kind == kEntSymbol) inst = e;
  EXPECT_EQ(ValuesText(inst), Entry(1, "KITCHEN"));
}

TEST_F(AttributeAssignTest, DamagedValuesTextIsLeftAlone) {
  DefineSymbol({{1, 0, "ROOM", "R0", ""}});
  EntRecord inst = Place(P(20, 20, 0));
  inst.sym.symdata = lgl_addr{4000, 64};  // beyond the drawing
  ASSERT_TRUE(ent_update(inst));
  Answer({{1, "NEW"}});
  uint8_t question = 0;
  const int32_t records = GetCurrentUndoBuf()->Count();
  EXPECT_FALSE(AssignSymbolAttributes(inst, sym, true, nullptr, question));
  EXPECT_EQ(Errors().back(), kMsgValuesTextDamaged);
  EXPECT_EQ(GetCurrentUndoBuf()->Count(), records);
  const lgl_addr kept = ReadEntity(inst.addr).sym.symdata;
  EXPECT_EQ(lgl_addr_key(kept), lgl_addr_key(lgl_addr{4000, 64}));
}

// ---- lookups ---------------------------------------------------------------------------------

TEST_F(AttributeAssignTest, TableLinesSplitAndStayBounded) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitTableLine("a b,\"x,y\",,last", ','), (V{"a b", "x,y", "", "last"}));
  EXPECT_EQ(SplitTableLine(" pad ,\"say \"\"hi\"\"\",", ','), (V{" pad ", "say \"hi\"", ""}));
  EXPECT_EQ(SplitTableLine("a,b\tc", '\t'), (V{"a,b", "c"}));
  EXPECT_EQ(SplitTableLine("\"open", ','), (V{"open"}));
  EXPECT_EQ(SplitTableLine(std::string(10000, 'q'), ',').front().size(), kTableLineMax);

  EXPECT_EQ(TDBLinkInfo::CreateFromText("C:\\T.CSV|-3").Field, -3);
  EXPECT_TRUE(TDBLinkInfo::CreateFromText("C:\\T.CSV|-3").IsLookupField());
  EXPECT_TRUE(TDBLinkInfo::CreateFromText("T.CSV|2").IsFillField());
  EXPECT_FALSE(TDBLinkInfo::CreateFromText("T.CSV|x").IsValid());
  EXPECT_FALSE(TDBLinkInfo::CreateFromText("T.CSV").IsValid());
  EXPECT_EQ(TDBLinkInfo::CreateFromText("T.CSV|2").AsText(), "T.CSV|2");

  TStringListGrid grid;
  EXPECT_FALSE(grid.LoadFromFile(path("missing.csv"), 0));
  writeFile("t.csv", "h1,h2\r\n" + std::string(300, 'v') + ",x\r\nlast");
  ASSERT_TRUE(grid.LoadFromFile(path("t.csv"), 0));
  ASSERT_EQ(grid.Count(), 3);
  EXPECT_EQ(grid.Row(2), V{"last"});
  ASSERT_TRUE(grid.LoadFromFile(path("t.csv"), 1));
  EXPECT_EQ(grid.Count(), 1);
}

class LookupTest : public AttributeAssignTest {
 protected:
  void SetUp() override {
    AttributeAssignTest::SetUp();
    writeFile("db/doors.csv", "CODE,WIDTH,MAKER\nD1,900,ACME\nD2,1000\n");
    writeFile("db/rooms.csv", "R1,KITCHEN\n");
    doors = path("db/doors.csv");
    rooms = path("db/rooms.csv");
  }
  std::string doors, rooms;
};

TEST_F(LookupTest, LookupFillsOnlyItsOwnTablesFields) {
  DefineSymbol({{1, 0, "CODE", "", doors + "|-1"},
                {2, 0, "WIDTH", "w", doors + "|2"},
                {3, 0, "MAKER", "m", doors + "|3"},
                {4, 0, "ROOM", "r", rooms + "|2"}});
  EntRecord inst = Place(P(20, 20, 0));
  SetAttDefAssignRunner([&](TfAttDefAssign& d) {
    ++dialogRuns;
    // Without a header row setting the header line is offered too.
    EXPECT_EQ(d.Choices(1), (QStringList{"CODE", "D1", "D2"}));
    EXPECT_TRUE(d.Choices(2).isEmpty());
    d.SelectChoice(1, "D2");
    EXPECT_EQ(d.Value(2), "1000");
    EXPECT_EQ(d.Value(3), "m");  // the row has no third field
    d.SelectChoice(1, "D1");
    EXPECT_EQ(d.Value(3), "ACME");
    EXPECT_EQ(d.Value(4), "r");  // another table
    return true;
  });
  uint8_t question = 0;
  AssignSymbolAttributes(inst, sym, true, nullptr, question);
  EXPECT_EQ(dialogRuns, 1);
  EXPECT_EQ(ValuesText(inst), Entry(1, "D1") + Entry(2, "900") + Entry(3, "ACME"));
  EXPECT_TRUE(dialogs.empty());

  // The bulk refresh finds nothing to change, then follows an edited table.
  ModeRecord mode;
  mode_init(mode);
  int32_t instances = 0, updated = 0;
  RefreshAttribLookups(mode, instances, updated, false);
  EXPECT_EQ(instances, 1);
  EXPECT_EQ(updated, 0);
  writeFile("db/doors.csv", "D1,950," + std::string(300, 'z') + "\n");
  mode_init(mode);
  RefreshAttribLookups(mode, instances, updated, false);
  EXPECT_EQ(updated, 1);
  EXPECT_EQ(ValuesText(inst), Entry(1, "D1") + Entry(2, "950") + Entry(3, std::string(255, 'z')));
}

TEST_F(LookupTest, HeaderRowSettingSkipsTheFirstLine) {
  Write_Ini_Bool("Symbol Attributes", "Databases Have Header Row", true);
  DefineSymbol({{1, 0, "CODE", "", doors + "|-1"}});
  EntRecord inst = Place(P(20, 20, 0));
  SetAttDefAssignRunner([&](TfAttDefAssign& d) {
    EXPECT_EQ(d.Choices(1), (QStringList{"D1", "D2"}));
    return false;
  });
  uint8_t question = 0;
  AssignSymbolAttributes(inst, sym, true, nullptr, question);
}

// A table that moved to the database folder is found there; the question
// whether to update the stored links is asked once, and Yes rewrites only
// the links naming the moved table.
TEST_F(LookupTest, MovedTableIsFoundAndOnlyItsLinksRewritten) {
  const std::string gone = "C:\\OLD\\DOORS.CSV";
  SetPathFolder(path("db") + "\\", kDatabaseFolderEntry, true);
  DefineSymbol({{1, 0, "CODE", "", gone + "|-1"}, {2, 0, "WIDTH", "w", gone + "|2"},
                {3, 0, "ROOM", "r", rooms + "|-2"}});
  EntRecord first = Place(P(20, 20, 0));
  EntRecord second = Place(P(60, 20, 0));
  dialogAnswers = {platform::kMrYes};
  SetAttDefAssignRunner([&](TfAttDefAssign& d) {
    ++dialogRuns;
    d.SelectChoice(1, "D2");
    EXPECT_EQ(d.Value(2), "1000");
    return true;
  });
  uint8_t question = 0;
  AssignSymbolAttributes(first, sym, true, nullptr, question);
  AssignSymbolAttributes(second, sym, true, nullptr, question);
  EXPECT_EQ(dialogRuns, 2);
  ASSERT_EQ(dialogs.size(), 1u);  // asked once for the run
  EXPECT_EQ(Copy(dialogs[0].kind), platform::kMtConfirmation);
  std::vector<std::string> links;
  EntRecord e;
  for (lgl_addr a = sym.entfirst; !isnil(a) && ent_getin(e, &space, a, false); a = e.next) {
    AtrRecord r;
    if (e.kind == kEntAtrText && atr_findin(&space, e.atrfirst, kDbLinkAttrName, r)) links.push_back(AtrString(r));
  }
  const std::string found = WithoutCase(links[0]);
  EXPECT_NE(found.find("DOORS.CSV|-1"), std::string::npos);
  EXPECT_EQ(found.find("OLD"), std::string::npos);
  EXPECT_NE(WithoutCase(links[1]).find("DOORS.CSV|2"), std::string::npos);
  EXPECT_EQ(links[2], rooms + "|-2");
}

TEST_F(LookupTest, DeclinedSearchIsNotAskedAgain) {
  DefineSymbol({{1, 0, "CODE", "", "C:\\NOWHERE\\GONE.CSV|-1"}});
  EntRecord inst = Place(P(20, 20, 0));
  Answer({});
  dialogAnswers = {platform::kMrCancel};
  uint8_t question = 0;
  AssignSymbolAttributes(inst, sym, true, nullptr, question);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(Copy(dialogs[0].kind), platform::kMtWarning);
  AssignSymbolAttributes(inst, sym, true, nullptr, question);
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogRuns, 2);  // the definition is edited as plain text
  // A refresh over two instances asks once.
  Place(P(60, 20, 0));
  dialogs.clear();
  dialogAnswers = {platform::kMrCancel};
  ModeRecord mode;
  mode_init(mode);
  int32_t instances = 0, updated = 0;
  RefreshAttribLookups(mode, instances, updated, false);
  EXPECT_EQ(instances, 2);
  EXPECT_EQ(dialogs.size(), 1u);
}

}  // namespace
}  // namespace krvn
