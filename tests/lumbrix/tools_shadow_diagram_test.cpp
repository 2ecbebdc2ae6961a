// Shadow diagrams: the plan of the shadow the model casts for a sun, joined
// from the faces turned to the sun, with and without thinning of its
// rings; and the dialog that makes one for the view's sun, keeps its label
// and writes it into the program's drawing through the bound API.
#include "lumbrix/tools/shadow_diagram_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "core/palette.h"
#include "database/entity_record.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "lmx_scene.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/view/graphics_panel.h"
#include "macro/api/api_exports.h"
#include "support/drawing_test.h"
#include "support/lumbrix_plugin.h"

namespace {

using LMX::Vector3Df;

struct Plan {
  double x, y;
  bool operator<(const Plan& o) const { return x != o.x ? x < o.x : y < o.y; }
  bool operator==(const Plan&) const = default;
  friend void PrintTo(const Plan& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
};
using Ring = std::vector<Plan>;

// The line work's closed rings, followed line by line from each vertex not
// met yet; every vertex must start one line and end one, at the height.
std::vector<Ring> rings(const LMX::LineWork& work, float height) {
  std::map<int32_t, int32_t> next;
  for (const LMX::Line& l : *work.getLinesPtr()) {
    LMX::Vertex a, b;
    EXPECT_TRUE(work.getVerticesOfLine(l.id(), a, b));
    EXPECT_TRUE(next.emplace(a.id(), b.id()).second) << "two lines start at vertex " << a.id();
  }
  std::vector<Ring> out;
  std::map<int32_t, bool> seen;
  for (const auto& [start, unused] : next) {
    if (seen[start]) continue;
    Ring r;
    for (int32_t v = start; !seen[v]; v = next.count(v) ? next[v] : start) {
      seen[v] = true;
      const Vector3Df c = (*work.getVerticesPtr())[static_cast<size_t>(v)].coords();
      EXPECT_FLOAT_EQ(c.z, height);
      r.push_back({c.x, c.y});
      EXPECT_TRUE(next.count(v)) << "ring open at vertex " << v;
    }
    out.push_back(r);
  }
  return out;
}

double signedArea(const Ring& r) {
  double a = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const Plan& p = r[i];
    const Plan& q = r[(i + 1) % r.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

Ring sorted(Ring r) {
  std::sort(r.begin(), r.end());
  return r;
}

// A closed prism over a regular n-gon of the radius about (cx, cy).
LMX::Part prismPart(int n, float cx, float cy, float radius, float z0, float z1) {
  std::vector<LMX::Vertex> v;
  for (int k = 0; k < 2 * n; ++k) {
    const double a = 2 * 3.14159265358979 * (k % n) / n;
    v.emplace_back(k, Vector3Df(cx + radius * static_cast<float>(std::cos(a)), cy + radius * static_cast<float>(std::sin(a)),
                                k < n ? z0 : z1));
  }
  std::vector<LMX::Face> f;
  auto face = [&](int a, int b, int c) { f.emplace_back(static_cast<int32_t>(f.size()), a, b, c); };
  for (int i = 1; i + 1 < n; ++i) {
    face(0, i + 1, i);
    face(n, n + i, n + i + 1);
  }
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    face(i, j, n + j);
    face(i, n + j, n + i);
  }
  LMX::Part p;
  p.setVertices(v);
  p.setFaces(f);
  return p;
}

// Towards the sun at the altitude (degrees) from the south, or from
// straight above.
LMX::Vector4Df fromSouth(double altitude) {
  const double a = altitude * 3.14159265358979 / 180;
  return {0, static_cast<float>(-std::cos(a)), static_cast<float>(std::sin(a)), 0};
}
const LMX::Vector4Df kOverhead(0, 0, 1, 0);

// ---- the plan of the shadow --------------------------------------------------------------

TEST(ShadowDiagram, ABoxUnderTheSouthSunAt45DegreesCastsOneRingTwiceItsDepth) {
  LMX::Model model;
  lmxtest::addPart(model, lmxtest::boxPart({0, 0, 0}, {320, 320, 320}), LMX::Color(1, 0, 0));
  model.recomputeBoundingBox();
  // As the dialog aims it: far along the sun from the box's base centre.
  const float far = model.boundingBox().maxDim() * 10000000.0f;
  const LMX::Vector4Df d = fromSouth(45);
  const Vector3Df sun = Vector3Df(160, 160, 0) + Vector3Df(d.x, d.y, d.z) * far;
  const Ring expected = sorted({{0, 0}, {320, 0}, {320, 640}, {0, 640}});
  for (bool outline : {false, true}) {
    LMX::LineWork work;
    ASSERT_TRUE(model.shadowHandler()->generate2DShadowDiagram(LMX::Vector4Df(sun.x, sun.y, sun.z, 0), outline, work,
                                                              0.01f, static_cast<float>(3.14159265358979 / 180 / 100)))
        << outline;
    const std::vector<Ring> found = rings(work, 0);
    ASSERT_EQ(found.size(), 1u) << outline;
    EXPECT_EQ(sorted(found[0]), expected) << outline;
    EXPECT_EQ(work.getLinesPtr()->size(), 4u);
  }
}

TEST(ShadowDiagram, ShadowsJoinIntoOuterRingsAndHoles) {
  struct Case {
    const char* name;
    std::vector<LMX::Part> parts;
    LMX::Vector4Df sun;
    size_t ringCount;
    double area;  // outer rings count positive, holes negative
  };
  // Four walls round a 200 x 200 court, their corners overlapping.
  std::vector<LMX::Part> court = {lmxtest::boxPart({0, 0, 0}, {400, 100, 50}), lmxtest::boxPart({0, 300, 0}, {400, 400, 50}),
                                  lmxtest::boxPart({0, 0, 0}, {100, 400, 50}), lmxtest::boxPart({300, 0, 0}, {400, 400, 50})};
  const Case cases[] = {
      {"one box from above: its footprint", {lmxtest::boxPart({10, 20, 0}, {110, 70, 30})}, kOverhead, 1, 100.0 * 50},
      {"overlapping boxes: one ring",
       {lmxtest::boxPart({0, 0, 0}, {100, 100, 10}), lmxtest::boxPart({50, 50, 0}, {150, 150, 10})},
       kOverhead,
       1,
       2 * 100.0 * 100 - 50 * 50},
      {"boxes apart: a ring each",
       {lmxtest::boxPart({0, 0, 0}, {100, 100, 10}), lmxtest::boxPart({500, 0, 0}, {600, 100, 10})},
       kOverhead,
       2,
       2 * 100.0 * 100},
      {"a court: the outer ring and its hole", court, kOverhead, 2, 400.0 * 400 - 200 * 200},
      // An open sheet casts its shadow from either side.
      {"a sheet facing down, raised", {lmxtest::quadPart(0, 0, 100, 100, 40, false)}, kOverhead, 1, 100.0 * 100},
      {"a raised sheet's shadow moves along the sun",
       {lmxtest::quadPart(0, 0, 100, 100, 40, true)},
       fromSouth(45),
       1,
       100.0 * 100},
  };
  for (const Case& c : cases) {
    LMX::Model model;
    for (const LMX::Part& p : c.parts) lmxtest::addPart(model, p, LMX::Color(1, 0, 0));
    model.recomputeBoundingBox();
    LMX::LineWork work;
    ASSERT_TRUE(model.shadowHandler()->generate2DShadowDiagram(c.sun, false, work, 0, 0)) << c.name;
    const float base = model.boundingBox().minExtent.z;
    const std::vector<Ring> found = rings(work, base);
    EXPECT_EQ(found.size(), c.ringCount) << c.name;
    double area = 0;
    for (const Ring& r : found) area += signedArea(r);
    EXPECT_NEAR(area, c.area, 1e-6) << c.name;
  }
}

// The sheet's ring among the rings: the one starting at x 0.
Ring ringAtLeft(const std::vector<Ring>& found) {
  for (const Ring& r : found)
    if (sorted(r)[0].x == 0) return sorted(r);
  return {};
}

TEST(ShadowDiagram, TheShadowFallsOnTheModelsBaseOrOnTheGroundPlanesHeight) {
  // A sheet at z 40 beside a low box: the plane is the model's base (z 0)
  // until the view has placed the ground plane.
  LMX::Model model;
  lmxtest::addPart(model, lmxtest::boxPart({500, 500, 0}, {510, 510, 10}), LMX::Color(1, 0, 0));
  lmxtest::addPart(model, lmxtest::quadPart(0, 0, 100, 100, 40, true), LMX::Color(1, 0, 0));
  model.recomputeBoundingBox();
  LMX::LineWork work;
  ASSERT_TRUE(model.shadowHandler()->generate2DShadowDiagram(fromSouth(45), false, work, 0, 0));
  EXPECT_EQ(ringAtLeft(rings(work, 0)), sorted({{0, 40}, {100, 40}, {100, 140}, {0, 140}}));

  model.groundPlane()->setSide(100);
  model.groundPlane()->setCenter({0, 0, 20});
  ASSERT_TRUE(model.shadowHandler()->generate2DShadowDiagram(fromSouth(45), false, work, 0, 0));
  EXPECT_EQ(ringAtLeft(rings(work, 20)), sorted({{0, 20}, {100, 20}, {100, 120}, {0, 120}}));
}

TEST(ShadowDiagram, NoSunAboveTheHorizonOrNothingToCastGivesNoDiagram) {
  struct Case {
    const char* name;
    bool withBox;
    bool layerOn;
    LMX::Vector4Df sun;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"sun on the horizon", true, true, {0, -1, 0, 0}},
      {"sun below the horizon", true, true, {0, -1, -0.2f, 0}},
      {"no sun at all", true, true, {0, 0, 0, 0}},
      {"a sun that is no number", true, true, {nan, 0, 1, 0}},
      {"a model without parts", false, true, kOverhead},
      {"the only layer off", true, false, kOverhead},
      // Nearly level: the shadow runs beyond what can be joined.
      {"a sun a hair above the horizon", true, true, {0, -1, 1e-30f, 0}},
  };
  for (const Case& c : cases) {
    LMX::Model model;
    if (c.withBox) lmxtest::addPart(model, lmxtest::boxPart({0, 0, 0}, {320, 320, 320}), LMX::Color(1, 0, 0));
    if (!model.layers().empty()) (*model.getLayersPtr())[0].setOn(c.layerOn);
    model.recomputeBoundingBox();
    LMX::LineWork work;
    work.getVerticesPtr()->emplace_back(0, Vector3Df(1, 2, 3));
    EXPECT_FALSE(model.shadowHandler()->generate2DShadowDiagram(c.sun, false, work, 0.01f, 0.0001f)) << c.name;
    EXPECT_TRUE(work.getVerticesPtr()->empty() && work.getLinesPtr()->empty()) << c.name;
  }
}

TEST(ShadowDiagram, TheOutlineMergesNearVerticesAndDropsSmallTurnsOnlyWhenAskedFor) {
  LMX::Model model;
  lmxtest::addPart(model, prismPart(64, 0, 0, 1000, 0, 100), LMX::Color(1, 0, 0));
  model.recomputeBoundingBox();
  const float maxDim = model.boundingBox().maxDim();
  LMX::LineWork work;
  // Without the outline the tolerances do nothing.
  ASSERT_TRUE(model.shadowHandler()->generate2DShadowDiagram(kOverhead, false, work, 0.5f, 1.0f));
  ASSERT_EQ(rings(work, 0).size(), 1u);
  EXPECT_EQ(rings(work, 0)[0].size(), 64u);

  struct Case {
    float distanceFactor, angle;
  };
  for (const Case c : {Case{0.06f, 0}, Case{0, 0.2f}, Case{0.06f, 0.2f}}) {
    ASSERT_TRUE(model.shadowHandler()->generate2DShadowDiagram(kOverhead, true, work, c.distanceFactor, c.angle));
    const std::vector<Ring> found = rings(work, 0);
    ASSERT_EQ(found.size(), 1u);
    const Ring& r = found[0];
    EXPECT_GE(r.size(), 3u);
    EXPECT_LT(r.size(), 64u) << c.distanceFactor << " " << c.angle;
    for (size_t i = 0; i < r.size(); ++i) {
      const Plan& a = r[(i + r.size() - 1) % r.size()];
      const Plan& b = r[i];
      const Plan& n = r[(i + 1) % r.size()];
      EXPECT_GE(std::hypot(n.x - b.x, n.y - b.y), c.distanceFactor * maxDim) << i;
      const double turn = std::fabs(std::atan2((b.x - a.x) * (n.y - b.y) - (b.y - a.y) * (n.x - b.x),
                                               (b.x - a.x) * (n.x - b.x) + (b.y - a.y) * (n.y - b.y)));
      EXPECT_GE(turn, c.angle) << i;
    }
  }
  // A ring thinned below three vertices is gone, and with it the diagram.
  EXPECT_FALSE(model.shadowHandler()->generate2DShadowDiagram(kOverhead, true, work, 10, 0));
}

// ---- the dialog ----------------------------------------------------------------------------

using QuestionAnswer = QMessageBox::StandardButton;

class ShadowDiagramDialog : public krvn::test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    krvn::test::EnsureApplication();
    UseDefaultProps();
    krvn::LyrRecord layer = UseLayer();
    layer.color = 1255;  // the true colour 255: red
    krvn::lyr_put(layer);
    currentLayer = layer.addr;
    krvn::RegisterProgramExports();
    lumbrix::bindHostApi(krvn::TheKrvnHost());
    config = krvn::test::MakeLumbrixConfig(programDirNative());
    config->readMessageFile();
    config->setAngleUnit(0);  // degrees
    window = std::make_unique<lumbrix::MainWindow>();
    lumbrix::state().mainWindow = window.get();
    view = window->graphicsPanel();
    dialog = new lumbrix::ShadowDiagramDlg(window.get());
  }
  void TearDown() override {
    window.reset();
    lumbrix::state().mainWindow = nullptr;
    lumbrix::state().config = nullptr;
    config.reset();
    lumbrix::bindHostApi(nullptr);
    DrawingTest::TearDown();
  }

  // The view's sun shines from the north at 45 degrees (the view offers no
  // other without its results window): the box casts its shadow over
  // (0, -160)..(320, 320), whose corner farthest from the box's is
  // (320, 320).
  void addBox() {
    lmxtest::addPart(view->model(), lmxtest::boxPart({0, 0, 0}, {320, 320, 160}), LMX::Color(1, 0, 0));
    view->model().recomputeBoundingBox();
  }

  // Clicks OK and answers the box it brings with the button given; the
  // box's title and text are kept.
  void clickOk(QMessageBox::StandardButton answer) {
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxTitle = box->windowTitle();
        boxText = box->text();
        box->button(answer) ? box->button(answer)->click() : box->reject();
      }
    });
    driver.start();
    dialog->show();
    QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    driver.stop();
  }

  std::vector<krvn::EntRecord> stored() const { return krvn::test::StoredEntities(); }

  krvn::lgl_addr currentLayer;
  std::unique_ptr<lumbrix::PluginConfig> config;
  std::unique_ptr<lumbrix::MainWindow> window;
  lumbrix::GraphicsPanel* view = nullptr;
  lumbrix::ShadowDiagramDlg* dialog = nullptr;
  QString boxTitle, boxText;
};

TEST_F(ShadowDiagramDialog, SaveWritesOneLinePerEdgeAndTheDescriptionAtTheFarthestCornerOnTheCurrentLayer) {
  EXPECT_EQ(dialog->distanceEdit->text(), "0.01");
  EXPECT_EQ(dialog->angleEdit->text(), "0.01");
  EXPECT_FALSE(dialog->toleranceGroup->isEnabled());
  addBox();
  dialog->setDescription(QStringLiteral("Noon, 21 June"));
  clickOk(QMessageBox::Save);
  EXPECT_EQ(boxTitle, "Save shadow diagram to Korvane");
  EXPECT_FALSE(dialog->isVisible());

  ASSERT_EQ(view->shadowDiagrams().size(), 1u);
  // The host layer's display colour: true colour 255 is pure red.
  EXPECT_EQ(view->shadowDiagrams()[0].color(), LMX::Color(1, 0, 0, 1));
  EXPECT_EQ(view->shadowDiagrams()[0].weight(), 2);
  EXPECT_EQ(dialog->labelColorAt(0), LMX::Color(1, 0, 0, 1));
  EXPECT_EQ(dialog->labelPositionAt(0), Vector3Df(320, 320, 0));
  EXPECT_EQ(dialog->descriptionAt(0), "Noon, 21 June");
  EXPECT_TRUE(dialog->clearAllCheck->isEnabled());

  std::vector<Ring> lines;
  int texts = 0;
  for (const krvn::EntRecord& e : stored()) {
    EXPECT_TRUE(krvn::eq_lgl_addr(e.layer, currentLayer));
    if (e.kind == krvn::kEntLine3D) {
      const krvn::point a = e.line.p1, b = e.line.p2;
      EXPECT_EQ(a.z, 0);
      EXPECT_EQ(b.z, 0);
      lines.push_back(sorted({{a.x, a.y}, {b.x, b.y}}));
    } else {
      ASSERT_EQ(e.kind, krvn::kEntText);
      ++texts;
      const krvn::EntText t = e.text;
      // Read out of the packed record by value.
      const double size = t.size;
      const krvn::point at = t.p1;
      EXPECT_EQ(size, 192.0);
      EXPECT_EQ(t.font.str(), "Simplex");
      EXPECT_EQ(t.text.str(), "Noon, 21 June");
      EXPECT_EQ(at.x, 320);
      EXPECT_EQ(at.y, 320);
      EXPECT_EQ(at.z, 0);
    }
  }
  EXPECT_EQ(texts, 1);
  std::sort(lines.begin(), lines.end());
  std::vector<Ring> edges = {sorted({{0, -160}, {320, -160}}), sorted({{0, -160}, {0, 320}}),
                             sorted({{0, 320}, {320, 320}}), sorted({{320, -160}, {320, 320}})};
  std::sort(edges.begin(), edges.end());
  EXPECT_EQ(lines, edges);
}

TEST_F(ShadowDiagramDialog, DescriptionsReachTheDrawingAsItsEightBitTextCutAt255Characters) {
  addBox();
  struct Case {
    QString description;
    std::string stored;
  };
  const Case cases[] = {
      {QStringLiteral("Fa\u00e7ade S\u00fcd \u20ac"), "Fa\xe7" "ade S\xfc" "d \x80"},
      {QString(300, QChar(0xe9)), std::string(255, '\xe9')},
      {QStringLiteral("\u65e5\u5f71"), "??"},
  };
  for (const Case& c : cases) {
    dialog->clearAllCheck->setChecked(true);
    const size_t before = stored().size();
    dialog->setDescription(c.description);
    clickOk(QMessageBox::Save);
    const std::vector<krvn::EntRecord> now = stored();
    ASSERT_EQ(now.size(), before + 5);
    const krvn::EntText t = now.back().text;
    EXPECT_EQ(t.text.str(), c.stored);
    // The view keeps the text as typed.
    EXPECT_EQ(dialog->descriptionAt(0), c.description);
  }
}

TEST_F(ShadowDiagramDialog, CancelLeavesTheDiagramInTheViewAndALockedLayerRefusesIt) {
  addBox();
  clickOk(QMessageBox::Cancel);
  EXPECT_EQ(view->shadowDiagrams().size(), 1u);
  EXPECT_TRUE(stored().empty());

  krvn::LyrRecord layer = ReadLayer(currentLayer);
  layer.lock = 1;
  krvn::lyr_put(layer);
  clickOk(QMessageBox::Save);
  EXPECT_EQ(view->shadowDiagrams().size(), 2u);
  EXPECT_EQ(dialog->descriptionAt(1), dialog->descriptionEdit->text());
  EXPECT_TRUE(stored().empty());
}

TEST_F(ShadowDiagramDialog, AFailedGenerationShowsTheErrorAndAddsNothing) {
  // No parts: nothing casts a shadow.
  clickOk(QMessageBox::Ok);
  EXPECT_EQ(boxTitle, "Error");
  EXPECT_EQ(boxText, "Sorry! Shadow diagram could not be computed successfully.");
  EXPECT_TRUE(view->shadowDiagrams().empty());
  EXPECT_EQ(dialog->descriptionAt(0), QString());
  EXPECT_EQ(dialog->labelColorAt(0), LMX::Color(1, 0, 0, 1));
  EXPECT_EQ(dialog->labelPositionAt(-1), Vector3Df());
  EXPECT_TRUE(stored().empty());
}

TEST_F(ShadowDiagramDialog, ClearAllEmptiesEveryListAndTheNextDiagramIsNumberZero) {
  addBox();
  // Tolerances that are no numbers read as 0 and still generate.
  dialog->outlineCheck->setChecked(true);
  EXPECT_TRUE(dialog->toleranceGroup->isEnabled());
  dialog->distanceEdit->setText(QStringLiteral("abc"));
  dialog->angleEdit->setText(QString());
  clickOk(QMessageBox::Cancel);
  clickOk(QMessageBox::Cancel);
  ASSERT_EQ(view->shadowDiagrams().size(), 2u);
  EXPECT_EQ(view->shadowDiagrams()[1].id(), 1);
  EXPECT_EQ(view->shadowDiagrams()[1].getLinesPtr()->size(), 4u);

  dialog->clearAllCheck->setChecked(true);
  EXPECT_TRUE(view->shadowDiagrams().empty());
  EXPECT_EQ(dialog->descriptionAt(0), QString());
  EXPECT_FALSE(dialog->clearAllCheck->isEnabled());
  EXPECT_TRUE(dialog->clearAllCheck->isChecked());
  // Saving with the list emptied writes nothing.
  dialog->saveDiagramToDrawing();
  EXPECT_TRUE(stored().empty());

  clickOk(QMessageBox::Cancel);
  ASSERT_EQ(view->shadowDiagrams().size(), 1u);
  EXPECT_EQ(view->shadowDiagrams()[0].id(), 0);
  EXPECT_EQ(dialog->labelColorAt(0), LMX::Color(1, 0, 0, 1));
  EXPECT_TRUE(dialog->clearAllCheck->isEnabled());
  EXPECT_FALSE(dialog->clearAllCheck->isChecked());

  dialog->visibleCheck->setChecked(false);
  EXPECT_FALSE(view->showShadowDiagrams());
  EXPECT_EQ(view->shadowDiagrams().size(), 1u);
  dialog->debugModeCheck->setChecked(true);
  EXPECT_TRUE(view->model().shadowHandler()->debug);
}

TEST_F(ShadowDiagramDialog, TheAngleFieldIsInTheHostsAngleUnit) {
  EXPECT_EQ(dialog->angleUnitLabel->text(), config->angleUnitLabel());
  config->setAngleUnit(2);  // radians
  lumbrix::ShadowDiagramDlg radians(window.get());
  EXPECT_EQ(radians.angleEdit->text(), "0.000174533");
  EXPECT_EQ(radians.distanceEdit->text(), "0.01");
  EXPECT_EQ(radians.windowTitle(), "Shadow Diagram Settings");
}

TEST_F(ShadowDiagramDialog, CancelClosesWithoutGenerating) {
  addBox();
  dialog->show();
  QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(view->shadowDiagrams().empty());
}

}  // namespace
