// A file link to another drawing: once the drawing is named, its saved
// views (sheets left out) are offered, and a view chosen from them is kept
// behind the file name after a "*".
#include "attributes/links/entity_links.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <string>
#include <vector>

#include "database/attributes.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "files/xref_fixture.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class EntityLinksTest : public XrefTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    XrefTest::SetUp();
  }
  void TearDown() override {
    TInputForm::SetRunner(nullptr);
    XrefTest::TearDown();
  }
  std::string FileLink(lgl_addr at) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, at, false));
    AtrRecord a;
    return atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kLinkFile, a) ? AtrString(a) : std::string("(none)");
  }
};

TEST_F(EntityLinksTest, ANewLinkToADrawingOffersItsViewsAndKeepsOnlyAListedOne) {
  SavedDrawingWithViews(path("V.kvd"));
  struct Case {
    std::string typed;  // into the view list
    std::string link;   // after "V.kvd"
  };
  int n = 0;
  for (const Case& c : {Case{"DETAIL", "*DETAIL"}, Case{"SHEET1", ""}, Case{"NOPE", ""}}) {
    SCOPED_TRACE(c.typed);
    NewDrawing(path("A" + std::to_string(++n) + ".kvd"));
    AddLines(1);
    EntRecord line = StoredEntities().front();
    ssClear(kSelSetContext);
    ASSERT_TRUE(ssAdd(kSelSetContext, line));
    std::vector<std::string> offered;
    int runs = 0;
    TInputForm::SetRunner([&](TInputForm& f) {
      if (++runs == 1) {
        f.edInput->setText(QString::fromStdString(path("V.kvd")));
      } else {
        EXPECT_TRUE(f.edInput->isHidden());
        for (int i = 0; i < f.cbxViews->count(); ++i) offered.push_back(f.cbxViews->itemText(i).toStdString());
        f.cbxViews->setEditText(QString::fromStdString(c.typed));
      }
      return true;
    });
    TInputForm form;
    EditFileLink(form);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(offered, (std::vector<std::string>{"PLAN", "DETAIL"}));
    EXPECT_EQ(FileLink(line.addr), path("V.kvd") + c.link);
    EXPECT_EQ(ssLength(kSelSetContext), 0) << "the context operation ended";
  }
}

TEST_F(EntityLinksTest, ADrawingWithoutViewsOrAnotherFileIsLinkedWithoutAsking) {
  SavedDrawing(path("E.kvd"), 1);
  writeFile("notes.txt", "x");
  int n = 0;
  for (const std::string& target : {path("E.kvd"), path("notes.txt")}) {
    SCOPED_TRACE(target);
    NewDrawing(path("B" + std::to_string(++n) + ".kvd"));
    AddLines(1);
    EntRecord line = StoredEntities().front();
    ssClear(kSelSetContext);
    ASSERT_TRUE(ssAdd(kSelSetContext, line));
    int runs = 0;
    TInputForm::SetRunner([&](TInputForm& f) {
      ++runs;
      f.edInput->setText(QString::fromStdString(target));
      return true;
    });
    TInputForm form;
    EditFileLink(form);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(FileLink(line.addr), target);
  }
}

}  // namespace
}  // namespace krvn::test
