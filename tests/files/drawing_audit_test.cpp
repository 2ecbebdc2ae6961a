// The drawing audit: its options as the INI file and the form keep them,
// the scans that ask before deleting and log what they did, the selection
// sets rebuilt only where they disagree with their members, the repair of a
// symbol read from its file, and the symbol question of an open.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_names.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "files/audit_form.h"
#include "files/drawing_audit.h"
#include "files/xref_walk.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class DrawingAuditTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    UseUndo();
    logFile = nativePath("audit.log");
    logs.audit = std::fopen(logFile.c_str(), "wb");
    SetActiveDrawingLogs(&logs);
    platform::SetMessageDialogHandler([this](const std::string& text, int, int) {
      questions.push_back(text);
      return answer;
    });
    DrawingAuditFlags() = AuditFlags{};
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    SetAuditFormRunner(nullptr);
    SetActiveDrawingLogs(nullptr);
    if (logs.audit) std::fclose(logs.audit);
    DrawingAuditFlags() = AuditFlags{};
    NoEntRepair = false;
    DrawingTest::TearDown();
  }
  std::string Log() {
    std::fflush(logs.audit);
    return readFile("audit.log");
  }

  EntRecord Circle(double x) {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = {x, 0, 0};
    e.circle.radius = 2;
    return e;
  }
  EntRecord Add(EntRecord e, lgl_addr on = {}) {
    AddEntity(e, isnil(on) ? layer.addr : on);
    return e;
  }
  // The stored radius of a circle made 0 (the kind's first block follows
  // the four header blocks): the reader keeps it, ent_valid refuses it.
  void Break(const EntRecord& circle) { Poke<double>(circle.addr, 4, 24, 0.0); }
  template <typename T>
  void Poke(lgl_addr entity, int block, size_t at, T v) {
    lgl_addr a = entity;
    for (int i = 0; i < block; ++i) std::memcpy(&a, Block(a), sizeof a);
    std::memcpy(Block(a) + at, &v, sizeof v);
  }
  mat4 StoredMatrix(lgl_addr a) {
    NoEntRepair = true;
    const EntRecord e = ReadEntity(a);
    NoEntRepair = false;
    return mat4{e.matrix};
  }

  // A symbol definition on its own layer, with the given entities.
  SymRec Define(const std::string& name, std::vector<EntRecord> entities) {
    if (isnil(symLayer)) symLayer = NewLayer().addr;
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec d;
    sym_mustget(d, a);
    SetSymName(d, name);
    for (EntRecord& e : entities) {
      lgl_addr first = d.entfirst, last = d.entlast, at;
      int32_t count = d.entcount;
      EXPECT_TRUE(WriteNewEntity(&space, e, StateRec.props, symLayer, at, count, nullptr, nullptr, false, last, first,
                                 true));
      d.entfirst = first;
      d.entlast = last;
      d.entcount = count;
      e.addr = at;
      defEntities.push_back(e);
    }
    sym_update(d);
    return d;
  }
  // Entities on the drawing's layers, read as stored.
  int Count() {
    int n = 0;
    for (const LyrRecord& l : Layers(&space))
      ForEachEntity(&space, l, [&](EntRecord&) {
        ++n;
        return true;
      });
    return n;
  }
  static int Count(const SymRec& d) {
    int n = 0;
    EntRecord e;
    for (lgl_addr a = d.entfirst; !isnil(a) && n < 100 && ent_get(e, a, false); a = e.next) ++n;
    return n;
  }
  EntRecord Instance(const SymRec& d) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(SymName(d));
    e.sym.symaddr = d.addr;
    return Add(e);
  }

  LyrRecord layer{};
  lgl_addr symLayer = NilAddr();
  std::vector<EntRecord> defEntities;
  DrawingLogs logs;
  std::string logFile;
  std::vector<std::string> questions;
  int answer = platform::kMrNo;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(DrawingAuditTest, OptionsKeepTheirDefaultsAndRoundTripThroughTheIniFile) {
  const AuditOptions d = ReadAuditOptions();
  EXPECT_TRUE(d.symCount && d.ssValid && d.matScan && d.validFloat && d.loadXrefs);
  EXPECT_FALSE(d.lyrAudit || d.ssRebuild || d.ent2DFlat || d.xrefDupAttrib);
  EXPECT_EQ(d.matExponent, 40);

  AuditOptions flipped;
  int n = 0;
  for (const AuditOptionKey* k = AuditOptionKeys(n); n-- > 0; ++k) flipped.*k->field = !(flipped.*k->field);
  flipped.matExponent = 99;
  WriteAuditOptions(flipped);
  const AuditOptions back = ReadAuditOptions();
  for (const AuditOptionKey* k = AuditOptionKeys(n); n-- > 0; ++k) EXPECT_EQ(back.*k->field, flipped.*k->field) << k->key;
  EXPECT_EQ(back.matExponent, 99);

  const std::pair<int32_t, int32_t> exponents[] = {{0, 40}, {1, 1}, {127, 127}, {128, 40}, {-3, 40}};
  for (const auto& [typed, kept] : exponents) EXPECT_EQ(AuditExponent(typed), kept) << typed;
}

TEST_F(DrawingAuditTest, TheMatrixScanMendsTinyAndHugeValuesAndLogsEachEntityOnce) {
  EntRecord arc;
  ent_init(arc, kEntArc3D);
  arc = Add(arc);
  EntRecord clean;
  ent_init(clean, kEntArc3D);
  clean = Add(clean);
  Poke<double>(arc.addr, 2, 8, 1e-120);   // row 0, column 0
  Poke<double>(arc.addr, 2, 16, 1e-120);  // row 0, column 1
  Poke<double>(arc.addr, 2, 48, 1e60);    // row 1, column 1: past the exponent 40
  ScanEntityMatrices();
  const mat4 m = StoredMatrix(arc.addr);
  EXPECT_EQ(m.m[0][0], 1.0);
  EXPECT_EQ(m.m[0][1], 0.0);
  EXPECT_EQ(m.m[1][1], 1.0);
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "\t\tScan For Invalid Matrix Results\r\n\r\n\tEntity Type\t\tLayer Name\r\n"));
  size_t lines = 0;
  for (size_t at = log.find(TrimBlanks(LyrFullName(layer))); at != std::string::npos;
       at = log.find(TrimBlanks(LyrFullName(layer)), at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u);
  EXPECT_TRUE(questions.empty());  // mended without asking: nothing is lost
}

TEST_F(DrawingAuditTest, InvalidEntitiesGoOnlyAfterYesAlsoOnLockedLayersAndAreListed) {
  LyrRecord locked = NewLayer();
  Add(Circle(0));
  const EntRecord bad = Add(Circle(5), locked.addr);
  Break(bad);
  lyr_lock(locked.addr, true);

  answer = platform::kMrNo;
  EXPECT_EQ(ScanDrawingEntities(), 0);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "1 invalid entities found, would you like to delete them?");
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Log(), "");

  answer = platform::kMrYes;
  ScanDrawingEntities();
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(lyr_islocked(locked.addr));  // locked again afterwards
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "\t\tScan For Invalid Geometry Results\r\n"));
  EXPECT_TRUE(Has(log, TrimBlanks(LyrFullName(locked))));
}

TEST_F(DrawingAuditTest, TheSymbolScanTrimsDefinitionsAndDeletesOnesLeftEmpty) {
  const SymRec mixed = Define("MIXED", {Circle(0), Circle(3)});
  const SymRec broken = Define("BROKEN", {Circle(0)});
  Break(defEntities[1]);
  Break(defEntities[2]);
  answer = platform::kMrYes;
  ScanSymbolEntities();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "2 invalid entities found in 2 Symbol Definitions, would you like to delete them?");
  SymRec r;
  ASSERT_TRUE(FindSymbolByName(&space, "MIXED", r));
  EXPECT_EQ(Count(r), 1);
  EXPECT_EQ(Copy(r.entcount), 1);
  EXPECT_FALSE(FindSymbolByName(&space, "BROKEN", r));
  EXPECT_TRUE(Has(Log(), "  Attention! Symbol BROKEN has been deleted as it contained no valid entities!"));
  (void)mixed;
  (void)broken;
}

TEST_F(DrawingAuditTest, OnlyAnAuditAskedForRepairsAndTheOpenFormSkipsTheAdvancedOnes) {
  AtrRecord v;
  atr_init(v, kAtrLongString);
  SetAtrName(v, "21.03.08");
  SetAtrString(v, "2026-12-15 10:00");
  ASSERT_TRUE(atr_add2sys(v));
  EntRecord arc;
  ent_init(arc, kEntArc3D);
  arc = Add(arc);
  Poke<double>(arc.addr, 2, 16, 1e-120);
  // Only the matrix scan reads the entities here: any other read mends a
  // damaged matrix on its own.
  AuditOptions o;
  o.entInvalid = o.symEntInvalid = o.plineDupeVert = o.extraordinary = false;
  WriteAuditOptions(o);

  // Not asked for: nothing is logged, nothing mended.
  RunDrawingAudit(0xFFFF, "NONE");
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(StoredMatrix(arc.addr).m[0][1], 1e-120);

  // The audit form of Open: the version history, no matrix scan.
  DrawingAuditFlags().request = true;
  RunDrawingAudit(0xFFFF, "NONE");
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "\t\t\tVersion History for:\r\n"));
  EXPECT_TRUE(Has(log, "\t21.03.08.00\t\t2026-12-15 10:00\r\n"));
  EXPECT_FALSE(Has(log, "Scan For Invalid Matrix Results"));
  EXPECT_EQ(StoredMatrix(arc.addr).m[0][1], 1e-120);
  EXPECT_FALSE(DrawingAuditFlags().request);

  // Ctrl and Alt where allowed: the advanced scan runs.
  Write_Ini_Bool("Debug", "Allow Drawing Audit", true);
  DrawingAuditFlags().modifierKey = true;
  RunDrawingAudit(0xFFFF, "NONE");
  EXPECT_EQ(StoredMatrix(arc.addr).m[0][1], 0.0);
  EXPECT_TRUE(Has(Log(), "Scan For Invalid Matrix Results"));
  EXPECT_FALSE(DrawingAuditFlags().modifierKey);
}

TEST_F(DrawingAuditTest, SelectionSetsAreRebuiltOnlyWhereTheyDisagreeWithTheirMembers) {
  EntRecord a = Add(Circle(0)), b = Add(Circle(3)), c = Add(Circle(6));
  ASSERT_TRUE(ssAdd(0, a) && ssAdd(0, b) && ssAdd(1, a));
  // c carries the bit of set 0 but is missing from its chain.
  Poke<int32_t>(c.addr, 0, 28, ReadEntity(c.addr).ssbits | 1);
  struct Case {
    const char* mode;
    int32_t set0;
  } cases[] = {{"NONE", 2}, {"check", 3}};
  for (const Case& k : cases) {
    RebuildSelectionSets(0xFFFF, k.mode);
    EXPECT_EQ(ssLength(0), k.set0) << k.mode;
    EXPECT_EQ(ssLength(1), 1) << k.mode;
  }
  // A full rebuild of a consistent set keeps its members once each.
  RebuildSelectionSets(0xFFFF, "FULL");
  EXPECT_EQ(ssLength(0), 3);
  EXPECT_TRUE(ssMember(1, ReadEntity(a.addr)));
}

TEST_F(DrawingAuditTest, ARepairedSymbolFileIsLoggedOnceAndAnEmptiedOneIsKeptInTheRecoveryFolder) {
  ASSERT_EQ(platform::MakeFolder(path("Recovery")), 0);
  SetPathFolder(path("Recovery"), PATH_RECOVERY, true);
  writeFile("DOOR.ksf", "door");
  writeFile("GONE.ksf", "gone");
  SymRec door = Define("DOOR", {Circle(0), Circle(3), Circle(6)});
  SymRec gone = Define("GONE", {Circle(0)});
  Break(defEntities[0]);
  Break(defEntities[2]);
  Break(defEntities[3]);
  EXPECT_TRUE(RepairSymbolDefinition(door, path("DOOR.ksf")));
  const std::string log = readFile("DOOR.log");
  EXPECT_EQ(log.find("Scan For Invalid Geometry Within Symbol Definition Results For"),
            log.rfind("Scan For Invalid Geometry Within Symbol Definition Results For"));
  std::string name;
  entname(name, 12, defEntities[0], false, 0);
  name.resize(12, ' ');
  const std::string row = "\t\t" + name + "\r\n";
  size_t rows = 0;
  for (size_t at = log.find(row); at != std::string::npos; at = log.find(row, at + 1)) ++rows;
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(Count(door), 1);

  EXPECT_TRUE(RepairSymbolDefinition(gone, path("GONE.ksf")));
  SymRec r;
  EXPECT_FALSE(FindSymbolByName(&space, "GONE", r));
  EXPECT_FALSE(platform::FileExists(path("GONE.ksf")));
  EXPECT_EQ(readFile("Recovery/GONE.ksf"), "gone");
  EXPECT_TRUE(platform::FileExists(path("DOOR.ksf")));
}

TEST_F(DrawingAuditTest, TheSymbolQuestionKeepsAndPurgesOrDropsEveryInstance) {
  Write_Ini_Bool("Debug", "Allow Drawing Audit", true);
  SetAuditFormRunner([](AuditOptions&, bool advanced) { return advanced; });
  const SymRec used = Define("USED", {Circle(0)});
  Define("SPARE", {Circle(0)});
  Instance(used);
  Instance(used);

  // Keep, then purge the unused one.
  DrawingAuditFlags().modifierKey = true;
  std::vector<int> answers = {platform::kMrYes, platform::kMrYes};
  platform::SetMessageDialogHandler([&](const std::string& text, int, int) {
    questions.push_back(text);
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  DrawingAuditQuestion();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_TRUE(Has(questions[0], "There are 2 Symbol definitions in the drawing header.\r1 out of 2 of these Symbols"));
  EXPECT_TRUE(Has(questions[0], "There are a total of 2 Symbol instances in the drawing."));
  SymRec r;
  EXPECT_FALSE(FindSymbolByName(&space, "SPARE", r));
  EXPECT_EQ(SymAnchorOf(&space).count, 1);
  EXPECT_TRUE(DrawingAuditFlags().confirmed);
  EXPECT_TRUE(DrawingAuditFlags().modifierKey);  // the repairs of the run follow

  // Discard: every instance goes and the symbol scan is skipped.
  DrawingAuditFlags() = AuditFlags{};
  DrawingAuditFlags().modifierKey = true;
  answers = {platform::kMrNo};
  DrawingAuditQuestion();
  EXPECT_TRUE(DrawingAuditFlags().symbolsDropped);
  EXPECT_EQ(SymAnchorOf(&space).count, 0);
  EXPECT_EQ(Count(), 0);

  // The audit form of Open shows no advanced page and asks no symbol question.
  DrawingAuditFlags() = AuditFlags{};
  DrawingAuditFlags().request = true;
  questions.clear();
  DrawingAuditQuestion();
  EXPECT_FALSE(DrawingAuditFlags().confirmed);
  EXPECT_FALSE(DrawingAuditFlags().request);  // cancelled: no audit follows
  EXPECT_TRUE(questions.empty());
}

TEST_F(DrawingAuditTest, TheFormShowsItsPagesAndEnablingAndRestoresItsDefaults) {
  EnsureApplication();
  AuditOptions o;
  o.ssRebuild = false;
  o.lyrAudit = true;
  o.symCount = false;
  TAuditForm openForm(o, false);
  EXPECT_FALSE(openForm.findChild<QTabWidget*>("PageControl1")->isTabVisible(1));
  TAuditForm form(o, true);
  EXPECT_TRUE(form.findChild<QTabWidget*>("PageControl1")->isTabVisible(1));
  auto* valid = form.findChild<QCheckBox*>("CBSSValid");
  EXPECT_FALSE(valid->isEnabled());
  form.findChild<QCheckBox*>("CBSSRebuild")->setChecked(true);
  EXPECT_TRUE(valid->isEnabled());
  EXPECT_TRUE(form.findChild<QCheckBox*>("CBLyrTableFwd")->isEnabled());
  form.findChild<QPushButton*>("BtnDefaults")->click();
  EXPECT_FALSE(form.findChild<QCheckBox*>("CBLyrTableFwd")->isEnabled());
  EXPECT_FALSE(valid->isEnabled());
  EXPECT_TRUE(form.Options().symCount);
  // Flattening enables its two sub-options.
  auto* flat = form.findChild<QCheckBox*>("CBEnt2DFlat");
  auto* symbols = form.findChild<QCheckBox*>("CBSymbol2DFlat");
  flat->setChecked(false);
  EXPECT_FALSE(symbols->isEnabled());
  flat->setChecked(true);
  EXPECT_TRUE(symbols->isEnabled());
  EXPECT_TRUE(form.findChild<QCheckBox*>("CB3DLine2Line")->isEnabled());
  // The exponent: a number of 1 to 127 stays, anything else shows 40.
  auto* exponent = form.findChild<QLineEdit*>("EMatExp");
  for (const auto& [typed, shown] : std::vector<std::pair<QString, QString>>{
           {"12", "12"}, {"127", "127"}, {"128", "40"}, {"0", "40"}, {"x1", "40"}, {"", "40"}}) {
    exponent->setText(typed);
    form.EMatExpChange();
    EXPECT_EQ(exponent->text(), shown) << typed.toStdString();
  }
  exponent->setText("12");
  form.findChild<QPushButton*>("BtnOK")->click();
  EXPECT_TRUE(form.okFlag);
  EXPECT_EQ(form.Options().matExponent, 12);
}

}  // namespace
}  // namespace krvn::test
