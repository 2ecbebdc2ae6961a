// The view sections of the per-drawing settings file: background, camera,
// edges, ground plane, lights and the navigation render mode. The host
// writes the same file before the launch and reads it back afterwards, so
// section and key names (the misspelt "ELAVATION" too) must not change.
#include <QImage>
#include <array>
#include <cmath>

#include "lumbrix/core/host_api.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/import/model_importer.h"
#include "lumbrix/import/saved_view.h"
#include "lumbrix/settings/settings_values.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {

using settings::IniReader;
using settings::IniWriter;

namespace {

std::string matrixKey(int i) { return "MODEL_VIEW_MATRIX(" + std::to_string(i) + ")"; }
std::string customLightSection(int n) { return "CUSTOM_LIGHT_" + std::to_string(n); }

const char* const kVolumeKeys[6] = {"LEFT_VVC", "RIGHT_VVC", "BOTTOM_VVC", "TOP_VVC", "NEAR_VVC", "FAR_VVC"};

QColor readColour(const IniReader& in, const char* section, const char* r, const char* g, const char* b,
                  const char* a) {
  return QColor(settings::parseComponent(in.value(section, r)), settings::parseComponent(in.value(section, g)),
                settings::parseComponent(in.value(section, b)), a ? settings::parseComponent(in.value(section, a)) : 255);
}

// The camera stored under "VIEW": complete only when all 25 keys hold
// finite numbers and the viewing volume has width, height and depth; a
// partial or flat camera would open on a blank or broken view.
bool readStoredCamera(const IniReader& in, const GraphicsPanel& view, SavedView& camera) {
  bool complete = true;
  const auto take = [&](const std::string& key, double& target) {
    const std::string v = in.value("VIEW", key);
    bool finite = false;
    const double d = settings::parseReal(v, &finite);
    if (v.empty() || !finite) {
      complete = false;
      return;
    }
    target = d;
  };
  double ortho = view.orthographic() ? 1 : 0, fixed = view.fixedDistance() ? 1 : 0, distance = view.cameraDistance();
  take("ORTHOGRAPHIC ON", ortho);
  take("FIXED DISTANCE", fixed);
  take("CAMERA MODEL DIST", distance);
  std::array<double, 16> m = view.modelViewMatrix();
  for (int i = 0; i < 16; ++i) take(matrixKey(i), m[static_cast<size_t>(i)]);
  std::array<double, 6> volume{};
  bool loadedOrtho = false;
  view.readProjection(volume[0], volume[1], volume[2], volume[3], volume[4], volume[5], loadedOrtho);
  for (int i = 0; i < 6; ++i) take(kVolumeKeys[i], volume[static_cast<size_t>(i)]);
  if (volume[1] == volume[0] || volume[3] == volume[2] || volume[5] == volume[4]) complete = false;
  if (!complete) return false;
  camera = SavedView();
  camera.setModelViewMatrix(m.data());
  camera.setProjection(volume[0], volume[1], volume[2], volume[3], volume[4], volume[5], ortho != 0);
  camera.setFixedDistance(fixed != 0);
  camera.setCameraDistance(static_cast<float>(distance));
  return true;
}

}  // namespace

QString MainWindow::drawingSettingsFile() {
  const PluginConfig* config = state().config;
  return config ? settings::drawingFileFor(config->modelFileName()) : QString();
}

void MainWindow::writeDrawingViewSettings() {
  IniWriter out(settings::bytes(drawingSettingsFile()));
  if (!out.create()) return;
  GraphicsPanel* v = graphicsPanel_;
  using settings::formatFlag;
  using settings::formatInt;
  using settings::formatReal;

  const char* g = "BACKGROUND GRADIENT";
  out.section(g);
  out.set(g, "ON", formatFlag(v->backgroundMode() == 1));
  const QColor top = v->gradientTopColor(), bottom = v->gradientBottomColor();
  out.set(g, "TOP R", formatInt(top.red()));
  out.set(g, "TOP G", formatInt(top.green()));
  out.set(g, "TOP B", formatInt(top.blue()));
  out.set(g, "TOP A", formatInt(top.alpha()));
  out.set(g, "BOTTOM R", formatInt(bottom.red()));
  out.set(g, "BOTTOM G", formatInt(bottom.green()));
  out.set(g, "BOTTOM B", formatInt(bottom.blue()));
  out.set(g, "BOTTOM A", formatInt(bottom.alpha()));
  const char* c = "BACKGROUND COLOR";
  out.section(c);
  const QColor bg = v->backgroundColor();
  out.set(c, "ON", formatFlag(v->backgroundMode() == 0));
  out.set(c, "R", formatInt(bg.red()));
  out.set(c, "G", formatInt(bg.green()));
  out.set(c, "B", formatInt(bg.blue()));
  out.set(c, "A", formatInt(bg.alpha()));
  const char* im = "BACKGROUND IMAGE";
  out.section(im);
  out.set(im, "ON", formatFlag(v->backgroundMode() == 3));
  out.set(im, "PATH", v->backgroundImagePath());

  out.section("VIEW");
  out.set("VIEW", "ORTHOGRAPHIC ON", formatFlag(v->orthographic()));
  out.set("VIEW", "FIXED DISTANCE", formatFlag(v->fixedDistance()));
  out.set("VIEW", "CAMERA MODEL DIST", formatReal(v->cameraDistance()));
  const std::array<double, 16> m = v->modelViewMatrix();
  for (int i = 0; i < 16; ++i) out.set("VIEW", matrixKey(i), formatReal(m[static_cast<size_t>(i)]));
  std::array<double, 6> volume{};
  bool ortho = false;
  v->readProjection(volume[0], volume[1], volume[2], volume[3], volume[4], volume[5], ortho);
  for (int i = 0; i < 6; ++i) out.set("VIEW", kVolumeKeys[i], formatReal(volume[static_cast<size_t>(i)]));

  // No header first: the first key brings its section with it.
  const char* e = "EDGE PROPERTIES";
  const QColor edge = v->edgeColor();
  out.set(e, "EDGE_COL_MATCH_ENT_COL", formatFlag(v->edgeColorFromEntity()));
  out.set(e, "EDGE_COL_R", formatInt(edge.red()));
  out.set(e, "EDGE_COL_G", formatInt(edge.green()));
  out.set(e, "EDGE_COL_B", formatInt(edge.blue()));
  out.set(e, "EDGE_WEIGHT", formatInt(static_cast<long long>(v->edgeWidth())));

  const char* gp = "GROUND PLANE SETTINGS";
  out.section(gp);
  out.set(gp, "ON", formatFlag(v->model().groundPlane()->isVisible()));
  out.set(gp, "ENLARGEMENT FACTOR", formatReal(v->groundEnlargement()));
  out.set(gp, "IS AT BASE", formatFlag(v->groundAtBase()));
  out.set(gp, "ELAVATION", formatReal(v->groundElevation()));
  out.set(gp, "MATERIAL", v->groundMaterial());

  const char* l = "LIGHT SETTINGS";
  out.section(l);
  out.set(l, "GLOBAL_AMBIENT_LIGHT_INTENSITY", formatInt(v->ambientIntensity()));
  out.set(l, "FILLER_LIGHT_INTENSITY", formatInt(v->fillerIntensity()));
  out.set(l, "SUNLIGHT_ON", formatFlag(v->light(1).isOn()));
  out.set(l, "SUNLIGHT_INTENSITY", formatInt(v->sunIntensity()));
  out.set(l, "KEY_LIGHT_ON", formatFlag(v->light(2).isOn()));
  out.set(l, "KEY_LIGHT_INTENSITY", formatInt(v->keyIntensity()));
  out.set(l, "KEY_LIGHT_PRESET_POS", formatInt(v->keyPreset()));

  for (int i = GraphicsPanel::kFirstUserLight; i < GraphicsPanel::kLightCount; ++i) {
    const std::string s = customLightSection(i - 2);
    const LMX::Light light = v->light(i);
    out.section(s);
    out.set(s, "NAME", settings::text(light.name()));
    out.set(s, "ON", formatFlag(light.isOn()));
    out.set(s, "X", formatReal(light.position().x, 15));
    out.set(s, "Y", formatReal(light.position().y, 15));
    out.set(s, "Z", formatReal(light.position().z, 15));
    const LMX::Color d = light.diffuse();
    out.set(s, "R", formatInt(static_cast<long long>(d.r * 255)));
    out.set(s, "G", formatInt(static_cast<long long>(d.g * 255)));
    out.set(s, "B", formatInt(static_cast<long long>(d.b * 255)));
  }

  out.section("PERFORMANCE");
  out.set("PERFORMANCE", "PZR_RENDER_MODE", formatInt(v->pzrRenderMode()));
}

void MainWindow::readDrawingViewSettings() {
  const IniReader in(settings::bytes(drawingSettingsFile()));
  GraphicsPanel* v = graphicsPanel_;

  // In this order, so that image wins over colour and colour over gradient.
  if (in.hasSection("BACKGROUND GRADIENT")) {
    if (settings::parseFlag(in.value("BACKGROUND GRADIENT", "ON"))) v->setBackgroundMode(1);
    v->setGradientTopColor(readColour(in, "BACKGROUND GRADIENT", "TOP R", "TOP G", "TOP B", "TOP A"));
    v->setGradientBottomColor(readColour(in, "BACKGROUND GRADIENT", "BOTTOM R", "BOTTOM G", "BOTTOM B", "BOTTOM A"));
  }
  if (in.hasSection("BACKGROUND COLOR")) {
    if (settings::parseFlag(in.value("BACKGROUND COLOR", "ON"))) v->setBackgroundMode(0);
    v->setBackgroundColor(readColour(in, "BACKGROUND COLOR", "R", "G", "B", "A"));
  }
  if (in.hasSection("BACKGROUND IMAGE")) {
    const bool on = settings::parseFlag(in.value("BACKGROUND IMAGE", "ON"));
    const QString path = settings::text(in.value("BACKGROUND IMAGE", "PATH"));
    if (on) v->setBackgroundMode(3);
    if (!path.isEmpty()) {
      v->setBackgroundImagePath(path);
      v->setBackgroundImage(QImage(path));
    }
  }
  if (forceSolidBackground) v->setBackgroundMode(0);

  const PluginState& s = state();
  SavedView camera;
  // The camera saved with the whole drawing fits only a launch of the whole
  // drawing: the host's set 10 is asked itself, as the import that follows
  // this read has not looked at it yet.
  const bool wholeDrawing =
      s.launchMode == 0 && hostApi().ssLength(kImportSelectionSet) == 0 && s.nxParameters.rememberLastView;
  if (in.hasSection("VIEW") && wholeDrawing && readStoredCamera(in, *v, camera)) {
    v->setCurrentView(camera);
    v->setRestoreViewAtLaunch(true);
  } else {
    v->isometricViewSlot();
  }

  if (in.hasSection("EDGE PROPERTIES")) {
    v->setEdgeColor(readColour(in, "EDGE PROPERTIES", "EDGE_COL_R", "EDGE_COL_G", "EDGE_COL_B", nullptr));
    v->setEdgeColorFromEntity(settings::parseFlag(in.value("EDGE PROPERTIES", "EDGE_COL_MATCH_ENT_COL")));
    v->setEdgeWidth(static_cast<float>(settings::parseInt(in.value("EDGE PROPERTIES", "EDGE_WEIGHT"))));
  }

  const char* gp = "GROUND PLANE SETTINGS";
  if (in.hasSection(gp)) {
    v->model().groundPlane()->setVisible(settings::parseFlag(in.value(gp, "ON")));
    v->setGroundEnlargement(static_cast<float>(settings::parseReal(in.value(gp, "ENLARGEMENT FACTOR"))));
    v->setGroundAtBase(settings::parseFlag(in.value(gp, "IS AT BASE")));
    v->setGroundElevation(static_cast<float>(settings::parseReal(in.value(gp, "ELAVATION"))));
    v->setGroundMaterial(settings::text(in.value(gp, "MATERIAL")));
    v->updateGroundPlane(true, false);
  }

  const char* l = "LIGHT SETTINGS";
  if (in.hasSection(l)) {
    v->setAmbientIntensity(settings::parseInt(in.value(l, "GLOBAL_AMBIENT_LIGHT_INTENSITY")));
    v->setFillerIntensity(settings::parseInt(in.value(l, "FILLER_LIGHT_INTENSITY")));
    LMX::Light sun = v->light(1);
    sun.setOn(settings::parseFlag(in.value(l, "SUNLIGHT_ON")));
    v->setLight(1, sun);
    v->setSunIntensity(settings::parseInt(in.value(l, "SUNLIGHT_INTENSITY")));
    LMX::Light key = v->light(2);
    key.setOn(settings::parseFlag(in.value(l, "KEY_LIGHT_ON")));
    v->setLight(2, key);
    v->setKeyIntensity(settings::parseInt(in.value(l, "KEY_LIGHT_INTENSITY")));
    v->setKeyPreset(settings::parseInt(in.value(l, "KEY_LIGHT_PRESET_POS")));
  }

  LMX::Vector4Df position;
  for (int i = GraphicsPanel::kFirstUserLight; i < GraphicsPanel::kLightCount; ++i) {
    const std::string s = customLightSection(i - 2);
    if (!in.hasSection(s)) continue;
    LMX::Light light = v->light(i);
    const std::string name = in.value(s, "NAME");
    light.setName(name.c_str(), static_cast<int32_t>(name.size()));
    light.setOn(settings::parseFlag(in.value(s, "ON")));
    position.x = static_cast<float>(settings::parseReal(in.value(s, "X")));
    position.y = static_cast<float>(settings::parseReal(in.value(s, "Y")));
    position.z = static_cast<float>(settings::parseReal(in.value(s, "Z")));
    light.setPosition(position);
    light.setDiffuse(LMX::Color(static_cast<float>(settings::parseComponent(in.value(s, "R"))) / 255.0f,
                                static_cast<float>(settings::parseComponent(in.value(s, "G"))) / 255.0f,
                                static_cast<float>(settings::parseComponent(in.value(s, "B"))) / 255.0f, 1.0f));
    v->setLight(i, light);
  }

  if (in.has("PERFORMANCE", "PZR_RENDER_MODE"))
    v->setPzrRenderMode(settings::parseInt(in.value("PERFORMANCE", "PZR_RENDER_MODE")) == 1 ? 1 : 0);
  v->update();
}

}  // namespace lumbrix
