// The template report in the real main window: the browser's Options >
// Reports opens the report window on a form of the forms folder; ticking
// the placed symbol fills a schedule row from its fields and the total;
// the report is written only to the file named for it.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "commands/symbol_place.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "commands/symbol_template_report_dialog.h"
#include "database/symbol_table.h"
#include "platform/paths.h"
#include "shell/symbol_browser_frame.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class TemplateReportGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Report.kvd"), nullptr);
    gridSnapOff();
  }
  SymRec Define(const char* name, const char* description, double price) {
    SymRec sym;
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    sym_mustget(sym, a);
    SetSymName(sym, name);
    sym.extmax = point{1, 1, 0};
    LyrRecord layer;
    lyr_fetchcurr(layer);
    EntRecord line;
    ent_init(line, kEntLine);
    line.line.p2 = point{1, 1, 0};
    lgl_addr first = sym.entfirst, last = sym.entlast, at;
    int32_t count = 0;
    EXPECT_TRUE(WriteNewEntity(ActiveAddrSpace(), line, StateRec.props, layer.addr, at, count, nullptr, nullptr,
                               false, last, first, true));
    sym.entfirst = first;
    sym.entlast = last;
    AtrRecord d;
    atr_init(d, kAtrString);
    SetAtrName(d, "DESCRIPTION");
    SetAtrString(d, description);
    EXPECT_TRUE(atr_add2sym(d, sym));
    AtrRecord p;
    atr_init(p, kAtrReal);
    SetAtrName(p, "PRICE");
    p.value.realVal = price;
    EXPECT_TRUE(atr_add2sym(p, sym));
    sym_update(sym);
    return sym;
  }
  void Place(const SymRec& sym, QPoint at) {
    lgl_addr added = NilAddr();
    ASSERT_TRUE(AddSymbolInstance(sym, false, false, 0, point{0, 0, 0}, drawingAt(at), 0, added, false, false, false));
  }
};

TEST_F(TemplateReportGuiTest, OptionsReportsFillsAScheduleOfTheTickedSymbols) {
  const SymRec door = Define("DOOR", "Door", 12.5);
  Define("LAMP", "Lamp", 3);  // not placed: greyed, not reported
  Place(door, QPoint(200, 200));
  Place(door, QPoint(300, 200));
  if (!platform::FolderExists(TFTpl::FormsFolder())) {
    ASSERT_EQ(platform::MakeFolder(TFTpl::FormsFolder()), 0);
  }
  ASSERT_EQ(platform::WriteWholeFile(TFTpl::FormsFolder() + "SCHEDULE.krf",
                                     "*\r\n@NNNNNNNNN @PPPPPP @C\r\n*\r\nTotal      @TTTTTT\r\n-\r\n"
                                     "N=<DESCRIPTION>\r\nP=<PRICE>*<#>\r\nC=<#>\r\nT=[P]\r\n"),
            0);

  std::vector<std::string> shown;
  bool lampEnabled = true;
  std::string saved;
  const std::string file = path("Out/schedule.txt");
  ASSERT_EQ(platform::MakeFolder(path("Out")), 0);
  whenModalShows([&](QWidget* w) {
    auto* dlg = dynamic_cast<TFTpl*>(w);
    if (!dlg) return;
    for (int i = 0; i < dlg->ChkSymbList->count(); ++i)
      if (dlg->ChkSymbList->item(i)->text() == "LAMP") lampEnabled = dlg->ChkSymbList->item(i)->flags() & Qt::ItemIsEnabled;
    dlg->BtnAll->click();
    for (const QString& l : dlg->TextMemo->toPlainText().split('\n')) shown.push_back(l.toStdString());
    EXPECT_TRUE(dlg->BtnFile->isEnabled());
    EXPECT_EQ(dlg->SaveReport(file), 0);
    dlg->BtnExit->click();
  });
  auto* reports = SymBrowser()->findChild<QAction*>(QStringLiteral("TBReports"));
  ASSERT_NE(reports, nullptr);
  reports->trigger();
  settle();

  EXPECT_FALSE(lampEnabled);
  const std::vector<std::string> expected = {"Door" + std::string(9, ' ') + "25.00  2",
                                             "Total" + std::string(8, ' ') + "25.00"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(readFile("Out/schedule.txt"), expected[0] + "\r\n" + expected[1] + "\r\n");
  EXPECT_FALSE(platform::PathExists(path("Out/schedule.$$$")));
}

}  // namespace
}  // namespace krvn::test
