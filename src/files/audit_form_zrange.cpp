#include "files/audit_form_zrange.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "files/xref_walk.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

constexpr int32_t kUnitTypeOffset = 572;
constexpr int32_t kKindPart = static_cast<int32_t>(kEntHeaderSize);

using C = ZValueClass;

// Offsets of a point's three coordinates inside a kind part.
constexpr int32_t kX = static_cast<int32_t>(offsetof(point, x));
constexpr int32_t kY = static_cast<int32_t>(offsetof(point, y));
constexpr int32_t kZ = static_cast<int32_t>(offsetof(point, z));
constexpr int32_t kPointSize = static_cast<int32_t>(sizeof(point));

struct RowBuilder {
  std::vector<ZRowDef>& out;
  // A single value at a kind-part offset.
  void v(int32_t label, C cls, int32_t at, bool audit = false, bool angle = false) {
    out.push_back({label, cls, angle, audit, kKindPart + at, -1, -1});
  }
  // Three rows X, Y, Z of a point; zAudit marks the Z row for the audit.
  void p(int32_t label, int32_t at, bool zAudit = false, int32_t index = -1) {
    out.push_back({label, C::X, false, false, kKindPart + at + kX, -1, index});
    out.push_back({label + 1, C::Y, false, false, kKindPart + at + kY, -1, index});
    out.push_back({label + 2, C::Z, false, zAudit, kKindPart + at + kZ, -1, index});
  }
  // The same three rows for every point of an array.
  void each(int32_t label, int32_t at, int32_t count, int32_t bound, bool zAudit) {
    count = std::clamp(count, 0, bound);
    for (int32_t i = 0; i < count; ++i) p(label, at + i * kPointSize, zAudit, i);
  }
  // An object's work point (0 first, 1 second).
  void w(int32_t label, int32_t point) {
    for (int32_t axis = 0; axis < 3; ++axis)
      out.push_back({label + axis, axis == 0 ? C::X : axis == 1 ? C::Y : C::Z, false, false, -1, point * 3 + axis, -1});
  }
};

#define KP(member) static_cast<int32_t>(offsetof(EntRecord, member) - kEntHeaderSize)

int32_t Count(const EntRecord& e, int32_t at) {
  int32_t n = 0;
  std::memcpy(&n, reinterpret_cast<const uint8_t*>(&e) + kKindPart + at, sizeof n);
  return n;
}

}  // namespace

std::vector<ZRowDef> ZRowsOf(const EntRecord& e, int32_t objectPoints) {
  std::vector<ZRowDef> out;
  RowBuilder b{out};
  switch (e.kind) {
    case kEntLine:
      b.v(5928, C::X, KP(line.p1) + kX);
      b.v(5929, C::Y, KP(line.p1) + kY);
      b.v(5930, C::ZBase, KP(line.p1) + kZ, true);
      b.v(5931, C::X, KP(line.p2) + kX);
      b.v(5932, C::Y, KP(line.p2) + kY);
      b.v(5933, C::ZHeight, KP(line.p2) + kZ, true);
      break;
    case kEntCircle:
      b.p(5954, KP(circle.centre), true);
      b.v(5957, C::Radius, KP(circle.radius));
      b.v(5958, C::ZBase, KP(circle.z1), true);
      b.v(5959, C::ZHeight, KP(circle.z2), true);
      break;
    case kEntBezier:
    case kEntBSpline: {
      const bool bez = e.kind == kEntBezier;
      b.v(bez ? 5976 : 5971, C::ZBase, KP(curve.z1), true);
      b.v(bez ? 5977 : 5972, C::ZHeight, KP(curve.z2), true);
      b.each(bez ? 5978 : 5973, KP(curve.pts), Count(e, KP(curve.npts)), kCurveMaxPoints, true);
      break;
    }
    case kEntArc:
      b.v(5946, C::Angle, KP(circle.startang), false, true);
      b.v(5947, C::Angle, KP(circle.endang), false, true);
      b.p(5948, KP(circle.centre), true);
      b.v(5951, C::Radius, KP(circle.radius));
      b.v(5952, C::ZBase, KP(circle.z1), true);
      b.v(5953, C::ZHeight, KP(circle.z2), true);
      break;
    case kEntPoint:
      b.p(5940, KP(marker.p1));
      b.p(5943, KP(marker.p2));
      break;
    case kEntEllipse:
      b.p(5960, KP(ellipse.centre), true);
      b.v(5963, C::Radius, KP(ellipse.xrad));
      b.v(5964, C::Radius, KP(ellipse.yrad));
      b.v(5965, C::Radius, KP(ellipse.unused));
      b.v(5966, C::Angle, KP(ellipse.startang), false, true);
      b.v(5967, C::Angle, KP(ellipse.endang), false, true);
      b.v(5968, C::Angle, KP(ellipse.rotang), false, true);
      b.v(5969, C::ZBase, KP(ellipse.z1), true);
      b.v(5970, C::ZHeight, KP(ellipse.z2), true);
      break;
    case kEntText:
    case kEntAtrText: {
      // Both kinds share the leading text fields.
      const int32_t base = e.kind == kEntText ? 5981 : 5993;
      b.v(base, C::ZBase, KP(text.z1), true);
      b.v(base + 1, C::ZHeight, KP(text.z2), true);
      b.p(base + 2, KP(text.p1), true);
      b.v(base + 5, C::Angle, KP(text.angle), false, true);
      b.v(base + 6, C::Other, KP(text.size));
      b.p(base + 9, KP(text.p2), true);
      break;
    }
    case kEntLine3D:
      b.p(5934, KP(line.p1));
      b.p(5937, KP(line.p2));
      break;
    case kEntDimension: {
      b.p(6005, KP(dim.p1), true);
      b.p(6008, KP(dim.p2), true);
      b.p(6011, KP(dim.p3), true);
      b.p(6014, KP(dim.p4), true);
      b.v(6017, C::Other, KP(dim.dimexo1));
      b.v(6018, C::Other, KP(dim.dimexo2));
      b.v(6019, C::Other, KP(dim.dimexe));
      b.v(6020, C::Other, KP(dim.dimdli));
      if (Count(e, KP(dim.txtmode)) == 3) b.v(6021, C::Angle, KP(dim.txtangle), false, true);
      b.v(6023, C::Other, KP(dim.txtfixang), false, true);
      b.v(6024, C::Other, KP(dim.dimmovr));
      b.v(6025, C::Other, KP(dim.dimtxtsz));
      b.v(6026, C::Other, KP(dim.dimasz));
      b.v(6030, C::Angle, KP(dim.txtangle2), false, true);
      b.v(6031, C::ZBase, KP(dim.z1), true);
      b.v(6032, C::ZHeight, KP(dim.z2), true);
      b.v(6034, C::Other, KP(dim.dmtxtoff));
      b.p(6035, KP(dim.p5), true);
      if (e.dim.hasextra) b.each(6040, KP(dim.extrapts), Count(e, KP(dim.nextra)), kDimMaxExtra, true);
      break;
    }
    case kEntSymbol:
    case kEntXRef: {
      // The insertion point is the translation row of the matrix.
      const int32_t at = static_cast<int32_t>(offsetof(EntRecord, matrix)) + 3 * 4 * static_cast<int32_t>(sizeof(double));
      const int32_t label = e.kind == kEntSymbol ? 6118 : 6121;
      for (int32_t axis = 0; axis < 3; ++axis)
        out.push_back({label + axis, axis == 0 ? C::X : axis == 1 ? C::Y : C::Z, false, false,
                       at + axis * static_cast<int32_t>(sizeof(double)), -1, -1});
      break;
    }
    case kEntArc3D:
      b.v(6055, C::Radius, KP(arc3d.radius));
      b.v(6056, C::Angle, KP(arc3d.startang), false, true);
      b.v(6057, C::Angle, KP(arc3d.endang), false, true);
      break;
    case kEntPolygon:
      b.each(6046, KP(poly.verts), Count(e, KP(poly.nverts)), kPolyMaxVerts, true);
      break;
    case kEntCylinder:
      b.v(6058, C::Radius, KP(cyl.radius));
      b.v(6059, C::Other, KP(cyl.height));
      b.v(6060, C::Angle, KP(cyl.startang), false, true);
      b.v(6061, C::Angle, KP(cyl.endang), false, true);
      break;
    case kEntCone:
      b.v(6062, C::Radius, KP(cone.radius));
      b.v(6063, C::Angle, KP(cone.startang), false, true);
      b.v(6064, C::Angle, KP(cone.endang), false, true);
      b.p(6065, KP(cone.apex));
      break;
    case kEntSpline:
      b.p(6093, KP(spline.tan1));
      b.p(6096, KP(spline.tan2));
      b.each(6099, KP(spline.pts), Count(e, KP(spline.npts)), kSplineMaxPoints, false);
      break;
    case kEntTorus:
      b.v(6080, C::Radius, KP(torus.radius1));
      b.v(6081, C::Radius, KP(torus.radius2));
      b.v(6082, C::Angle, KP(torus.startang1), false, true);
      b.v(6083, C::Angle, KP(torus.startang2), false, true);
      b.v(6084, C::Angle, KP(torus.endang1), false, true);
      b.v(6085, C::Angle, KP(torus.endang2), false, true);
      break;
    case kEntSphere:
      b.v(6075, C::Radius, KP(sphere.radius));
      b.v(6076, C::Angle, KP(sphere.startang1), false, true);
      b.v(6077, C::Angle, KP(sphere.startang2), false, true);
      b.v(6078, C::Angle, KP(sphere.endang1), false, true);
      b.v(6079, C::Angle, KP(sphere.endang2), false, true);
      break;
    case kEntPatch:
      b.each(6089, KP(patch.cpts), 16, 16, false);
      break;
    case kEntBox:
      b.each(6086, KP(box.corners), 4, 4, false);
      break;
    case kEntSlab:
      b.p(6049, KP(poly.top));
      b.each(6052, KP(poly.verts), Count(e, KP(poly.nverts)), kPolyMaxVerts, true);
      break;
    case kEntTruncCone:
      b.v(6068, C::Radius, KP(tcone.radius1));
      b.v(6069, C::Radius, KP(tcone.radius2));
      b.v(6070, C::Angle, KP(tcone.startang), false, true);
      b.v(6071, C::Angle, KP(tcone.endang), false, true);
      b.p(6072, KP(tcone.topcentre));
      break;
    case kEntPolyline:
      b.v(6104, C::ZBase, KP(pline.z1), true);
      b.v(6105, C::ZHeight, KP(pline.z2), true);
      break;
    case kEntRevolution:
      // Both under the angle box, edited as distances.
      b.v(6102, C::Angle, KP(rev.revval1));
      b.v(6103, C::Angle, KP(rev.revval2));
      break;
    case kEntVoid:
      b.each(6043, KP(poly.verts), Count(e, KP(poly.nverts)), kPolyMaxVerts, true);
      break;
    case kEntRtfText:
      if (objectPoints > 0) b.w(6148, 0);
      break;
    case kEntPlainText:
      if (objectPoints > 0) b.w(6153, 0);
      break;
    case kEntWall:
    case kEntDoor:
    case kEntWindow:
    case kEntCutOut: {
      const int32_t label = e.kind == kEntWall ? 6124 : e.kind == kEntDoor ? 6130 : e.kind == kEntWindow ? 6136 : 6142;
      if (objectPoints > 0) b.w(label, 0);
      if (objectPoints > 1) b.w(label + 3, 1);
      break;
    }
    default:
      break;
  }
  return out;
}

#undef KP

// ---- settings ----------------------------------------------------------------------------------

ZRangeSettings ZRangeSettings::Read() {
  ZRangeSettings s;
  s.minimum = Read_Ini_aFloat("Audit", "Z Min", -10000000.0);
  s.maximum = Read_Ini_aFloat("Audit", "Z Max", 10000000.0);
  s.getX = Read_Ini_Bool("Audit", "Get X", false);
  s.getY = Read_Ini_Bool("Audit", "Get Y", false);
  s.getZ = Read_Ini_Bool("Audit", "Get Z", false);
  s.getZBase = Read_Ini_Bool("Audit", "Get Z-Base", true);
  s.getZHeight = Read_Ini_Bool("Audit", "Get Z-Height", true);
  s.getRadius = Read_Ini_Bool("Audit", "Get Radius", false);
  s.getAngle = Read_Ini_Bool("Audit", "Get Angle", false);
  s.getMisc = Read_Ini_Bool("Audit", "Get Miscellaneous", true);
  return s;
}

void ZRangeSettings::Write() const {
  Write_Ini_aFloat("Audit", "Z Min", minimum);
  Write_Ini_aFloat("Audit", "Z Max", maximum);
  Write_Ini_Bool("Audit", "Get X", getX);
  Write_Ini_Bool("Audit", "Get Y", getY);
  Write_Ini_Bool("Audit", "Get Z", getZ);
  Write_Ini_Bool("Audit", "Get Z-Base", getZBase);
  Write_Ini_Bool("Audit", "Get Z-Height", getZHeight);
  Write_Ini_Bool("Audit", "Get Radius", getRadius);
  Write_Ini_Bool("Audit", "Get Angle", getAngle);
  Write_Ini_Bool("Audit", "Get Miscellaneous", getMisc);
}

bool ZRangeSettings::Takes(ZValueClass c) const {
  switch (c) {
    case C::X: return getX;
    case C::Y: return getY;
    case C::Z: return getZ;
    case C::ZBase: return getZBase;
    case C::ZHeight: return getZHeight;
    case C::Radius: return getRadius;
    case C::Angle: return getAngle;
    case C::Other: return getMisc;
  }
  return false;
}

// ---- the window --------------------------------------------------------------------------------

struct TFZMinMax::Controls {
  QTableWidget* VLE = nullptr;
  QPushButton* BtnFlatten = nullptr;
  QPushButton* BtnNext = nullptr;
  QPushButton* BtnFlattenAll = nullptr;
  QPushButton* BtnDelNext = nullptr;
  QPushButton* BtnClose = nullptr;
  QPushButton* BtnBegin = nullptr;
  QPushButton* BtnDefaults = nullptr;
  QLabel* LblLayer = nullptr;
  QLabel* LblScale = nullptr;
  QLabel* lblmisc = nullptr;
  QLabel* LblReplace = nullptr;
  QLineEdit* KVLEMin = nullptr;
  QLineEdit* KVLEMax = nullptr;
  QLineEdit* KVLEReplace = nullptr;
  QCheckBox* boxes[8] = {};
};

std::function<void()>& TFZMinMax::ExtentsHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<void(TFZMinMax&)>& ZMinMaxShowHook() {
  static std::function<void(TFZMinMax&)> hook;
  return hook;
}

TFZMinMax::TFZMinMax(bool auditVariant, QWidget* parent) : QDialog(parent), audit_(auditVariant), c_(new Controls) {
  setObjectName("TFZMinMax");
  settings = ZRangeSettings::Read();
  auto* top = new QVBoxLayout(this);
  c_->LblLayer = new QLabel(this);
  c_->LblLayer->setObjectName("LblLayer");
  c_->lblmisc = new QLabel(this);
  c_->lblmisc->setObjectName("lblmisc");
  top->addWidget(c_->LblLayer);
  top->addWidget(c_->lblmisc);
  c_->VLE = new QTableWidget(0, 2, this);
  c_->VLE->setObjectName("VLE");
  c_->VLE->setHorizontalHeaderLabels({Msg(6116), Msg(6117)});
  c_->VLE->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  top->addWidget(c_->VLE, 1);

  auto* group = new QGroupBox(Msg(5917), this);
  group->setObjectName("GBSetMinMax");
  auto* grid = new QGridLayout(group);
  c_->LblScale = new QLabel(group);
  c_->LblScale->setObjectName("LblScale");
  grid->addWidget(c_->LblScale, 0, 0, 1, 2);
  auto edit = [&](const char* name, int row, int32_t caption, QLabel** label) {
    auto* l = new QLabel(caption ? Msg(caption) : QString(), group);
    if (label) *label = l;
    auto* e = new QLineEdit(group);
    e->setObjectName(name);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    return e;
  };
  c_->KVLEMin = edit("KVLEMin", 1, 5919, nullptr);
  c_->KVLEMax = edit("KVLEMax", 2, 5920, nullptr);
  c_->KVLEReplace = edit("KVLEReplace", 3, 0, &c_->LblReplace);
  c_->LblReplace->setObjectName("LblReplace");
  const char* names[8] = {"CBGetX", "CBGetY", "CBGetZ", "CBGetZBase", "CBGetZHite", "CBGetRad", "CBGetAng", "CBGetMisc"};
  const char* captions[8] = {"X", "Y", "Z", "Z-Base", "Z-Height", "Radius", "Angle", "Miscellaneous"};
  for (int i = 0; i < 8; ++i) {
    c_->boxes[i] = new QCheckBox(QString::fromLatin1(captions[i]), group);
    c_->boxes[i]->setObjectName(names[i]);
    grid->addWidget(c_->boxes[i], 4 + i / 2, i % 2);
    // The audit variant lists the Z values whatever the boxes say.
    c_->boxes[i]->setVisible(!audit_);
  }
  c_->LblReplace->setVisible(!audit_);
  c_->KVLEReplace->setVisible(!audit_);
  top->addWidget(group);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  c_->BtnBegin = button("BtnBegin", Msg(5921));
  c_->BtnFlatten = button("BtnFlatten", audit_ ? Msg(5923) : QStringLiteral("Replace"));
  c_->BtnFlattenAll = button("BtnFlattenAll", audit_ ? Msg(5922) : QStringLiteral("Replace All"));
  c_->BtnDelNext = button("BtnDelNext", Msg(5924));
  c_->BtnNext = button("BtnNext", Msg(5925));
  c_->BtnDefaults = button("BtnDefaults", QStringLiteral("Defaults"));
  c_->BtnClose = button("BtnClose", Msg(5926));
  top->addLayout(buttons);
  setWindowTitle(audit_ ? Msg(kMsgZRangeAuditCaption) : QStringLiteral("Extraordinary Values"));

  // The drawing's unit type, by its message.
  static const int32_t kUnitNames[11] = {190, 191, 192, 193, 1165, 1166, 1164, 1081, 1238, 2826, 2827};
  const int32_t unit = Savevar.Get<int32_t>(kUnitTypeOffset);
  c_->LblScale->setText(unit >= 0 && unit <= 10 ? Msg(kUnitNames[unit]) : Msg(5918));

  connect(c_->BtnBegin, &QPushButton::clicked, this, [this] { BtnBeginClick(); });
  connect(c_->BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
  connect(c_->BtnDelNext, &QPushButton::clicked, this, [this] { BtnDelNextClick(); });
  connect(c_->BtnFlatten, &QPushButton::clicked, this, [this] { BtnFlattenClick(); });
  connect(c_->BtnFlattenAll, &QPushButton::clicked, this, [this] { BtnFlattenAllClick(); });
  connect(c_->BtnDefaults, &QPushButton::clicked, this, [this] { BtnDefaultsClick(); });
  connect(c_->BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
  connect(c_->VLE, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
    if (updating_ || it->column() != 1) return;
    VLESetEditText(it->row(), it->text().toStdString());
  });
  for (QLineEdit* e : {c_->KVLEMin, c_->KVLEMax})
    connect(e, &QLineEdit::editingFinished, this, [this] { ReadSettingsControls(); });
  ShowSettings();
  EnableActions(false);
  BtnBeginClick();
  // Where the user left it, scaled for its monitor; the main window is its
  // owner.
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, true);
}

void TFZMinMax::done(int result) {
  if (isVisible() && dpi_) SaveFormPlacement(this, *dpi_);
  QDialog::done(result);
}

TFZMinMax::~TFZMinMax() {
  Finish();
  delete c_;
}

void TFZMinMax::ShowSettings() {
  c_->KVLEMin->setText(QString::fromStdString(tostr(settings.minimum)));
  c_->KVLEMax->setText(QString::fromStdString(tostr(settings.maximum)));
  c_->KVLEReplace->setText(QString::fromStdString(tostr(settings.replacement)));
  const bool on[8] = {settings.getX,      settings.getY,   settings.getZ,     settings.getZBase,
                      settings.getZHeight, settings.getRadius, settings.getAngle, settings.getMisc};
  for (int i = 0; i < 8; ++i) c_->boxes[i]->setChecked(on[i]);
}

void TFZMinMax::ReadSettingsControls() {
  double v = 0;
  if (todis(c_->KVLEMin->text().toStdString(), v)) settings.minimum = v;
  if (todis(c_->KVLEMax->text().toStdString(), v)) settings.maximum = v;
  if (todis(c_->KVLEReplace->text().toStdString(), v)) settings.replacement = v;
  bool* on[8] = {&settings.getX,      &settings.getY,      &settings.getZ,     &settings.getZBase,
                 &settings.getZHeight, &settings.getRadius, &settings.getAngle, &settings.getMisc};
  for (int i = 0; i < 8; ++i) *on[i] = c_->boxes[i]->isChecked();
}

void TFZMinMax::EnableActions(bool on) {
  for (QPushButton* b : {c_->BtnNext, c_->BtnDelNext, c_->BtnFlatten, c_->BtnFlattenAll}) b->setEnabled(on);
}

void TFZMinMax::ClearList() {
  updating_ = true;
  c_->VLE->setRowCount(0);
  updating_ = false;
  rows_.clear();
}

void TFZMinMax::BtnBeginClick() {
  ReadSettingsControls();
  ClearList();
  haveEntity_ = false;
  // The scan walks every layer's chain once, forward; the addresses are
  // taken up front so that deleting the entity on screen cannot cut the walk.
  queue_.clear();
  nextIndex_ = 0;
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const LyrRecord& l : Layers(space))
    ForEachEntity(space, l, [&](const EntRecord& e) {
      queue_.push_back(e.addr);
      return true;
    });
  FindNext(false);
}

bool TFZMinMax::AtEnd() const { return nextIndex_ >= queue_.size() && rows_.empty(); }

double TFZMinMax::Get(const ZRowDef& d) const {
  double v = 0;
  if (d.offset >= 0)
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&entity_) + d.offset, sizeof v);
  else
    v = work_[d.workIndex];
  return v;
}

void TFZMinMax::Set(const ZRowDef& d, double v) {
  if (d.offset >= 0)
    std::memcpy(reinterpret_cast<uint8_t*>(&entity_) + d.offset, &v, sizeof v);
  else
    work_[d.workIndex] = v;
}

std::string TFZMinMax::Format(const ZRowDef& d, double v) const {
  return d.angle ? ang2str(v, false) : tostr(v);
}

double TFZMinMax::RowValue(int32_t i) const { return Get(rows_[static_cast<size_t>(i)].def); }

std::string TFZMinMax::RowText(int32_t i) const {
  const QTableWidgetItem* key = c_->VLE->item(i, 0);
  const QTableWidgetItem* value = c_->VLE->item(i, 1);
  return (key ? key->text().toStdString() : std::string()) + "=" + (value ? value->text().toStdString() : std::string());
}

std::string TFZMinMax::LayerText() const { return c_->LblLayer->text().toStdString(); }
std::string TFZMinMax::MiscText() const { return c_->lblmisc->text().toStdString(); }

void TFZMinMax::ShowRow(int32_t i) {
  const ZRowDef& d = rows_[static_cast<size_t>(i)].def;
  updating_ = true;
  std::string label = msg_get(d.label);
  if (d.pointIndex >= 0) {
    const size_t at = label.find("%d");
    const std::string n = std::to_string(d.pointIndex + 1);
    if (at != std::string::npos)
      label.replace(at, 2, n);
    else
      label += " " + n;
  }
  auto* key = new QTableWidgetItem(platform::Cp1252ToQString(label));
  key->setFlags(key->flags() & ~Qt::ItemIsEditable);
  c_->VLE->setItem(i, 0, key);
  c_->VLE->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(Format(d, Get(d)))));
  updating_ = false;
}

bool TFZMinMax::ListValues() {
  ClearList();
  workPoints_ = 0;
  TKVEntityObj* obj = nullptr;
  if (ent_hasobj(entity_)) {
    obj = objent_attach(entity_, entity_.kind, true, false);
    if (obj) {
      workPoints_ = std::min<int32_t>(2, obj->points.Count());
      for (int32_t i = 0; i < workPoints_; ++i) {
        point p{};
        obj->points.GetPoint(i, p);
        work_[i * 3] = p.x;
        work_[i * 3 + 1] = p.y;
        work_[i * 3 + 2] = p.z;
      }
    }
  }
  for (const ZRowDef& d : ZRowsOf(entity_, workPoints_)) {
    // The audit variant takes the starred Z values only (none of an object).
    if (audit_ ? !d.audit : !settings.Takes(d.cls)) continue;
    const double v = Get(d);
    if (!(v < settings.minimum || v > settings.maximum) && !std::isnan(v)) continue;
    rows_.push_back({d});
  }
  updating_ = true;
  c_->VLE->setRowCount(static_cast<int>(rows_.size()));
  updating_ = false;
  for (int32_t i = 0; i < RowCount(); ++i) ShowRow(i);
  if (rows_.empty()) {
    c_->LblLayer->clear();
    c_->lblmisc->clear();
    return false;
  }
  LyrRecord l;
  const std::string layer = ReadLayerRecord(ActiveAddrSpace(), entity_.layer, l) ? GetFullLayerName(l) : std::string();
  c_->LblLayer->setText(platform::Cp1252ToQString(msg_get(kMsgZRangeLayer) + " " + layer));
  if (entity_.kind == kEntText) {
    const std::string font = entity_.text.font.str();
    c_->lblmisc->setText(platform::Cp1252ToQString(msg_get(6158) + " " + (font.empty() ? "NULL" : font)));
  } else if (entity_.kind == kEntDimension) {
    const point p1 = entity_.dim.p1, p2 = entity_.dim.p2;
    const double a = std::atan2(p1.y - p2.y, p1.x - p2.x);
    const int32_t mode = Count(entity_, static_cast<int32_t>(offsetof(EntRecord, dim.txtmode) - kEntHeaderSize));
    const double angle = entity_.dim.txtangle;
    const double b = mode == 1 ? 0.0 : mode == 2 ? a : mode == 3 ? angle : M_PI / 2;
    const double len = std::fabs(std::hypot(p1.x - p2.x, p1.y - p2.y) * std::cos(b - a));
    c_->lblmisc->setText(platform::Cp1252ToQString(msg_get(6159) + " " + cvdisst(len)));
  } else {
    c_->lblmisc->clear();
  }
  return true;
}

void TFZMinMax::WriteBack() {
  if (rows_.empty() || !haveEntity_) return;
  if (workPoints_ > 0) {
    if (TKVEntityObj* obj = objent_attach(entity_, entity_.kind, true, false))
      for (int32_t i = 0; i < workPoints_; ++i)
        obj->points.SetPoint(i, point{work_[i * 3], work_[i * 3 + 1], work_[i * 3 + 2]});
  }
  // A refused update (a locked layer) leaves the stored entity as it was.
  if (ent_update(entity_)) {
    changed_ = true;
    ++written_;
  }
  ClearList();
}

void TFZMinMax::FindNext(bool deleteCurrent) {
  if (deleteCurrent) {
    if (haveEntity_) {
      EntRecord fresh;
      if (ent_get(fresh, entity_.addr, false) && ent_del(fresh)) changed_ = true;
    }
    ClearList();
  } else {
    WriteBack();
  }
  haveEntity_ = false;
  if (nextIndex_ >= queue_.size()) {
    EnableActions(false);
    c_->LblLayer->clear();
    c_->lblmisc->clear();
    if (!ZMinMaxShowHook() && isVisible())
      platform::ShowMessageDialog(msg_get(kMsgZRangeEnd), platform::kMtInformation, platform::kMbOK);
    return;
  }
  while (nextIndex_ < queue_.size()) {
    EntRecord e;
    const lgl_addr a = queue_[nextIndex_++];
    if (!ent_get(e, a, false)) continue;
    entity_ = e;
    haveEntity_ = true;
    if (ListValues()) break;
    haveEntity_ = false;
  }
  EnableActions(!rows_.empty());
  if (rows_.empty()) FindNext(false);
}

void TFZMinMax::VLESetEditText(int32_t row, const std::string& text, bool fromUser) {
  if (row < 0 || row >= RowCount()) return;
  const ZRowDef& d = rows_[static_cast<size_t>(row)].def;
  double v = 0;
  bool ok = false;
  if (d.angle) {
    ok = Str2Ang(text, false, v);
  } else {
    ok = todis(text, v) && !text.empty();
  }
  if (ok) Set(d, v);
  if (!ok || !fromUser) ShowRow(row);
}

void TFZMinMax::BtnFlattenClick() {
  if (rows_.empty()) return;
  ReadSettingsControls();
  const std::string text = audit_ ? std::string("0") : tostr(settings.replacement);
  for (int32_t i = 0; i < RowCount(); ++i) VLESetEditText(i, text, false);
  FindNext(false);
}

void TFZMinMax::BtnFlattenAllClick() {
  for (int64_t guard = static_cast<int64_t>(queue_.size()) + 1; c_->BtnNext->isEnabled() && guard-- > 0;)
    BtnFlattenClick();
}

void TFZMinMax::BtnDefaultsClick() {
  settings = ZRangeSettings{};
  settings.getMisc = false;
  ShowSettings();
}

void TFZMinMax::BtnCloseClick() { reject(); }

void TFZMinMax::closeEvent(QCloseEvent* e) {
  Finish();
  QDialog::closeEvent(e);
}

void TFZMinMax::Finish() {
  if (finished_) return;
  finished_ = true;
  if (changed_) {
    if (ExtentsHook())
      ExtentsHook()();
    else
      lyr_recalc_extents();
  }
  ReadSettingsControls();
  settings.Write();
}

void ShowZMinMax(bool auditVariant) {
  if (!ActiveAddrSpace()) return;
  if (!ZMinMaxShowHook() && !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  TFZMinMax form(auditVariant);
  if (ZMinMaxShowHook()) {
    ZMinMaxShowHook()(form);
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    form.exec();
  }
}

}  // namespace krvn
