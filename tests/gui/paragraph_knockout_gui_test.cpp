// A paragraph with knock-out in the real window: the frame's area (as
// enlarged by the "KnockOut_ENL" factors) is cleared of a line drawn before
// it and the text shows over the mask; without knock-out the line runs
// through the paragraph.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cmath>

#include "commands/command_state.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/stored_entity.h"
#include "display/drawing_surface.h"
#include "display/entity_flags.h"
#include "display/redraw.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/paragraph/para_command.h"
#include "text/paragraph/para_text.h"

namespace krvn::test {
namespace {

class ParagraphKnockOutGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("KnockOut.kvd"), nullptr);
    gridSnapOff();
    ResetParaTextDefaults();
    SetParaEditorRunner([](ParaEditRequest& r) {
      r.text = "{Knock}";
      return true;
    });
  }
  void TearDown() override {
    SetParaEditorRunner(nullptr);
    RealWindowTest::TearDown();
  }
  QImage Redrawn() {
    dwg_regen_all();
    MyBitBlast();
    moveTo(QPoint(2, canvas()->height() - 3));
    settle();
    return screen();
  }
  // Pixels of row y between x0 and x1 that have the colour c.
  static int Count(const QImage& image, int y, int x0, int x1, QRgb c) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += image.pixel(x, y) == c;
    return n;
  }
};

TEST_F(ParagraphKnockOutGuiTest, TheFrameAreaIsClearedUnderTheTextAndEnlargedByItsFactors) {
  const double perPixel = std::abs(drawingAt(QPoint(0, 30)).y - drawingAt(QPoint(0, 0)).y) / 30.0;
  Savevar.Set<double>(text_settings::kTextSize, 30 * perPixel);
  // A line stored first (a walk draws it before the paragraph) across the
  // window a little below the paragraph's origin.
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = drawingAt(QPoint(10, 215));
  line.line.p2 = drawingAt(QPoint(canvas()->width() - 10, 215));
  EntProps props = StateRec.props;
  props.color = 3;  // not the text's colour
  ASSERT_TRUE(ent_add2lyr(line, props, SavevarCurrentLayer()));
  key(Qt::Key_F6, Qt::ShiftModifier);  // root key 16: Text
  key(Qt::Key_F8, Qt::ShiftModifier);  // Shift+F8: rich paragraph text
  click(QPoint(200, 200));
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  EntRecord para{};
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntRtfText) para = e;
  const TKVRTFText* obj = ParaTextOf(para);
  ASSERT_NE(obj, nullptr);
  point frame[4];  // bottom left, bottom right, top left, top right
  ParaFrameCorners(*obj, frame);
  const QPoint bl = pixelOf(frame[0]), br = pixelOf(frame[1]), tl = pixelOf(frame[2]);
  const int y = pixelOf(point{line.line.p1.x, line.line.p1.y, line.line.p1.z}).y();
  ASSERT_LT(tl.y(), y);
  ASSERT_GT(bl.y(), y);
  const int left = bl.x() + 2, right = br.x() - 2, width = br.x() - bl.x();
  ASSERT_GT(width, 40);

  const QImage open = Redrawn();
  const QRgb ink = open.pixel(30, y);
  ASSERT_NE(ink, background());
  EXPECT_GT(Count(open, y, left, right, ink), width / 3) << "without knock-out the line runs through";

  ent_set_knockout(para, 1);
  lgl_addr next;
  ent_writehdr(para, false, next);
  const QImage knocked = Redrawn();
  EXPECT_EQ(Count(knocked, y, left, right, ink), 0) << "the frame's area is cleared";
  EXPECT_EQ(Count(knocked, y, 20, bl.x() - 4, ink), bl.x() - 23) << "the line shows up to it";
  EXPECT_GT(inkCount(knocked, QRect(tl, br)), 40) << "the text is drawn over its mask";

  // Twice as wide about the centre: the line is cleared beyond the frame.
  AtrRecord enl;
  atr_init(enl, kAtrPoint);
  SetAtrName(enl, "KnockOut_ENL");
  enl.value.pntVal = point{2, 1, 0};
  lgl_addr first = para.atrfirst, last = para.atrlast;
  ASSERT_TRUE(atr_linkto(enl, AddrSpaceFromId(para.space), first, last));
  para.atrfirst = first;
  para.atrlast = last;
  ent_writehdr(para, false, next);
  const QImage wide = Redrawn();
  EXPECT_EQ(Count(wide, y, bl.x() - width / 2 + 3, br.x() + width / 2 - 3, ink), 0);
  EXPECT_GT(Count(wide, y, 20, bl.x() - width / 2 - 4, ink), 0);
}

}  // namespace
}  // namespace krvn::test
