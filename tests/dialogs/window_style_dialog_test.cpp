// The window style dialog's own rules on the shared frame.
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "architecture/opening_settings.h"
#include "architecture/window.h"
#include "core/distances.h"
#include "database/entity_init.h"
#include "database/object_lists.h"
#include "dialogs/style_dialog_fixture.h"
#include "dialogs/window_style_dialog.h"

namespace krvn::test {
namespace {

class WindowStyleDialogTest : public StyleDialogTest {
 protected:
  void SetUp() override {
    StyleDialogTest::SetUp();
    if (HasFatalFailure()) return;
    AddStyle<TWindowStyleObj>(Lists().Windows(), "Sash", [](WindowStyleRecord& r) {
      r.windowType = 1;
      r.doSash = 1;
      r.doMuntins = 1;
      r.doGlass = 1;
      r.paneHorz = 2;
      r.paneVert = 3;
    });
    SetSavevarWindowStyle("Sash");
  }
  void TearDown() override {
    dialog.reset();
    StyleDialogTest::TearDown();
  }
  TFSmartWindowStyle& Open() {
    dialog = std::make_unique<TFSmartWindowStyle>();
    dialog->show();
    return *dialog;
  }
  void SetType(int32_t type) {
    dialog->CBWindType->setCurrentIndex(type);
    dialog->CBWindTypeChange();
  }
  TWindowStyleObj& Stored() { return *dynamic_cast<TWindowStyleObj*>(Lists().Windows().StyleAt(0)); }

  std::unique_ptr<TFSmartWindowStyle> dialog;
};

TEST_F(WindowStyleDialogTest, TheTypeDecidesTheLowerPanesAndTheOpeningChoices) {
  struct Case {
    int32_t type;
    bool lowerPanes, opensIn, reverse;
  };
  const Case cases[] = {{0, false, false, false}, {1, false, true, false}, {4, true, true, false},
                        {5, false, false, true}};
  TFSmartWindowStyle& d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetType(c.type);
    EXPECT_EQ(!d.EPaneHorzLower->isHidden(), c.lowerPanes);
    EXPECT_EQ(!d.Label52->isHidden(), c.lowerPanes);
    d.CheckChanged(d.ChkDoSash);
    EXPECT_EQ(d.ChkOpensIn->isEnabled(), c.opensIn);
    EXPECT_EQ(d.ChkReverseOpening->isEnabled(), c.reverse);
  }
  d.ChkDoSash->Click();  // no sash: neither choice, nor the sash sizes
  EXPECT_FALSE(d.ChkReverseOpening->isEnabled());
  EXPECT_FALSE(d.ChkUser_Defined_Window->isEnabled());
  EXPECT_FALSE(d.ESashWidth->isEnabled());
}

TEST_F(WindowStyleDialogTest, PaneCountsBelowOneBecomeOneAndOpeningsStayWithin100) {
  TFSmartWindowStyle& d = Open();
  d.EPaneHorz->setText("0");
  d.EPaneHorz->Leave();
  EXPECT_EQ(Copy(d.Rec().paneHorz), 1);
  EXPECT_EQ(d.EPaneHorz->text(), "1");
  d.EPercentOpen2D->setText("150");
  d.EPercentOpen2D->Leave();
  EXPECT_EQ(Copy(d.Rec().percentOpen2D), 100);
  d.ChkDoGlass->Click();
  EXPECT_FALSE(d.EPaneVert->isEnabled());
}

TEST_F(WindowStyleDialogTest, ApplyIsOneUndoStepAndCancelAfterItKeepsIt) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  const Everything before = State();
  TFSmartWindowStyle& d = Open();
  SetType(4);
  d.BtnApplyClick();
  const Everything after = State();
  ASSERT_NE(after, before);
  d.EFixedWidth->setText(QString::fromStdString(tostr(0.0, false)));
  d.EFixedWidth->Leave();
  EXPECT_EQ(Copy(d.Rec().fixedWidth), 1.0);
  d.BtnCancelClick();
  EXPECT_EQ(State(), after);
  EXPECT_EQ(Copy(Stored().Rec().windowType), 4);
  buf.UndoStep();
  EXPECT_EQ(State(), before);
  buf.RedoStep();
  EXPECT_EQ(State(), after);
}

// Generated entities stay until their object regenerates: Apply of a
// changed style drops the generated entities of every window of the
// drawing, which the next drawing builds from the style.
TEST_F(WindowStyleDialogTest, ApplyRegeneratesTheWindows) {
  InstallWindows();
  TKVWindow made(nullptr, kEntWindow);
  made.Rec.wallHosted = 1;
  made.Rec.sillRef = 1;
  made.SetStyleName("Sash");
  for (point p : {point{0, 0, 0}, point{1200, 0, 0}, point{0, 200, 0}}) made.AddPoint(p);
  EntRecord e;
  EntInitDefault(e, kEntWindow, made.Id());
  AddEntity(e, UseLayer().addr);
  auto* window = dynamic_cast<TKVWindow*>(space.objects->ObjectOf(e.addr));
  ASSERT_NE(window, nullptr);
  ObjDrawContext ctx;
  window->EnumEntities(nullptr, ctx);
  ASSERT_EQ(window->generated, 1);
  TFSmartWindowStyle& d = Open();
  d.BtnApplyClick();
  EXPECT_EQ(window->generated, 1) << "nothing changed, nothing regenerates";
  SetType(4);
  d.BtnApplyClick();
  EXPECT_EQ(window->generated, 0);
  d.BtnCancelClick();
}

TEST_F(WindowStyleDialogTest, TheSillReferenceIsReadFromTheObjectSettings) {
  for (const bool bySill : {true, false}) {
    SetWindowZAtSill(bySill);
    SetOpeningZAtSill(!bySill);
    EXPECT_EQ(Open().BySill, bySill);
    dialog.reset();
  }
}

}  // namespace
}  // namespace krvn::test
