// The fill command (menu 5012) and the image placement (menu 5013) through
// the headless driver: entities picked, boundaries drawn and keys pressed
// as the user does, then the drawing with every attribute (the header's
// too) compared, undone and redone.

#include <QtGui/QImage>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <sstream>

#include "styles/fill_commands/fill_menus.h"
#include "styles/fill_commands/fill_menus_image.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "controls/fill_dialog.h"
#include "display/fill_edits.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "edit2d/select_fixture.h"
#include "platform/paths.h"
#include "style_tables/fills/fill_attributes.h"
#include "style_tables/fills/fill_header.h"
#include "style_tables/fills/pdf_page_settings.h"
#include "core/preferences.h"
#include "commands/cursor_snap.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class FillMenusTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarSelMode(1);  // a pick takes one entity
    SetSavevarFillsShown(false);
    SetSavevarImageFillsShown(false);
    SetSvFillOutline(true);
    FillSettings& s = CurFillSettings();
    FillSettingsDefaults(s);
    s.fillColour = 5;
    s.patternStyle = 3;
    s.patternInEntityColour = 1;
  }
  void TearDown() override {
    SetImageBrowser(nullptr);
    SelectTest::TearDown();
  }
  // Entities made one after another form one group, which a pick takes
  // whole; each of these is a group of its own.
  lgl_addr Own(lgl_addr a) {
    lyr_endgroup(layer.addr);
    return a;
  }
  static std::string Chain(TKVAddrSpace* space, lgl_addr first) {
    std::ostringstream out;
    AtrRecord a;
    int n = 0;
    for (lgl_addr at = first; !isnil(at) && n < 20 && ReadAttribRecord(a, space, at); ++n, at = a.next)
      out << AtrName(a) << "=" << AtrString(a) << (a.marked ? "+" : "") << ";";
    return out.str();
  }
  // The entities with their attributes, and the header's attributes.
  std::string Whole() {
    std::ostringstream out;
    out << Drawing();
    for (const EntRecord& e : Entities()) out << Chain(&space, e.atrfirst) << "|\n";
    out << "header:" << Chain(&space, SavevarHeaderAtrFirst());
    return out.str();
  }
  std::string Fill(lgl_addr a) {
    EntRecord e;
    AtrRecord atr;
    if (!ent_get(e, a, false) || !FindFillAttribute(e, atr)) return "";
    return AtrName(atr) + (atr.marked ? "+outline" : "");
  }
  void Put(lgl_addr a, const FillSettings& s) {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, a, false));
    AtrRecord atr;
    FillSettingsToAttr(s, atr);
    ASSERT_TRUE(UpdateFillBmpEntityAttribute(e, true, atr, false, false));
  }
  void ExpectUndoRedo(const std::string& before) {
    undo->AddStop();
    const std::string after = Whole();
    ASSERT_NE(after, before);
    undo->UndoStep();
    EXPECT_EQ(Whole(), before);
    undo->RedoStep();
    EXPECT_EQ(Whole(), after);
  }
};

TEST_F(FillMenusTest, APickedCircleTakesTheCurrentFillAsOneUndoStep) {
  const lgl_addr circle = Own(Circle(point{0, 0, 0}, 10));
  const lgl_addr line = Own(Line(point{40, 0, 0}, point{80, 0, 0}));
  undo->AddStop();
  const std::string before = Whole();
  const int32_t depth = Depth();
  mstate_result(kMenuFill);
  EXPECT_TRUE(SavevarFillsShown());
  EXPECT_TRUE(SavevarImageFillsShown());
  Click(10, 0);
  EXPECT_EQ(Fill(circle), "KV_FILL+outline");
  EXPECT_EQ(Fill(line), "");
  EntRecord e;
  ASSERT_TRUE(ent_get(e, circle, false));
  AtrRecord atr;
  ASSERT_TRUE(FindFillAttribute(e, atr));
  const TKVFillData d = TKVFillData::FromText(AtrString(atr));
  EXPECT_EQ(d.fillColour, 5);
  EXPECT_EQ(d.patternStyle, 3);
  EXPECT_EQ(d.patternColour, -1);
  Exit();
  EXPECT_EQ(Depth(), depth);
  EXPECT_FALSE(SavevarFillsShown());  // given back on the way out
  EXPECT_FALSE(SavevarImageFillsShown());
  ExpectUndoRedo(before);
}

// Each pick of one run takes the entity under the cursor, not the one the
// run picked before. The drawing is drawn first, as the window shows it:
// picks are served by the display list, which must hold the whole drawing,
// not only the circle the first pick filled.
TEST_F(FillMenusTest, EachPickOfOneRunFillsTheEntityPicked) {
  const lgl_addr left = Own(Circle(point{0, 0, 0}, 10));
  const lgl_addr right = Own(Circle(point{40, 0, 0}, 10));
  dwg_redraw(1, false, false);
  undo->AddStop();
  const std::string before = Whole();
  mstate_result(kMenuFill);
  Pick(10, 0);
  EXPECT_EQ(Fill(left), "KV_FILL+outline");
  EXPECT_EQ(Fill(right), "");
  Pick(50, 0);
  EXPECT_EQ(Fill(right), "KV_FILL+outline");
  Exit();
  undo->AddStop();
  const std::string after = Whole();
  undo->UndoStep();
  undo->UndoStep();
  EXPECT_EQ(Whole(), before) << "one undo step per pick";
  undo->RedoStep();
  undo->RedoStep();
  EXPECT_EQ(Whole(), after);
}

TEST_F(FillMenusTest, RemoveModeTakesEveryKindOfFillOff) {
  const lgl_addr solid = Own(Circle(point{0, 0, 0}, 5));
  const lgl_addr kept = Own(Circle(point{40, 0, 0}, 5));
  const lgl_addr stretched = Own(Circle(point{80, 0, 0}, 5));
  FillSettings s;
  FillSettingsDefaults(s);
  Put(solid, s);
  s.bitmapFill = 1;
  SetFillImageName(s, "a.png");
  Put(kept, s);
  s.keepAspect = 0;
  Put(stretched, s);
  ASSERT_EQ(Fill(kept), "KV_IMG_1+outline");
  ASSERT_EQ(Fill(stretched), "KV_IMG_2+outline");
  undo->AddStop();
  const std::string before = Whole();

  mstate_result(kMenuFill);
  FnKey(17);
  FnKey(3);  // an area takes all three
  Click(-10, -10);
  Click(90, 10);
  for (lgl_addr a : {solid, kept, stretched}) EXPECT_EQ(Fill(a), "");
  Exit();
  ExpectUndoRedo(before);
}

TEST_F(FillMenusTest, ADrawnBoundaryBecomesAFilledClosedPolyline) {
  undo->AddStop();
  const std::string before = Whole();
  const int32_t depth = Depth();
  mstate_result(kMenuFill);
  FnKey(8);
  Click(0, 0);
  Click(30, 0);
  Click(30, 20);
  Exit();  // the polyline is finished
  EXPECT_GT(Depth(), depth) << "the next boundary is asked for";
  Exit();  // back to the selection
  Exit();
  const std::vector<EntRecord> all = Entities();
  ASSERT_EQ(all.size(), 1u);
  for (const EntRecord& e : all) {
    EXPECT_EQ(Copy(e.kind), kEntPolyline);
    EXPECT_EQ(EntPolyline(e.pline).closed, 1);
    EXPECT_EQ(Fill(e.addr), "KV_FILL+outline");
  }
  ExpectUndoRedo(before);
}

TEST_F(FillMenusTest, TheOutlineSwitchGoesOnlyToNewFills) {
  const lgl_addr first = Own(Circle(point{0, 0, 0}, 5));
  mstate_result(kMenuFill);
  Click(5, 0);
  FnKey(10);
  FnKey(6);
  EXPECT_FALSE(SvFillOutline());
  Exit();
  FnKey(8);  // a new fill on a drawn boundary
  Click(20, 0);
  Click(40, 0);
  Click(40, 20);
  Exit();
  Exit();
  Exit();
  EXPECT_EQ(Fill(first), "KV_FILL+outline");
  const std::vector<EntRecord> all = Entities();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(Fill(all[1].addr), "KV_FILL");
}

TEST_F(FillMenusTest, TheDialogChangesTheSettingsAndTheHeaderOnlyOnAChange) {
  EnsureApplication();
  const FillSettings start = CurFillSettings();
  mstate_result(kMenuFill);
  WhenModalShows([](QWidget* w) { w->findChild<QPushButton*>("BtnCancel")->click(); });
  FnKey(11);
  EXPECT_EQ(std::memcmp(&CurFillSettings(), &start, sizeof start), 0);
  EXPECT_TRUE(isnil(SavevarHeaderAtrFirst()));

  WhenModalShows([](QWidget* w) { w->findChild<QPushButton*>("BtnOK")->click(); });
  FnKey(11);  // confirmed unchanged: nothing written
  EXPECT_TRUE(isnil(SavevarHeaderAtrFirst()));

  WhenModalShows([](QWidget* w) {
    w->findChild<QComboBox*>("ComboPattern")->setCurrentIndex(5);
    w->findChild<QPushButton*>("BtnOK")->click();
  });
  FnKey(11);
  EXPECT_EQ(CurFillSettings().patternStyle, 5);
  AtrRecord r;
  ASSERT_TRUE(atr_findin(&space, SavevarHeaderAtrFirst(), kFillAtrName, r));
  EXPECT_EQ(AtrString(r)[8], 5);
  Exit();
}

TEST_F(FillMenusTest, ALockedLayerKeepsItsEntitiesUnfilled) {
  const lgl_addr circle = Own(Circle(point{0, 0, 0}, 5));
  lyr_lock(layer.addr, true);
  const std::string before = Whole();
  mstate_result(kMenuFill);
  Click(5, 0);
  FnKey(8);
  Click(20, 0);
  Click(40, 0);
  Click(40, 20);
  Exit();
  Exit();
  Exit();
  EXPECT_EQ(Fill(circle), "");
  EXPECT_EQ(Whole(), before);
}

// ---- the image placement ----

class ImageRectTest : public FillMenusTest {
 protected:
  void SetUp() override {
    FillMenusTest::SetUp();
    if (HasFatalFailure()) return;
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::red);
    image = path("tile.png");
    ASSERT_TRUE(img.save(QString::fromStdString(platform::ToNativePath(image)), "PNG"));
    std::memset(&request, 0, sizeof request);
    SetSvFillOutline(false);
  }
  void Start() {
    int32_t next = 0;
    callMenu5013(image, &request, &next);
    mstate_result(next);
  }
  lgl_addr Only() {
    const std::vector<EntRecord> all = Entities();
    return all.size() == 1 ? all[0].addr : NilAddr();
  }
  std::vector<point> Corners(lgl_addr a) {
    EntRecord e;
    std::vector<point> out;
    if (!ent_get(e, a, false)) return out;
    const lgl_addr first = EntPolyline(e.pline).vfirst;
    lgl_addr v = first;
    for (int n = 0; !isnil(v) && n < 10; ++n) {
      PvertRecord r;
      if (!polyvert_get(r, v, first)) break;
      out.push_back(point{r.pnt});
      v = r.next;
    }
    return out;
  }
  std::string image;
  ImageRectRequest request;
};

TEST(FitAspectCornerTest, TheRectangleKeepsTheImageProportions) {
  struct Case {
    point pick;
    bool fits;
    double x, y;
  } cases[] = {
      {{100, 100, 0}, true, 100, 50},  {{300, 100, 0}, true, 200, 100}, {{-100, 100, 0}, true, -100, 50},
      {{100, -100, 0}, true, 100, -50}, {{0, 100, 0}, false, 7, 7},     {{100, 0, 0}, false, 7, 7},
      {{200, 100, 0}, true, 200, 100},  // a tie keeps the pick's X
  };
  for (const Case& c : cases) {
    SetImageFit(point{0, 0, 0}, 2.0);
    point corner{7, 7, 9};
    EXPECT_EQ(FitAspectCorner(c.pick, corner), c.fits) << c.pick.x << "," << c.pick.y;
    EXPECT_DOUBLE_EQ(corner.x, c.x);
    EXPECT_DOUBLE_EQ(corner.y, c.y);
    EXPECT_DOUBLE_EQ(corner.z, 9.0);
  }
  SetImageFit(point{0, 0, 0}, 0.0);  // no aspect kept: every pick, also on the first corner's X
  point corner{};
  EXPECT_TRUE(FitAspectCorner(point{0, 30, 0}, corner));
  EXPECT_DOUBLE_EQ(corner.y, 30.0);
}

TEST_F(ImageRectTest, TwoPicksMakeAnImageRectangleOfTheImageProportions) {
  undo->AddStop();
  const std::string before = Whole();
  const int32_t depth = Depth();
  Start();
  Click(0, 0);
  Click(300, 100);
  EXPECT_EQ(Depth(), depth);
  EXPECT_EQ(request.ended, 0);
  const lgl_addr rect = Only();
  ASSERT_FALSE(isnil(rect));
  const std::vector<point> c = Corners(rect);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_DOUBLE_EQ(c[2].x, 200.0);
  EXPECT_DOUBLE_EQ(c[2].y, 100.0);
  EXPECT_EQ(Fill(rect), "KV_IMG_1");
  // The placed image is the current fill afterwards.
  EXPECT_EQ(CurFillSettings().bitmapFill, 1);
  EXPECT_EQ(FillImageName(CurFillSettings()), image);
  EXPECT_FALSE(SavevarImageFillsShown());
  ExpectUndoRedo(before);
}

TEST_F(ImageRectTest, KeysSwitchAspectAndOutlineAndTheExitKeyStepsBack) {
  const int32_t depth = Depth();
  Start();
  FnKey(10);  // keep aspect off: any pick is taken
  EXPECT_EQ(CurFillSettings().keepAspect, 0);
  FnKey(5);
  FnKey(5);  // twice: as it was
  EXPECT_FALSE(SvFillOutline());
  Click(0, 0);
  Exit();  // drops the first corner only
  EXPECT_GT(Depth(), depth);
  Click(10, 10);
  Click(10, 50);
  EXPECT_EQ(Fill(Only()), "KV_IMG_2");
  Start();
  Exit();
  EXPECT_EQ(request.ended, 1);
  EXPECT_EQ(Entities().size(), 1u);
}

TEST_F(ImageRectTest, AMissingOrUnreadableFileEndsWithoutAnEntity) {
  image = path("nowhere.png");
  const int32_t depth = Depth();
  Start();
  EXPECT_EQ(Depth(), depth);
  EXPECT_NE(ErrorText().find("nowhere.png"), std::string::npos);
  writeFile("broken.png", "not an image");
  image = path("broken.png");
  Start();
  EXPECT_EQ(Depth(), depth);
  EXPECT_EQ(Errors().back(), kMsgImageUnreadable);
  EXPECT_EQ(CurFillSettings().keepAspect, 0);
  EXPECT_TRUE(Entities().empty());
}

TEST_F(ImageRectTest, APdfPageCarriesItsAttributesAndReplacesTheOldOne) {
  const lgl_addr old = Own(Circle(point{500, 500, 0}, 5));
  ContextMenuEntity() = old;
  const FillSettings settings = CurFillSettings();
  int32_t next = 0;
  callMenu5013(image, &request, &next);
  request.pdfPage = 1;
  PutShortString(request.pdfName, sizeof request.pdfName, "plan.pdf", 255);
  request.resolution = 150;
  request.pageNumber = 3;
  request.renderKind = 2;
  request.replace = 1;
  request.corner = point{10, 10, 0};
  mstate_result(next);
  Click(410, 110);
  EXPECT_FALSE(Exists(old));
  const lgl_addr page = Only();
  ASSERT_FALSE(isnil(page));
  EXPECT_TRUE(eq_lgl_addr(ContextMenuEntity(), page));
  EntRecord e;
  ASSERT_TRUE(ent_get(e, page, false));
  AtrRecord a;
  ASSERT_TRUE(atr_findin(&space, e.atrfirst, "PDF2BMPNAME", a));
  EXPECT_EQ(AtrString(a), "plan.pdf");
  ASSERT_TRUE(atr_findin(&space, e.atrfirst, "PDF2BMPPGNO", a));
  EXPECT_EQ(Copy(a.value.intVal), 3);
  ASSERT_TRUE(atr_findin(&space, e.atrfirst, "PDF2BMPINSPT", a));
  EXPECT_DOUBLE_EQ(point{a.value.pntVal}.x, 10.0);
  EXPECT_EQ(Fill(page), "KV_IMG_1");
  // A page leaves the current fill as it was.
  EXPECT_EQ(std::memcmp(&CurFillSettings(), &settings, sizeof settings), 0);
}

class ScaledPageTest : public ImageRectTest {
 protected:
  void StartPage() {
    int32_t next = 0;
    callMenu5013(image, &request, &next);
    request.pdfPage = 1;
    PutShortString(request.pdfName, sizeof request.pdfName, "sheet.pdf", 255);
    request.scaledPage = 1;
    request.pageHeight = 11.0;
    request.pageWidth = 8.5;
    mstate_result(next);
  }
  // The page's size in drawing units at the current plot scale.
  static double Drawn(double inches) { return cvpaperdis(false, false, inches * 32.0); }
  AtrRecord Attribute(lgl_addr at, const char* name) {
    EntRecord e;
    AtrRecord a{};
    EXPECT_TRUE(ent_get(e, at, false));
    EXPECT_TRUE(atr_findin(&space, e.atrfirst, name, a)) << name;
    return a;
  }
};

TEST_F(ScaledPageTest, APickedCentrePlacesThePageAtItsPaperSize) {
  undo->AddStop();
  const std::string before = Whole();
  const int32_t depth = Depth();
  SetSavevarPdfPageScale(true);
  StartPage();
  EXPECT_GT(Depth(), depth);
  Click(1000, 2000);
  EXPECT_EQ(Depth(), depth);
  EXPECT_EQ(request.ended, 0) << "made";
  const lgl_addr page = Only();
  ASSERT_FALSE(isnil(page));
  const double w = Drawn(8.5), h = Drawn(11.0);
  const std::vector<point> c = Corners(page);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_DOUBLE_EQ(c[0].x, 1000 - w / 2);
  EXPECT_DOUBLE_EQ(c[0].y, 2000 - h / 2);
  EXPECT_DOUBLE_EQ(c[2].x, 1000 + w / 2);
  EXPECT_DOUBLE_EQ(c[2].y, 2000 + h / 2);
  EXPECT_EQ(Copy(Attribute(page, "PDF2BMPSCL").value.intVal), SavevarPlotScaleIndex());
  const point centre{Attribute(page, "PDF2BMPINSPT").value.pntVal};
  EXPECT_DOUBLE_EQ(centre.x, 1000.0);
  EXPECT_DOUBLE_EQ(centre.y, 2000.0);
  EXPECT_DOUBLE_EQ(Copy(Attribute(page, "PDF2BMPPGHT").value.realVal), 11.0);
  EXPECT_DOUBLE_EQ(Copy(Attribute(page, "PDF2BMPPGWD").value.realVal), 8.5);
  EntRecord e;
  ASSERT_TRUE(ent_get(e, page, false));
  EXPECT_EQ(e.scaledep, 1) << "the page-scale switch makes it plot-scale relative";
  ExpectUndoRedo(before);
}

TEST_F(ScaledPageTest, KeysOfThePagePlacement) {
  const int32_t depth = Depth();
  SetSavevarPdfPageScale(false);
  StartPage();
  FnKey(16);
  EXPECT_TRUE(SavevarPdfPageScale());
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), 6759);
  FnKey(6);
  EXPECT_FALSE(SvFillOutline());
  FnKey(5);
  EXPECT_TRUE(SvFillOutline());
  EXPECT_GT(Depth(), depth) << "still placing";
  FnKey(1);  // on the origin
  EXPECT_EQ(Depth(), depth);
  const lgl_addr page = Only();
  ASSERT_FALSE(isnil(page));
  const std::vector<point> c = Corners(page);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_DOUBLE_EQ(c[0].x, -Drawn(8.5) / 2);
  EXPECT_DOUBLE_EQ(c[2].y, Drawn(11.0) / 2);
  const point centre{Attribute(page, "PDF2BMPINSPT").value.pntVal};
  EXPECT_DOUBLE_EQ(centre.x, 0.0);
  EXPECT_DOUBLE_EQ(centre.y, 0.0);

  StartPage();
  Exit();
  EXPECT_EQ(Depth(), depth);
  EXPECT_EQ(request.ended, 1);
  EXPECT_EQ(Entities().size(), 1u) << "the exit key places nothing";
}

TEST_F(ImageRectTest, ARotatedCursorPlacesTheBoxAlongIt) {
  Cursor().snap_rotation.angle = std::atan(1.0);  // 45 degrees
  SetSavevarSelAreaRotated(true);
  Start();
  Click(0, 0);
  EXPECT_EQ(drag_mode, 111);
  Click(0, 100);
  Cursor().snap_rotation.angle = 0;
  SetSavevarSelAreaRotated(false);
  const std::vector<point> c = Corners(Only());
  ASSERT_EQ(c.size(), 4u);
  // From the first corner along the cursor's direction, then across.
  EXPECT_NEAR(c[1].x, 50.0, 1e-9);
  EXPECT_NEAR(c[1].y, 50.0, 1e-9);
  EXPECT_NEAR(c[2].y, 100.0, 1e-9);
  EXPECT_NEAR(c[3].x, -50.0, 1e-9);
  EXPECT_NEAR(c[3].y, 50.0, 1e-9);
}

}  // namespace
}  // namespace krvn::test
