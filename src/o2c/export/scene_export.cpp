#include "o2c/export/scene_export.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <emmintrin.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "platform/qt_text.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_copy.h"
#include "database/entity_names.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/paper_scale.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/entity_visibility.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "o2c/export/texture_origins.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/paths.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "database/shade_settings.h"
#include "text/commands/ttf_text_to_polys.h"

namespace krvn {

namespace {

constexpr const char* kSection = "o2cViewer";
constexpr int32_t kChainWalkLimit = 10000000;
constexpr double kCloseVertex = 0.01;
// The quads of a run at most, and at first: a chunk's rooms grow with the
// chunk as its arrays do, so that a drawing of tens of thousands of small
// areas keeps no room much larger than what they hold.
constexpr int32_t kQuadRunMax = 64;
constexpr int32_t kQuadRunFirst = 64;

// The export whose walk is under way: the tessellators' callbacks find it here.
TViewVazez* g_active = nullptr;

std::string IniText(const char* key) { return TrimBlanks(Read_Ini_String(kSection, key)); }

// An angle key in degrees: below 0 or above 360 (or no number) counts as 0.
double AngleKey(const char* key) {
  double v = 0;
  if (!MatTextToReal(IniText(key), v) || v < 0 || v > 360) v = 0;
  return v;
}

float Byte01(int32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFF) / 255.0f; }

void Callback(PipeCtx& c, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4* transform) {
  if (TViewVazez* v = g_active; v && !v->AddQuadInRoom(poly, transform)) v->AddPolygon(c, poly, transform);
}

bool Mirrors(const mat4& m) {
  // Exactly one of the plan scale factors negative and the z factor not.
  const double sx = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
  return sx < 0 && m.m[2][2] >= 0;
}

bool ReadIntKey(const char* key, int32_t lo, int32_t hi, std::optional<int32_t>& out, bool& off) {
  const std::string t = IniText(key);
  if (t.empty()) return true;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (!end || *end != 0 || v < lo || v > hi) {
    off = true;
    return false;
  }
  out = static_cast<int32_t>(v);
  return true;
}

void ReadBoolKey(const char* key, std::optional<bool>& out, bool& off) {
  const std::string t = AnsiUpperCase(IniText(key));
  if (t.empty()) return;
  if (t == "TRUE")
    out = true;
  else if (t == "FALSE")
    out = false;
  else
    off = true;
}

}  // namespace

// ---- fixed material values ---------------------------------------------------------------

void MatFixedValues::Read() {
  *this = MatFixedValues{};
  static const char* const kDiff[3] = {"MatFixed ClrDiff_Red", "MatFixed ClrDiff_Green", "MatFixed ClrDiff_Blue"};
  static const char* const kRefl[3] = {"MatFixed ClrRefl_Red", "MatFixed ClrRefl_Green", "MatFixed ClrRefl_Blue"};
  for (int i = 0; i < 3; ++i) {
    ReadIntKey(kDiff[i], 0, 255, diffuse[i], off);
    ReadIntKey(kRefl[i], 0, 255, reflect[i], off);
  }
  ReadBoolKey("MatFixed Has Texture", texture, off);
  ReadIntKey("MatFixed Highlight Size", 0, 100, highlight, off);
  ReadIntKey("MatFixed Opacity", 0, 100, opacity, off);
  ReadIntKey("MatFixed Reflection Ambient", 0, 100, ambient, off);
  ReadIntKey("MatFixed Reflection Diffuse", 0, 100, diffusePct, off);
  ReadIntKey("MatFixed Reflection Specular", 0, 100, specular, off);
  ReadIntKey("MatFixed Refraction", 0, 100, refraction, off);
  ReadBoolKey("MatFixed Render Backface", backface, off);
  ReadBoolKey("MatFixed Self-Illuminate", selfIllum, off);
  ReadBoolKey("MatFixed Smooth Edges", smooth, off);
  std::optional<bool> specularReflection;  // read, replaces nothing
  ReadBoolKey("MatFixed Specular Reflection", specularReflection, off);
  ReadBoolKey("MatFixed Texture Colorize", colorize, off);
  ReadBoolKey("MatFixed Texture Mask", mask, off);
  ReadBoolKey("MatFixed Texture Reflection", reflection, off);
  const std::string name = IniText("MatFixed Texture Name");
  if (!name.empty()) {
    if (platform::FileExists(name))
      textureName = name;
    else
      off = true;
  }
  const std::string scale = IniText("MatFixed Texture Scale");
  double s = 0;
  if (!scale.empty()) {
    if (MatTextToReal(scale, s) && s > 1e-6 && s < 999999)
      textureScale = s;
    else
      off = true;
  }
}

bool MatFixedValues::Any() const {
  for (int i = 0; i < 3; ++i)
    if (diffuse[i] || reflect[i]) return true;
  return texture || backface || selfIllum || smooth || colorize || mask || reflection || highlight || opacity ||
         ambient || diffusePct || specular || refraction || textureName || textureScale;
}

void MatFixedValues::Apply(MaterialRec& m) const {
  if (off) return;
  auto setByte = [](int32_t& rgb, int shift, const std::optional<int32_t>& v) {
    if (v) rgb = (rgb & ~(0xFF << shift)) | (*v << shift);
  };
  int32_t d = m.diffuseColor, r = m.reflectColor;
  for (int i = 0; i < 3; ++i) {
    setByte(d, 8 * i, diffuse[i]);
    setByte(r, 8 * i, reflect[i]);
  }
  m.diffuseColor = d;
  m.reflectColor = r;
  if (texture) m.textureOn = *texture;
  if (highlight) m.highlightSize = *highlight;
  if (opacity) m.opacityPct = *opacity;
  if (ambient) m.ambientPct = *ambient;
  if (diffusePct) m.diffusePct = *diffusePct;
  if (specular) m.specularPct = *specular;
  if (refraction) m.refraction = *refraction;
  if (backface) m.bothFaces = *backface;
  if (selfIllum) m.selfIllum = *selfIllum;
  if (smooth) m.smoothing = *smooth;
  if (colorize) m.textureMixed = *colorize;
  if (mask) m.textureMask = *mask;
  if (reflection) m.textureReflect = *reflection;
  if (textureName) SetMatTexture(m, *textureName);
  if (textureScale) m.textureScale = *textureScale;
  MatOptionsToWord(m);
}

namespace {

// The option word of a material's flags, as MatOptionsToWord makes it.
int32_t OptionWord(const MaterialRec& m) {
  return (m.textureOn ? 1 : 0) | (m.textureMask ? 2 : 0) | (m.selfIllum ? 4 : 0) | (m.textureMixed ? 8 : 0) |
         (m.bothFaces ? 16 : 0) | (m.textureReflect ? 32 : 0);
}

// The block of a material with the option word of its flags.
SceneMaterialBlock BlockOfWord(const MaterialRec& m, int32_t word, int32_t textureIndex) {
  SceneMaterialBlock b;
  const int32_t d = m.diffuseColor, r = m.reflectColor;
  for (int i = 0; i < 3; ++i) {
    b.diffuse[i] = Byte01(d, 8 * i);
    b.reflect[i] = Byte01(r, 8 * i);
  }
  b.opacity = static_cast<float>(m.opacityPct) / 100.0f;
  b.ambient = static_cast<float>(m.ambientPct) / 100.0f;
  b.diffuseRefl = static_cast<float>(m.diffusePct) / 100.0f;
  b.specularRefl = static_cast<float>(m.specularPct) / 100.0f;
  b.highlight = static_cast<float>(m.highlightSize) / 100.0f;
  b.texture = textureIndex;
  const int32_t refraction = std::clamp<int32_t>(m.refraction - 1, 0, 63);
  b.options = (word & 0x3FF) | (refraction << 10);
  return b;
}

}  // namespace

SceneMaterialBlock SceneMaterialOf(const MaterialRec& source, int32_t textureIndex) {
  return BlockOfWord(source, OptionWord(source), textureIndex);
}

SceneMaterialBlock SceneDefaultBlock() {
  const MaterialRec& n = MatNoneDefaults();
  SceneMaterialBlock b;
  for (int i = 0; i < 3; ++i) b.diffuse[i] = b.reflect[i] = 1.0f;
  b.opacity = static_cast<float>(n.opacityPct) / 100.0f;
  b.ambient = static_cast<float>(n.ambientPct) / 100.0f;
  b.diffuseRefl = static_cast<float>(n.diffusePct) / 100.0f;
  b.specularRefl = static_cast<float>(n.specularPct) / 100.0f;
  b.highlight = static_cast<float>(n.highlightSize);
  b.texture = 0;
  b.options = 80 | (std::clamp<int32_t>(n.refraction - 1, 0, 63) << 10);
  return b;
}

// ---- the progress form ---------------------------------------------------------------------

TFoStartVazez::TFoStartVazez(bool threeDs, bool* cancelled) : QDialog(nullptr, Qt::WindowStaysOnTopHint) {
  setObjectName("o2cExport");
  setWindowTitle(platform::Cp1252ToQString(msg_get(threeDs ? kMsg3dsExportCaption : kMsgSceneExportCaption)));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(platform::Cp1252ToQString(msg_get(kMsgSceneExportLabel)), this);
  Label1->setObjectName("Label1");
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  BtnCancel = new QPushButton(platform::Cp1252ToQString(msg_get(kMsgSceneExportCancel)), this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->hide();
  QObject::connect(BtnCancel, &QPushButton::clicked, this, [cancelled] { *cancelled = true; });
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar);
  layout->addWidget(BtnCancel);
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

// ---- the area list -----------------------------------------------------------------------

TAreaLIST::~TAreaLIST() {
  if (owner_)
    for (auto& a : areas) owner_->DropChunks(*a);
  if (owner_ && owner_->acVisu_.lmDelTex)
    for (uint32_t& t : texturesToDelete)
      if (t != 0) owner_->acVisu_.lmDelTex(&t);
}

TAreaObj* TAreaLIST::FindHashed(lgl_addr key, uint64_t space, size_t& place) const {
  const auto it = index_.find(Key{space, key});
  if (it == index_.end()) return nullptr;
  place = it->second;
  return areas[place];
}

TAreaObj* TAreaLIST::Make() {
  if (blocks_.empty() || blockUsed_ == kBlock) {
    blocks_.push_back(std::make_unique<TAreaObj[]>(kBlock));
    blockUsed_ = 0;
  }
  return &blocks_.back()[blockUsed_++];
}

TAreaObj* TAreaLIST::Add(TAreaObj* area) {
  const lgl_addr key = area->key;
  if (key.offset == -1 && key.page < 0 && key.page > -kByNumberMax) {
    if (!byNumberSet_) {
      byNumberSet_ = true;
      byNumberSpace_ = area->space;
    }
    if (area->space == byNumberSpace_) {
      // A key listed before keeps its first area, as a search in order finds it.
      const auto n = static_cast<size_t>(-key.page);
      if (n >= byNumber_.size()) byNumber_.resize(n + 1, 0);
      if (byNumber_[n] == 0) byNumber_[n] = static_cast<uint32_t>(areas.size() + 1);
      area->place = static_cast<uint32_t>(areas.size());
      areas.push_back(area);
      ahead.push_back(nullptr);
      return area;
    }
  }
  // A key listed before keeps its first area, as a search in order finds it.
  index_.emplace(Key{area->space, area->key}, areas.size());
  area->place = static_cast<uint32_t>(areas.size());
  areas.push_back(area);
  ahead.push_back(nullptr);
  return area;
}

void TAreaLIST::ClearAreas() {
  areas.clear();
  ahead.clear();
  blocks_.clear();
  blockUsed_ = 0;
  index_.clear();
  byNumber_.clear();
  byNumberSet_ = false;
}

TAreaLIST& TAreaLIST::Reference(uint64_t space) {
  const std::string name = std::to_string(space);
  for (auto& [n, list] : references)
    if (n == name) return *list;
  references.emplace_back(name, std::make_unique<TAreaLIST>(owner_));
  return *references.back().second;
}

// ---- the export --------------------------------------------------------------------------

TViewVazez::TViewVazez(bool showProgress) : showProgress_(showProgress) {
  if (Running()) {
    readSettings_ = false;
    return;
  }
  Settings& s = settings;
  s.byColour = SvViewerObjectsBy() == 1;
  s.materialByEntity = IniStrToBool(Read_Ini_String(kSection, "Material by Entity"), true);
  s.xrefLights = SvViewerUseXRefLights();
  s.smoothAngle = SvViewerSmoothAngle();
  s.mergeTextures = IniStrToBool(Read_Ini_String(kSection, "MergeTextures"), false);
  s.groundPlane = SvViewerGroundPlane();
  s.groundAtBase = SvViewerGroundPlaneAtBase();
  s.groundHeight = SvViewerGroundPlaneHeight();
  s.groundEnlarge = SvViewerGroundPlaneEnlarge();
  if (!(s.groundEnlarge > 0)) s.groundEnlarge = 1.5;
  s.groundMaterialFile = SavevarViewerGroundMaterialFile();
  const int32_t maxPolygons = Read_Ini_Integer(kSection, "MaxPolygonsPerMaterial", 0);
  s.maxPolygons = maxPolygons <= 0 || maxPolygons > kSceneMaxPolygonsPerObject ? kSceneMaxPolygonsPerObject
                                                                               : maxPolygons;
  const int32_t mode = Read_Ini_Integer(kSection, "Texture 3DS", 2);
  s.textureMode3ds = mode < 0 || mode > 2 ? 2 : mode;
  s.quads = !IniStrToBool(Read_Ini_String(kSection, "ThreeSidedOnly"), false);
  s.oldPolygonNormals = Read_Ini_Bool("General", "Old Polygon Normals", false);
  s.modelZAngle = AngleKey("Model_Z_Angle");
  s.fixed.Read();
}

TViewVazez::~TViewVazez() {
  Finish();
  EndRun();
}

void TViewVazez::Start() {
  librariesReady_ = acVisu_.Load() && acVisu_.Complete() && pvDlg_.Load() && pvDlg_.Complete();
  areas_ = std::make_unique<TAreaLIST>(this);
  currentList_ = areas_.get();
  progressCalls_ = 0;
  extMin_ = point{1e30, 1e30, 1e30};
  extMax_ = point{-1e30, -1e30, -1e30};
  textureOrigin_ = point{0, 0, 0};
  setident(modelMatrix_);
  if (settings.modelZAngle != 0) catrotate(modelMatrix_, settings.modelZAngle * M_PI / 180.0, 3);
  modelIdentity_ = mat_isident(modelMatrix_);
  modelMirrors_ = Mirrors(modelMatrix_);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) model_[static_cast<size_t>(i * 4 + j)] = static_cast<float>(modelMatrix_.m[i][j]);
  TKVAddrSpace* space = ActiveAddrSpace();
  activeSpace_ = space ? AddrSpaceIdOf(space) : 0;
  undoKnown_ = false;
  materials_ = MaterialIndex{false};
  instances_.clear();
  objects_.clear();
  lights_.clear();
  lightRecords_.clear();
  writerTotal = 0;
  textureCounter_ = 0;
  walkDepth_ = 0;
  objectNumber_ = 0;
  objectCount_ = 0;
  objectName_.clear();
  objectNumberOfKind_.clear();
  objectNamesUsed_.clear();
  usedSelection_ = false;
  cancelled = false;
}

void TViewVazez::Finish() {
  if (acVisu_.lmDelIObj)
    for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) {
      const int32_t zero = 0;
      acVisu_.lmDelIObj(&*it, &zero);
    }
  if (acVisu_.lmDelObj)
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) acVisu_.lmDelObj(&*it);
  instances_.clear();
  objects_.clear();
  areas_.reset();
  progress_.reset();
  currentList_ = nullptr;
  acVisu_.Unload();
  pvDlg_.Unload();
}

bool TViewVazez::Export(const std::string& file, const std::vector<EntRecord>* entities) {
  if (file.empty() || !readSettings_) return false;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  Start();
  if (!librariesReady_) {
    Finish();
    return false;
  }
  const bool listGiven = entities != nullptr;
  // The scene origin is the start view's centre: the middle of the extents
  // of the entities on the layers that are on. The walk over those layers
  // measures them from the records it reads anyway (a second walk of the
  // drawing would cost as much as the tessellation); a selection or a list
  // of entities leaves them to the start view.
  bool measured = false;
  point measuredMin, measuredMax;
  ext_empty(measuredMin, measuredMax);
  TViewVazez* previous = g_active;
  g_active = this;
  PipeCtx c;
  pipe_draw(c);
  c.pixel = 0.001;
  c.poll_break = 0;

  if (showProgress_ && QCoreApplication::instance()) {
    progress_ = std::make_unique<TFoStartVazez>(settings.threeDs, &cancelled);
    progress_->show();
  }
  std::vector<EntRecord> chosen;
  if (!entities) {
    ModeRecord m;
    mode_init(m);
    mode_ss(m, 10);
    lgl_addr at;
    EntRecord e;
    int32_t guard = 0;
    for (ent_first(at, m); guard++ < kChainWalkLimit && ent_get(e, at, true);) {
      ent_next(at, e, m);
      chosen.push_back(e);
    }
    if (!chosen.empty()) {
      entities = &chosen;
      usedSelection_ = true;
    }
  }
  if (entities) {
    if (progress_) progress_->ProgressBar->setRange(0, static_cast<int>(std::min<size_t>(entities->size(), INT32_MAX)));
    for (const EntRecord& e : *entities) {
      if (cancelled) break;
      ExportEntity(e, modelMatrix_, c);
    }
  } else {
    if (progress_) {
      int64_t count = 0;
      lgl_addr la;
      lyr_firstadr(la);
      int32_t lg = 0;
      for (LyrRecord l; !isnil(la) && lg++ < kChainWalkLimit && lyr_get(la, l);) {
        const lgl_addr following = l.next;
        la = following;
        const int32_t held = l.entcount;
        if (l.on) count += std::max<int32_t>(held, 0);
      }
      progress_->ProgressBar->setRange(0, static_cast<int>(std::min<int64_t>(count, INT32_MAX)));
    }
    lgl_addr la;
    lyr_firstadr(la);
    int32_t lg = 0;
    while (!isnil(la) && !cancelled && lg++ < kChainWalkLimit) {
      LyrRecord l;
      if (!lyr_get(la, l)) break;
      const lgl_addr following = l.next;  // a packed record: copied out
      la = following;
      if (!l.on) continue;
      ModeRecord m;
      mode_init(m);
      mode_1lyr(m, l.addr);
      lgl_addr at;
      EntRecord e;
      int32_t guard = 0;
      for (ent_first(at, m); !cancelled && guard++ < kChainWalkLimit && ent_get(e, at, true);) {
        ent_next(at, e, m);
        point lo, hi;
        if (ent_extent_measure(e, lo, hi, 1, false)) {
          if (!measured) {
            measuredMin = lo;
            measuredMax = hi;
            measured = true;
          } else {
            pnt_min(lo, measuredMin);
            pnt_max(hi, measuredMax);
          }
        }
        if (ent_ispspace(e, false)) continue;
        ExportEntity(e, modelMatrix_, c);
      }
    }
  }
  double centre[3] = {0, 0, 0};
  if (listGiven || usedSelection_) {
    StartViewRecord view;
    GetStartView(view);
    for (int i = 0; i < 3; ++i) centre[i] = view.centre[i];
  } else if (measured && std::isfinite(measuredMin.x + measuredMin.y + measuredMin.z + measuredMax.x +
                                       measuredMax.y + measuredMax.z)) {
    centre[0] = (measuredMin.x + measuredMax.x) / 2;
    centre[1] = (measuredMin.y + measuredMax.y) / 2;
    centre[2] = (measuredMin.z + measuredMax.z) / 2;
  }
  for (int i = 0; i < 3; ++i) origin[i] = centre[i] * kSceneMetresPerUnit;
  EmitAreas(*areas_, false);
  if (!instances_.empty()) {
    CollectLights(space, modelMatrix_);
    EmitLights();
  }
  const bool written = Write(file);
  g_active = previous;
  Finish();
  return written;
}

bool TViewVazez::ExportPreview(const std::string& file, EntRecord entity, const MaterialRec& material) {
  if (file.empty() || !readSettings_ || !ActiveAddrSpace()) return false;
  Start();
  if (!librariesReady_) {
    Finish();
    return false;
  }
  TViewVazez* previous = g_active;
  g_active = this;
  PipeCtx c;
  pipe_draw(c);
  c.pixel = 0.001;
  currentList_->current = NewArea(NilAddr(), activeSpace_, material, true);
  // Colour -1 keeps the entity in that area.
  entity.color = -1;
  mat4 identity;
  setident(identity);
  ExportEntity(entity, identity, c);
  EmitAreas(*areas_, false);
  const bool written = Write(file);
  g_active = previous;
  Finish();
  return written;
}

void TViewVazez::Progress(int32_t depth) {
  if (progress_) {
    if (depth == 0) progress_->ProgressBar->setValue(progress_->ProgressBar->value() + 1);
    QCoreApplication::processEvents();
  }
  // A break key stops the walk as the progress form's Cancel does. It is
  // looked for at the first entity and at every eighth after it: a look
  // cost a fifth of what the export adds to a box's tessellation, and
  // eight entities pass in microseconds.
  if ((progressCalls_++ & 7u) == 0 && brkchk() == -1) cancelled = true;
}

void TViewVazez::ExportEntity(const EntRecord& e, const mat4& m, PipeCtx& c) {
  if (cancelled) return;
  if (e.kind != kEntSymbol && e.kind != kEntXRef && !(e.kind >= kEntObject && e.kind <= kEntLastObject) &&
      !TextureExportable(e))
    return;
  TAreaObj* const outerArea = currentList_->current;
  if (walkDepth_ == 0 && settings.threeDs) BeginObject(e);
  ++walkDepth_;
  ChooseArea(e);
  if (objectNumber_ != 0 && currentList_->current) HandAreaToObject(*currentList_->current);
  const point outerOrigin = textureOrigin_;
  const AddrSpaceId active = ActiveAddrSpaceId();
  if (!undoKnown_ || active != undoSpace_) {
    undoSpace_ = active;
    undo_ = GetCurrentUndoBuf();
    undoKnown_ = true;
  }
  TKVUndoBuf* undo = undo_;
  int32_t token = 0;
  UndoSuspend(undo, token);
  try {
    if (e.kind == kEntText) {
      ExportText(e, m, c);
    } else if (e.kind == kEntSymbol) {
      ExportSymbol(e, m, c);
    } else if (e.kind == kEntXRef) {
      ExportXref(e, m, c);
    } else if (e.kind >= kEntObject && e.kind <= kEntLastObject) {
      if (ent_hasobj(e))
        if (TKVEntityObj* obj = ObjectFromId(e.obj.obj)) {
          ObjDrawContext ctx;
          ctx.matrix = m;
          // The model's pieces (a wall's faces), not the plan's lines.
          ctx.alternate = true;
          ctx.callback = [&](const EntRecord& g, ObjDrawContext& oc) { ExportEntity(g, oc.matrix, c); };
          obj->EnumEntities(&e, ctx);
        }
    } else {
      if (currentList_->current && currentList_->current->texture != 0) {
        point o{};
        GetEntityTextureOrigin(e, o, m, kSceneMetresPerUnit);
        textureOrigin_ = o;
      }
      poly3_ent(c, e, m, &Callback, 0);
    }
  } catch (...) {
    UndoResume(undo, token);
    currentList_->current = outerArea;
    textureOrigin_ = outerOrigin;
    if (--walkDepth_ == 0) objectNumber_ = 0;
    throw;
  }
  UndoResume(undo, token);
  if (--walkDepth_ == 0) objectNumber_ = 0;
  if (c.sym_nesting == 0 && c.xref_nesting == 0) {
    // Without a form only the break key is looked for, as Progress does.
    if (progress_)
      Progress(0);
    else if ((progressCalls_++ & 7u) == 0 && brkchk() == -1)
      cancelled = true;
  }
  // Where the area's next quad goes, for ChooseArea to ask for before the
  // area's next entity: kept once for the entity, not at every face.
  TAreaLIST& list = *currentList_;
  if (const TAreaObj* done = list.current; done && done->place < list.ahead.size())
    list.ahead[done->place] = done->quads ? done->quads + 4 * static_cast<size_t>(done->quadCount) : nullptr;
  list.current = outerArea;
  textureOrigin_ = outerOrigin;
}

void TViewVazez::ChooseArea(const EntRecord& e) {
  if (e.color == -1) return;  // previews keep the area they chose
  TAreaLIST& list = *currentList_;
  lgl_addr key;
  setnil(key);
  uint64_t space = e.space;
  int kind = 0;  // 1 by entity, 2 by colour, 3 by layer
  const int16_t number = e.material;
  if (settings.materialByEntity && number != 0) {
    key.page = -number;
    key.offset = -1;
    kind = 1;
  } else if (settings.byColour) {
    key.page = -e.color;
    key.offset = -2;
    space = activeSpace_;
    kind = 2;
  } else {
    if (isnil(e.layer)) return;
    const lgl_addr layerAddr = e.layer;
    key = layerAddr;
    kind = 3;
  }
  size_t place = 0;
  if (TAreaObj* a = list.Find(key, space, place)) {
    // Its faces come once the entity is tessellated: the area's first line
    // and the room of its next quads (a box's six) are fetched meanwhile.
    // In a drawing of a thousand materials both come back only after a
    // thousand other areas and were read from memory face by face.
    __builtin_prefetch(a, 1);
    if (const ScenePoint* next = list.ahead[place]) {
      const char* at = reinterpret_cast<const char*>(next);
      for (int line = 0; line < 8; ++line) __builtin_prefetch(at + 64 * line, 1);
    }
    list.current = a;
    return;
  }
  // A material found by number is read where the index keeps it: a copy of
  // the whole record for each of a thousand materials cost more than the
  // few fields the area takes from it. The empty record of the other ways
  // is made only when none was found.
  if (kind == 1)
    if (const MaterialRec* found = materials_.Find(AddrSpaceFromId(e.space), number)) {
      list.current = NewArea(key, space, *found, true);
      ReadyQuadRoom(*list.current);
      return;
    }
  MaterialRec m = MatZero();
  TKVAddrSpace* own = AddrSpaceFromId(e.space);
  auto byLayer = [&]() {
    LyrRecord l;
    if (own && ReadLayerRecord(own, e.layer, l))
      matOfLayer(l, m, true, &materials_);
    else
      MatDefaultOfColour("", e.color, m);
  };
  if (kind == 1) {
    byLayer();
  } else if (kind == 2) {
    const int32_t n = Styles().ColourTableEntry(ActiveAddrSpace(), SavevarViewerMaterials(), e.color);
    if (n == 0 || !materials_.Find(ActiveAddrSpace(), n, m)) MatDefaultOfColour("", e.color, m);
  } else {
    byLayer();
  }
  list.current = NewArea(key, space, m, true);
  ReadyQuadRoom(*list.current);
}

void TViewVazez::BeginObject(const EntRecord& e) {
  objectNumber_ = 0;
  if (!acVisu_.lmAreaObjPart) return;
  // Named by its kind and its number among those of its kind ("Wall2"),
  // within the ten characters older 3DS readers keep of a name.
  constexpr size_t kNameMax = 10;
  std::string kind;
  entname(kind, 255, e, true, 0);
  std::string base;
  for (const char ch : kind)
    if (std::isalnum(static_cast<unsigned char>(ch))) base += ch;
  if (base.empty()) base = "Object";
  int32_t& count = objectNumberOfKind_[base];
  std::string name;
  do {
    const std::string number = std::to_string(++count);
    name = base.substr(0, kNameMax > number.size() ? kNameMax - number.size() : 0) + number;
  } while (!objectNamesUsed_.insert(name).second);
  objectName_ = name;
  objectNumber_ = ++objectCount_;
}

void TViewVazez::HandAreaToObject(TAreaObj& a) {
  if (a.part == objectNumber_) return;
  // The quads held for the last object are its own.
  if (a.quads) FlushQuads(a);
  a.part = objectNumber_;
  if (!a.chunks.empty() && !a.chunkFull) acVisu_.lmAreaObjPart(a.openChunk, objectName_.c_str());
}

// A new area's first room for quads, asked for and fetched before its first
// entity is tessellated: in a drawing of a thousand materials each came
// from memory while the entity's faces were stored into it.
void TViewVazez::ReadyQuadRoom(TAreaObj& a) {
  if (a.texture != 0 || !settings.quads || !acVisu_.lmAreaObjQuadRoom || !acVisu_.lmAreaObjAddRoomQuads) return;
  const uint32_t chunk = OpenChunk(a);
  if (const ScenePoint* room = QuadRoom(a, chunk, a.smoothing ? 0 : 15)) {
    const char* at = reinterpret_cast<const char*>(room);
    for (int line = 0; line < 8; ++line) __builtin_prefetch(at + 64 * line, 1);
  }
}

TAreaObj* TViewVazez::NewArea(lgl_addr key, uint64_t space, const MaterialRec& source, bool applyFixed) {
  TAreaLIST& list = *currentList_;
  // The record is copied only for fixed values to replace some of its own.
  const bool fixes = applyFixed && !settings.fixed.off && settings.fixed.Any();
  MaterialRec fixed;
  if (fixes) {
    fixed = source;
    settings.fixed.Apply(fixed);
  }
  const MaterialRec& m = fixes ? fixed : source;
  TAreaObj* a = list.Make();
  a->key = key;
  a->space = space;
  const std::string texture = m.textureOn ? MatTexture(m) : std::string();
  if (m.textureOn && !texture.empty() && platform::FileExists(texture)) {
    auto it = list.images.find(texture);
    if (it == list.images.end())
      it = list.images.emplace(texture, QImage(QString::fromStdString(platform::ToNativePath(texture)))).first;
    int32_t w = 0, h = 0;
    uint32_t t = 0;
    if (acVisu_.lmDIBToTex) acVisu_.lmDIBToTex(texture.c_str(), &it->second, 0, 0, &w, &h, &t, 0);
    if (t == 0 && !settings.threeDs && acVisu_.lmMakeEmptyTex) acVisu_.lmMakeEmptyTex(&t);
    if (t != 0) {
      a->texture = t;
      a->textureIndex = ++textureCounter_;
      a->textureFile = texture;
    }
  }
  // The fixed values leave the option word made from the flags; else it is
  // made here.
  a->material = BlockOfWord(m, fixes ? m.options : OptionWord(m), a->textureIndex);
  a->textureScale = m.textureScale > 1e-6 ? m.textureScale : 1.0;
  a->smoothing = m.smoothing != 0;
  return list.Add(a);
}

// The extent the ground plane is laid under: a polygon's bounds are taken
// in floats, as its corners are, and widen it once per polygon. Nothing
// else asks for it, so without a ground plane it is not kept.
[[gnu::always_inline]] inline void TViewVazez::BoundCorners(const ScenePoint* corners, int32_t n) {
  if (!settings.groundPlane) return;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float lx = kInf, ly = kInf, lz = kInf, hx = -kInf, hy = -kInf, hz = -kInf;
  for (int32_t i = 0; i < n; ++i) {
    const ScenePoint& p = corners[i];
    lx = std::min(lx, p.x);
    ly = std::min(ly, p.y);
    lz = std::min(lz, p.z);
    hx = std::max(hx, p.x);
    hy = std::max(hy, p.y);
    hz = std::max(hz, p.z);
  }
  extMin_.x = std::min<double>(extMin_.x, lx);
  extMin_.y = std::min<double>(extMin_.y, ly);
  extMin_.z = std::min<double>(extMin_.z, lz);
  extMax_.x = std::max<double>(extMax_.x, hx);
  extMax_.y = std::max<double>(extMax_.y, hy);
  extMax_.z = std::max<double>(extMax_.z, hz);
}

namespace {

// A corner in metres as the writer takes it, its texture coordinates 0.
[[gnu::always_inline]] inline void PutMetres(ScenePoint& p, double x, double y, double z) {
  p.x = static_cast<float>(x * kSceneMetresPerUnit);
  p.y = static_cast<float>(y * kSceneMetresPerUnit);
  p.z = static_cast<float>(z * kSceneMetresPerUnit);
  p.u = 0;
  p.v = 0;
}

// Corners whose squared distance lies above this are apart without a look
// at the square root.
constexpr double kSurelyApart = kCloseVertex * kCloseVertex * (1 + 1e-6);

// The face's corners, turned when Turn is set and put in metres, less every
// corner within 0.01 of its successor, as PolyInfoDropCloseVertices drops
// them (on the vertices alone: a copy of the whole record for each face
// would cost more than the face). Far above the limit the square root
// cannot decide otherwise: it is taken only near it, so that the test stays
// the distance's own. The corners are read once each, the last compared with
// the first outside the loop, and the turn decided once for the face: the
// loop carries no test but the distance's. Answers how many were kept.
template <bool Turn>
[[gnu::always_inline]] inline int32_t MetresOfCorners(const EntRecord& poly, int32_t n0, const mat4& turn,
                                                     ScenePoint* pts) {
  if constexpr (!Turn) {
    // Without a turn, x and y of a corner go as one pair of doubles: read,
    // compared and put in metres two at a time, the same sums in the same
    // order as for each alone.
    using Pair = double __attribute__((vector_size(16)));
    using FloatPair = float __attribute__((vector_size(8)));
    const uint8_t* const verts = reinterpret_cast<const uint8_t*>(&poly) + offsetof(EntRecord, poly.verts);
    auto load = [&](int32_t i, Pair& xy, double& z) {
      std::memcpy(&xy, verts + static_cast<size_t>(i) * sizeof(point), sizeof xy);
      std::memcpy(&z, verts + static_cast<size_t>(i) * sizeof(point) + sizeof xy, sizeof z);
    };
    auto apart = [](const Pair& axy, double az, const Pair& bxy, double bz) {
      const Pair d = bxy - axy;
      const Pair sq = d * d;
      const double dz = bz - az;
      const double d2 = sq[0] + sq[1] + dz * dz;
      return !(d2 <= kSurelyApart && std::sqrt(d2) <= kCloseVertex);
    };
    const Pair k = {kSceneMetresPerUnit, kSceneMetresPerUnit};
    auto put = [&](int32_t at, const Pair& xy, double z) {
      const FloatPair f = __builtin_convertvector(xy * k, FloatPair);
      ScenePoint& p = pts[at];
      std::memcpy(static_cast<void*>(&p), &f, sizeof f);
      p.z = static_cast<float>(z * kSceneMetresPerUnit);
      p.u = 0;
      p.v = 0;
    };
    Pair firstXy, aXy;
    double firstZ, aZ;
    load(0, firstXy, firstZ);
    aXy = firstXy;
    aZ = firstZ;
    int32_t n = 0;
    for (int32_t i = 1; i < n0; ++i) {
      Pair bXy;
      double bZ;
      load(i, bXy, bZ);
      if (apart(aXy, aZ, bXy, bZ)) put(n++, aXy, aZ);
      aXy = bXy;
      aZ = bZ;
    }
    if (apart(aXy, aZ, firstXy, firstZ)) put(n++, aXy, aZ);
    return n;
  } else {
    auto apart = [](const point& a, const point& b) {
      const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
      const double d2 = dx * dx + dy * dy + dz * dz;
      return !(d2 <= kSurelyApart && std::sqrt(d2) <= kCloseVertex);
    };
    auto put = [&](int32_t at, const point& a) {
      point q;
      pnt_xform(a, q, turn);
      PutMetres(pts[at], q.x, q.y, q.z);
    };
    const point first = poly.poly.verts[0];  // by value: the record is packed
    point a = first;
    int32_t n = 0;
    for (int32_t i = 1; i < n0; ++i) {
      const point b = poly.poly.verts[i];
      if (apart(a, b)) put(n++, a);
      a = b;
    }
    if (apart(a, first)) put(n++, a);
    return n;
  }
}

// A quad without a turn whose every corner lies surely apart from its
// successor, as MetresOfCorners puts it (the same squares and sums, so the
// same answer): its four corners in metres into pts, the distances of its
// four edges taken two at a time and the corners put without a loop; this
// is most of the faces of a drawing. False, with pts undefined, for a quad
// with corners near together, which MetresOfCorners then decides.
[[gnu::always_inline]] inline bool QuadMetres(const EntRecord& poly, ScenePoint* pts) {
  const uint8_t* const verts = reinterpret_cast<const uint8_t*>(&poly) + offsetof(EntRecord, poly.verts);
  // The record is packed: its doubles are read as bytes.
  auto pair = [&](int k) { return _mm_loadu_pd(reinterpret_cast<const double*>(verts + 24 * k)); };
  auto height = [&](int k) {
    double z;
    std::memcpy(&z, verts + 24 * k + 16, sizeof z);
    return z;
  };
  const __m128d xy0 = pair(0), xy1 = pair(1), xy2 = pair(2), xy3 = pair(3);
  const double z0 = height(0), z1 = height(1), z2 = height(2), z3 = height(3);
  // Each edge from a corner to its successor, b - a as apart() takes it,
  // two edges at a time.
  const __m128d d0 = _mm_sub_pd(xy1, xy0), d1 = _mm_sub_pd(xy2, xy1);
  const __m128d d2 = _mm_sub_pd(xy3, xy2), d3 = _mm_sub_pd(xy0, xy3);
  const __m128d dz01 = _mm_sub_pd(_mm_set_pd(z2, z1), _mm_set_pd(z1, z0));
  const __m128d dz23 = _mm_sub_pd(_mm_set_pd(z0, z3), _mm_set_pd(z3, z2));
  const __m128d s0 = _mm_mul_pd(d0, d0), s1 = _mm_mul_pd(d1, d1), s2 = _mm_mul_pd(d2, d2), s3 = _mm_mul_pd(d3, d3);
  const __m128d e01 = _mm_add_pd(_mm_add_pd(_mm_unpacklo_pd(s0, s1), _mm_unpackhi_pd(s0, s1)), _mm_mul_pd(dz01, dz01));
  const __m128d e23 = _mm_add_pd(_mm_add_pd(_mm_unpacklo_pd(s2, s3), _mm_unpackhi_pd(s2, s3)), _mm_mul_pd(dz23, dz23));
  const __m128d limit = _mm_set1_pd(kSurelyApart);
  if (_mm_movemask_pd(_mm_or_pd(_mm_cmple_pd(e01, limit), _mm_cmple_pd(e23, limit))) != 0) return false;
  const __m128d k = _mm_set1_pd(kSceneMetresPerUnit);
  auto put = [&](ScenePoint& p, __m128d xy, double z) {
    const int64_t xyBits = _mm_cvtsi128_si64(_mm_castps_si128(_mm_cvtpd_ps(_mm_mul_pd(xy, k))));
    std::memcpy(static_cast<void*>(&p), &xyBits, sizeof xyBits);
    p.z = static_cast<float>(z * kSceneMetresPerUnit);
    p.u = 0;
    p.v = 0;
  };
  put(pts[0], xy0, z0);
  put(pts[1], xy1, z1);
  put(pts[2], xy2, z2);
  put(pts[3], xy3, z3);
  return true;
}

}  // namespace

// A quad of the model's own frame without a turn, nearly every face of a
// drawing, goes straight into the room its area holds for quads while the
// room has space for it in its chunk and was given for its edges, as
// AddPolygon would put it there: its corners written there at once, not
// put together first and copied. In line in the tessellators' callback,
// which calls AddPolygon for every other face: held apart from that path
// this one needs no registers of its own kept. Left to AddPolygon, what was
// written for the quad lies beyond the room's quads and is written over.
[[gnu::always_inline]] inline bool TViewVazez::AddQuadInRoom(const EntRecord& poly, const mat4* transform) {
  if (PolyRole(poly) != kPolyRoleFace || poly.poly.nverts != 4 || !settings.quads) return false;
  if (transform && (transform != &modelMatrix_ || !modelIdentity_ || modelMirrors_)) return false;
  TAreaObj* a = currentList_ ? currentList_->current : nullptr;
  if (!a || !a->quads || a->texture != 0 || a->chunkFull || a->quadCount >= a->quadRoom ||
      a->quadChunk != a->openChunk || a->quadEdges != (a->smoothing ? 0 : 15))
    return false;
  ScenePoint* to = a->quads + 4 * static_cast<size_t>(a->quadCount);
  if (!QuadMetres(poly, to)) return false;
  BoundCorners(to, 4);
  ++a->quadCount;
  CountIntoChunk(*a, 1);
  return true;
}

// Every face the quick way above does not take.
void TViewVazez::AddPolygon(PipeCtx&, const EntRecord& poly, const mat4* transform) {
  if (PolyRole(poly) != kPolyRoleFace) return;
  const int32_t n0 = poly.poly.nverts;
  if (n0 < 3 || n0 > kPolyMaxVerts) return;
  // What the matrix does is known for the model's own (the faces of every
  // entity outside symbols come under it) and found once for each other.
  const mat4* turn = nullptr;
  bool mirrors = false;
  if (transform == &modelMatrix_) {
    if (!modelIdentity_) turn = &modelMatrix_;
    mirrors = modelMirrors_;
  } else if (transform) {
    if (!faceMatrixKnown_ || std::memcmp(transform->m, faceMatrix_.m, sizeof faceMatrix_.m) != 0) {
      faceMatrix_ = *transform;
      faceMatrixKnown_ = true;
      faceIdentity_ = mat_isident(faceMatrix_);
      faceMirrors_ = Mirrors(faceMatrix_);
    }
    if (!faceIdentity_) turn = &faceMatrix_;
    mirrors = faceMirrors_;
  }
  const bool reverse = mirrors && !settings.oldPolygonNormals;
  ScenePoint* pts = faceMetres_.data();
  const int32_t n = turn                                 ? MetresOfCorners<true>(poly, n0, *turn, pts)
                    : n0 == 4 && QuadMetres(poly, pts) ? 4
                                                         : MetresOfCorners<false>(poly, n0, modelMatrix_, pts);
  if (n < 3) return;
  if (reverse) std::reverse(pts, pts + n);
  TAreaObj* a = currentList_ ? currentList_->current : nullptr;
  if (a && a->texture == 0) {
    // Without a texture the corners go to the writer as they are: no copy
    // for the coordinates, and a quad's second triangle names its corners.
    BoundCorners(pts, n);
    if (!settings.quads && n == 4) {
      SendTriangle(*a, pts[0], pts[1], pts[2]);
      SendTriangle(*a, pts[0], pts[2], pts[3]);
    } else {
      SendPolygon(*a, TPgonData{pts, static_cast<uint16_t>(n)});
    }
    return;
  }
  if (!settings.quads && n == 4) {
    // The writer is to get triangles only.
    const ScenePoint second[3] = {pts[0], pts[2], pts[3]};
    AddMetres(pts, 3);
    AddMetres(second, 3);
    return;
  }
  AddMetres(pts, n);
}

void TViewVazez::AddMetres(const ScenePoint* corners, int32_t n) {
  TAreaObj* a = currentList_ ? currentList_->current : nullptr;
  if (!a || n < 3) return;
  BoundCorners(corners, n);
  std::vector<ScenePoint>& sent = faceSent_;
  if (sent.size() < static_cast<size_t>(n)) sent.resize(static_cast<size_t>(n));
  ScenePoint* pts = sent.data();
  std::copy(corners, corners + n, pts);
  if (a->texture != 0) {
    std::vector<point>& uv = faceUV_;
    if (uv.size() < static_cast<size_t>(n)) uv.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) uv[i] = point{pts[i].x, pts[i].y, pts[i].z};
    if (GetTextureUV(uv.data(), n, a->textureScale, textureOrigin_))
      for (int32_t i = 0; i < n; ++i) {
        pts[i].u = static_cast<float>(uv[i].x);
        pts[i].v = static_cast<float>(uv[i].y);
      }
  }
  SendPolygon(*a, TPgonData{pts, static_cast<uint16_t>(std::min<int32_t>(n, 65535))});
}

// The helpers of the polygon path are inline: member functions of a shared
// library are otherwise called through its symbol table, face by face.
[[gnu::always_inline]] inline uint32_t TViewVazez::OpenChunk(TAreaObj& a) {
  if (a.chunks.empty() || a.chunkFull) {
    uint32_t area = 0;
    acVisu_.lmBeginAreaObj(0.0f, static_cast<float>(settings.smoothAngle), &area);
    a.chunks.push_back(area);
    a.openChunk = area;
    a.chunkCount = 0;
    a.chunkFull = false;
    // An object's polygons that fill one area object go on in the next.
    if (a.part != 0 && a.part == objectNumber_) acVisu_.lmAreaObjPart(area, objectName_.c_str());
  }
  return a.openChunk;
}

[[gnu::always_inline]] inline void TViewVazez::CountIntoChunk(TAreaObj& a, int32_t polygons) {
  a.chunkCount += polygons;
  if (a.chunkCount >= settings.maxPolygons) a.chunkFull = true;
}

ScenePoint* TViewVazez::QuadRoom(TAreaObj& a, uint32_t chunk, int32_t edges) {
  const int32_t room = std::clamp(a.chunkCount, kQuadRunFirst, kQuadRunMax);
  a.quads = acVisu_.lmAreaObjQuadRoom(chunk, room);
  a.quadRoom = a.quads ? room : 0;
  a.quadChunk = chunk;
  a.quadEdges = edges;
  return a.quads;
}

void TViewVazez::FlushQuads(TAreaObj& a) {
  if (a.quadCount > 0)
    acVisu_.lmAreaObjAddRoomQuads(a.quadChunk, a.quadCount, a.quadEdges, &a.material, a.textureFile.c_str());
  a.quadCount = 0;
  a.quads = nullptr;
  a.quadRoom = 0;
}

[[gnu::always_inline]] inline void TViewVazez::SendTriangle(TAreaObj& a, const ScenePoint& p1, const ScenePoint& p2, const ScenePoint& p3) {
  // A room held, even empty, is given back before any other polygon: that
  // polygon's corners take its place.
  if (a.quads) FlushQuads(a);
  const uint32_t area = OpenChunk(a);
  acVisu_.lmAreaObjAddTri(area, 0, &p1, &p2, &p3, a.smoothing ? 0 : 7, &a.material, a.textureFile.c_str());
  CountIntoChunk(a, 1);
}

[[gnu::always_inline]] inline void TViewVazez::SendPolygon(TAreaObj& a, const TPgonData& p) {
  ScenePoint* pts = p.points;
  const int32_t n = p.count;
  if (n == 3) return SendTriangle(a, pts[0], pts[1], pts[2]);
  const uint32_t area = OpenChunk(a);
  const int32_t hard = a.smoothing ? 0 : 1;
  if (n == 4 && acVisu_.lmAreaObjQuadRoom && acVisu_.lmAreaObjAddRoomQuads) {
    const int32_t edges = hard * 15;
    if (a.quads && (area != a.quadChunk || edges != a.quadEdges || a.quadCount == a.quadRoom)) FlushQuads(a);
    if (a.quads || QuadRoom(a, area, edges)) {
      ScenePoint* to = a.quads + 4 * static_cast<size_t>(a.quadCount);
      std::memcpy(static_cast<void*>(to), pts, 4 * sizeof(ScenePoint));
      ++a.quadCount;
      CountIntoChunk(a, 1);
      return;
    }
  }
  if (a.quads) FlushQuads(a);
  const char* texture = a.textureFile.c_str();
  if (n == 4) {
    if (acVisu_.lmAreaObjAddQuadRun)
      acVisu_.lmAreaObjAddQuadRun(area, pts, hard * 15, &a.material, texture);
    else
      acVisu_.lmAreaObjAddQuad(area, 0, &pts[0], &pts[1], &pts[2], &pts[3], hard * 15, &a.material, texture);
    CountIntoChunk(a, 1);
  } else {
    POLYLINEARRAY_TYP line = {pts};
    POLYPOINTARRAY_TYP counts = {n};
    const LmPolygon pol{1, line, counts};
    acVisu_.lmAreaObjAddPol(area, 0, &pol, -1, &a.material, texture);
    CountIntoChunk(a, static_cast<int32_t>(std::lround(static_cast<double>(n) * 0.7)));
  }
}

// Areas left without being emitted (a walk stopped by an error) give their
// open area objects back to the writer.
void TViewVazez::DropChunks(TAreaObj& a) {
  // Quads not handed over yet would only go to an object that is dropped.
  a.quadCount = 0;
  a.quads = nullptr;
  a.quadRoom = 0;
  a.chunks.ForEach([&](uint32_t area) {
    uint32_t object = 0;
    uint8_t report[40] = {};
    if (acVisu_.lmEndAreaObj) acVisu_.lmEndAreaObj(area, &object, report);
    if (object != 0 && acVisu_.lmDelObj) acVisu_.lmDelObj(&object);
  });
  a.chunks.clear();
}

// ---- symbols, references, text -------------------------------------------------------------

void TViewVazez::ExportSymbol(const EntRecord& instance, const mat4& m, PipeCtx& c) {
  if (c.sym_nesting + c.xref_nesting >= kSceneMaxSymbolDepth) return;
  EntRecord inst = instance;
  mat4 im = inst.matrix;
  if (c.sym_nesting == 0 && c.xref_nesting == 0 && inst.scaledep == 1) matpaperscale(im, false, true);
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  if (!space) space = ActiveAddrSpace();
  SymRec sym;
  if (!space || !sym_getin(space, sym, inst.sym.symaddr, false)) return;
  // A definition that holds itself is not entered again.
  const lgl_addr def = inst.sym.symaddr;
  for (const lgl_addr& a : symbolPath_)
    if (a.page == def.page && a.offset == def.offset) return;
  mat4 M;
  matmmat(im, m, M);
  const EntRecord outerTop = c.top_instance;
  if (c.sym_nesting == 0 || (c.sym_nesting == 1 && c.xref_nesting > 0)) c.top_instance = inst;
  if (c.xref_nesting > 0 && c.sym_nesting == 0) c.top_instance = inst;
  symbolPath_.push_back(def);
  c.sym_nesting += 1;
  const uint8_t inSymbol = c.in_symbol;
  c.in_symbol = 1;
  lgl_addr at = sym.entfirst;
  for (int32_t guard = 0; !isnil(at) && guard < kChainWalkLimit && !cancelled; ++guard) {
    EntRecord member;
    if (!ReadEntityRecord(member, at, space, true)) break;
    const lgl_addr following = member.next;  // a packed record: copied out
    at = following;
    // The drawing's own decision for symbol layers, so that the scene
    // shows what the drawing shows.
    if (SavevarSymbolLayerFilter() && !SymLayerShown(c.top_instance, space, member.layer, !c.no_sym_layers))
      continue;
    if (!ent_vis_check(member, SvViewMode(), 0, true, false)) continue;
    if ((inst.dispflags & 1) != 0) member.dispflags = inst.dispflags;
    ExportEntity(member, M, c);
    Progress(1);
  }
  c.in_symbol = inSymbol;
  c.sym_nesting -= 1;
  symbolPath_.pop_back();
  c.top_instance = outerTop;
}

void TViewVazez::ExportXref(const EntRecord& instance, const mat4& m, PipeCtx& c) {
  if (!EntInXrefDrawing(instance)) return;
  if (c.sym_nesting + c.xref_nesting >= kSceneMaxSymbolDepth) return;
  TKVAddrSpace* space = xref_space(instance);
  if (!space) return;
  const uint64_t id = AddrSpaceIdOf(space);
  // A reference that loops back to a drawing being walked is left out.
  if (id == activeSpace_ || std::find(xrefPath_.begin(), xrefPath_.end(), id) != xrefPath_.end()) return;
  mat4 im = instance.matrix;
  mat4 M;
  matmmat(im, m, M);
  c.xref_nesting += 1;
  xrefPath_.push_back(id);
  TAreaLIST* outerList = currentList_;
  if (!settings.byColour) currentList_ = &outerList->Reference(id);
  TAreaObj* const refCurrent = currentList_->current;
  const bool inActive = instance.space == activeSpace_;
  lgl_addr la = space->firstLayer;
  for (int32_t lg = 0; !isnil(la) && lg < kChainWalkLimit && !cancelled; ++lg) {
    LyrRecord l;
    if (!ReadLayerRecord(space, la, l)) break;
    const lgl_addr following = l.next;  // a packed record: copied out
    la = following;
    AtrRecord found;
    if (!xref_findlyr(instance, xref_layername(l), found)) continue;
    lgl_addr at = l.entfirst;
    for (int32_t guard = 0; !isnil(at) && guard < kChainWalkLimit && !cancelled; ++guard) {
      EntRecord member;
      if (!ReadEntityRecord(member, at, space, true)) break;
      const lgl_addr following = member.next;  // a packed record: copied out
      at = following;
      if (member.kind == kEntXRef && ((inActive && xref_isself(member)) || instance.xref.xrefopt1 != 0)) continue;
      ExportEntity(member, M, c);
    }
  }
  if (settings.xrefLights) CollectLights(space, M);
  currentList_->current = refCurrent;
  currentList_ = outerList;
  xrefPath_.pop_back();
  c.xref_nesting -= 1;
}

void TViewVazez::ExportText(const EntRecord& text, const mat4& m, PipeCtx& c) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  if (currentList_->current && currentList_->current->texture != 0) {
    point o{};
    GetEntityTextureOrigin(text, o, m, kSceneMetresPerUnit);
    textureOrigin_ = o;
  }
  LyrRecord layer{};
  if (!lyr_allocin(layer, space)) return;
  struct Scratch {
    LyrRecord& l;
    ~Scratch() {
      try {
        if (!isnil(l.addr)) {
          lyr_fetch(l.addr, l);
          lyr_clear(l);
          lyr_erase(l);
        }
      } catch (...) {
        // A layer that cannot be read again is left to the undo step.
      }
    }
  } scratch{layer};
  EntRecord copy;
  if (!ent_copyto(space, text, copy, false, false, true, layer)) return;
  lyr_put(layer);
  if (!TTFTextToPolys(copy, true, false, 0, false)) return;
  lyr_fetch(layer.addr, layer);
  ModeRecord md;
  mode_init(md);
  mode_1lyr(md, layer.addr);
  lgl_addr at;
  EntRecord piece;
  int32_t guard = 0;
  for (ent_first(at, md); guard++ < 100000 && ent_get(piece, at, true);) {
    ent_next(at, piece, md);
    if (piece.kind == kEntPolyline) piece.pline.plflag2 = 1;
    PolyInfoMesh(piece, false, &Callback, false, m, c);
  }
}

// ---- emitting ------------------------------------------------------------------------------

void TViewVazez::EmitArea(TAreaObj& a, const TLightObj* light) {
  FlushQuads(a);
  a.chunks.ForEach([&](uint32_t area) {
    if (light) {
      const float pos[3] = {light->x, light->y, light->z};
      const float col[3] = {light->r, light->g, light->b};
      acVisu_.lmAreaObjAddLamp(area, pos, col);
    }
    uint32_t object = 0;
    uint8_t report[40] = {};
    acVisu_.lmEndAreaObj(area, &object, report);
    int32_t stored = 0;
    std::memcpy(&stored, report + 28, sizeof stored);
    if (stored > 0 && object != 0) {
      writerTotal += stored;
      uint32_t instance = 0;
      acVisu_.lmMakeIObj(object, 0, &a.texture, 0, 0, -1, -1, model_.data(), &instance);
      if (instance != 0) instances_.push_back(instance);
    }
    if (object != 0) objects_.push_back(object);
  });
  a.chunks.clear();
}

void TViewVazez::EmitAreas(TAreaLIST& list, bool withLights) {
  for (auto it = list.references.rbegin(); it != list.references.rend(); ++it) EmitAreas(*it->second, false);
  size_t index = 0;
  for (auto& a : list.areas) {
    const TLightObj* light = withLights && index < lights_.size() ? &lights_[index] : nullptr;
    EmitArea(*a, light);
    ++index;
    if (a->texture != 0) {
      list.texturesToDelete.push_back(a->texture);
      a->texture = 0;
    }
    if (!a->textureFile.empty() &&
        std::find(list.texturesHeld.begin(), list.texturesHeld.end(), a->textureFile) == list.texturesHeld.end())
      list.texturesHeld.push_back(a->textureFile);
  }
  // The texture handles stay listed until the list is freed.
  std::vector<uint32_t> keep = std::move(list.texturesToDelete);
  list.ClearAreas();
  list.references.clear();
  list.current = nullptr;
  list.texturesToDelete = std::move(keep);
}

void TViewVazez::CollectLights(TKVAddrSpace* space, const mat4& m) {
  GLLights lights;
  LightsOfDrawing(space, m, lights);
  std::vector<TLightObj> record;
  for (const GLLightRec& l : lights) {
    if (!l.on) continue;
    const point p = l.position;
    TLightObj o;
    o.x = static_cast<float>(p.x * kSceneMetresPerUnit);
    o.y = static_cast<float>(p.y * kSceneMetresPerUnit);
    o.z = static_cast<float>(p.z * kSceneMetresPerUnit);
    o.r = Byte01(l.colour, 0);
    o.g = Byte01(l.colour, 8);
    o.b = Byte01(l.colour, 16);
    record.push_back(o);
  }
  lightRecords_.push_back(std::move(record));
}

void TViewVazez::EmitLights() {
  const point keptMin = extMin_, keptMax = extMax_;
  lights_.clear();
  TAreaLIST* list = areas_.get();
  currentList_ = list;
  for (auto it = lightRecords_.rbegin(); it != lightRecords_.rend(); ++it)
    for (const TLightObj& o : *it) {
      lights_.push_back(o);
      MaterialRec none = MatZero();
      TAreaObj* a = NewArea(NilAddr(), 0, none, false);
      a->material = SceneDefaultBlock();
      a->material.opacity = 0.01f;
      a->material.highlight = 100.0f;
      a->material.options = 64;
      a->smoothing = true;
      list->current = a;
      const float d = static_cast<float>(kSceneMetresPerUnit);
      AddMetres({{o.x, o.y, o.z, 0, 0}, {o.x + d, o.y, o.z, 0, 0}, {o.x, o.y + d, o.z, 0, 0}});
    }
  lightRecords_.clear();
  extMin_ = keptMin;
  extMax_ = keptMax;
  EmitAreas(*list, true);
}

void TViewVazez::GroundPlane() {
  if (!settings.groundPlane || extMin_.x > extMax_.x) return;
  MaterialRec m = MatZero();
  std::string file = settings.groundMaterialFile;
  if (!file.empty() && !MatPathAbsolute(file)) {
    if (file[0] == '\\') file.erase(0, 1);
    file = GetPathFolder(30, false) + file;
  }
  TAreaLIST* list = areas_.get();
  currentList_ = list;
  TAreaObj* a = nullptr;
  if (!file.empty() && MatReadIniFile(file, m)) {
    a = NewArea(NilAddr(), 0, m, true);
  } else {
    a = NewArea(NilAddr(), 0, MatZero(), false);
    a->material = SceneDefaultBlock();
    a->smoothing = true;
    a->textureScale = 1.0;
  }
  list->current = a;
  const double k = kSceneUnitsPerMetre;
  const point lo{extMin_.x * k, extMin_.y * k, extMin_.z * k}, hi{extMax_.x * k, extMax_.y * k, extMax_.z * k};
  const double dx = hi.x - lo.x, dy = hi.y - lo.y;
  double dz = 0, z = 0;
  if (settings.groundAtBase) {
    dz = hi.z - lo.z;
    z = lo.z;
  } else {
    z = settings.groundHeight;
    dz = std::max(std::fabs(hi.z - z), std::fabs(lo.z - z));
  }
  const double side = std::max({dx, dy, dz}) * settings.groundEnlarge;
  const double cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2, h = side / 2;
  const float s = static_cast<float>(kSceneMetresPerUnit);
  auto P = [&](double x, double y) {
    return ScenePoint{static_cast<float>(x) * s, static_cast<float>(y) * s, static_cast<float>(z) * s, 0, 0};
  };
  textureOrigin_ = point{0, 0, 0};
  AddMetres({P(cx - h, cy - h), P(cx + h, cy - h), P(cx + h, cy + h), P(cx - h, cy + h)});
  EmitAreas(*list, false);
}

bool TViewVazez::Write(const std::string& file) {
  progress_.reset();
  if (instances_.empty() || file.empty() || cancelled) return false;
  GroundPlane();
  std::vector<uint32_t> list;
  list.reserve(instances_.size() + 1);
  list = instances_;
  list.push_back(0);
  // The writers resolve names beside the file; the program's own current
  // folder comes back afterwards.
  struct FolderKept {
    std::string before = platform::CurrentFolder();
    ~FolderKept() {
      if (!before.empty()) platform::ChangeFolder(before);
    }
  } kept;
  const std::string folder = file.substr(0, file.find_last_of("\\/") + 1);
  if (!folder.empty()) platform::ChangeFolder(folder);
  bool ok = false;
  if (settings.threeDs) {
    static const uint8_t zeros480[480] = {};
    ok = acVisu_.lmW3DS(zeros480, 0, list.data(), file.c_str(), settings.textureMode3ds);
    if (!ok) wrterri(kMsg3dsWriteFailed, true);
  } else {
    static uint8_t reserved[512];
    static uint8_t buffer[256];
    static const uint8_t zeros12[12] = {};
    std::memset(reserved, 0, sizeof reserved);
    O2cWriteOptions o;
    o.reserved512 = reserved;
    o.background = 150 | (150 << 8) | (150 << 16);
    o.backgroundQuality = Read_Ini_Integer(kSection, "Background Quality", 50);
    o.maker = "https://www.korvane.example/";
    o.textureQuality = Read_Ini_Integer(kSection, "Texture Quality", 10);
    o.buffer256 = buffer;
    o.previewQuality = Read_Ini_Integer(kSection, "Preview Quality", 65);
    o.mergeTextures = settings.mergeTextures ? -1 : 0;
    for (int i = 0; i < 3; ++i) o.origin[i] = origin[i];
    int32_t result = 1;
    try {
      result = pvDlg_.o2cWriteIObjListWithAnim(file.c_str(), list.data(), 0, 0, 0, 0, zeros12, 12.0f, 0, 0, 0, &o);
    } catch (...) {
      result = 1;
    }
    const int32_t code = result & 0xFF;
    ok = code == 0;
    if (code >= 1 && code <= 3) wrterri(writerTotal == 1 ? kMsgSceneWriteFailedOne : kMsgSceneWriteFailed, true);
  }
  return ok && platform::FileExists(file);
}

}  // namespace krvn
