// The object properties window reached as a user reaches it: a line drawn
// on the canvas, double-clicked, changed in the window and confirmed; the
// stored line and the canvas follow, and Edit > Undo brings the line back.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "attributes/properties/entity_property_items.h"
#include "attributes/properties/object_properties_form.h"
#include "core/distances.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "display/redraw.h"
#include "shell/drawform.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ObjectPropertiesGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Props.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  // One line from a to b, the chain ended with the exit key.
  void DrawLine(QPoint a, QPoint b) {
    click(a);
    click(b);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
  void DoubleClick(QPoint at) {
    moveTo(at);
    QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
  }
  QRgb PixelOfLine(QPoint at) {
    moveTo(QPoint(2, canvas()->height() - 3));
    const QImage shown = screen();
    // The line's own pixel, or the one beside it the pen covers.
    for (int dy : {0, -1, 1})
      if (shown.pixel(at + QPoint(0, dy)) != background()) return shown.pixel(at + QPoint(0, dy));
    return background();
  }
};

TEST_F(ObjectPropertiesGuiTest, ADoubleClickedLineOpensWithItsValuesAndOkWritesTheChangeThatUndoTakesBack) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  DrawLine(a, b);
  ASSERT_EQ(StoredLines().size(), 1u);
  const EntRecord drawn = StoredLines()[0];
  const QRgb before = PixelOfLine(mid);
  ASSERT_NE(before, background());

  bool opened = false;
  int32_t shownColour = -1;
  std::string shownZ;
  whenModalShows([&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr) << "the properties window was expected";
    opened = true;
    TKRVNMenuItem* colour = FindPropItem(&form->Items(), kCapColour);
    TKRVNMenuItem* z = FindPropItem(&form->Items(), kCapZHeight);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(z, nullptr);
    auto* combo = qobject_cast<QComboBox*>(colour->Editor);
    shownColour = combo->currentIndex() + 1;
    shownZ = qobject_cast<QLineEdit*>(z->Editor)->text().toStdString();
    // Another colour, chosen as the list does it.
    combo->setCurrentIndex(shownColour == 3 ? 1 : 2);
    QCoreApplication::sendPostedEvents(form);
    EXPECT_TRUE(form->BtnApply()->isEnabled());
    QTest::mouseClick(form->BtnOk(), Qt::LeftButton);
  });
  DoubleClick(mid);
  ASSERT_TRUE(opened);
  EXPECT_EQ(shownColour, int32_t{drawn.color});
  EXPECT_EQ(shownZ, tostr(double{drawn.line.p2.z}));

  ASSERT_EQ(StoredLines().size(), 1u);
  const int32_t changed = StoredLines()[0].color;
  EXPECT_NE(changed, int32_t{drawn.color});
  EXPECT_EQ(changed, shownColour == 3 ? 2 : 3);
  const QRgb after = PixelOfLine(mid);
  EXPECT_NE(after, background());
  EXPECT_NE(after, before) << "the canvas shows the new colour";

  menu("mEditUndo");
  ASSERT_EQ(StoredLines().size(), 1u);
  EXPECT_EQ(int32_t{StoredLines()[0].color}, int32_t{drawn.color});
  EXPECT_EQ(PixelOfLine(mid), before);
}

// A value typed into the window and confirmed with OK leaves the rest of
// the drawing on the canvas: the changed line and the one beside it.
TEST_F(ObjectPropertiesGuiTest, AValueTypedAndConfirmedLeavesTheWholeDrawingShown) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  const QPoint c(150, 400), d(550, 400), other(350, 400);
  DrawLine(a, b);
  DrawLine(c, d);
  ASSERT_EQ(StoredLines().size(), 2u);
  ASSERT_NE(PixelOfLine(other), background());
  bool opened = false;
  whenModalShows([&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr);
    opened = true;
    TKRVNMenuItem* z = FindPropItem(&form->Items(), kCapZHeight);
    ASSERT_NE(z, nullptr);
    auto* edit = qobject_cast<QLineEdit*>(z->Editor);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "9");
    QTest::mouseClick(form->BtnOk(), Qt::LeftButton);
  });
  DoubleClick(mid);
  ASSERT_TRUE(opened);
  settle();
  EXPECT_NE(PixelOfLine(mid), background()) << "the changed line";
  EXPECT_NE(PixelOfLine(other), background()) << "the line that was not changed";
}

// The colour row names the line's colour as the palette does, with its
// swatch, and the line-style row names the line's style.
TEST_F(ObjectPropertiesGuiTest, TheColourAndLineStyleRowsNameTheirValues) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  DrawLine(a, b);
  ASSERT_EQ(StoredLines().size(), 1u);
  const int32_t colour = StoredLines()[0].color;
  bool opened = false;
  std::string colourText, styleText, factorText;
  bool swatch = false;
  whenModalShows([&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr);
    opened = true;
    TKRVNMenuItem* c = FindPropItem(&form->Items(), kCapColour);
    TKRVNMenuItem* style = FindPropItem(&form->Items(), kCapWinStyle);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(style, nullptr);
    auto* combo = qobject_cast<QComboBox*>(c->Editor);
    colourText = combo->currentText().toStdString();
    swatch = !combo->itemIcon(combo->currentIndex()).isNull();
    styleText = qobject_cast<QComboBox*>(style->Editor)->currentText().trimmed().toStdString();
    TKRVNMenuItem* factor = FindPropItem(&form->Items(), kCapWinFactor);
    ASSERT_NE(factor, nullptr);
    ASSERT_NE(qobject_cast<QLineEdit*>(factor->Editor), nullptr);
    factorText = qobject_cast<QLineEdit*>(factor->Editor)->text().trimmed().toStdString();
    QTest::mouseClick(form->BtnCancel(), Qt::LeftButton);
  });
  DoubleClick(mid);
  ASSERT_TRUE(opened);
  std::string name;
  ClrNameTrim(colour, true, name);
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(colourText, name);
  EXPECT_TRUE(swatch);
  EXPECT_FALSE(styleText.empty()) << "the line style is named";
  // The line-style factor is a plain number, as Identify reads it.
  bool number = false;
  const double factor = QString::fromStdString(factorText).toDouble(&number);
  EXPECT_TRUE(number) << factorText;
  EXPECT_DOUBLE_EQ(factor, double{StoredEntities()[0].factor}) << factorText;
}

// A flat polygon double-clicked on one of its edges takes a slope about
// that edge: the window remembers where it was picked.
TEST_F(ObjectPropertiesGuiTest, AFlatPolygonDoubleClickedOnAnEdgeRisesFromThatEdge) {
  const QPoint a(150, 350), b(450, 350), c(450, 200), d(150, 200);
  EntRecord e;
  ent_init(e, kEntPolygon);
  EntPolygon p = e.poly;
  p.nverts = 4;
  int i = 0;
  for (QPoint q : {a, b, c, d}) {
    const point at = drawingAt(q);
    p.verts[i++] = point{at.x, at.y, 0};
  }
  e.poly = p;
  ASSERT_TRUE(ent_add(e));
  dwg_regen_all();
  settle();
  bool opened = false;
  whenModalShows([&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr) << "the properties window was expected";
    opened = true;
    TKRVNMenuItem* kind = FindPropItem(&form->Items(), kCapSlopeForm);
    TKRVNMenuItem* degrees = FindPropItem(&form->Items(), kCapSlopeDegrees);
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(degrees, nullptr);
    auto* combo = qobject_cast<QComboBox*>(kind->Editor);
    ASSERT_TRUE(combo && combo->isEnabled()) << "a flat polygon picked on an edge can slope";
    combo->setCurrentIndex(1);
    QCoreApplication::sendPostedEvents(form);
    auto* edit = qobject_cast<QLineEdit*>(degrees->Editor);
    ASSERT_TRUE(edit && edit->isEnabled());
    edit->setText("45");
    degrees->MarkChanged();
    Q_EMIT edit->editingFinished();
    QCoreApplication::sendPostedEvents(form);
    QTest::mouseClick(form->BtnOk(), Qt::LeftButton);
  });
  DoubleClick(QPoint(300, 350));
  ASSERT_TRUE(opened);
  EntRecord back;
  ASSERT_TRUE(ent_get(back, e.addr, false));
  const EntPolygon q = back.poly;
  const double height = drawingAt(d).y - drawingAt(a).y;
  const double z[4] = {q.verts[0].z, q.verts[1].z, q.verts[2].z, q.verts[3].z};
  EXPECT_NEAR(z[0], 0.0, 1e-6);
  EXPECT_NEAR(z[1], 0.0, 1e-6);
  EXPECT_NEAR(z[2], height, 1e-6 * height);
  EXPECT_NEAR(z[3], height, 1e-6 * height);
}

// A polygon has more rows than the screen is tall: the window fits inside
// the screen's free area, its rows scroll, and OK can be pressed.
TEST_F(ObjectPropertiesGuiTest, AWindowWithMoreRowsThanTheScreenHoldsFitsOnItAndOkCanBePressed) {
  EntRecord e;
  ent_init(e, kEntPolygon);
  EntPolygon p = e.poly;
  p.nverts = 4;
  int i = 0;
  for (QPoint q : {QPoint(150, 350), QPoint(450, 350), QPoint(450, 200), QPoint(150, 200)}) {
    const point at = drawingAt(q);
    p.verts[i++] = point{at.x, at.y, 0};
  }
  e.poly = p;
  ASSERT_TRUE(ent_add(e));
  dwg_regen_all();
  settle();
  bool opened = false, closed = false;
  whenModalShows([&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr);
    opened = true;
    const QRect free = form->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(form->frameGeometry())) << "window " << form->frameGeometry().height()
                                                       << " px tall on a screen of " << free.height();
    const QRect ok(form->BtnOk()->mapToGlobal(QPoint(0, 0)), form->BtnOk()->size());
    EXPECT_TRUE(free.contains(ok)) << "OK on the screen";
    QTest::mouseClick(form->BtnOk(), Qt::LeftButton);
    closed = !form->isVisible();
  });
  DoubleClick(QPoint(300, 350));
  ASSERT_TRUE(opened);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace krvn::test
