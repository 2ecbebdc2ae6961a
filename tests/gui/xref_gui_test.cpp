// A reference placed as a user places one: a drawing saved from the
// window, Insert > External Reference in a second drawing, the file chosen
// in the file dialog, one click. The instance is stored and the referenced
// drawing's line shows where the click put it.
#include <QtCore/QRect>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/paths.h"

#include "database/entity_record.h"
#include "files/xref_instances.h"
#include "support/drawing_test.h"
#include "gui/xref_gui_fixture.h"

namespace krvn::test {
namespace {

class XrefGuiTest : public XrefGuiFixture {};

TEST_F(XrefGuiTest, InsertExternalReferenceShowsTheSavedDrawingWhereItIsClicked) {
  const Line line = SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  const point p1 = line.p1, p2 = line.p2;
  // The drawing's origin goes onto the clicked point.
  const QPoint at = PlaceReferenceOfB();
  if (HasFailure()) return;

  std::vector<EntRecord> refs;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntXRef) refs.push_back(e);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_GE(Copy(refs[0].xref.xrefidx), 1);
  std::string file;
  ASSERT_TRUE(xref_refname(refs[0], file));
  EXPECT_NE(file.find("B.kvd"), std::string::npos);

  const point offset = drawingAt(at);
  key(Qt::Key_F10, Qt::ShiftModifier);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  const QPoint q1 = pixelOf(point{p1.x + offset.x, p1.y + offset.y, 0});
  const QPoint q2 = pixelOf(point{p2.x + offset.x, p2.y + offset.y, 0});
  EXPECT_GT(inkAlong(shown, q1, q2), 0.9);
}

// With the debug switch "Log Opening XRefs" on when the program starts, a
// drawing opened from File > Open writes the references its opening loads
// into its ".XRefs" log in the temporary folder.
class XrefOpeningLogGuiTest : public XrefGuiFixture {
 protected:
  void beforeMainWindow() override {
    Write_Ini_String("Debug", "Log Opening XRefs", "1");
    SetLogOpeningXRefs(true);
  }
  void TearDown() override {
    SetLogOpeningXRefs(false);
    XrefGuiFixture::TearDown();
  }
};

TEST_F(XrefOpeningLogGuiTest, OpeningADrawingWithAReferenceWritesItsXRefsLog) {
  SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  menu("mClose");
  PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  menu("mSave");
  menu("mClose");
  settle();
  const std::string log = platform::ToNativePath(GetPathFolder(PATH_TEMP, false) + "A.XRefs");
  std::filesystem::remove(log);
  ASSERT_NE(openDrawing("A.kvd"), nullptr);
  settle();
  ASSERT_TRUE(std::filesystem::exists(log)) << log;
  std::ifstream in(log, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("BEGIN XREFS_LOAD"), std::string::npos) << text.str();
  EXPECT_NE(AnsiUpperCase(text.str()).find("B.KVD"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("END XREFS_LOAD"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace krvn::test
