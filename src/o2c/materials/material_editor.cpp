#include "o2c/materials/material_editor.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QValidator>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>

#include "core/distances.h"
#include "core/folders.h"
#include "core/main_ini_snapshot.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "controls/colour_palette_dialog.h"
#include "controls/combo_boxes.h"
#include "controls/image_open_dialogs.h"
#include "controls/name_entry_dialog.h"
#include "display/redraw.h"
#include "o2c/export/preview_frames.h"
#include "o2c/materials/material_cleanup.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "o2c/player/player_available.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "platform/toolbar_icons.h"

namespace krvn {

namespace {

QString EdQ(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string EdS(const QString& s) { return platform::QStringToCp1252(s); }
QString EdM(int32_t n) { return EdQ(msg_get(n)); }

// The six values of the bars: range, page, ticks and the record's field.
struct EdBarSpec {
  int32_t low, high, page, ticks;
  int32_t MaterialRec::*field;
};
constexpr EdBarSpec kEdBars[6] = {
    {0, 100, 2, 5, &MaterialRec::ambientPct},   {0, 100, 2, 5, &MaterialRec::diffusePct},
    {0, 100, 2, 5, &MaterialRec::specularPct},  {1, 100, 2, 5, &MaterialRec::opacityPct},
    {1, 64, 2, 4, &MaterialRec::refraction},    {1, 200, 4, 10, &MaterialRec::highlightSize},
};

struct EdPresetSpec {
  int32_t diffuse, ambient, specular, opacity, highlight;
};
constexpr EdPresetSpec kEdPresets[3] = {{60, 30, 0, 100, 2}, {50, 20, 70, 100, 10}, {40, 40, 70, 30, 30}};

constexpr int32_t kEdInchUnits = 5;  // decimal inches
constexpr double kEdUnitsPerInch = 32.0;

int32_t EdMatField(const MaterialRec& m, int32_t which) {
  const int32_t v = m.*(kEdBars[which].field);
  return v;
}
void SetEdMatField(MaterialRec& m, int32_t which, int32_t v) { m.*(kEdBars[which].field) = v; }

std::string EdFileStem(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}
std::string EdFolderOfPath(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool EdNameLess(const std::unique_ptr<TMatObject>& a, const std::unique_ptr<TMatObject>& b) {
  if (a->none != b->none) return a->none;
  if (a->none) return false;  // keep the no-material entries in their order
  return AnsiUpperCase(a->Name()) < AnsiUpperCase(b->Name());
}

// Keeps the parts of a list entry that identify it in the drawing while the
// values come from elsewhere.
void TakeValuesKeepingIdentity(MaterialRec& target, const MaterialRec& values) {
  const MaterialRec keep = target;
  target = values;
  SetMatName(target, MatName(keep));
  SetMatFolder(target, MatFolder(keep));
  target.number = keep.number;
  target.own = lgl_addr{keep.own.page, keep.own.offset};
  target.next = lgl_addr{keep.next.page, keep.next.offset};
  target.prev = lgl_addr{keep.prev.page, keep.prev.offset};
}

std::string EdIconName(const std::string& base, int32_t dpi, bool preset) {
  if (preset) return base + (dpi <= 96 ? "32" : dpi <= 144 ? "48" : "64");
  return base + (dpi <= 96 ? "" : dpi <= 144 ? "24" : dpi <= 192 ? "32" : "48");
}

std::string EdIconFolder() { return GetPathFolderDef(PATH_BMP, "Support Files\\Toolbars\\"); }

class EdMaterialItemDelegate : public QStyledItemDelegate {
 public:
  EdMaterialItemDelegate(const TFo2cParams* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    owner_->CBMaterialDrawItem(*painter, index.row(), (option.state & QStyle::State_Selected) != 0, option.rect);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(kMatItemHeight);
    return s;
  }

 private:
  const TFo2cParams* owner_;
};

// Lets through only what a key handler would: a pasted text is held to the
// same characters as typed ones.
class EdKeyValidator : public QValidator {
 public:
  EdKeyValidator(bool (*accepts)(QChar), QObject* parent) : QValidator(parent), accepts_(accepts) {}
  State validate(QString& input, int& /*pos*/) const override {
    for (const QChar c : input)
      if (!accepts_(c)) return Invalid;
    return Acceptable;
  }

 private:
  bool (*accepts_)(QChar);
};

// The row under the preview whose two buttons the editor places itself.
class EdButtonRow : public QWidget {
 public:
  EdButtonRow(std::function<void()> placed, QWidget* parent) : QWidget(parent), placed_(std::move(placed)) {}

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    placed_();
  }

 private:
  std::function<void()> placed_;
};

void EdSetPanelColour(QPushButton* panel, int32_t colour) {
  const QColor c = platform::ToQColor(static_cast<uint32_t>(colour));
  panel->setStyleSheet(QString("background-color: %1; border: 1px solid gray;").arg(c.name()));
}

}  // namespace

// ---- program-wide state ---------------------------------------------------------------------

TMatObject& MaterialClipboard() {
  static TMatObject clipboard;
  return clipboard;
}

std::string& LastMaterialName() {
  static std::string name;
  return name;
}

int32_t MatControlFlags(const MaterialRec& m) {
  int32_t word = ((m.refraction - 1) & 63) << 10;
  if (m.selfIllum) word |= 4;
  if (m.bothFaces) word |= 16;
  if (m.textureOn) {
    word |= 1;
    if (m.textureMask) word |= 2;
    if (m.textureMixed) word |= 8;
    if (m.textureReflect) word |= 32;
  }
  return word | 64;
}

// ---- list operations ------------------------------------------------------------------------

void SortMatList(MatObjectList& list) { std::stable_sort(list.begin(), list.end(), EdNameLess); }

int32_t MatListFind(const MatObjectList& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (SameTextIgnoringCase(list[i]->Name(), name)) return static_cast<int32_t>(i);
  return -1;
}

int32_t MatListFindNumber(const MatObjectList& list, int32_t number) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->rec.number == number) return static_cast<int32_t>(i);
  return -1;
}

void FreeMatObjectList(MatObjectList& list) {
  while (!list.empty()) list.pop_back();
}

std::unique_ptr<TMatObject> MatNoneMaterial(int32_t msg) {
  auto none = std::make_unique<TMatObject>();
  const int32_t colour = MainIniSnapshot()->ReadInteger("o2cViewer", "MatNone Color Diffuse", 1);
  MatDefaultOfColour("", colour, none->rec);
  SetMatName(none->rec, msg_get(msg));
  none->rec.number = 0;
  none->none = true;
  return none;
}

void FillMaterialList(MatObjectList& list, int32_t noneMsg) {
  FreeMatObjectList(list);
  for (const MaterialRec& m : matList(ActiveAddrSpace())) {
    auto o = std::make_unique<TMatObject>();
    o->rec = m;
    list.push_back(std::move(o));
  }
  SortMatList(list);
  list.insert(list.begin(), MatNoneMaterial(noneMsg));
}

void WriteBackMaterials(MatObjectList& list) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  std::vector<TMatObject*> numbered, fresh;
  for (const auto& o : list) {
    if (o->none) continue;
    (o->rec.number > 0 ? numbered : fresh).push_back(o.get());
  }
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const TMatObject* a, const TMatObject* b) { return a->rec.number < b->rec.number; });
  // Every material goes back over the one of its number: rebuilding the
  // table would renumber 1, 2, 5 as 1, 2, 3 under the references that
  // still say 5.
  for (TMatObject* o : numbered) {
    MaterialRec m = o->rec;
    matStoreNum(space, m, m.number);
    o->rec = m;
    o->changed = false;
  }
  for (TMatObject* o : fresh) {
    MaterialRec m = o->rec;
    matTableGet(space, m, true);
    o->rec = m;
    o->changed = false;
  }
}

bool LoadMaterialFilesToList(MatObjectList& list, int32_t& index) {
  index = -1;
  const std::vector<std::string> files = AskMaterialFiles();
  if (files.empty()) return false;
  SetPathFolder(EdFolderOfPath(files.front()), PATH_O2C_MAT, true);
  std::string lastName;
  for (const std::string& f : files) {
    MaterialRec m;
    if (!MatReadIniFile(f, m)) continue;
    const std::string name = MatName(m);
    const int32_t at = MatListFind(list, name);
    if (at >= 0) {
      if (platform::ShowMessageDialog(name + " " + msg_get(kMsgMaterialReplaceAsk), platform::kMtConfirmation,
                                      platform::kMbYesNo) != platform::kMrYes)
        continue;
      TakeValuesKeepingIdentity(list[static_cast<size_t>(at)]->rec, m);
      list[static_cast<size_t>(at)]->changed = true;
    } else {
      auto o = std::make_unique<TMatObject>();
      o->rec = m;
      o->rec.number = 0;
      o->rec.own = o->rec.next = o->rec.prev = NilAddr();
      o->changed = true;
      list.push_back(std::move(o));
    }
    lastName = name;
  }
  if (lastName.empty()) return false;
  SortMatList(list);
  index = MatListFind(list, lastName);
  return true;
}

bool NewMaterialObject(const MatObjectList& list, std::unique_ptr<TMatObject>& out) {
  std::vector<std::string> taken;
  for (const auto& o : list) taken.push_back(o->Name());
  std::string name;
  if (!GetName(3, taken, name)) return false;
  out = std::make_unique<TMatObject>();
  MatDefaultOfColour("", 1, out->rec);
  SetMatName(out->rec, name.substr(0, std::min<size_t>(name.size(), 255)));
  out->rec.number = 0;
  out->changed = true;
  return true;
}

void DrawMaterialItem(const MatObjectList& list, QPainter& canvas, int32_t index, bool selected, const QRect& rect) {
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return;
  const TMatObject& o = *list[static_cast<size_t>(index)];
  const QPalette pal = QApplication::palette();
  canvas.fillRect(rect, selected ? pal.highlight() : pal.base());
  const int h = rect.height();
  const QRect colour(rect.left() + 1, rect.top() + 1, h - 2, h - 2);
  canvas.fillRect(colour, platform::ToQColor(static_cast<uint32_t>(o.rec.diffuseColor)));
  canvas.setPen(Qt::black);
  canvas.drawRect(colour.adjusted(0, 0, -1, -1));
  const QRect texture(colour.right() + 1 + h / 2, colour.top(), h - 2, h - 2);
  if (o.rec.textureOn) {
    const int half = texture.width() / 2;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        canvas.fillRect(QRect(texture.left() + c * half, texture.top() + r * half, half, half),
                        (r + c) % 2 == 0 ? QColor(Qt::black) : QColor(Qt::yellow));
  }
  canvas.setPen(selected ? pal.highlightedText().color() : pal.text().color());
  canvas.drawText(rect.adjusted(3 * h, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, EdQ(o.Name()));
}

std::string MatScaleText(double scale) {
  if (!(scale > 0.0)) scale = 1.0;
  char fixed[64];
  std::snprintf(fixed, sizeof fixed, "%.8f", scale);
  double units = 0.0;
  // The scale is in inches: decimal inches are unit system 5.
  if (!todis_unit(fixed, kEdInchUnits, units)) units = kEdUnitsPerInch;
  return tostr(units);
}

bool MatScaleFromText(const std::string& text, double& scale) {
  double units = 0.0;
  if (!todis(TrimBlanks(text), units)) return false;
  char inches[64];
  std::snprintf(inches, sizeof inches, "%.8f", units / kEdUnitsPerInch);
  std::string t = inches;
  std::replace(t.begin(), t.end(), ',', '.');
  double value = 0.0;
  if (!MatTextToReal(t, value) || !(value > 0.0)) return false;
  scale = value;
  return true;
}

// ---- the dialog -----------------------------------------------------------------------------

TFo2cParams::TFo2cParams(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("Fo2cParams");
  setModal(true);
  Build();
  // The layout's own minimum holds, so that no box is squeezed under its
  // neighbour; the form's size is only where it starts.
  layout()->setSizeConstraint(QLayout::SetMinimumSize);
  resize(810, 448);
  PMultiEdit->hide();
  PSingleEdit->hide();
  previewOn_ = PlayerAvailable;
  RestoreDialogPlacement(this, dpi_, "fTalvex", 0, false);
}

TFo2cParams::~TFo2cParams() {
  if (FrPreview) FrPreview->ShowMaterialPreview(nullptr);
  current_ = nullptr;
  FreeMatObjectList(own_);
}

void TFo2cParams::Build() {
  setWindowTitle(EdM(kMsgMatEditorCaption));
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  outer->addLayout(left, 3);

  // The full-mode panel: the list and its buttons.
  PMultiEdit = new QWidget(this);
  PMultiEdit->setObjectName("PMultiEdit");
  auto* multi = new QGridLayout(PMultiEdit);
  multi->setContentsMargins(0, 0, 0, 0);
  CBMaterial = new QComboBox(PMultiEdit);
  CBMaterial->setObjectName("CBMaterial");
  CBMaterial->setMaxVisibleItems(24);
  CBMaterial->setItemDelegate(new EdMaterialItemDelegate(this, CBMaterial));
  EditMatNameMulti = new QLineEdit(PMultiEdit);
  EditMatNameMulti->setObjectName("EditMatNameMulti");
  EditMatNameMulti->setMaxLength(255);
  auto button = [](QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  BtnNewMat = button(PMultiEdit, "BtnNewMat", EdM(kMsgMatNewButton));
  BtnCopy = button(PMultiEdit, "BtnCopy", QString());
  BtnCopy->setToolTip(EdM(-1633));
  BtnPaste = button(PMultiEdit, "BtnPaste", QString());
  BtnPaste->setToolTip(EdM(-1634));
  BtnMaterialLoad = button(PMultiEdit, "BtnMaterialLoad", EdM(kMsgMatLoadButton));
  BtnMaterialSaveAs = button(PMultiEdit, "BtnMaterialSaveAs", EdM(3682));
  BtnMaterialPurge = button(PMultiEdit, "BtnMaterialPurge", EdM(5156));
  BtnMaterialPurgeAll = button(PMultiEdit, "BtnMaterialPurgeAll", EdM(5822));
  BtnMaterialPurgeAll->setProperty("tag", 1);
  QFont bold = BtnMaterialPurgeAll->font();
  bold.setBold(true);
  BtnMaterialPurgeAll->setFont(bold);
  for (QPushButton* b : {BtnMaterialPurge, BtnMaterialPurgeAll}) b->setStyleSheet("color: red;");
  BtnUnload = button(PMultiEdit, "BtnUnload", EdM(5825));
  BtnReload = button(PMultiEdit, "BtnReload", EdM(5826));
  multi->addWidget(CBMaterial, 0, 0, 1, 3);
  multi->addWidget(BtnCopy, 0, 3);
  multi->addWidget(BtnPaste, 0, 4);
  multi->addWidget(EditMatNameMulti, 1, 0, 1, 3);
  multi->addWidget(BtnNewMat, 1, 3, 1, 2);
  multi->addWidget(BtnMaterialLoad, 2, 0);
  multi->addWidget(BtnMaterialSaveAs, 2, 1);
  multi->addWidget(BtnReload, 2, 2);
  multi->addWidget(BtnUnload, 2, 3, 1, 2);
  multi->addWidget(BtnMaterialPurge, 3, 0);
  multi->addWidget(BtnMaterialPurgeAll, 3, 1);
  left->addWidget(PMultiEdit);

  PSingleEdit = new QWidget(this);
  PSingleEdit->setObjectName("PSingleEdit");
  auto* single = new QHBoxLayout(PSingleEdit);
  single->setContentsMargins(0, 0, 0, 0);
  EditMatNameSingle = new QLineEdit(PSingleEdit);
  EditMatNameSingle->setObjectName("EditMatNameSingle");
  EditMatNameSingle->setMaxLength(255);
  single->addWidget(EditMatNameSingle);
  left->addWidget(PSingleEdit);

  // The value boxes.
  auto* grid = new QGridLayout();
  left->addLayout(grid);
  auto box = [this](const char* name, int32_t msg) {
    auto* g = new QGroupBox(EdM(msg), this);
    g->setObjectName(name);
    ValueBoxes.push_back(g);
    return g;
  };
  QGroupBox* gbRender = box("GBRender", 3677);
  QGroupBox* gbOpacity = box("GBOpacity", 3678);
  QGroupBox* gbReflection = box("GBReflection", 3683);
  QGroupBox* gbHilite = box("GBHilite", 3855);
  QGroupBox* gbMisc = box("GBMisc", 3856);
  QGroupBox* gbTexture = box("GBTexture", 3885);
  QGroupBox* gbPresets = box("GBPresets", 4938);

  static const char* const kBarNames[6] = {"AmbientBar", "DiffuseBar", "SpecularBar",
                                           "OpacityBar", "RefractiveBar", "HiliteBar"};
  static const char* const kEditNames[6] = {"AmbEdit", "DifEdit", "SpcEdit", "OpaEdit", "RefEdit", "HiliteEdit"};
  auto* digits = new EdKeyValidator(&TFo2cParams::IntegerTestKeyPress, this);
  for (int i = 0; i < 6; ++i) {
    Bars[i] = new QSlider(Qt::Horizontal, this);
    Bars[i]->setObjectName(kBarNames[i]);
    Bars[i]->setRange(kEdBars[i].low, kEdBars[i].high);
    Bars[i]->setSingleStep(1);
    Bars[i]->setPageStep(kEdBars[i].page);
    Bars[i]->setTickInterval(kEdBars[i].ticks);
    Bars[i]->setTickPosition(QSlider::TicksBelow);
    Edits[i] = new QLineEdit(this);
    Edits[i]->setObjectName(kEditNames[i]);
    Edits[i]->setMaxLength(3);
    Edits[i]->setValidator(digits);
    Edits[i]->setFixedWidth(40);
  }
  connect(AmbientBar, &QSlider::valueChanged, this, [this] { AmbientBarChange(); });
  connect(DiffuseBar, &QSlider::valueChanged, this, [this] { DiffuseBarChange(); });
  connect(SpecularBar, &QSlider::valueChanged, this, [this] { SpecularBarChange(); });
  connect(OpacityBar, &QSlider::valueChanged, this, [this] { OpacityBarChange(); });
  connect(RefractiveBar, &QSlider::valueChanged, this, [this] { RefractiveBarChange(); });
  connect(HiliteBar, &QSlider::valueChanged, this, [this] { HiliteBarChange(); });
  connect(AmbEdit, &QLineEdit::textChanged, this, [this] { AmbEditChange(); });
  connect(DifEdit, &QLineEdit::textChanged, this, [this] { DifEditChange(); });
  connect(SpcEdit, &QLineEdit::textChanged, this, [this] { SpcEditChange(); });
  connect(OpaEdit, &QLineEdit::textChanged, this, [this] { OpaEditChange(); });
  connect(RefEdit, &QLineEdit::textChanged, this, [this] { RefEditChange(); });
  connect(HiliteEdit, &QLineEdit::textChanged, this, [this] { HiliteEditChange(); });
  auto row = [this](QGridLayout* into, int r, QLabel* label, int which) {
    if (label) into->addWidget(label, r, 0);
    into->addWidget(Bars[which], r, 1);
    into->addWidget(Edits[which], r, 2);
  };

  DiffuseColorPanel = new QPushButton(this);
  DiffuseColorPanel->setObjectName("DiffuseColorPanel");
  ReflectionColorPanel = new QPushButton(this);
  ReflectionColorPanel->setObjectName("ReflectionColorPanel");
  for (QPushButton* p : {DiffuseColorPanel, ReflectionColorPanel}) {
    p->setAutoDefault(false);
    p->setMinimumSize(48, 20);
  }
  {
    auto* l = new QGridLayout(gbRender);
    l->addWidget(DiffuseColorPanel, 0, 0);
    auto* ambient = new QLabel(EdM(3684), gbRender);
    ambient->setObjectName("AmbientLabel");
    auto* diffuse = new QLabel(EdM(3685), gbRender);
    diffuse->setObjectName("DiffuseLabel");
    row(l, 1, ambient, 0);
    row(l, 2, diffuse, 1);
  }
  {
    auto* l = new QGridLayout(gbReflection);
    l->addWidget(ReflectionColorPanel, 0, 0);
    row(l, 1, nullptr, 2);
  }
  {
    auto* l = new QGridLayout(gbOpacity);
    row(l, 0, nullptr, 3);
    auto* refr = new QLabel(EdM(3854), gbOpacity);
    refr->setObjectName("LblRefractive");
    row(l, 1, refr, 4);
  }
  {
    auto* l = new QGridLayout(gbHilite);
    row(l, 0, nullptr, 5);
  }
  auto check = [](QWidget* parent, const char* name, int32_t msg) {
    auto* c = new QCheckBox(EdM(msg), parent);
    c->setObjectName(name);
    return c;
  };
  {
    auto* l = new QVBoxLayout(gbMisc);
    ChkSelfLit = check(gbMisc, "ChkSelfLit", 3857);
    ChkBothFace = check(gbMisc, "ChkBothFace", 3858);
    ChkSmooth = check(gbMisc, "ChkSmooth", 3884);
    for (QCheckBox* c : {ChkSelfLit, ChkBothFace, ChkSmooth}) l->addWidget(c);
  }
  {
    auto* l = new QGridLayout(gbTexture);
    ChkTextures = check(gbTexture, "ChkTextures", 3879);
    TexNameEdit = new QLineEdit(gbTexture);
    TexNameEdit->setObjectName("TexNameEdit");
    TexNameEdit->setMaxLength(255);
    BtnBrowseTex = button(gbTexture, "BtnBrowseTex", "...");
    LblTexScale = new QLabel(EdM(3880), gbTexture);
    LblTexScale->setObjectName("LblTexScale");
    TexScaleEdit = new QLineEdit(gbTexture);
    TexScaleEdit->setObjectName("TexScaleEdit");
    TexScaleEdit->setValidator(new EdKeyValidator(&TFo2cParams::TexScaleEditKeyPress, TexScaleEdit));
    ChkTexMask = check(gbTexture, "ChkTexMask", 3881);
    ChkTexCol = check(gbTexture, "ChkTexCol", 3882);
    ChkTexRefl = check(gbTexture, "ChkTexRefl", 3883);
    l->addWidget(ChkTextures, 0, 0, 1, 2);
    l->addWidget(TexNameEdit, 1, 0);
    l->addWidget(BtnBrowseTex, 1, 1);
    l->addWidget(LblTexScale, 2, 0);
    l->addWidget(TexScaleEdit, 2, 1);
    l->addWidget(ChkTexMask, 3, 0, 1, 2);
    l->addWidget(ChkTexCol, 4, 0, 1, 2);
    l->addWidget(ChkTexRefl, 5, 0, 1, 2);
  }
  {
    auto* l = new QHBoxLayout(gbPresets);
    BtnMatMatt = button(gbPresets, "BtnMatMatt", QString());
    BtnMatMatt->setToolTip(EdM(3886));
    BtnMatGlossy = button(gbPresets, "BtnMatGlossy", QString());
    BtnMatGlossy->setToolTip(EdM(3887));
    BtnMatGlass = button(gbPresets, "BtnMatGlass", QString());
    BtnMatGlass->setToolTip(EdM(3888));
    for (QPushButton* b : {BtnMatMatt, BtnMatGlossy, BtnMatGlass}) l->addWidget(b);
  }
  grid->addWidget(gbRender, 0, 0);
  grid->addWidget(gbReflection, 1, 0);
  grid->addWidget(gbOpacity, 2, 0);
  grid->addWidget(gbHilite, 3, 0);
  grid->addWidget(gbMisc, 0, 1);
  grid->addWidget(gbTexture, 1, 1, 2, 1);
  grid->addWidget(gbPresets, 3, 1);

  // The preview with OK and Cancel centred under it.
  auto* right = new QVBoxLayout();
  outer->addLayout(right, 2);
  FrPreview = new TFro2cPreview(this);
  FrPreview->setObjectName("FrPreview");
  right->addWidget(FrPreview, 1);
  auto* buttons = new EdButtonRow([this] { FormResize(); }, this);
  buttons->setObjectName("PButtons");
  buttonRow_ = buttons;
  OKButton = button(buttons, "OKButton", EdM(kMsgMatOk));
  CancelButton = button(buttons, "CancelButton", EdM(kMsgMatCancel));
  buttons->setMinimumHeight(std::max(OKButton->sizeHint().height(), CancelButton->sizeHint().height()));
  buttons->setMinimumWidth(OKButton->sizeHint().width() + CancelButton->sizeHint().width() + 16);
  right->addWidget(buttons);

  connect(OKButton, &QPushButton::clicked, this, [this] { ConfirmAction(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(CBMaterial, qOverload<int>(&QComboBox::activated), this, [this] { CBMaterialChange(); });
  connect(DiffuseColorPanel, &QPushButton::clicked, this, [this] { DiffuseColorPanelClick(); });
  connect(ReflectionColorPanel, &QPushButton::clicked, this, [this] { ReflectionColorPanelClick(); });
  connect(ChkSelfLit, &QCheckBox::clicked, this, [this] { ChkSelfLitClick(); });
  connect(ChkBothFace, &QCheckBox::clicked, this, [this] { ChkBothFaceClick(); });
  connect(ChkSmooth, &QCheckBox::clicked, this, [this] { ChkSmoothClick(); });
  connect(ChkTexMask, &QCheckBox::clicked, this, [this] { ChkTexMaskClick(); });
  connect(ChkTexCol, &QCheckBox::clicked, this, [this] { ChkTexColClick(); });
  connect(ChkTexRefl, &QCheckBox::clicked, this, [this] { ChkTexReflClick(); });
  connect(ChkTextures, &QCheckBox::clicked, this, [this] { ChkTexturesClick(true); });
  connect(TexNameEdit, &QLineEdit::textChanged, this, [this] { TexNameEditChange(); });
  connect(BtnBrowseTex, &QPushButton::clicked, this, [this] { BtnBrowseTexClick(); });
  connect(TexScaleEdit, &QLineEdit::editingFinished, this, [this] { TexScaleEditExit(); });
  connect(BtnMatMatt, &QPushButton::clicked, this, [this] { BtnMatMattClick(); });
  connect(BtnMatGlossy, &QPushButton::clicked, this, [this] { BtnMatGlossyClick(); });
  connect(BtnMatGlass, &QPushButton::clicked, this, [this] { BtnMatGlassClick(); });
  for (QLineEdit* e : {EditMatNameMulti, EditMatNameSingle})
    connect(e, &QLineEdit::editingFinished, this, [this] {
      if (QApplication::focusWidget() != CancelButton) EditMaterialNameExit();
    });
  connect(BtnNewMat, &QPushButton::clicked, this, [this] { BtnNewMaterialClick(); });
  connect(BtnCopy, &QPushButton::clicked, this, [this] { BtnCopyClick(); });
  connect(BtnPaste, &QPushButton::clicked, this, [this] { BtnPasteClick(); });
  connect(BtnMaterialLoad, &QPushButton::clicked, this, [this] { BtnMaterialLoadClick(); });
  connect(BtnMaterialSaveAs, &QPushButton::clicked, this, [this] { BtnMaterialSaveAsClick(); });
  connect(BtnMaterialPurge, &QPushButton::clicked, this, [this] { BtnMaterialPurgeClick(false); });
  connect(BtnMaterialPurgeAll, &QPushButton::clicked, this, [this] { BtnMaterialPurgeClick(true); });
  connect(BtnUnload, &QPushButton::clicked, this, [this] { BtnUnloadClick(); });
  connect(BtnReload, &QPushButton::clicked, this, [this] { BtnReloadClick(); });
}

void TFo2cParams::showEvent(QShowEvent* event) {
  const int32_t dpi = dpi_.ScaledPPI > 0 ? dpi_.ScaledPPI : 96;
  const std::string folder = EdIconFolder();
  auto icon = [&](QPushButton* b, const std::string& base, bool preset) {
    const std::string name = EdIconName(base, dpi, preset);
    // Without its picture a button says what it does in words.
    if (!platform::BuiltInIconExists(name) && !platform::FileExists(folder + name + ".png")) {
      b->setText(b->toolTip());
      return;
    }
    platform::ButtonIconSet(*b, platform::IconLoad(name, folder, 0, true, false));
  };
  icon(BtnCopy, "STD_Copy", false);
  icon(BtnPaste, "STD_Paste", false);
  icon(BtnMatMatt, "Matte", true);
  icon(BtnMatGlossy, "Glossy", true);
  icon(BtnMatGlass, "Glass", true);
  if (!current_) GetMaterialAt(0, true);
  previewOn_ = PlayerAvailable;
  ShowEditedMaterial();
  TConfirmCancelDialog::showEvent(event);
  FormResize();  // the icons change the buttons' sizes
  OKButton->setFocus();
}

void TFo2cParams::hideEvent(QHideEvent* event) {
  SaveFormPlacement(this, dpi_);
  TConfirmCancelDialog::hideEvent(event);
}

void TFo2cParams::FormResize() {
  if (!buttonRow_ || !FrPreview || !OKButton || !CancelButton) return;
  const int32_t dpi = dpi_.ScaledPPI > 0 ? dpi_.ScaledPPI : 96;
  const int gap = (4 * dpi + 48) / 96;
  const int mid = buttonRow_->mapFrom(this, FrPreview->mapTo(this, QPoint(FrPreview->width() / 2, 0))).x();
  const QSize ok = OKButton->sizeHint(), cancel = CancelButton->sizeHint();
  const int h = buttonRow_->height();
  OKButton->setGeometry(mid - gap - ok.width(), (h - ok.height()) / 2, ok.width(), ok.height());
  CancelButton->setGeometry(mid + gap, (h - cancel.height()) / 2, cancel.width(), cancel.height());
}

bool TFo2cParams::PreviewOwns(QWidget* w) const { return w && FrPreview && (w == FrPreview || FrPreview->isAncestorOf(w)); }

bool TFo2cParams::OwnEvent(QWidget* target, QEvent* event) {
  if (target == TexScaleEdit && event->type() == QEvent::FocusIn) TexScaleEditEnter();
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    QWidget* under = QApplication::widgetAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    // A right click on the preview belongs to the preview (its shape list).
    if (PreviewOwns(target) || PreviewOwns(under)) return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ConfirmAction();
      return true;
    }
  }
  return false;
}

void TFo2cParams::ConfirmAction() {
  // Enter reaches here without the edits losing the focus: their texts count.
  TexScaleEditExit();
  if (!EditMaterialNameExit()) return;
  accept();
}

// ---- the list -------------------------------------------------------------------------------

void TFo2cParams::FillCombo(const std::string& select) {
  const QSignalBlocker quiet(CBMaterial);
  CBMaterial->clear();
  for (const auto& o : *items_) CBMaterial->addItem(EdQ(o->Name()));
  const int32_t at = select.empty() ? -1 : MatListFind(*items_, select);
  if (at >= 0) {
    CBMaterial->setCurrentIndex(at);
    current_ = (*items_)[static_cast<size_t>(at)].get();
  }
}

void TFo2cParams::FitDropWidth() { ComboFitDropWidth(CBMaterial); }

void TFo2cParams::RefillFromDrawing(const std::string& select) {
  current_ = nullptr;
  if (FrPreview) FrPreview->ShowMaterialPreview(nullptr);
  FillMaterialList(own_, kMsgNoMaterial);
  FillCombo(select);
  if (!current_) GetMaterialAt(0, true);
  ShowEditedMaterial();
}

TMatObject* TFo2cParams::GetMaterialAt(int32_t index, bool select) {
  if (single_) return current_;
  MatObjectList& list = *items_;
  if (index >= 0 && index < static_cast<int32_t>(list.size())) {
    TMatObject* o = list[static_cast<size_t>(index)].get();
    if (select) {
      const QSignalBlocker quiet(CBMaterial);
      if (CBMaterial->currentIndex() != index) CBMaterial->setCurrentIndex(index);
      else CBMaterial->update();
    }
    current_ = o;
    return o;
  }
  if (!list.empty() && list.front()->none) {
    current_ = list.front().get();
  } else {
    list.insert(list.begin(), MatNoneMaterial(kMsgNoMaterial));
    FillCombo(std::string());
    current_ = list.front().get();
  }
  const QSignalBlocker quiet(CBMaterial);
  CBMaterial->setCurrentIndex(0);
  return current_;
}

void TFo2cParams::CBMaterialChange() {
  // A name being typed is taken before another material shows.
  GetMaterialAt(CBMaterial->currentIndex(), false);
  ShowEditedMaterial();
}

std::string TFo2cParams::BaseFileOf(const TMatObject& m) const {
  std::string folder = MatFolder(m.rec);
  if (!MatPathAbsolute(folder)) folder = GetPathFolder(PATH_O2CMATERIALBASEPATH, false) + folder;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + m.Name() + ".ini";
}

void TFo2cParams::ShowEditedMaterial() {
  const bool on = current_ && !current_->none;
  for (QGroupBox* g : ValueBoxes)
    for (QWidget* w : g->findChildren<QWidget*>()) w->setEnabled(on);
  for (QWidget* w : {static_cast<QWidget*>(DiffuseColorPanel), static_cast<QWidget*>(ReflectionColorPanel)})
    w->setEnabled(on);
  for (QWidget* w : Bars) w->setEnabled(on);
  for (QWidget* w : Edits) w->setEnabled(on);
  BtnMaterialLoad->setEnabled(true);
  if (!single_) {
    EditMatNameMulti->setEnabled(on);
    BtnMaterialSaveAs->setEnabled(on);
    BtnCopy->setEnabled(on);
    BtnUnload->setEnabled(on);
    BtnPaste->setEnabled(on && MaterialClipboard().changed);
    BtnReload->setEnabled(on && platform::FileExists(BaseFileOf(*current_)));
  }
  if (!current_) return;
  filling_ = true;
  const MaterialRec& m = current_->rec;
  EditMatNameMulti->setText(EdQ(current_->Name()));
  EditMatNameSingle->setText(EdQ(current_->Name()));
  EdSetPanelColour(DiffuseColorPanel, m.diffuseColor);
  EdSetPanelColour(ReflectionColorPanel, m.reflectColor);
  for (int i = 0; i < 6; ++i) Edits[i]->setText(QString::number(EdMatField(m, i)));
  ChkSelfLit->setChecked(m.selfIllum != 0);
  ChkBothFace->setChecked(m.bothFaces != 0);
  ChkSmooth->setChecked(m.smoothing != 0);
  ChkTextures->setChecked(m.textureOn != 0);
  ChkTexMask->setChecked(m.textureMask != 0);
  ChkTexCol->setChecked(m.textureMixed != 0);
  ChkTexRefl->setChecked(m.textureReflect != 0);
  TexNameEdit->setText(EdQ(MatTexture(m)));
  lastScaleText_ = MatScaleText(m.textureScale);
  TexScaleEdit->setText(EdQ(lastScaleText_));
  filling_ = false;
  ChkTexturesClick(false);
}

void TFo2cParams::UpdatePreview(bool repaintCombo) {
  if (filling_ || !previewOn_ || !current_) return;
  current_->rec.options = MatControlFlags(current_->rec);
  FrPreview->ShowMaterialPreview(&current_->rec);
  if (repaintCombo) CBMaterial->update();
}

// ---- values ---------------------------------------------------------------------------------

void TFo2cParams::BarChange(int32_t which) {
  const int32_t pos = Bars[which]->value();
  if (current_ && !current_->none && !filling_ && EdMatField(current_->rec, which) != pos) {
    SetEdMatField(current_->rec, which, pos);
    current_->changed = true;
  } else if (current_ && !current_->none && filling_) {
    SetEdMatField(current_->rec, which, pos);
  }
  const QString text = QString::number(pos);
  if (Edits[which]->text() != text) {
    const QSignalBlocker quiet(Edits[which]);
    Edits[which]->setText(text);
  }
  UpdatePreview(false);
}

void TFo2cParams::EditChange(int32_t which) {
  const std::string text = EdS(Edits[which]->text());
  int32_t value = 0;
  if (TrimBlanks(text).empty()) value = EdMatField(MatNoneDefaults(), which);
  else value = std::atoi(text.c_str());
  value = std::clamp(value, kEdBars[which].low, kEdBars[which].high);
  const QString shown = QString::number(value);
  if (Edits[which]->text() != shown) {
    const QSignalBlocker quiet(Edits[which]);
    Edits[which]->setText(shown);
  }
  if (Bars[which]->value() != value) Bars[which]->setValue(value);
  else BarChange(which);
}

void TFo2cParams::ColourPanelClick(bool diffuse) {
  if (!current_ || current_->none) return;
  int32_t colour = diffuse ? current_->rec.diffuseColor : current_->rec.reflectColor;
  if (!PickPaletteColor(kPickFreeColour, colour)) return;
  int32_t& field = diffuse ? current_->rec.diffuseColor : current_->rec.reflectColor;
  if (field != colour) {
    field = colour;
    current_->changed = true;
  }
  ShowEditedMaterial();
  if (diffuse) CBMaterial->update();
}

void TFo2cParams::OptionClick(QCheckBox* box) {
  if (!current_ || current_->none || filling_) return;
  MaterialRec& m = current_->rec;
  const uint8_t on = box->isChecked() ? 1 : 0;
  if (box == ChkSelfLit) m.selfIllum = on;
  else if (box == ChkBothFace) m.bothFaces = on;
  else if (box == ChkSmooth) m.smoothing = on;
  else if (box == ChkTexMask) m.textureMask = on;
  else if (box == ChkTexCol) m.textureMixed = on;
  else if (box == ChkTexRefl) m.textureReflect = on;
  current_->changed = true;
  if (box == ChkTexRefl) ChkSmooth->setEnabled(ChkTextures->isEnabled() && (!ChkTextures->isChecked() || ChkTexRefl->isChecked()));
  UpdatePreview(false);
}

void TFo2cParams::ChkTexturesClick(bool mark) {
  const bool on = ChkTextures->isChecked();
  const bool usable = ChkTextures->isEnabled();
  for (QWidget* w : {static_cast<QWidget*>(LblTexScale), static_cast<QWidget*>(TexScaleEdit),
                     static_cast<QWidget*>(TexNameEdit), static_cast<QWidget*>(BtnBrowseTex),
                     static_cast<QWidget*>(ChkTexMask), static_cast<QWidget*>(ChkTexCol),
                     static_cast<QWidget*>(ChkTexRefl)})
    w->setEnabled(usable && on);
  if (current_ && !current_->none) {
    if (mark && (current_->rec.textureOn != 0) != on) current_->changed = true;
    current_->rec.textureOn = on ? 1 : 0;
  }
  ChkSmooth->setEnabled(usable && (!on || ChkTexRefl->isChecked()));
  UpdatePreview(true);
}

void TFo2cParams::TexNameEditChange() {
  if (filling_ || !current_ || current_->none) return;
  const std::string text = EdS(TexNameEdit->text());
  SetMatTexture(current_->rec, text.substr(0, std::min<size_t>(text.size(), 255)));
  current_->changed = true;
  UpdatePreview(false);
}

void TFo2cParams::BtnBrowseTexClick() {
  std::string file = EdS(TexNameEdit->text());
  if (img_open_dialog(kMsgMatTextureTitle, PATH_O2C_TEX, file)) TexNameEdit->setText(EdQ(file));
}

void TFo2cParams::TexScaleEditEnter() { lastScaleText_ = EdS(TexScaleEdit->text()); }

bool TFo2cParams::IntegerTestKeyPress(QChar key) { return key >= QChar('0') && key <= QChar('9'); }

bool TFo2cParams::TexScaleEditKeyPress(QChar key) {
  return IntegerTestKeyPress(key) || key == QChar('.') || key == QChar('/') || key == QChar(',');
}

void TFo2cParams::CBMaterialDrawItem(QPainter& canvas, int32_t index, bool selected, const QRect& rect) const {
  DrawMaterialItem(*items_, canvas, index, selected, rect);
}

void TFo2cParams::TexScaleEditExit() {
  if (!current_ || current_->none) return;
  double scale = 0.0;
  if (MatScaleFromText(EdS(TexScaleEdit->text()), scale)) {
    if (current_->rec.textureScale != scale) {
      current_->rec.textureScale = scale;
      current_->changed = true;
    }
    lastScaleText_ = EdS(TexScaleEdit->text());
    UpdatePreview(false);
  } else {
    TexScaleEdit->setText(EdQ(lastScaleText_));
  }
}

void TFo2cParams::Preset(int32_t which) {
  if (!current_ || current_->none) return;
  const EdPresetSpec& p = kEdPresets[which];
  MaterialRec& m = current_->rec;
  m.diffusePct = p.diffuse;
  m.ambientPct = p.ambient;
  m.specularPct = p.specular;
  m.opacityPct = p.opacity;
  m.highlightSize = p.highlight;
  current_->changed = true;
  ShowEditedMaterial();
}

bool TFo2cParams::EditMaterialNameExit() {
  if (!current_ || current_->none) return true;
  QLineEdit* edit = single_ ? EditMatNameSingle : EditMatNameMulti;
  const std::string text = TrimBlanks(EdS(edit->text()));
  if (text.empty()) {
    edit->setText(EdQ(current_->Name()));
    return true;
  }
  for (const auto& o : *items_)
    if (o.get() != current_ && SameTextIgnoringCase(o->Name(), text)) {
      platform::ShowMessageDialog(msg_get(kMsgMatNameTaken), platform::kMtWarning, platform::kMbOK);
      edit->setFocus();
      return false;
    }
  if (text != current_->Name()) {
    SetMatName(current_->rec, text.substr(0, std::min<size_t>(text.size(), 255)));
    current_->changed = true;
    if (!single_) {
      TMatObject* keep = current_;
      SortMatList(*items_);
      FillCombo(keep->Name());
      CBMaterial->update();
    }
  }
  edit->setText(EdQ(text));
  return true;
}

// ---- list buttons ---------------------------------------------------------------------------

void TFo2cParams::BtnNewMaterialClick() {
  std::unique_ptr<TMatObject> fresh;
  if (!NewMaterialObject(*items_, fresh)) return;
  const std::string name = fresh->Name();
  items_->push_back(std::move(fresh));
  SortMatList(*items_);
  FillCombo(name);
  ShowEditedMaterial();
  FitDropWidth();
}

void TFo2cParams::BtnCopyClick() {
  if (!current_ || current_->none) return;
  MaterialClipboard().rec = current_->rec;
  MaterialClipboard().changed = true;
  ShowEditedMaterial();
}

void TFo2cParams::BtnPasteClick() {
  if (!current_ || current_->none || !MaterialClipboard().changed) return;
  TakeValuesKeepingIdentity(current_->rec, MaterialClipboard().rec);
  current_->changed = true;
  ShowEditedMaterial();
}

void TFo2cParams::BtnMaterialLoadClick() {
  int32_t index = -1;
  const std::string keep = current_ ? current_->Name() : std::string();
  if (!LoadMaterialFilesToList(*items_, index)) return;
  const std::string name = (*items_)[static_cast<size_t>(index)]->Name();
  if (single_) return;
  FillCombo(name);
  ShowEditedMaterial();
  FitDropWidth();
}

void TFo2cParams::BtnMaterialSaveAsClick() {
  if (!current_ || current_->none) return;
  std::string path;
  for (;;) {
    path = AskMaterialSaveFile(EdS(CBMaterial->currentText()));
    if (path.empty()) return;
    if (!platform::FileExists(path) || FileWritable(path, true)) break;
  }
  SetPathFolder(EdFolderOfPath(path), PATH_O2C_MAT, true);
  const std::string name = EdFileStem(path);
  if (MatFolder(current_->rec).empty() && name == EdS(CBMaterial->currentText()))
    SetMatFolder(current_->rec, MatFolderStoredForm(EdFolderOfPath(path)));
  current_->rec.options = MatControlFlags(current_->rec);
  MatWriteIniFile(path, name, current_->rec);
}

void TFo2cParams::BtnMaterialPurgeClick(bool unused) {
  const std::string text = msg_get(unused ? kMsgMatPurgeUnusedAsk : kMsgMatPurgeAsk) + "\r\r" + msg_get(kMsgMatNoUndo);
  if (platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes) return;
  ShowBusyCursor(true);
  matPurge(true, unused);
  ShowBusyCursor(false);
  const std::string last = LastMaterialName();
  RefillFromDrawing(last);
  if (MatListFind(own_, last) < 0) LastMaterialName().clear();
}

void TFo2cParams::BtnUnloadClick() {
  if (!current_ || current_->none) return;
  const std::string text =
      msg_get(kMsgMatUnloadAsk) + current_->Name() + "\"?\r\r" + msg_get(kMsgMatNoUndo);
  if (platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes) return;
  ShowBusyCursor(true);
  matUnload(current_->rec.number);
  ShowBusyCursor(false);
  LastMaterialName().clear();
  RefillFromDrawing(std::string());
}

void TFo2cParams::BtnReloadClick() {
  if (!current_ || current_->none) return;
  MaterialRec m;
  if (!MatReadIniFile(BaseFileOf(*current_), m)) return;
  TakeValuesKeepingIdentity(current_->rec, m);
  current_->changed = true;
  ShowEditedMaterial();
}

// ---- the two modes --------------------------------------------------------------------------

bool TFo2cParams::EditMaterials() {
  single_ = false;
  items_ = &own_;
  FillMaterialList(own_, kMsgNoMaterial);
  FillCombo(LastMaterialName());
  FitDropWidth();
  PMultiEdit->show();
  PSingleEdit->hide();
  if (exec() != QDialog::Accepted) return false;
  if (current_) LastMaterialName() = current_->none ? std::string() : current_->Name();
  WriteBackMaterials(own_);
  return true;
}

bool TFo2cParams::EditOneMaterial(MatObjectList& list, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return false;
  single_ = true;
  items_ = &list;
  current_ = list[static_cast<size_t>(index)].get();
  PMultiEdit->hide();
  PSingleEdit->setMinimumHeight(PMultiEdit->sizeHint().height());
  PSingleEdit->show();
  const bool ok = exec() == QDialog::Accepted;
  if (ok && current_) LastMaterialName() = current_->Name();
  if (FrPreview) FrPreview->ShowMaterialPreview(nullptr);
  items_ = &own_;
  current_ = nullptr;
  return ok;
}

}  // namespace krvn
