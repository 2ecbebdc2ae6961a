#include "attributes/symfields/symbol_fields.h"

#include <QtTest/QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "attributes/symfields/sym_edit_field_dialog.h"
#include "commands/state_machine.h"
#include "commands/symbol_place.h"
#include "commands/symbol_insert_state.h"
#include "database/address_space.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"
#include "platform/dialogs.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "support/real_window.h"

namespace krvn {
namespace {

using test::P;

// An attribute of the symbol's chain as name, type and value text.
struct Atr {
  std::string name;
  int32_t type;
  std::string value;
  bool operator==(const Atr& o) const { return name == o.name && type == o.type && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const Atr& a) {
  return os << "{" << a.name << "," << a.type << "," << a.value << "}";
}

class SymbolFieldsTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    test::EnsureApplication();
    SetSavevarSymScaleX(1.0);
    SetSavevarSymScaleY(1.0);
    SetSavevarSymScaleZ(1.0);
    SetSavevarSymLineTypeScale(1.0);
    MessageTexts({{1182, "*ITEM"}, {4295, "FIELD"}, {3401, "Integer"}, {3402, "Real"}, {3403, "Text"}});
  }
  void TearDown() override {
    SetSymEditFieldRunner(nullptr);
    CommandTest::TearDown();
  }
  SymRec Define(const std::string& name) {
    SymRec s;
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    sym_mustget(s, a);
    SetSymName(s, name);
    s.extmin = P(0, 0, 0);
    s.extmax = P(4, 2, 0);
    sym_update(s);
    EntRecord line;
    ent_init(line, kEntLine);
    line.line.p1 = P(0, 0, 0);
    line.line.p2 = P(4, 2, 0);
    lgl_addr first = s.entfirst, last = s.entlast, at;
    int32_t count = 0;
    EXPECT_TRUE(WriteNewEntity(&space, line, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last,
                               first, true));
    s.entfirst = first;
    s.entlast = last;
    sym_update(s);
    return s;
  }
  void AddAtr(SymRec& s, const std::string& name, int32_t type, const std::string& value) {
    AtrRecord a;
    atr_init(a, type);
    SetAtrName(a, name);
    if (type == 0) a.value.intVal = std::stoi(value);
    else if (type == 1) a.value.realVal = std::stod(value);
    else SetAtrString(a, value);
    ASSERT_TRUE(atr_link2sym(a, s));
    sym_update(s);
  }
  std::vector<Atr> Chain(const SymRec& s) {
    SymRec fresh;
    EXPECT_TRUE(sym_get(fresh, s.addr));
    std::vector<Atr> out;
    AtrRecord a;
    for (lgl_addr at = fresh.atrfirst; !isnil(at) && ReadAttribRecord(a, &space, at); at = a.next) {
      std::string v;
      atr_2str(a, v, 255);
      out.push_back({AtrName(a), a.atrtype, v});
    }
    return out;
  }
  // Runs the editor on the symbol; the script acts on the window, then OK.
  bool Edit(SymRec& s, std::function<void(TFSymEditField&)> script, bool ok = true) {
    SetSymEditFieldRunner([script, ok](TFSymEditField& d) {
      script(d);
      return ok;
    });
    return EditSymbolFields(s);
  }
};

TEST_F(SymbolFieldsTest, SymbolWithoutAttributesGetsTheItemKeyAndItsDescription) {
  SymRec s = Define("CHAIR");
  SymFields shown;
  ASSERT_TRUE(Edit(s, [&](TFSymEditField& d) { shown = d.Fields(); }));
  EXPECT_EQ(Copy(shown.key), "ITEM");
  EXPECT_EQ(Copy(shown.description), "");
  EXPECT_TRUE(shown.rows.empty());
  const std::vector<Atr> chain = Chain(s);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(Copy(chain[0].name), "ITEM");
  EXPECT_EQ(Copy(chain[0].type), 2);
}

// Confirming keeps attributes of other types; Cancel writes nothing; the
// write-back is one undo step.
TEST_F(SymbolFieldsTest, ConfirmKeepsOtherTypesAndUndoesAsOneStep) {
  SymRec s = Define("DESK");
  AddAtr(s, "ART", 2, "Desk 120");
  AddAtr(s, "LEGS", 0, "4");
  AddAtr(s, "WIDTH", 1, "1.25");
  AddAtr(s, "MEMO", 8, "long structured note");
  AddAtr(s, "legs", 2, "duplicate name");
  const std::vector<Atr> before = Chain(s);
  SymFields shown;
  EXPECT_FALSE(Edit(s, [&](TFSymEditField& d) { shown = d.Fields(); }, false));
  EXPECT_EQ(Chain(s), before);
  EXPECT_EQ(Copy(shown.key), "ART");
  ASSERT_EQ(shown.rows.size(), 2u);  // the type-8 and the duplicate are not rows
  EXPECT_EQ(Copy(shown.rows[0].value), "4");
  EXPECT_EQ(Copy(shown.rows[1].value), "1.25");

  UndoSetStopPoint(GetCurrentUndoBuf());
  ASSERT_TRUE(Edit(s, [](TFSymEditField& d) { d.ESymDesc->setText("Desk 140"); }));
  UndoSetStopPoint(GetCurrentUndoBuf());
  const std::vector<Atr> after = Chain(s);
  EXPECT_NE(std::find(after.begin(), after.end(), Atr{"MEMO", 8, "long structured note"}), after.end());
  EXPECT_NE(std::find(after.begin(), after.end(), Atr{"ART", 2, "Desk 140"}), after.end());
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const Atr& a) { return a.type != 8; }), 3);
  GetCurrentUndoBuf()->UndoStep();
  EXPECT_EQ(Chain(s), before);
}

TEST_F(SymbolFieldsTest, RowsAreAddedRenamedRetypedAndValuesChecked) {
  SymRec s = Define("LAMP");
  AddAtr(s, "ART", 2, "Lamp");
  AddAtr(s, "FIELD001", 2, "x");
  ASSERT_TRUE(Edit(s, [](TFSymEditField& d) {
    d.NewRow();
    ASSERT_EQ(d.LVEFields->topLevelItemCount(), 2);
    EXPECT_EQ(d.LVEFields->topLevelItem(1)->text(0), "FIELD002");
    // A name that another row or the key has is refused.
    d.BeginEdit(1, 0);
    d.EBox->setText("art");
    EXPECT_FALSE(d.CommitEdit());
    d.EBox->setText("WATTS");
    EXPECT_TRUE(d.CommitEdit());
    // Text to integer: the value becomes 0.
    d.BeginEdit(1, 1);
    d.ChooseType(0);
    EXPECT_EQ(d.LVEFields->topLevelItem(1)->text(2), "0");
    // A minus sign and digits go in; letters are swallowed.
    d.BeginEdit(1, 2);
    d.EBox->clear();
    QTest::keyClicks(d.EBox, "-6x0");
    EXPECT_EQ(d.EBox->text(), "-60");
    QTest::keyClick(d.EBox, Qt::Key_Return);
    EXPECT_TRUE(d.EBox->isHidden());
    EXPECT_EQ(d.LVEFields->topLevelItem(1)->text(2), "-60");
    // A pasted value that does not convert is stored as 0.
    d.BeginEdit(1, 2);
    d.EBox->setText("12a");
    d.CommitEdit();
    EXPECT_EQ(d.LVEFields->topLevelItem(1)->text(2), "0");
    d.BeginEdit(1, 2);
    d.EBox->setText("-7");
    d.CommitEdit();
  }));
  const std::vector<Atr> chain = Chain(s);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[2], (Atr{"WATTS", 0, "-7"}));
  EXPECT_TRUE(FieldValueAccepts(1, "-1.5"));
  EXPECT_FALSE(FieldValueAccepts(1, "1-5"));
  EXPECT_FALSE(FieldValueAccepts(0, "1234567"));
  EXPECT_EQ(FieldValueStored(1, "-2,5"), "-2,5");
  EXPECT_EQ(FieldValueStored(1, "abc"), "0");
}

TEST_F(SymbolFieldsTest, PurgeDeletesOnlyUnusedSymbolsAndAsksFirst) {
  SymRec used = Define("USED");
  Define("SPARE1");
  Define("SPARE2");
  lgl_addr added = NilAddr();
  ASSERT_TRUE(AddSymbolInstance(used, false, false, 0, P(0, 0, 0), P(10, 10, 0), 0, added, false, false, false));
  auto names = [] {
    std::vector<std::string> out;
    SymNameList(out);
    return out;
  };
  // Declining the history warning deletes nothing.
  EXPECT_EQ(PurgeSymbols(true), 0);
  EXPECT_EQ(names().size(), 3u);
  dialogAnswers = {platform::kMrYes};
  EXPECT_EQ(PurgeSymbols(true), 2);
  EXPECT_EQ(names(), std::vector<std::string>{"USED"});
  EXPECT_EQ(PurgeSymbols(false), 0);
}

TEST_F(SymbolFieldsTest, Menu421NamesThePickedSymbol) {
  SymRec s = Define("SOFA");
  lgl_addr added = NilAddr();
  ASSERT_TRUE(AddSymbolInstance(s, false, false, 0, P(0, 0, 0), P(10, 10, 0), 0, added, false, false, false));
  mstate_result(kMenuSymName);
  Pick(12, 11);
  EXPECT_NE(sink.line(platform::Panel::Error).find("SOFA"), std::string::npos);
  EXPECT_EQ(Menu(), 3);  // asks again
  Exit();
  Exit();
  EXPECT_NE(Menu(), kMenuSymName);
}

// Menu 417 writes the confirmed fields back to the symbol's file; a
// cancelled editor leaves the file alone.
TEST_F(SymbolFieldsTest, Menu417WritesConfirmedFieldsBackToTheSymbolsFile) {
  writeFile("Lib/keep.txt", "");
  SetPathFolder(programDir() + "Lib\\", PATH_SYMBOL, true);
  SymRec s = Define("TABLE");
  ASSERT_EQ(SaveSymbolFile(s, path("Lib/TABLE.ksf"), false), kSymFileOk);
  const std::string stored = readFile("Lib/TABLE.ksf");
  lgl_addr added = NilAddr();
  ASSERT_TRUE(AddSymbolInstance(s, false, false, 0, P(0, 0, 0), P(10, 10, 0), 0, added, false, false, false));

  SetSymEditFieldRunner([](TFSymEditField&) { return false; });
  mstate_result(kMenuSymFields);
  Pick(12, 11);
  EXPECT_EQ(readFile("Lib/TABLE.ksf"), stored) << "cancelled";

  SetSymEditFieldRunner([](TFSymEditField& d) {
    d.ESymDesc->setText("Table 80");
    return true;
  });
  Pick(12, 11);
  EXPECT_NE(readFile("Lib/TABLE.ksf"), stored) << "written back";
  SymRec loaded;
  bool close = false;
  EXPECT_TRUE(LoadSymbolFile(path("Lib/TABLE.ksf"), loaded, close, 0));
  if (close) SymFileSpaceClose(false);
  Exit();
}

// Menu 417 while the symbol browser drives the commands: its current
// symbol is edited at once (loaded from its file when the drawing lacks it)
// and written back, and the command ends; a symbol whose file is missing
// reports so and leaves the pick waiting. A symbol the drawing made itself
// gets a new file in the symbol folder.
class BrowserSymbol : public SymbolPickSources {
 public:
  bool PreviewContext() override { return true; }
  std::string CurSymbolName() override { return name; }
  std::string name;
};

TEST_F(SymbolFieldsTest, Menu417EditsTheBrowsersSymbolAndGivesANewSymbolAFile) {
  writeFile("Lib/keep.txt", "");
  SetPathFolder(programDir() + "Lib\\", PATH_SYMBOL, true);
  SymRec chair = Define("CHAIR");
  ASSERT_EQ(SaveSymbolFile(chair, path("Lib/CHAIR.ksf"), false), kSymFileOk);
  sym_delete(chair);
  Define("TABLE");
  std::vector<std::string> edited;
  SetSymEditFieldRunner([&edited](TFSymEditField& d) {
    edited.push_back(d.windowTitle().toStdString());
    d.ESymDesc->setText("Described");
    return true;
  });
  BrowserSymbol browser;
  SetSymbolPickSources(&browser);
  struct Case {
    std::string symbol;
    bool editorRuns;
  };
  for (const Case& c : {Case{"TABLE", true}, Case{"CHAIR", true}, Case{"LAMP", false}}) {
    SCOPED_TRACE(c.symbol);
    browser.name = c.symbol;
    edited.clear();
    mstate_result(kMenuSymFields);
    if (c.editorRuns) {
      ASSERT_EQ(edited.size(), 1u);
      EXPECT_NE(edited[0].find(c.symbol), std::string::npos);
      EXPECT_FALSE(readFile("Lib/" + c.symbol + ".ksf").empty()) << "written to its file";
      SymRec back;
      ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), c.symbol, back));
      EXPECT_EQ(Chain(back).front().value, "Described");
      EXPECT_NE(Menu(), kMenuSymFields) << "a preselected symbol ends the command";
    } else {
      EXPECT_TRUE(edited.empty());
      ASSERT_FALSE(Errors().empty());
      EXPECT_EQ(Errors().back(), kMsgSymbolNotLoaded);
      EXPECT_EQ(Menu(), 3) << "the pick waits";
      Exit();
    }
  }
  SetSymbolPickSources(nullptr);
}

}  // namespace
}  // namespace krvn
