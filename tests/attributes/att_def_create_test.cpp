// The attribute definition dialog and the link it saves: what the dialog
// gives back for each choice of mode and link, how the link's attribute is
// written, kept or removed, the refusal of an empty tag, typed characters
// under the all-caps switch, and the string list tree of the symbol reports.

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <memory>
#include <string>
#include <vector>

#include "controls/att_def_create_dialog.h"
#include "controls/db_link.h"
#include "attributes/assign/string_list_tree.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "platform/dialogs.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class AttDefCreateTest : public DrawingTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    UseUndo();
    platform::SetMessageDialogHandler([this](const std::string& text, int, int) {
      shown.push_back(text);
      return platform::kMrOk;
    });
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    SetBrowseDatabaseHandler(nullptr);
    DrawingTest::TearDown();
  }

  // An attribute definition on the layer, with a link value when given.
  lgl_addr Definition(const std::string& link = {}) {
    EntRecord e;
    EntInitDefault(e, kEntAtrText, 0);
    e.atext.size = 1;
    AddEntity(e, layer.addr);
    if (!link.empty()) {
      AtrRecord a;
      atr_init(a, kAtrLongString);
      SetAtrName(a, kDbLinkAttrName);
      SetAtrString(a, link);
      EXPECT_TRUE(atr_add2ent(a, e));
    }
    return e.addr;
  }
  // The link values the entity carries, in chain order.
  std::vector<std::string> Links(lgl_addr at) {
    std::vector<std::string> out;
    const EntRecord e = ReadEntity(at);
    lgl_addr a{e.atrfirst};
    AtrRecord r;
    for (int n = 0; !isnil(a) && n < 20 && atr_get(r, a); ++n, a = r.next)
      if (AtrName(r) == kDbLinkAttrName) out.push_back(AtrString(r));
    return out;
  }

  LyrRecord layer;
  std::vector<std::string> shown;
};

TEST_F(AttDefCreateTest, SaveToEntUpdatesAddsOrRemovesTheLinkAttribute) {
  struct Case {
    const char* had;   // stored value, "" for none
    const char* link;  // link text given, "" for an empty link
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"DOORS.CSV|-1", "ROOMS.CSV|2", {"ROOMS.CSV|2"}},
      {"", "ROOMS.CSV|-3", {"ROOMS.CSV|-3"}},
      {"DOORS.CSV|-1", "", {}},
      {"", "", {}},
      // A value without a bar or with a field that is no number is no link:
      // saving it removes the attribute.
      {"DOORS.CSV|-1", "DOORS.CSV|x", {}},
      {"DOORS.CSV|-1", "DOORS.CSV", {}},
  };
  for (const Case& c : cases) {
    const lgl_addr at = Definition(c.had);
    EntRecord e = ReadEntity(at);
    const TDBLinkInfo link = TDBLinkInfo::CreateFromText(c.link);
    EXPECT_TRUE(link.SaveToEnt(e)) << c.had << " / " << c.link;
    EXPECT_EQ(Links(at), c.after) << c.had << " / " << c.link;
  }
}

TEST_F(AttDefCreateTest, ALinkTooLongForTheAttributeIsRefusedAndTheOldOneKept) {
  const lgl_addr at = Definition("DOORS.CSV|-1");
  EntRecord e = ReadEntity(at);
  TDBLinkInfo link;
  link.FileName = std::string(260, 'A') + ".CSV";
  link.Field = -12;
  EXPECT_FALSE(link.SaveToEnt(e));
  EXPECT_EQ(Links(at), (std::vector<std::string>{"DOORS.CSV|-1"}));
}

TEST_F(AttDefCreateTest, AConstantDefinitionComesBackWithoutPromptAndOtherFlagBitsStay) {
  TFNewAttDef form;
  TDBLinkInfo link;
  // Bits 2 and 4 are not the dialog's.
  form.Prepare(true, "TAG", "Prompt?", "1", link, kAttFlagConstant | 4 | 16);
  form.show();
  EXPECT_TRUE(form.RBConstant->isChecked());
  EXPECT_FALSE(form.LEPrompt->isEnabled());
  EXPECT_FALSE(form.ChkAddMore->isEnabled()) << "editing: no further definitions";
  form.ChkInvisible->setChecked(true);
  form.BtnOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  std::string tag, prompt, value;
  int32_t flags = 0;
  form.TakeResult(tag, prompt, value, link, flags);
  EXPECT_EQ(tag, "TAG");
  EXPECT_EQ(prompt, "") << "a constant has no prompt";
  EXPECT_EQ(value, "1");
  EXPECT_EQ(flags, kAttFlagHidden | kAttFlagConstant | 4 | 16);
  EXPECT_FALSE(link.IsValid());
}

TEST_F(AttDefCreateTest, ALinkedDefinitionShowsItsTableFieldsAndComesBackVariableWithoutValue) {
  writeFile("db/doors.csv", "CODE,WIDTH,MAKER\nD1,900,ACME\n");
  const std::string doors = path("db/doors.csv");
  TFNewAttDef form;
  TDBLinkInfo link = TDBLinkInfo::CreateFromText(doors + "|-2");
  form.Prepare(false, "WIDTH", "Width?", "800", link, kAttFlagPreset);
  form.show();
  EXPECT_TRUE(form.DBLookupMasterFieldRadio->isChecked());
  ASSERT_EQ(form.DBFieldNames->count(), 3);
  EXPECT_EQ(form.DBFieldNames->itemText(1).toStdString(), "2. WIDTH");
  EXPECT_EQ(form.DBFieldNames->currentIndex(), 1);
  EXPECT_FALSE(form.LEvalue->isEnabled());
  EXPECT_FALSE(form.RBPreset->isEnabled());
  EXPECT_TRUE(form.RBVariable->isChecked());

  // The third column, filled from the picked row.
  form.DBLookupFillFieldRadio->setChecked(true);
  form.DBFieldNames->setCurrentIndex(2);
  form.BtnOk->click();
  std::string tag, prompt, value;
  int32_t flags = kAttFlagPreset;
  form.TakeResult(tag, prompt, value, link, flags);
  EXPECT_EQ(value, "");
  EXPECT_EQ(flags, 0) << "a linked definition is variable";
  EXPECT_EQ(link.FileName, doors);
  EXPECT_EQ(link.Field, 3);
}

TEST_F(AttDefCreateTest, ALinkRadioWithoutAFieldSavesNoLinkAndRemovesTheOldOne) {
  const lgl_addr at = Definition("GONE.CSV|-1");
  EntRecord e = ReadEntity(at);
  TDBLinkInfo link = TDBLinkInfo::CreateFromEntity(e);
  ASSERT_TRUE(link.IsLookupField());
  TFNewAttDef form;
  form.Prepare(true, "T", "P", "", link, 0);
  form.show();
  // The table is missing: no field can be selected.
  EXPECT_EQ(form.DBFieldNames->count(), 0);
  form.BtnOk->click();
  std::string tag, prompt, value;
  int32_t flags = 0;
  form.TakeResult(tag, prompt, value, link, flags);
  EXPECT_FALSE(link.IsValid());
  EXPECT_TRUE(link.SaveToEnt(e));
  EXPECT_TRUE(Links(at).empty());
}

TEST_F(AttDefCreateTest, WithoutLookupsTheLinkGroupIsHiddenAndEditingRemovesTheLink) {
  Write_Ini_Bool("Debug", "AttributeLookups", false);
  const lgl_addr at = Definition("DOORS.CSV|-1");
  EntRecord e = ReadEntity(at);
  TDBLinkInfo link = TDBLinkInfo::CreateFromEntity(e);
  {
    TFNewAttDef form;
    form.Prepare(true, "T", "P", "", link, 0);
    form.show();
    EXPECT_FALSE(form.DatabaseLinkGroup->isVisible());
    EXPECT_TRUE(form.NoDBLinkRadio->isChecked());
    form.BtnOk->click();
    std::string tag, prompt, value;
    int32_t flags = 0;
    form.TakeResult(tag, prompt, value, link, flags);
  }
  Write_Ini_Bool("Debug", "AttributeLookups", true);
  EXPECT_TRUE(link.SaveToEnt(e));
  EXPECT_TRUE(Links(at).empty());
}

TEST_F(AttDefCreateTest, AnEmptyTagIsRefusedAndTheDialogStaysOpen) {
  TFNewAttDef form;
  form.Prepare(false, "   ", "", "", TDBLinkInfo(), 0);
  form.show();
  EXPECT_TRUE(form.ChkAddMore->isEnabled());
  form.BtnOk->click();
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find('\n'), std::string::npos) << "two messages on two lines";
  form.LETag->setText("A");
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(AttDefCreateTest, TypedCharactersFollowTheAllCapsSwitch) {
  TFNewAttDef form;
  form.Prepare(false, "", "", "", TDBLinkInfo(), 0);
  form.show();
  form.LETag->setFocus();
  SetSvCapitalLetters(true);
  QTest::keyClicks(form.LETag, "ab1");
  EXPECT_EQ(form.LETag->text().toStdString(), "AB1");
  // With the caps-lock setting capitals are typed as small letters.
  const bool capsLock = Prefs.CapsLock;
  Prefs.CapsLock = true;
  QTest::keyClicks(form.LEPrompt, "aB");
  Prefs.CapsLock = capsLock;
  EXPECT_EQ(form.LEPrompt->text().toStdString(), "Ab");
  SetSvCapitalLetters(false);
  QTest::keyClicks(form.LEvalue, "xY");
  EXPECT_EQ(form.LEvalue->text().toStdString(), "xY");
}

TEST(StringListTreeTest, ItemsOwnTheirSubListsAndAnIndexBeyondTheListHasNone) {
  TStringListTree tree;
  auto sub = std::make_unique<TStringListTree::SubList>(TStringListTree::SubList{"TAG", "VALUE"});
  EXPECT_EQ(tree.AddObject("DOOR", std::move(sub)), 0);
  EXPECT_EQ(tree.Add("WINDOW"), 1);
  ASSERT_NE(tree.ReadSubList(0), nullptr);
  EXPECT_EQ(*tree.ReadSubList(0), (TStringListTree::SubList{"TAG", "VALUE"}));
  EXPECT_EQ(tree.ReadSubList(1), nullptr);
  EXPECT_EQ(tree.ReadSubList(2), nullptr);
  EXPECT_EQ(tree.ReadSubList(-1), nullptr);
  EXPECT_EQ(tree.Strings(1), "WINDOW");
  EXPECT_EQ(tree.IndexOf("WINDOW"), 1);
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
}

}  // namespace
}  // namespace krvn::test
