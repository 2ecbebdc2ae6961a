#include "lumbrix/tools/shadow_diagram_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "database/entity_record.h"
#include "database/layers.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/tools/tool_support.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTextSize = 192.0;  // 6 inches in drawing units
constexpr size_t kLongestText = 255;

double angleFactor() {
  const PluginConfig* config = state().config;
  return config ? config->angleFactor() : 1.0;
}

// Where the view aims the sun: the model's centre, at the ground plane's
// height (the model's base, or the height set for the plane).
LMX::Vector3Df sunTargetPoint(const GraphicsPanel& view, const LMX::BoundingBox& box) {
  LMX::Vector3Df c = box.center() + box.minExtent;
  c.z = view.groundPlaneAtBase() ? c.z - box.dimZ() / 2 : c.z + box.dimZ() / 2 - box.maxExtent.z + view.groundPlaneHeight();
  return c;
}

// The vertex farthest in plan from the box's minimum corner; the origin
// without vertices.
LMX::Vector3Df labelPosition(const LMX::LineWork& lineWork, const LMX::Vector3Df& minCorner) {
  LMX::Vector3Df best;
  float bestDistance = 0;
  const LMX::Vector2Df corner(minCorner.x, minCorner.y);
  for (const LMX::Vertex& v : *lineWork.getVerticesPtr()) {
    const float d = (LMX::Vector2Df(v.coords().x, v.coords().y) - corner).length2D();
    if (d > bestDistance) {
      bestDistance = d;
      best = v.coords();
    }
  }
  return best;
}

// The display colour of the host's current layer; the fallback when the
// host cannot read it.
LMX::Color hostLayerColor(const LMX::Color& fallback) {
  const HostApi& api = hostApi();
  if (!api.getlyrcurr_C || !api.lyr_get || !api.KRVNRGBtoRGB) return fallback;
  krvn::lgl_addr at;
  api.getlyrcurr_C(&at);
  krvn::LyrRecord layer;
  if (!api.lyr_get(at, layer)) return fallback;
  const uint32_t rgb = api.KRVNRGBtoRGB(layer.color);
  LMX::Color c;
  c.setRGB(static_cast<float>((rgb & 0xFF) / 255.0), static_cast<float>(((rgb >> 8) & 0xFF) / 255.0),
           static_cast<float>(((rgb >> 16) & 0xFF) / 255.0));
  c.setAlpha(1.0f);
  return c;
}

void repaintView(GraphicsPanel* view) {
  if (view) view->update();
}

}  // namespace

ShadowDiagramDlg::ShadowDiagramDlg(QWidget* parent) : QDialog(parent) {
  descriptionLabel = new QLabel(QStringLiteral("Description: "), this);
  descriptionEdit = new QLineEdit(this);
  outlineCheck = new QCheckBox(QStringLiteral("Generate outline (Work in progess. Prone to yield incorrect results)"), this);
  connect(outlineCheck, &QCheckBox::toggled, this, &ShadowDiagramDlg::_generateOutlineCBToggledSlot);

  const PluginConfig* config = state().config;
  const QString pluginPath = config ? config->pluginDir().canonicalPath() : QString();
  const QByteArray helpUrl =
      QUrl::fromLocalFile(pluginPath + QStringLiteral("/Support Files/Help/TipsToSpeedUpShadowOutlineGeneration.html"))
          .toEncoded();
  helpLinkLabel = new QLabel(this);
  helpLinkLabel->setTextFormat(Qt::RichText);
  helpLinkLabel->setTextInteractionFlags(Qt::TextInteractionFlags(13));
  helpLinkLabel->setOpenExternalLinks(true);
  helpLinkLabel->setText(QStringLiteral("<a href=\"") + QString::fromLatin1(helpUrl) +
                         QStringLiteral("\"> Click here </a>for tips to speedup shadow outline generation."));

  distanceLabel = new QLabel(QStringLiteral("Distance factor: "), this);
  distanceEdit = new QLineEdit(this);
  distanceEdit->setValidator(new QDoubleValidator(0, 10.00001, 5, distanceEdit));
  distanceEdit->setText(QString::number(0.01f, 'g', 6));
  distanceEdit->setFixedWidth(100);
  angleLabel = new QLabel(QStringLiteral("Angle: "), this);
  angleEdit = new QLineEdit(this);
  angleEdit->setValidator(new QDoubleValidator(0, 1.0000000001, 10, angleEdit));
  angleEdit->setText(QString::number(static_cast<float>(kPi / 180 / 100) / angleFactor(), 'g', 6));
  angleEdit->setFixedWidth(100);
  angleUnitLabel = new QLabel(config ? config->angleUnitLabel() : QString(), this);

  toleranceGroup = new QGroupBox(QStringLiteral("Tolerance"), this);
  auto* tolerance = new QGridLayout(toleranceGroup);
  tolerance->addWidget(distanceLabel, 0, 0);
  tolerance->addWidget(distanceEdit, 0, 1);
  tolerance->addWidget(angleLabel, 1, 0);
  tolerance->addWidget(angleEdit, 1, 1);
  tolerance->addWidget(angleUnitLabel, 1, 2);
  tolerance->setColumnStretch(2, 1);
  toleranceGroup->setEnabled(false);

  visibleCheck = new QCheckBox(QStringLiteral("Visible"), this);
  visibleCheck->setChecked(true);
  connect(visibleCheck, &QCheckBox::toggled, this, &ShadowDiagramDlg::_visibleCBToggledSlot);
  debugModeCheck = new QCheckBox(QStringLiteral("Debug mode (Temporary)"), this);
  connect(debugModeCheck, &QCheckBox::toggled, this, &ShadowDiagramDlg::_debugModeCBToggledSlot);
  clearAllCheck = new QCheckBox(QStringLiteral("Clear All"), this);
  connect(clearAllCheck, &QCheckBox::toggled, this, &ShadowDiagramDlg::_clearAllCBToggledSlot);
  auto* display = new QGroupBox(QStringLiteral("Display settings"), this);
  auto* displayLayout = new QVBoxLayout(display);
  displayLayout->addWidget(visibleCheck);
  displayLayout->addWidget(debugModeCheck);
  displayLayout->addWidget(clearAllCheck);

  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &ShadowDiagramDlg::_okSlot);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &ShadowDiagramDlg::_cancelSlot);

  auto* grid = new QGridLayout(this);
  grid->addWidget(descriptionLabel, 0, 0);
  grid->addWidget(descriptionEdit, 0, 1);
  grid->addWidget(outlineCheck, 1, 0, 1, 2);
  grid->addWidget(helpLinkLabel, 2, 0, 1, 2, Qt::AlignTop);
  grid->addWidget(toleranceGroup, 3, 0, 1, 2);
  grid->addWidget(display, 4, 0, 1, 2);
  grid->addWidget(buttonBox, 5, 0, 1, 2);
  grid->setRowStretch(5, 1);

  const QSize hint = sizeHint();
  setFixedSize(hint.width(), static_cast<int>(hint.height() * 1.1));
  setModal(true);
  setWindowTitle(QStringLiteral("Shadow Diagram Settings"));
  setWindowIcon(toolIcon(QStringLiteral("generate2DShadowDiagram.png")));
}

ShadowDiagramDlg::~ShadowDiagramDlg() = default;

void ShadowDiagramDlg::setDescription(const QString& text) { descriptionEdit->setText(text); }

QString ShadowDiagramDlg::descriptionAt(int i) const {
  return i >= 0 && static_cast<size_t>(i) < descriptions.size() ? descriptions[static_cast<size_t>(i)] : QString();
}

LMX::Vector3Df ShadowDiagramDlg::labelPositionAt(int i) const {
  return i >= 0 && static_cast<size_t>(i) < labelPositions.size() ? labelPositions[static_cast<size_t>(i)]
                                                                  : LMX::Vector3Df();
}

LMX::Color ShadowDiagramDlg::labelColorAt(int i) const {
  return i >= 0 && static_cast<size_t>(i) < labelColors.size() ? labelColors[static_cast<size_t>(i)]
                                                               : LMX::Color(1, 0, 0, 1);
}

bool ShadowDiagramDlg::generateDiagram() {
  GraphicsPanel* view = toolView();
  if (!view) return false;
  const bool outline = outlineCheck->isChecked();
  LMX::Model& model = view->model();
  const float far = model.boundingBox().maxDim() * 10000000.0f;
  const LMX::Vector3Df target = sunTargetPoint(*view, model.boundingBox());
  const LMX::Vector4Df sun = view->sunVector();
  const LMX::Vector3Df sunPosition = target + LMX::Vector3Df(sun.x, sun.y, sun.z) * far;
  const LMX::Vector4Df sun4(sunPosition.x, sunPosition.y, sunPosition.z, 0);

  std::vector<LMX::LineWork>& diagrams = view->shadowDiagrams();
  LMX::LineWork lineWork;
  lineWork.setParent(&model);
  lineWork.setID(static_cast<int32_t>(diagrams.size()));
  lineWork.setLayerID(model.activeLayer());
  if (const LMX::Layer* layer = model.layerPtr(model.activeLayer())) lineWork.setColor(layer->color());

  // Not a number reads as 0, as the fields are read whether or not the
  // tolerance group is enabled.
  const float distanceFactor = distanceEdit->text().toFloat();
  const auto angle = static_cast<float>(angleEdit->text().toFloat() * angleFactor());
  const bool ok = model.shadowHandler()->generate2DShadowDiagram(sun4, outline, lineWork, distanceFactor, angle);
  if (ok) {
    const LMX::Color colour = hostLayerColor(lineWork.color());
    lineWork.setColor(colour);
    lineWork.setWeight(2);
    diagrams.push_back(lineWork);
    labelPositions.push_back(labelPosition(lineWork, model.boundingBox().minExtent));
    descriptions.push_back(descriptionEdit->text());
    labelColors.push_back(colour);
    clearAllCheck->setEnabled(true);
    clearAllCheck->setChecked(false);
  }
  repaintView(view);
  return ok;
}

void ShadowDiagramDlg::saveDiagramToDrawing() {
  GraphicsPanel* view = toolView();
  if (!view || view->shadowDiagrams().empty() || descriptions.empty() || labelPositions.empty()) return;
  const HostApi& api = hostApi();
  if (!api.ent_init || !api.ent_add || !api.ent_draw) return;
  const LMX::LineWork& lineWork = view->shadowDiagrams().back();
  krvn::EntRecord e;
  for (const LMX::Line& line : *lineWork.getLinesPtr()) {
    LMX::Vertex a, b;
    if (!lineWork.getVerticesOfLine(line.id(), a, b)) continue;
    api.ent_init(e, krvn::kEntLine3D);
    e.line.p1 = krvn::point{a.coords().x, a.coords().y, a.coords().z};
    e.line.p2 = krvn::point{b.coords().x, b.coords().y, b.coords().z};
    api.ent_add(e);
    api.ent_draw(e, 1);
  }
  api.ent_init(e, krvn::kEntText);
  krvn::EntText text = e.text;
  const LMX::Vector3Df at = labelPositions.back();
  text.p1 = krvn::point{at.x, at.y, at.z};
  text.font.set("Simplex");
  // The drawing holds 8-bit text: converted first, so that the cut never
  // falls inside a character.
  text.text.set(toHostText(descriptions.back(), kLongestText));
  text.size = kTextSize;
  e.text = text;
  api.ent_add(e);
  api.ent_draw(e, 1);
}

void ShadowDiagramDlg::_okSlot() {
  close();
  QWidget* owner = mainWindowPtr();
  if (generateDiagram()) {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Save shadow diagram to Korvane"),
                         QStringLiteral("Do you want to save this shadow diagram into Korvane drawing?"),
                         QMessageBox::Save | QMessageBox::Cancel, owner);
    question.setDefaultButton(QMessageBox::Save);
    if (question.exec() == QMessageBox::Save) saveDiagramToDrawing();
  } else {
    QMessageBox error(QMessageBox::Critical, QStringLiteral("Error"),
                      QStringLiteral("Sorry! Shadow diagram could not be computed successfully."), QMessageBox::Ok, owner);
    error.setDefaultButton(QMessageBox::Ok);
    error.exec();
  }
}

void ShadowDiagramDlg::_cancelSlot() { close(); }

void ShadowDiagramDlg::_generateOutlineCBToggledSlot(bool b) { toleranceGroup->setEnabled(b); }

void ShadowDiagramDlg::_visibleCBToggledSlot(bool b) {
  GraphicsPanel* view = toolView();
  if (!view) return;
  view->setShowShadowDiagrams(b);
  repaintView(view);
}

void ShadowDiagramDlg::_debugModeCBToggledSlot(bool b) {
  GraphicsPanel* view = toolView();
  if (!view) return;
  view->model().shadowHandler()->debug = b;
  repaintView(view);
}

void ShadowDiagramDlg::_clearAllCBToggledSlot(bool b) {
  if (!b) return;
  if (GraphicsPanel* view = toolView()) view->shadowDiagrams().clear();
  descriptions.clear();
  labelPositions.clear();
  labelColors.clear();
  clearAllCheck->setEnabled(false);
  repaintView(toolView());
}

}  // namespace lumbrix
