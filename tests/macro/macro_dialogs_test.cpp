// A macro's own dialog built through the dialog opcodes, its events in the
// mailbox, and its message boxes; real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <string>
#include <vector>

#include "controls/file_name_input.h"
#include "macro/machine/macro_dialogs.h"
#include "macro/macro_test.h"
#include "platform/dialogs.h"
#include "controls/form_dpi_scaling.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr int kOpShowMsg = 245;
constexpr int kOpMsgDlg = 246;
constexpr int kOpItem = 249;
constexpr int kOpGet = 250;
constexpr int kOpShow = 252;
constexpr int kOpCreate = 253;
constexpr int kOpFree = 254;
constexpr int kOpPoll = 255;

// Texts of the image.
constexpr int32_t kEmpty = 0x900;
constexpr int32_t kCaption = 0x910;
constexpr int32_t kOkText = 0x930;
constexpr int32_t kOkOption = 0x940;
constexpr int32_t kCheckOption = 0x960;
constexpr int32_t kValue = 0x980;
// Results and the mailbox.
constexpr int32_t kForm = 0x800;
constexpr int32_t kButton = 0x802;
constexpr int32_t kCheck = 0x804;
constexpr int32_t kShown = 0x806;
constexpr int32_t kGot = 0x808;
constexpr int32_t kMailIndex = 0x810;
constexpr int32_t kMailKind = 0x812;
constexpr int32_t kMailCode = 0x814;
constexpr int32_t kMailChar = 0x816;

class MacroDialogsTest : public MacroTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    MacroTest::SetUp();
  }
  void TearDown() override {
    MacroDialogRelease();
    MacroTest::TearDown();
  }
  static void Texts(MacroAssembler& a) {
    a.StrAt(kEmpty, "").StrAt(kCaption, "Macro dialog").StrAt(kOkText, "OK");
    a.StrAt(kOkOption, "  ModalResult=mrOK  other").StrAt(kCheckOption, "checked=TRUE");
  }
  // op_dlgitem with its ten operands; the index stored at `at`.
  static void Item(MacroAssembler& a, int16_t kind, int16_t parent, int32_t text3, int32_t text1, int32_t at) {
    a.PushI(kind).PushI(parent).PushStr(text3).PushStr(kEmpty);
    a.PushI(10).PushI(10).PushI(120).PushI(30);
    a.PushStr(text1).PushStr(kEmpty).Op(kOpItem).StAbs(2, at);
  }
  // A dialog with a form, an OK button and a checked box, shown and polled.
  static MacroAssembler DialogMacro() {
    MacroAssembler a;
    Texts(a);
    a.Op(kOpCreate);
    Item(a, 100, 0, kCaption, kEmpty, kForm);
    Item(a, 400, 2, kOkText, kOkOption, kButton);
    Item(a, 410, 2, kOkText, kCheckOption, kCheck);
    a.Op(kOpShow).StAbs(1, kShown);
    a.PushI(4).PushStr(kValue, 81).Op(kOpGet).StAbs(1, kGot);
    a.PushA(kMailIndex).PushA(kMailKind).PushA(kMailCode).PushA(kMailChar).Op(kOpPoll);
    a.Op("op_halt");
    return a;
  }
};

TEST_F(MacroDialogsTest, ItemsAreNumberedFromTwoAndAnOkButtonClosesWithResultOne) {
  QWidget other;
  other.show();
  Run(DialogMacro());
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(ImageValue<int16_t>(kForm), 2);
  EXPECT_EQ(ImageValue<int16_t>(kButton), 3);
  EXPECT_EQ(ImageValue<int16_t>(kCheck), 4);
  EXPECT_EQ(ImageValue<uint8_t>(kShown), 1);
  EXPECT_EQ(ImageValue<uint8_t>(kGot), 1);  // the check box answers "1"
  const std::vector<uint8_t> value = ImageBytes(kValue, 2);
  EXPECT_EQ(value, (std::vector<uint8_t>{1, '1'}));

  TVisualKVml* dialog = MacroDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->Form()->isVisible());
  EXPECT_FALSE(other.isEnabled());  // the program's other windows wait

  auto* ok = qobject_cast<QPushButton*>(dialog->Control(3));
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_FALSE(dialog->Form()->isVisible());
  EXPECT_EQ(ImageValue<int16_t>(kMailIndex), 0);
  EXPECT_EQ(ImageValue<int16_t>(kMailKind), 1);
  EXPECT_EQ(ImageValue<int16_t>(kMailCode), 10100);
  EXPECT_EQ(ImageValue<uint8_t>(kMailChar), 0);

  // The macro ends: its dialog goes and the windows come back.
  evm_close();
  EXPECT_EQ(MacroDialog(), nullptr);
  EXPECT_TRUE(other.isEnabled());
}

TEST_F(MacroDialogsTest, ClosingByTheSystemMenuAndClicksReportTheirEvents) {
  Run(DialogMacro());
  TVisualKVml* dialog = MacroDialog();
  ASSERT_NE(dialog, nullptr);
  auto* check = qobject_cast<QCheckBox*>(dialog->Control(4));
  ASSERT_NE(check, nullptr);
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
  EXPECT_EQ(ImageValue<int16_t>(kMailIndex), 4);
  EXPECT_EQ(ImageValue<int16_t>(kMailKind), 410);
  EXPECT_EQ(ImageValue<int16_t>(kMailCode), 10400);
  EXPECT_EQ(dialog->GetItemValue(4), "0");

  dialog->Form()->close();
  EXPECT_EQ(ImageValue<int16_t>(kMailIndex), 0);
  EXPECT_EQ(ImageValue<int16_t>(kMailKind), 0);
  EXPECT_EQ(ImageValue<int16_t>(kMailCode), 10100);
}

TEST_F(MacroDialogsTest, ASecondCreateFreesTheFirstDialogAndItsWindows) {
  QWidget other;
  other.show();
  // create, a form, shown; a request pauses the macro; create again.
  MacroAssembler a;
  Texts(a);
  a.Op(kOpCreate);
  Item(a, 100, 0, kCaption, kEmpty, kForm);
  a.Op(kOpShow).StAbs(1, kShown).PushA(0x830).Op("getint").Op(kOpCreate).Op("op_halt");
  EXPECT_EQ(Run(a), 2002);
  EXPECT_FALSE(other.isEnabled());
  const QDialog* first = MacroDialog()->Form();
  ASSERT_NE(first, nullptr);

  int32_t menu = 0;
  evm_run(menu);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmHalted);
  EXPECT_TRUE(other.isEnabled());
  ASSERT_NE(MacroDialog(), nullptr);
  EXPECT_EQ(MacroDialog()->Form(), nullptr);
  EXPECT_EQ(MacroDialog()->ItemCount(), 2);
}

TEST_F(MacroDialogsTest, ItemsWithWrongParentsOrUnreadablePicturesAnswerMinusOne) {
  MacroAssembler a;
  Texts(a);
  a.StrAt(0x9A0, "no-such-picture.png");
  Item(a, 300, 2, kOkText, kEmpty, 0x820);  // no dialog object yet
  a.Op(kOpCreate);
  Item(a, 300, 2, kOkText, kEmpty, 0x822);  // no form to hold it
  Item(a, 100, 0, kCaption, kEmpty, kForm);
  Item(a, 102, 2, kOkText, kEmpty, 0x824);  // a tab sheet needs a page control
  Item(a, 300, 99, kOkText, kEmpty, 0x826);
  Item(a, 500, 2, 0x9A0, kEmpty, 0x828);
  Item(a, 999, 2, kOkText, kEmpty, 0x82A);
  Item(a, 300, 2, kOkText, kEmpty, 0x82C);  // and a good one after them
  a.Op(kOpFree).Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  for (int32_t at : {0x820, 0x822, 0x824, 0x826, 0x828, 0x82A}) EXPECT_EQ(ImageValue<int16_t>(at), -1) << at;
  EXPECT_EQ(ImageValue<int16_t>(0x82C), 3);
  EXPECT_EQ(MacroDialog(), nullptr);
}

TEST_F(MacroDialogsTest, EditsListsCombosAndTheOpenDialogAnswerTheirOwnWay) {
  SetFileDialogRunner([](const FileDialogQuestion& q, std::string& chosen, int32_t& index) {
    index = 1;
    if (q.fileName != "plan.kvd") return false;
    chosen = "C:\\Drawings\\plan.kvd";
    return true;
  });
  MacroAssembler a;
  Texts(a);
  a.StrAt(0x9A0, "filename=plan.kvd").StrAt(0x9C0, "filename=other.kvd");
  a.Op(kOpCreate);
  Item(a, 100, 0, kCaption, kEmpty, kForm);
  Item(a, 300, 2, kOkText, kEmpty, 0x820);   // edit 3
  Item(a, 701, 2, kEmpty, kEmpty, 0x822);    // list 4
  Item(a, 702, 2, kEmpty, kOkText, 0x824);   // combo 5, "OK" at first
  Item(a, 600, 3, kCaption, 0x9A0, 0x826);   // open dialog into the edit
  Item(a, 600, 3, kCaption, 0x9C0, 0x828);   // cancelled
  Item(a, 600, 4, kCaption, 0x9A0, 0x82A);   // a list cannot take a path
  a.Op(kOpShow).StAbs(1, kShown);
  a.PushA(kMailIndex).PushA(kMailKind).PushA(kMailCode).PushA(kMailChar).Op(kOpPoll).Op("op_halt");
  Run(a);
  SetFileDialogRunner(nullptr);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(ImageValue<int16_t>(0x826), 3);
  EXPECT_EQ(ImageValue<int16_t>(0x828), -1);
  EXPECT_EQ(ImageValue<int16_t>(0x82A), -1);
  TVisualKVml* dialog = MacroDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetItemValue(0), "C:\\Drawings\\plan.kvd");
  EXPECT_EQ(dialog->GetItemValue(3), "C:\\Drawings\\plan.kvd");
  EXPECT_EQ(dialog->GetItemValue(5), "OK");
  EXPECT_EQ(dialog->GetItemValue(-1), "");
  EXPECT_TRUE(dialog->SetItemValue(4, "first line"));
  auto* list = qobject_cast<QListWidget*>(dialog->Control(4));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->item(0)->sizeHint().height(), DpiItemHeight(list->fontMetrics().height(), list->window()));
  EXPECT_TRUE(dialog->SetItemValue(5, "second"));
  EXPECT_FALSE(dialog->SetItemValue(2, "a form takes no value"));
  EXPECT_FALSE(dialog->SetItemValue(99, "no item"));

  // Leaving the edit after typing reports it.
  auto* edit = qobject_cast<QLineEdit*>(dialog->Control(3));
  ASSERT_NE(edit, nullptr);
  dialog->Form()->activateWindow();
  edit->setFocus();
  QTest::keyClicks(edit, "x");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(ImageValue<int16_t>(kMailIndex), 3);
  EXPECT_EQ(ImageValue<int16_t>(kMailKind), 300);
  EXPECT_EQ(ImageValue<int16_t>(kMailCode), 10300);
}

TEST_F(MacroDialogsTest, OptionWordsSplitAtBlanksInLowerCase) {
  const std::vector<DlgOption> options = DlgOptions("  ModalResult=mrOK  a=b=c plain Checked=True  ");
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].name, "modalresult");
  EXPECT_EQ(options[0].value, "mrok");
  EXPECT_EQ(options[1].name, "checked");
  EXPECT_EQ(options[1].value, "true");
}

TEST_F(MacroDialogsTest, MessageDialogsMapTheirTypesButtonsAndAnswers) {
  struct Case {
    int16_t type;
    int16_t buttons;
    int answer;  // what the box answers
    int kind;
    int set;
    int16_t pushed;
  } cases[] = {
      {1, 1, platform::kMrYes, platform::kMtWarning, platform::kMbYesNoCancel, 1},
      {3, 3, platform::kMrRetry, platform::kMtInformation,
       platform::kMbAbort | platform::kMbRetry | platform::kMbIgnore, 6},
      {4, 0, platform::kMrOk, platform::kMtConfirmation, platform::kMbOK | platform::kMbCancel, 4},
      {0, 2, platform::kMrCancel, platform::kMtError, platform::kMbOK | platform::kMbCancel, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    dialogs.clear();
    dialogAnswers = {c.answer};
    MacroAssembler a;
    a.StrAt(kCaption, "Go on?").PushA(kCaption).PushI(c.type).PushI(c.buttons).Op(kOpMsgDlg).StAbs(2, 0x800);
    a.Op("op_halt");
    Run(a);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Go on?");
    EXPECT_EQ(dialogs[0].kind, c.kind);
    EXPECT_EQ(dialogs[0].buttons, c.set);
    EXPECT_EQ(ImageValue<int16_t>(0x800), c.pushed);
    evm_close();
  }
  dialogs.clear();
  MacroAssembler empty;
  empty.StrAt(kEmpty, "").PushA(kEmpty).PushI(3).PushI(0).Op(kOpMsgDlg).Op("op_halt");
  Run(empty);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, kDlgMissingText);
  evm_close();

  dialogs.clear();
  MacroAssembler plain;
  plain.StrAt(kCaption, "Done").PushA(kCaption).Op(kOpShowMsg).Op("op_halt");
  Run(plain);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "Done");
}

}  // namespace
}  // namespace krvn::test
