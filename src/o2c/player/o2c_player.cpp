// The scene player widget: properties, scene objects, camera, mouse,
// picking and pictures.
#include "o2c/player/o2c_player.h"

#include "o2c/export/writer_libraries.h"

#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurfaceFormat>
#include <QtOpenGL/QOpenGLFunctions_2_1>
#include <QtOpenGL/QOpenGLVersionFunctionsFactory>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

#include "o2c/materials/material_files.h"
#include "database/material_record.h"
#include "platform/offscreen_gl.h"

namespace krvn {

bool PlayerAvailable = false;

bool DetectPlayerAvailable() {
  platform::OffscreenGL probe;
  PlayerAvailable = probe.Create(1, 1);
  return PlayerAvailable;
}

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr int kPlayerBarSize = 16;

float ColourPart(uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFF) / 255.0f; }
uint32_t ColourOf(const float* c) {
  auto part = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return part(c[0]) | (part(c[1]) << 8) | (part(c[2]) << 16);
}

// The quality's number of jittered passes summed into one picture.
int32_t SamplesOf(int32_t quality) { return quality <= 0 ? 1 : quality == 1 ? 4 : 8; }

const double kPlayerJitter[8][2] = {{-0.334818, 0.435331}, {0.286438, -0.393495}, {0.459462, 0.141540},
                                    {-0.414498, -0.192829}, {-0.183790, 0.082102}, {-0.079263, -0.317383},
                                    {0.102254, 0.299133},   {0.164216, -0.054399}};

}  // namespace

TO2CPlayer::TO2CPlayer(QWidget* parent) : QOpenGLWidget(parent), renderer_(std::make_unique<PlayerRenderer>()) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setSamples(4);  // used only while Filter is on
  setFormat(format);
  setMouseTracking(true);
  phiBar_ = new QScrollBar(Qt::Horizontal, this);
  psiBar_ = new QScrollBar(Qt::Vertical, this);
  phiBar_->setRange(0, 359);
  psiBar_->setRange(-90, 90);
  phiBar_->hide();
  psiBar_->hide();
  connect(phiBar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!syncingBars_) SetPhi(v);
  });
  connect(psiBar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!syncingBars_) SetPsi(-v);
  });
  spinTimer_.setInterval(30);
  connect(&spinTimer_, &QTimer::timeout, this, [this] { SetPhi(Phi() + spinStep_); });
  camera_.focal = {0, 0, 0};
  SetPhiPsi(225, 30);
}

TO2CPlayer::~TO2CPlayer() {
  if (context() && context()->isValid()) {
    makeCurrent();
    renderer_->Release(QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context()));
    doneCurrent();
  }
}

// ---- properties ---------------------------------------------------------------------------

void TO2CPlayer::SetBackColor(uint32_t rgb) {
  backColor_ = rgb & 0xFFFFFF;
  Changed();
}

void TO2CPlayer::SetDisplayMode(int32_t mode) {
  displayMode_ = mode;
  Changed();
}

void TO2CPlayer::SetObjectURL(const std::string& file) {
  objectURL_ = file;
  if (!file.empty()) LoadObject(file);
}

double TO2CPlayer::Phi() const {
  const double phi = std::atan2(camera_.eye[1] - camera_.focal[1], camera_.eye[0] - camera_.focal[0]) / kDeg;
  return phi < 0 ? phi + 360 : phi;
}

double TO2CPlayer::Psi() const {
  const double dx = camera_.eye[0] - camera_.focal[0], dy = camera_.eye[1] - camera_.focal[1];
  return std::atan2(camera_.eye[2] - camera_.focal[2], std::hypot(dx, dy)) / kDeg;
}

void TO2CPlayer::SetPhiPsi(double phi, double psi) {
  phi = std::clamp(phi, phiMin_, phiMax_);
  psi = std::clamp(psi, std::max(-90.0, psiMin_), std::min(90.0, psiMax_));
  double dist = std::sqrt(std::pow(camera_.eye[0] - camera_.focal[0], 2) + std::pow(camera_.eye[1] - camera_.focal[1], 2) +
                          std::pow(camera_.eye[2] - camera_.focal[2], 2));
  if (dist <= 0) dist = 1;
  camera_.eye = {camera_.focal[0] + dist * std::cos(psi * kDeg) * std::cos(phi * kDeg),
                 camera_.focal[1] + dist * std::cos(psi * kDeg) * std::sin(phi * kDeg),
                 camera_.focal[2] + dist * std::sin(psi * kDeg)};
  SyncScrollBars();
  Changed();
}

void TO2CPlayer::SetPhi(double degrees) { SetPhiPsi(degrees, Psi()); }
void TO2CPlayer::SetPsi(double degrees) { SetPhiPsi(Phi(), degrees); }

void TO2CPlayer::SetHideControls(bool hide) {
  hideControls_ = hide;
  phiBar_->setVisible(!hide);
  psiBar_->setVisible(!hide);
  resizeEvent(nullptr);
  SyncScrollBars();
}

void TO2CPlayer::SyncScrollBars() {
  if (!phiBar_) return;
  syncingBars_ = true;
  phiBar_->setValue(static_cast<int>(std::lround(std::fmod(Phi() + 360.0, 360.0))) % 360);
  psiBar_->setValue(-static_cast<int>(std::lround(Psi())));
  syncingBars_ = false;
}

void TO2CPlayer::SetBackPictureURL(const std::string& file) {
  backPictureURL_ = file;
  backPicture_ = file.empty() ? QImage() : QImage(QString::fromLocal8Bit(file.c_str()));
  Changed();
}

void TO2CPlayer::SetZoom(double zoom) {
  if (zoom > 0 && std::isfinite(zoom)) camera_.zoom = zoom;
  Changed();
}

void TO2CPlayer::SetPanX(double metres) {
  if (std::isfinite(metres)) camera_.panX = metres;
  Changed();
}

void TO2CPlayer::SetPanY(double metres) {
  if (std::isfinite(metres)) camera_.panY = metres;
  Changed();
}

void TO2CPlayer::SetFilter(bool on) {
  filter_ = on;
  Changed();
}

void TO2CPlayer::SetKeepSpinning(bool on) {
  keepSpinning_ = on;
  if (!on) spinTimer_.stop();
}

void TO2CPlayer::SetBackPicMode(int32_t mode) {
  backPicMode_ = std::clamp(mode, 0, 2);
  Changed();
}

void TO2CPlayer::SetBackPicOffsetX(int32_t pixels) {
  backPicOffsetX_ = pixels;
  Changed();
}

void TO2CPlayer::SetBackPicOffsetY(int32_t pixels) {
  backPicOffsetY_ = pixels;
  Changed();
}

void TO2CPlayer::SetLights(int32_t bits) {
  lights_ = bits & 31;
  Changed();
}

// ---- scene --------------------------------------------------------------------------------

TO2CPlayer::LoadedObject* TO2CPlayer::Find(int32_t id) {
  for (LoadedObject& o : objects_)
    if (o.id == id) return &o;
  return nullptr;
}
const TO2CPlayer::LoadedObject* TO2CPlayer::Find(int32_t id) const {
  for (const LoadedObject& o : objects_)
    if (o.id == id) return &o;
  return nullptr;
}

bool TO2CPlayer::LoadObject(const std::string& file) {
  Scene scene;
  std::string error;
  if (!ReadSceneFile(file, scene, error)) return false;
  objectURL_ = file;
  return LoadScene(scene);
}

bool TO2CPlayer::LoadScene(const Scene& scene) {
  objects_.clear();
  LoadedObject o;
  o.id = 0;
  o.scene = scene;
  objects_.push_back(std::move(o));
  nextId_ = 1;
  options_ = scene.options;
  backColor_ = scene.options.background & 0xFFFFFF;
  camera_.zoom = scene.options.zoom > 0 ? scene.options.zoom : 1;
  camera_.panX = camera_.panY = 0;
  Rebuild();
  SetPhiPsi(scene.options.phi, scene.options.psi);
  ShowAll();
  camera_.zoom = scene.options.zoom > 0 ? scene.options.zoom : 1;
  Q_EMIT ObjectLoaded();
  return true;
}

bool TO2CPlayer::ObjectIsLoaded(int32_t id) const { return Find(id) != nullptr; }

void TO2CPlayer::ObjectDelete(int32_t id) {
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [id](const LoadedObject& o) { return o.id == id; }),
                 objects_.end());
  Rebuild();
}

int32_t TO2CPlayer::AddObject(const std::string& file) {
  Scene scene;
  std::string error;
  if (!ReadSceneFile(file, scene, error)) return -1;
  LoadedObject o;
  o.id = nextId_++;
  o.scene = std::move(scene);
  objects_.push_back(std::move(o));
  Rebuild();
  return objects_.back().id;
}

void TO2CPlayer::ObjectShow(int32_t id, bool show) {
  if (LoadedObject* o = Find(id)) {
    o->shown = show;
    Rebuild();
  }
}

void TO2CPlayer::ObjectMayMove(int32_t id, bool may) {
  if (LoadedObject* o = Find(id)) o->mayMove = may;
}

int32_t TO2CPlayer::SubObjectCount() const {
  const LoadedObject* o = Find(0);
  return o ? static_cast<int32_t>(o->scene.objects.size()) : 0;
}

int32_t TO2CPlayer::ObjectGetChildCount(int32_t id) const {
  const LoadedObject* o = Find(id);
  return o ? static_cast<int32_t>(o->scene.objects.size()) : 0;
}

bool TO2CPlayer::ObjectGetExtend(int32_t id, std::array<double, 3>& lo, std::array<double, 3>& hi) const {
  lo = {1e30, 1e30, 1e30};
  hi = {-1e30, -1e30, -1e30};
  bool any = false;
  for (const LoadedObject& o : objects_) {
    if (id != -1 && o.id != id) continue;
    for (const SceneObject& so : o.scene.objects)
      for (const ScenePoint p : so.points) {
        const std::array<float, 16>& m = so.matrix;
        const double w[3] = {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12] + o.offset[12],
                             p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13] + o.offset[13],
                             p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14] + o.offset[14]};
        for (int c = 0; c < 3; ++c) {
          lo[static_cast<size_t>(c)] = std::min(lo[static_cast<size_t>(c)], w[c]);
          hi[static_cast<size_t>(c)] = std::max(hi[static_cast<size_t>(c)], w[c]);
        }
        any = true;
      }
  }
  return any;
}

bool TO2CPlayer::ObjectGetCurPos(int32_t id, std::array<double, 3>& pos) const {
  const LoadedObject* o = Find(id);
  if (!o) return false;
  pos = {o->offset[12], o->offset[13], o->offset[14]};
  return true;
}

bool TO2CPlayer::ObjectGetRealPos(int32_t id, std::array<double, 3>& pos) const {
  if (!ObjectGetCurPos(id, pos)) return false;
  for (size_t c = 0; c < 3; ++c) pos[c] += options_.origin[c];
  return true;
}

void TO2CPlayer::Rebuild() {
  PlayerDrawData data;
  data.generation = data_.generation + 1;
  for (LoadedObject& o : objects_) {
    o.materialBase = static_cast<int32_t>(data.materials.size());
    o.textureBase = static_cast<int32_t>(data.textures.size());
    for (SceneMaterial m : o.scene.materials) {
      if (m.block.texture > 0) m.block.texture += o.textureBase;
      data.materials.push_back(std::move(m));
    }
    data.textures.insert(data.textures.end(), o.scene.textures.begin(), o.scene.textures.end());
    data.lamps.insert(data.lamps.end(), o.scene.lamps.begin(), o.scene.lamps.end());
  }
  data.batches.resize(data.materials.size());
  for (const LoadedObject& o : objects_) {
    if (!o.shown) continue;
    for (const SceneObject& so : o.scene.objects) AppendToDrawData(data, so, o.offset, o.materialBase);
  }
  FinishDrawData(data);
  data_ = std::move(data);
  Changed();
}

void TO2CPlayer::Changed() {
  idDirty_ = true;
  raytraced_ = QImage();
  if (updatesOn_) update();
}

void TO2CPlayer::MaterialsChanged() {
  ++data_.generation;
  Changed();
}

// ---- view ---------------------------------------------------------------------------------

void TO2CPlayer::GetViewing3D(std::array<double, 3>& focal, std::array<double, 3>& eye, double& tanHalf) const {
  focal = camera_.focal;
  eye = camera_.eye;
  tanHalf = camera_.tanHalf;
}

void TO2CPlayer::SetViewing3D(const std::array<double, 3>& focal, const std::array<double, 3>& eye, double tanHalf) {
  SetViewing3DEx(focal, eye, tanHalf, camera_.parallel);
}

void TO2CPlayer::GetViewing3DEx(std::array<double, 3>& focal, std::array<double, 3>& eye, double& tanHalf,
                                bool& parallel) const {
  GetViewing3D(focal, eye, tanHalf);
  parallel = camera_.parallel;
}

void TO2CPlayer::SetViewing3DEx(const std::array<double, 3>& focal, const std::array<double, 3>& eye,
                                double tanHalf, bool parallel) {
  // An eye on the focal point has no direction: the view stays.
  if (focal == eye || !(tanHalf > 0) || !std::isfinite(tanHalf)) return;
  camera_.focal = focal;
  camera_.eye = eye;
  camera_.tanHalf = tanHalf;
  camera_.parallel = parallel;
  SyncScrollBars();
  Changed();
}

void TO2CPlayer::ShowAll() {
  const double half = std::atan(camera_.tanHalf);
  const double dist = data_.radius / std::max(1e-6, std::sin(half));
  const double phi = Phi(), psi = Psi();
  {
    const auto centreCopy = data_.centre;
    camera_.focal = centreCopy;
  }
  camera_.eye = {data_.centre[0] + 1, data_.centre[1], data_.centre[2]};
  camera_.zoom = 1;
  camera_.panX = camera_.panY = 0;
  camera_.eye = {data_.centre[0] + dist * std::cos(psi * kDeg) * std::cos(phi * kDeg),
                 data_.centre[1] + dist * std::cos(psi * kDeg) * std::sin(phi * kDeg),
                 data_.centre[2] + dist * std::sin(psi * kDeg)};
  Changed();
}

void TO2CPlayer::SetPhiPsiRanges(double phiMin, double phiMax, double psiMin, double psiMax) {
  if (phiMin > phiMax || psiMin > psiMax) return;
  phiMin_ = phiMin;
  phiMax_ = phiMax;
  psiMin_ = psiMin;
  psiMax_ = psiMax;
  SetPhiPsi(Phi(), Psi());
}

void TO2CPlayer::WalkThroughStep(int32_t direction, double distance) {
  std::array<double, 3> move{0, 0, 0};
  if (direction == 8) {
    move[2] = distance;
  } else if (direction == 9) {
    move[2] = -distance;
  } else if (direction >= 0 && direction <= 7) {
    double fx = camera_.focal[0] - camera_.eye[0], fy = camera_.focal[1] - camera_.eye[1];
    const double l = std::hypot(fx, fy);
    if (l > 0) {
      fx /= l;
      fy /= l;
    } else {
      fx = std::cos((Phi() + 180) * kDeg);
      fy = std::sin((Phi() + 180) * kDeg);
    }
    // 0 is the view's left, then clockwise by 45 degrees: 2 forward, 6 back.
    const double a = (90.0 - 45.0 * direction) * kDeg;
    move[0] = distance * (std::cos(a) * fx - std::sin(a) * fy);
    move[1] = distance * (std::cos(a) * fy + std::sin(a) * fx);
  } else {
    return;
  }
  for (size_t c = 0; c < 3; ++c) {
    camera_.focal[c] += move[c];
    camera_.eye[c] += move[c];
  }
  Changed();
}

void TO2CPlayer::SetCursorMode(int32_t mode) {
  setCursor(mode == 5 ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void TO2CPlayer::DisableUserMovements(int32_t bits) { disabledMovements_ = bits; }

// ---- materials ----------------------------------------------------------------------------

int32_t TO2CPlayer::GetMaterialCount() const { return static_cast<int32_t>(data_.materials.size()); }

bool TO2CPlayer::GetMaterial(int32_t index, uint32_t& diffuse, uint32_t& specular, double& alpha,
                             double& diffuseCoef, double& ambientCoef, double& specularCoef, int32_t& flags) const {
  if (index < 0 || index >= GetMaterialCount()) return false;
  const SceneMaterialBlock m = data_.materials[static_cast<size_t>(index)].block;
  diffuse = ColourOf(m.diffuse);
  specular = ColourOf(m.reflect);
  alpha = m.opacity;
  diffuseCoef = m.diffuseRefl;
  ambientCoef = m.ambient;
  specularCoef = m.specularRefl;
  flags = m.options & 0x7F;
  return true;
}

bool TO2CPlayer::ReplaceMaterial(int32_t index, uint32_t diffuse, uint32_t specular, double alpha,
                                 double diffuseCoef, double ambientCoef, double specularCoef, int32_t flags) {
  if (index < 0 || index >= GetMaterialCount()) return false;
  SceneMaterialBlock& m = data_.materials[static_cast<size_t>(index)].block;
  for (int c = 0; c < 3; ++c) {
    m.diffuse[c] = ColourPart(diffuse, 8 * c);
    m.reflect[c] = ColourPart(specular, 8 * c);
  }
  m.opacity = alpha <= 0 || alpha > 1 ? 1.0f : static_cast<float>(alpha);
  m.diffuseRefl = static_cast<float>(diffuseCoef);
  m.ambient = static_cast<float>(ambientCoef);
  m.specularRefl = static_cast<float>(specularCoef);
  m.options = (m.options & ~0x7F) | (flags & 0x7F);
  // The objects keep the material too, for SaveObject and a rebuild.
  for (LoadedObject& o : objects_) {
    const int32_t local = index - o.materialBase;
    if (local >= 0 && local < static_cast<int32_t>(o.scene.materials.size())) {
      const int32_t texture = o.scene.materials[static_cast<size_t>(local)].block.texture;
      o.scene.materials[static_cast<size_t>(local)].block = m;
      o.scene.materials[static_cast<size_t>(local)].block.texture = texture;
    }
  }
  MaterialsChanged();
  return true;
}

bool TO2CPlayer::LoadMaterial(int32_t index, const std::string& file) {
  if (index < 0 || index >= GetMaterialCount()) return false;
  MaterialRec rec = MatZero();
  if (!MatReadIniFile(file, rec)) return false;
  MatOptionsToWord(rec);
  const int32_t word = rec.options, refraction = rec.refraction, highlight = rec.highlightSize;
  const uint32_t diffuse = static_cast<uint32_t>(rec.diffuseColor), reflect = static_cast<uint32_t>(rec.reflectColor);
  if (!ReplaceMaterial(index, diffuse, reflect, rec.opacityPct >= 100 ? 0.0 : rec.opacityPct / 100.0,
                       rec.diffusePct / 100.0, rec.ambientPct / 100.0, rec.specularPct / 100.0, word & 0x7F))
    return false;
  SceneMaterial& m = data_.materials[static_cast<size_t>(index)];
  m.block.highlight = static_cast<float>(highlight) / 100.0f;
  m.block.options = (word & 0x7F) | ((std::clamp(refraction, 1, 64) - 1) << 10);
  const std::string texture = MatTexture(rec);
  if ((word & kSceneMatTextured) && !texture.empty()) {
    int32_t ti = 0;
    for (size_t k = 0; k < data_.textures.size(); ++k)
      if (data_.textures[k].path == texture) ti = static_cast<int32_t>(k + 1);
    if (ti == 0) {
      data_.textures.push_back(SceneTexture{texture, {}});
      ti = static_cast<int32_t>(data_.textures.size());
    }
    m.block.texture = ti;
    m.texture = texture;
  }
  MaterialsChanged();
  return true;
}

int32_t TO2CPlayer::GetTextureCount() const { return static_cast<int32_t>(data_.textures.size()); }

std::string TO2CPlayer::GetTexture(int32_t index) const {
  if (index < 0 || index >= GetTextureCount()) return std::string();
  return data_.textures[static_cast<size_t>(index)].path;
}

bool TO2CPlayer::ReplaceTexture(int32_t index, const std::string& imageFile) {
  if (index < 0 || index >= GetTextureCount()) return false;
  data_.textures[static_cast<size_t>(index)] = SceneTexture{imageFile, {}};
  MaterialsChanged();
  return true;
}

// ---- output -------------------------------------------------------------------------------

PlayerRenderOptions TO2CPlayer::RenderOptions(bool moving) const {
  PlayerRenderOptions o;
  o.displayMode = displayMode_;
  o.lights = lights_;
  o.background = backColor_;
  o.textures = !(moving && previewMode_);
  o.multisample = filter_;
  o.backPicMode = backPicMode_;
  o.backPicture = backPicture_.isNull() ? nullptr : &backPicture_;
  o.backPicOffsetX = backPicOffsetX_;
  o.backPicOffsetY = backPicOffsetY_;
  return o;
}

QImage TO2CPlayer::RenderImage(int32_t quality, int32_t width, int32_t height) {
  if (width < 1 || height < 1) return QImage();
  platform::OffscreenGL gl;
  if (!gl.Create(1, 1)) return QImage();
  GLint dims[2] = {0, 0};
  GLint renderbuffer = 0;
  gl.gl()->glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  gl.gl()->glGetIntegerv(0x84E8, &renderbuffer);  // GL_MAX_RENDERBUFFER_SIZE
  const int32_t limit = std::min(dims[0] > 0 ? dims[0] : 4096, renderbuffer > 0 ? renderbuffer : 4096);
  // A framebuffer beyond the driver's limit is not even tried.
  if (width > limit || height > limit || dims[1] <= 0 || height > dims[1]) return QImage();
  if (!gl.Resize(width, height)) return QImage();
  PlayerRenderer renderer;
  PlayerRenderOptions o = RenderOptions(false);
  o.multisample = false;
  const int32_t samples = SamplesOf(quality);
  std::vector<uint32_t> sum(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  std::vector<uint8_t> rgba;
  for (int32_t s = 0; s < samples; ++s) {
    if (samples > 1) {
      o.jitterX = kPlayerJitter[s][0];
      o.jitterY = kPlayerJitter[s][1];
    }
    renderer.Render(gl.gl(), width, height, data_, camera_, o);
    gl.gl()->glFinish();
    if (!gl.ReadPixels(rgba)) return QImage();
    for (size_t k = 0, p = 0; p < sum.size(); k += 4, p += 3) {
      sum[p] += rgba[k];
      sum[p + 1] += rgba[k + 1];
      sum[p + 2] += rgba[k + 2];
    }
  }
  renderer.Release(gl.gl());
  QImage image(width, height, QImage::Format_RGB32);
  for (int32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(height - 1 - y));
    for (int32_t x = 0; x < width; ++x) {
      const size_t p = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      const auto avg = [&](size_t c) { return static_cast<int>((sum[p + c] + static_cast<uint32_t>(samples) / 2) / static_cast<uint32_t>(samples)); };
      row[x] = qRgb(avg(0), avg(1), avg(2));
    }
  }
  return image;
}

bool TO2CPlayer::SaveBitmap(int32_t quality, bool raytrace, int32_t width, int32_t height, const std::string& file) {
  const QImage image = RenderImage(raytrace ? 2 : quality, width, height);
  if (image.isNull()) return false;
  return image.save(QString::fromLocal8Bit(file.c_str()), "BMP");
}

bool TO2CPlayer::SaveBitmapToClipboard(int32_t quality, bool raytrace, int32_t width, int32_t height) {
  const QImage image = RenderImage(raytrace ? 2 : quality, width, height);
  if (image.isNull()) return false;
  QGuiApplication::clipboard()->setImage(image);
  return true;
}

bool TO2CPlayer::SaveObject(const std::string& file) {
  // The shown objects with the current materials and textures, each moved
  // where the user put it.
  Scene out;
  out.options = options_;
  out.options.background = backColor_;
  out.options.phi = static_cast<float>(Phi());
  out.options.psi = static_cast<float>(Psi());
  out.options.zoom = static_cast<float>(camera_.zoom);
  out.materials = data_.materials;
  out.textures = data_.textures;
  out.lamps = data_.lamps;
  for (const LoadedObject& o : objects_) {
    if (!o.shown) continue;
    for (SceneObject so : o.scene.objects) {
      for (ScenePolygon& p : so.polygons) p.material += o.materialBase;
      for (size_t c = 12; c < 15; ++c) so.matrix[c] += o.offset[c];
      out.objects.push_back(std::move(so));
    }
  }
  // A 3DS name gets a 3DS file, its textures copied beside it.
  const size_t dot = file.find_last_of('.');
  if (dot != std::string::npos && file.find_first_of("\\/", dot) == std::string::npos &&
      QString::fromLocal8Bit(file.substr(dot).c_str()).compare(QStringLiteral(".3ds"), Qt::CaseInsensitive) == 0)
    return Write3dsScene(file, out, 2);
  std::string error;
  return WriteSceneFile(file, out, error);
}

std::string TO2CPlayer::CopyHtmlCode(int32_t /*style*/) const {
  std::string html = "<OBJECT CLASSID=\"CLSID:B1953AD6-C50E-11D3-B020-00A0C9251384\" NAME=\"o2c\" ID=\"o2c\" WIDTH=\"" +
                     std::to_string(width()) + "\" HEIGHT=\"" + std::to_string(height()) + "\">\n";
  html += "<PARAM NAME=\"ObjectURL\" VALUE=\"" + objectURL_ + "\">\n";
  html += "<PARAM NAME=\"LOADOBJECTMENUENABLED\" VALUE=\"" + std::string(loadObjectMenuEnabled_ ? "1" : "0") + "\">\n";
  html += "<PARAM NAME=\"FILTER\" VALUE=\"" + std::string(filter_ ? "1" : "0") + "\">\n";
  if (!hideControls_) html += "<PARAM NAME=\"HIDECONTROLS\" VALUE=\"0\">\n";
  html += "</OBJECT>\n";
  return html;
}

void TO2CPlayer::OneTimeRaytrace() {
  // No ray tracer: one frame at the best quality stands in for it.
  raytraced_ = RenderImage(2, std::max(1, width()), std::max(1, height()));
  update();
}

void TO2CPlayer::Refresh() { update(); }

void TO2CPlayer::EnableUpdate(bool on) {
  updatesOn_ = on;
}

// ---- picking ------------------------------------------------------------------------------

bool TO2CPlayer::IdImage() {
  if (!idDirty_ && !idBuffer_.empty()) return true;
  const int32_t w = std::max(1, width()), h = std::max(1, height());
  platform::OffscreenGL gl;
  if (!gl.Create(w, h)) return false;
  PlayerRenderer renderer;
  PlayerRenderOptions o = RenderOptions(false);
  o.idPass = true;
  renderer.Render(gl.gl(), w, h, data_, camera_, o);
  gl.gl()->glFinish();
  std::vector<uint8_t> rgba;
  const bool read = gl.ReadPixels(rgba);
  renderer.Release(gl.gl());
  if (!read) return false;
  // OpenGL keeps the bottom row first.
  idBuffer_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), -1);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t from = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      idBuffer_[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          PlayerIdOfPixel(rgba[from], rgba[from + 1], rgba[from + 2]);
    }
  idWidth_ = w;
  idHeight_ = h;
  idDirty_ = false;
  return true;
}

int32_t TO2CPlayer::MaterialAt(int x, int y) {
  if (!IdImage() || x < 0 || y < 0 || x >= idWidth_ || y >= idHeight_) return -1;
  const int32_t id = idBuffer_[static_cast<size_t>(y) * static_cast<size_t>(idWidth_) + static_cast<size_t>(x)];
  return id < GetMaterialCount() ? id : -1;
}

// ---- GL -----------------------------------------------------------------------------------

void TO2CPlayer::initializeGL() {}

void TO2CPlayer::paintGL() {
  // A platform without OpenGL widgets gives no context: nothing to draw on.
  if (!context() || !context()->isValid()) return;
  auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context());
  if (!gl) return;
  const qreal ratio = devicePixelRatioF();
  const int w = std::max(1, static_cast<int>(width() * ratio)), h = std::max(1, static_cast<int>(height() * ratio));
  if (!raytraced_.isNull() && raytraced_.size() == QSize(width(), height())) {
    // The best-quality frame stays until the view changes.
    const QImage image = raytraced_.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    gl->glViewport(0, 0, w, h);
    gl->glWindowPos2i(0, 0);
    gl->glPixelZoom(static_cast<float>(ratio), static_cast<float>(ratio));
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
    gl->glPixelZoom(1, 1);
    return;
  }
  renderer_->Render(gl, w, h, data_, camera_, RenderOptions(moving_));
}

void TO2CPlayer::resizeGL(int, int) { Changed(); }

void TO2CPlayer::resizeEvent(QResizeEvent* e) {
  if (e) QOpenGLWidget::resizeEvent(e);
  if (!phiBar_) return;
  phiBar_->setGeometry(0, height() - kPlayerBarSize, std::max(0, width() - kPlayerBarSize), kPlayerBarSize);
  psiBar_->setGeometry(width() - kPlayerBarSize, 0, kPlayerBarSize, std::max(0, height() - kPlayerBarSize));
}

// ---- mouse --------------------------------------------------------------------------------

double TO2CPlayer::MetresPerPixel() const {
  const double dist = std::sqrt(std::pow(camera_.eye[0] - camera_.focal[0], 2) + std::pow(camera_.eye[1] - camera_.focal[1], 2) +
                                std::pow(camera_.eye[2] - camera_.focal[2], 2));
  return 2 * dist * camera_.tanHalf / std::max(1e-9, camera_.zoom) / std::max(1, height());
}

namespace {
int32_t ButtonNumber(Qt::MouseButton b) { return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0; }
int32_t ShiftBits(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}
}  // namespace

void TO2CPlayer::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  spinTimer_.stop();
  spinStep_ = 0;
  dragButton_ = e->button();
  dragModifiers_ = e->modifiers();
  dragLast_ = at;
  pressAt_ = at;
  Q_EMIT MouseDown(ButtonNumber(e->button()), ShiftBits(e->modifiers()), at.x(), at.y());
}

void TO2CPlayer::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (dragButton_ == Qt::NoButton) {
    const int32_t picked = MaterialAt(at.x(), at.y());
    if (picked != lastPickedMaterial_) {
      lastPickedMaterial_ = picked;
      lastPickedTexture_ = -1;
      if (picked >= 0) {
        const int32_t t = data_.materials[static_cast<size_t>(picked)].block.texture;
        lastPickedTexture_ = t > 0 ? t - 1 : -1;
      }
      Q_EMIT SubObjectPicked(picked);
    }
    return;
  }
  const QPoint d = at - dragLast_;
  dragLast_ = at;
  if (d.isNull()) return;
  moving_ = true;
  if (dragButton_ == Qt::RightButton) {
    if (disabledMovements_ & 2) return;
    const double mpp = MetresPerPixel();
    camera_.panX += d.x() * mpp;
    camera_.panY -= d.y() * mpp;
    Changed();
  } else if (dragButton_ == Qt::LeftButton && (dragModifiers_ & Qt::ControlModifier)) {
    if (disabledMovements_ & 4) return;
    SetZoom(camera_.zoom * std::exp(-d.y() * 0.01));
  } else if (dragButton_ == Qt::LeftButton && (dragModifiers_ & Qt::ShiftModifier)) {
    LoadedObject* o = Find(currentObject_);
    if (!o || !o->mayMove) return;
    // Along the view's right and up, by the pixels dragged.
    const double mpp = MetresPerPixel();
    const double phi = Phi() * kDeg, psi = Psi() * kDeg;
    const double right[3] = {-std::sin(phi), std::cos(phi), 0};
    const double up[3] = {-std::sin(psi) * std::cos(phi), -std::sin(psi) * std::sin(phi), std::cos(psi)};
    for (int c = 0; c < 3; ++c)
      o->offset[static_cast<size_t>(12 + c)] += static_cast<float>((-d.x() * right[c] - d.y() * up[c]) * mpp);
    Rebuild();
  } else if (dragButton_ == Qt::LeftButton && walkthrough_) {
    if (disabledMovements_ & 8) return;
    WalkThroughStep(d.y() < 0 ? 2 : 6, std::abs(d.y()) * MetresPerPixel());
    // Turning: the focal point about the eye.
    const double a = -d.x() * 0.25 * kDeg;
    const double fx = camera_.focal[0] - camera_.eye[0], fy = camera_.focal[1] - camera_.eye[1];
    camera_.focal[0] = camera_.eye[0] + fx * std::cos(a) - fy * std::sin(a);
    camera_.focal[1] = camera_.eye[1] + fx * std::sin(a) + fy * std::cos(a);
    Changed();
  } else if (dragButton_ == Qt::LeftButton) {
    if (disabledMovements_ & 1) return;
    spinStep_ = -d.x() * 0.5;
    SetPhiPsi(Phi() - d.x() * 0.5, Psi() + d.y() * 0.5);
  }
}

void TO2CPlayer::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const bool wasMoving = moving_;
  moving_ = false;
  const Qt::MouseButton button = dragButton_;
  dragButton_ = Qt::NoButton;
  if (keepSpinning_ && wasMoving && button == Qt::LeftButton && !walkthrough_ && spinStep_ != 0 &&
      !(disabledMovements_ & 1))
    spinTimer_.start();
  Q_EMIT MouseReleased(ButtonNumber(e->button()), ShiftBits(e->modifiers()), at.x(), at.y());
  if (!wasMoving && (at - pressAt_).manhattanLength() < 3) Q_EMIT Click();
  if (wasMoving) Changed();
}

}  // namespace krvn
