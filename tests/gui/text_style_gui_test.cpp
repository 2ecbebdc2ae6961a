// The text style dialog in the real window: opened from the text command's
// key, a font chosen and confirmed with OK, then a text typed on the
// canvas carries that font and shows on the screen.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include "commands/command_state.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/entity_text.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/choosers/font_chooser.h"
#include "text/commands/text_command.h"
#include "fonts/font_cache.h"
#include "text/styles/font_dialog.h"

namespace krvn::test {
namespace {

class TextStyleGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Styles.kvd"), nullptr);
    gridSnapOff();
  }
};

TEST_F(TextStyleGuiTest, AFontChosenInTheStyleDialogIsTheFontOfTheTextTypedNext) {
  key(Qt::Key_F6, Qt::ShiftModifier);  // root key 16: Text
  ASSERT_EQ(MState().cur_menu == kMenuTextCommand || MState().cur_menu < 20, true);
  if (!SavevarTextTypeIn()) key(Qt::Key_F9);
  bool shown = false;
  whenModalShows([&shown](QWidget* w) {
    auto* dlg = qobject_cast<TFFontDlg*>(w);
    ASSERT_NE(dlg, nullptr) << "the text style dialog was expected";
    shown = true;
    dlg->FrFonts->SetFont("DejaVu Sans", kFontKindTrueType);
    dlg->BtnOk->click();
    if (dlg->isVisible()) {  // OK refused the values: fail, not hang
      ADD_FAILURE() << dlg->LastErrors();
      dlg->reject();
    }
  });
  key(Qt::Key_F7);
  EXPECT_TRUE(shown);
  EXPECT_EQ(SavevarFontName(), "DejaVu Sans");
  EXPECT_EQ(Savevar.Get<uint8_t>(text_settings::kTextFontKind), kFontKindTrueType);

  const QPoint at(200, 300);
  const QImage blank = screen();
  click(at);
  type("Hello");
  key(Qt::Key_Return);
  std::vector<EntRecord> texts;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntText) texts.push_back(e);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text.text.str(), "Hello");
  EXPECT_EQ(texts[0].text.font.str(), "DejaVu Sans");
  EXPECT_EQ(Copy(texts[0].text.fontkind), kFontKindTrueType);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage after = screen();
  const int h = std::max(8, std::abs(pixelOf(point{0, Copy(texts[0].text.size), 0}).y() - pixelOf(point{0, 0, 0}).y()));
  const QRect line(at.x(), at.y() - h - 2, 6 * h, h + 4);
  EXPECT_GT(inkCount(after, line), inkCount(blank, line) + 10);
}

}  // namespace
}  // namespace krvn::test
