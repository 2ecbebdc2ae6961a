// The smart wall style dialog.
#include "dialogs/wall_style_dialog.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTabWidget>
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "attributes/properties/property_rows.h"
#include "commands/status_readouts.h"
#include "core/distances.h"
#include "core/folders.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/upcalls.h"
#include "platform/qt_text.h"
#include "styles/arch/style_objects.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_patterns.h"
#include "core/palette.h"
#include "controls/colour_palette_dialog.h"
#include "platform/qt_colour.h"
#include "styles/line_type_commands/style_preview.h"
#include "display/drawing_surface.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

constexpr size_t kLineSize = sizeof(WallLineRecord);
// The cavity fields of a line record: the fill block and the hatch block.
constexpr size_t kFillFirst = offsetof(WallLineRecord, doFill);
constexpr size_t kFillEnd = offsetof(WallLineRecord, reserved98);
constexpr size_t kHatchFirst = offsetof(WallLineRecord, doHatch);
constexpr size_t kHatchEnd = offsetof(WallLineRecord, reserved169);
static_assert(kFillFirst == 80 && kFillEnd == 98 && kHatchFirst == 104 && kHatchEnd == 169);

constexpr int32_t kMsgOverallWidth = 1190;
constexpr int32_t kMsgCavityFirst = 5585;
constexpr int32_t kMsgWallLineBox = 5601;
constexpr int32_t kMsgControlFirst = -1511;
constexpr int32_t kMsgPatternFirst = 3807;
constexpr int32_t kFillPatterns = 7;

const StyleDialogKind kWallKind{kStyleWall, PATH_WALLTYPES, kMsgWallStyleExt, "Walls", -1506, -1508, -1509, -1510,
                                -1507, 5202, -1546, -1547, -1772, 5206, -1658, -1516, 34};

QString CaptionWallStyleDialog(int32_t n) {
  const std::string t = msg_get(n);
  return Cp1252ToQString(t.substr(0, t.find('|')));
}

QGridLayout* GridWallStyleDialog(QWidget* w) {
  if (auto* g = qobject_cast<QGridLayout*>(w->layout())) return g;
  return new QGridLayout(w);
}

int NextRowOf(QGridLayout* g) { return g->count() == 0 ? 0 : g->rowCount(); }

template <typename W>
W* Labelled(QWidget* container, int32_t labelMsg, W* control, QLabel** label = nullptr) {
  QGridLayout* g = GridWallStyleDialog(container);
  const int row = NextRowOf(g);
  auto* l = new QLabel(CaptionWallStyleDialog(labelMsg), container);
  g->addWidget(l, row, 0);
  g->addWidget(control, row, 1);
  if (label) *label = l;
  return control;
}

TStyleCheckBox* Check(QWidget* container, int32_t captionMsg) {
  auto* c = new TStyleCheckBox(container);
  c->setText(CaptionWallStyleDialog(captionMsg));
  QGridLayout* g = GridWallStyleDialog(container);
  g->addWidget(c, NextRowOf(g), 0, 1, 2);
  return c;
}

QGroupBox* Group(QWidget* container, int32_t captionMsg) {
  auto* box = new QGroupBox(CaptionWallStyleDialog(captionMsg), container);
  GridWallStyleDialog(box);
  QGridLayout* g = GridWallStyleDialog(container);
  g->addWidget(box, NextRowOf(g), 0, 1, 2);
  return box;
}

bool SameBytes(const void* a, const void* b, size_t from, size_t to) {
  return std::memcmp(static_cast<const uint8_t*>(a) + from, static_cast<const uint8_t*>(b) + from, to - from) == 0;
}

// The two inherit flags of a face kind: 0 covers, 1 caps, 2 openings.
uint8_t& InsideFlag(WallStyleSettings& s, int32_t kind) {
  return kind == 0 ? s.coversInheritInside : kind == 1 ? s.capsInheritInside : s.openingsInheritInside;
}
uint8_t& OutsideFlag(WallStyleSettings& s, int32_t kind) {
  return kind == 0 ? s.coversInheritOutside : kind == 1 ? s.capsInheritOutside : s.openingsInheritOutside;
}
int16_t FaceMaterial(const WallLineRecord& r, int32_t kind) {
  return kind == 0 ? r.coverMaterial : kind == 1 ? r.capMaterial : r.openingMaterial;
}
void SetFaceMaterial(WallLineRecord& r, int32_t kind, int16_t n) {
  if (kind == 0)
    r.coverMaterial = n;
  else if (kind == 1)
    r.capMaterial = n;
  else
    r.openingMaterial = n;
}

void ShowMaterial(QComboBox* list, int32_t material) {
  const QSignalBlocker quiet(list);
  list->setCurrentIndex(0);
  std::string name;
  if (material != 0 && Materials().MaterialName(ActiveAddrSpace(), material, name)) {
    const int i = list->findText(Cp1252ToQString(name), Qt::MatchFixedString);
    if (i > 0) list->setCurrentIndex(i);
  }
}

bool NameBefore(const std::string& a, const std::string& b) {
  return QString::compare(Cp1252ToQString(a), Cp1252ToQString(b), Qt::CaseInsensitive) < 0;
}

void FillMaterials(QComboBox* list) {
  const QSignalBlocker quiet(list);
  list->clear();
  list->addItem(QString());
  std::vector<std::string> names = Materials().LoadedMaterials();
  std::sort(names.begin(), names.end(), NameBefore);
  for (const std::string& n : names) list->addItem(Cp1252ToQString(n));
}

// The fill pattern list draws its items itself: a sample and the name.
class PatternItemDelegateWallStyleDialog : public QStyledItemDelegate {
 public:
  PatternItemDelegateWallStyleDialog(const TfSmartWallStyle* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    owner_->ComboPatternDrawItem(*painter, index.row(), option.rect);
    painter->restore();
  }

 private:
  const TfSmartWallStyle* owner_;
};

}  // namespace

std::string WallStyleExt() { return msg_get(kMsgWallStyleExt); }

int32_t CavityWallLine(int32_t cavity, int32_t nLines) { return cavity <= 1 ? nLines : cavity - 1; }

bool WallStylesEqual(const TWallStyleObj& a, const TWallStyleObj& b) {
  if (a.LineCount() != b.LineCount() || a.RefLine() != b.RefLine()) return false;
  const int32_t n = a.LineCount();
  for (int32_t i = 0; i < n; ++i) {
    const WallLineRecord& x = a.LineRec(i);
    const WallLineRecord& y = b.LineRec(i);
    const double dx = x.offsetDistance, dy = y.offsetDistance;
    if (dx != dy || x.inheritFromEntity != y.inheritFromEntity) return false;
    if (!x.inheritFromEntity && !SameBytes(&x, &y, offsetof(WallLineRecord, props), kFillFirst)) return false;
    if (i + 1 < n && (!SameBytes(&x, &y, kFillFirst, kFillEnd) || !SameBytes(&x, &y, kHatchFirst, kHatchEnd)))
      return false;
    for (int32_t k = 0; k < 3; ++k)
      if (FaceMaterial(x, k) != FaceMaterial(y, k)) return false;
  }
  WallStyleSettings s = a.Settings(), t = b.Settings();
  for (int32_t k = 0; k < 3; ++k)
    if (InsideFlag(s, k) != InsideFlag(t, k) || OutsideFlag(s, k) != OutsideFlag(t, k)) return false;
  return true;
}

TfSmartWallStyle::TfSmartWallStyle(QWidget* parent) : TStyleDialog(kWallKind, parent) {
  CBColor = ComboColor;
  CBLineType = ComboLinetype;
  CBWinLineType = ComboWinLinetype;
  Panel2 = Panel1;
  BuildPages();
  Panel1->OnPaint = [this](QPainter& p, const QRect& r) { PaintPreview(p, r); };
  Panel5->OnPaint = [this](QPainter& p, const QRect& r) { PaintPreview(p, r); };
  // The attribute group edits the chosen line: its controls report to the
  // wall page's handlers instead of the frame's.
  for (QComboBox* c : {static_cast<QComboBox*>(ComboColor), static_cast<QComboBox*>(ComboLinetype),
                       static_cast<QComboBox*>(ComboWinLinetype)})
    disconnect(c, &QComboBox::activated, this, nullptr);
  connect(ComboColor, &QComboBox::activated, this, [this] { CBColorChange(); });
  connect(ComboLinetype, &QComboBox::activated, this, [this] { CBLineTypeChange(); });
  connect(ComboWinLinetype, &QComboBox::activated, this, [this] { CBWinLineTypeChange(); });
  EWeight->OnExit = [this](QObject*) { KVWeightExit(); };
  ESpacing->OnExit = [this](QObject*) { ESpacingExit(); };
  EWinSpacing->OnExit = [this](QObject*) { EWinSpacingExit(); };
}

bool TfSmartWallStyle::InPreview(const QWidget* w) const {
  return TStyleDialog::InPreview(w) || w == Panel5 || Panel5->isAncestorOf(w);
}

namespace {

// The wall commands draw smart walls from now on; the state displays show it.
void SmartWallsOn() {
  SetSavevarWallsOn(1);
  SetSavevarSmartWalls(true);
  wrtstat();
}

}  // namespace

void TfSmartWallStyle::AfterSetActive() { SmartWallsOn(); }

void TfSmartWallStyle::AfterLoad() {
  SmartWallsOn();
  CBNHatchFillCavity->setCurrentIndex(0);
  CBNHatchFillCavityChange(nullptr);
}

TWallStyleObj& TfSmartWallStyle::Edit() const { return static_cast<TWallStyleObj&>(*FEditStyle); }

std::unique_ptr<TStyleStringListObject> TfSmartWallStyle::NewStyle(bool loadDefault) const {
  return NewStyleObject(kStyleWall, ActiveAddrSpace(), loadDefault);
}

// The line records lie one after another: the frame's fields address them by
// line index times the record size.
uint8_t* TfSmartWallStyle::RecordBytes(TStyleStringListObject& style) const {
  return reinterpret_cast<uint8_t*>(&static_cast<TWallStyleObj&>(style).LineRec(0));
}

size_t TfSmartWallStyle::RecordSize() const {
  return FEditStyle ? static_cast<size_t>(Edit().LineCount()) * kLineSize : 0;
}

bool TfSmartWallStyle::WorkingCopyDiffers() const {
  const auto* drawing = dynamic_cast<const TWallStyleObj*>(FListStyle);
  return drawing && FEditStyle && !WallStylesEqual(*drawing, Edit());
}

int32_t TfSmartWallStyle::CurrentLine() const {
  const int32_t n = FEditStyle ? Edit().LineCount() : 2;
  return std::clamp(CBNLine->currentIndex(), 0, n - 1);
}

int32_t TfSmartWallStyle::CurrentCavity() const {
  const int32_t n = FEditStyle ? Edit().LineCount() : 2;
  return std::clamp(CBNHatchFillCavity->currentIndex(), 0, n - 2);
}

int32_t TfSmartWallStyle::PageBlock(int32_t page) const {
  if (page != 0 || !FEditStyle) return -1;
  const int32_t line = CurrentLine();
  // A line that takes the current settings has no block of its own to edit.
  if (Edit().LineRec(line).inheritFromEntity) return -1;
  return static_cast<int32_t>(static_cast<size_t>(line) * kLineSize + offsetof(WallLineRecord, props));
}

void TfSmartWallStyle::BuildPages() {
  setWindowTitle(CaptionWallStyleDialog(-1658));
  // The wall page.
  QWidget* page = AddPage(5588);
  CBNWall = Labelled(page, -1518, new QComboBox(page));
  for (int n = 2; n <= 4; ++n) CBNWall->addItem(QString::number(n));
  CBControl = Labelled(page, -1519, new QComboBox(page));
  LblOverallWidth = new QLabel(page);
  GridWallStyleDialog(page)->addWidget(LblOverallWidth, NextRowOf(GridWallStyleDialog(page)), 0, 1, 2);
  QGroupBox* line = Group(page, -1517);
  CBNLine = Labelled(line, -1545, new QComboBox(line));
  EWallDis = Labelled(line, -1520, new TKVEditDistance(line));
  ChkInherit = new QCheckBox(CaptionWallStyleDialog(-1521), line);
  GridWallStyleDialog(line)->addWidget(ChkInherit, NextRowOf(GridWallStyleDialog(line)), 0, 1, 2);

  // The hatch/fill page.
  page = AddPage(5589);
  QGroupBox* group = Group(page, 5590);
  CBNHatchFillCavity = Labelled(group, 5591, new QComboBox(group));
  QGroupBox* hatch = Group(page, 5592);
  ChkHatch = Check(hatch, 5593);
  HatchSettingsGroup = Group(hatch, 5594);
  HatchComboBox = Labelled(HatchSettingsGroup, 5595, new QComboBox(HatchSettingsGroup));
  HatchComboBox->setEditable(true);
  HatchScale = Labelled(HatchSettingsGroup, 5596, new TKVEditDistance(HatchSettingsGroup));
  MatchWallAngleChk = Check(HatchSettingsGroup, 5597);
  HatchAngle = Labelled(HatchSettingsGroup, 5598, new TKVEditDistance(HatchSettingsGroup), &LabelAngle);
  FixedOriginChk = Check(HatchSettingsGroup, 5599);
  HatchEntColorChk = Check(HatchSettingsGroup, kMsgWallLineBox);
  QGroupBox* fill = Group(page, 5602);
  ChkFill = Check(fill, 5603);
  GrpFill = Group(fill, 5604);
  ComboPattern = Labelled(GrpFill, 5607, new QComboBox(GrpFill));
  for (int32_t i = 0; i < kFillPatterns; ++i) ComboPattern->addItem(CaptionWallStyleDialog(kMsgPatternFirst + i));
  ComboPattern->setItemDelegate(new PatternItemDelegateWallStyleDialog(this, ComboPattern));
  ChkFillEntColor = Check(GrpFill, kMsgWallLineBox);
  ChkPatternEntColor = Check(GrpFill, kMsgWallLineBox);
  auto panel = [this](QGroupBox* group, int32_t which) {
    auto* b = new QPushButton(group);
    b->setFlat(true);
    b->setAutoFillBackground(true);
    b->setFixedSize(40, 20);
    GridWallStyleDialog(group)->addWidget(b, NextRowOf(GridWallStyleDialog(group)), 1);
    connect(b, &QPushButton::clicked, this, [this, which] { ColourPanelClick(which); });
    return b;
  };
  PHatchColor = panel(HatchSettingsGroup, 0);
  PSolidClr = panel(GrpFill, 1);
  PPatternClr = panel(GrpFill, 2);
  PanelHatch = new TStylePreview(hatch);
  PanelHatch->setMinimumSize(120, 80);
  GridWallStyleDialog(hatch)->addWidget(PanelHatch, NextRowOf(GridWallStyleDialog(hatch)), 0, 1, 2);
  PanelHatch->OnPaint = [this](QPainter& p, const QRect& r) { PanelHatchPaint(p, r); };
  PaintRefresh = new TStylePreview(fill);
  PaintRefresh->setMinimumSize(120, 40);
  GridWallStyleDialog(fill)->addWidget(PaintRefresh, NextRowOf(GridWallStyleDialog(fill)), 0, 1, 2);
  PaintRefresh->OnPaint = [this](QPainter& p, const QRect& r) { PaintRefreshPaint(p, r); };

  // The covers page.
  page = AddPage(5617);
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t m = 5618 + 7 * k;
    QGroupBox* box = Group(page, m);
    FaceKindControls& f = Faces[static_cast<size_t>(k)];
    f.inside = new QRadioButton(CaptionWallStyleDialog(m + 1), box);
    f.outside = new QRadioButton(CaptionWallStyleDialog(m + 2), box);
    f.assigned = new QRadioButton(CaptionWallStyleDialog(m + 3), box);
    for (QRadioButton* r : {f.inside, f.outside, f.assigned}) {
      r->setAutoExclusive(false);
      GridWallStyleDialog(box)->addWidget(r, NextRowOf(GridWallStyleDialog(box)), 0, 1, 2);
    }
    f.cavity = Labelled(box, m + 4, new QComboBox(box));
    f.material = Labelled(box, m + 5, new QComboBox(box));
    f.load = new QPushButton(CaptionWallStyleDialog(m + 6), box);
    f.load->setAutoDefault(false);
    GridWallStyleDialog(box)->addWidget(f.load, NextRowOf(GridWallStyleDialog(box)), 1);
    QPushButton* load = f.load;
    connect(load, &QPushButton::clicked, this, [this, load] { BtnMaterialLoadClick(load); });
    connect(f.inside, &QRadioButton::clicked, this, [this, k] { CBNCoversChange(k, 0); });
    connect(f.outside, &QRadioButton::clicked, this, [this, k] { CBNCoversChange(k, 1); });
    connect(f.assigned, &QRadioButton::clicked, this, [this, k] { CBNCoversChange(k, 2); });
    connect(f.cavity, &QComboBox::activated, this, [this, k] { CBNCoversChange(k, 3); });
    connect(f.material, &QComboBox::activated, this, [this, k] { CBNCoversChange(k, 4); });
  }

  Panel5 = new TStylePreview(page);
  Panel5->setMinimumSize(160, 120);
  GridWallStyleDialog(page)->addWidget(Panel5, NextRowOf(GridWallStyleDialog(page)), 0, 1, 2);

  connect(CBNWall, &QComboBox::activated, this, [this] { CBNWallChange(true); });
  connect(CBControl, &QComboBox::activated, this, [this] { CBControlChange(); });
  connect(CBNLine, &QComboBox::activated, this, [this] { CBNLineChange(CBNLine); });
  connect(ChkInherit, &QCheckBox::clicked, this, [this] { CBNLineChange(ChkInherit); });
  EWallDis->OnExit = [this](QObject*) { EWallDisExit(); };
  connect(CBNHatchFillCavity, &QComboBox::activated, this, [this] { CBNHatchFillCavityChange(nullptr); });
  for (TKVEditDistance* e : {HatchScale, HatchAngle}) e->OnExit = [this](QObject* s) { CBNHatchFillCavityChange(s); };
  connect(HatchComboBox, &QComboBox::activated, this, [this] { CBNHatchFillCavityChange(HatchComboBox); });
  if (HatchComboBox->lineEdit())
    connect(HatchComboBox->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { CBNHatchFillCavityChange(HatchComboBox); });
  connect(ComboPattern, &QComboBox::activated, this, [this] { CBNHatchFillCavityChange(ComboPattern); });
  ChkHatch->OnClick = [this](QObject*) { ChkHatchClick(); };
  ChkFill->OnClick = [this](QObject*) { ChkFillClick(); };
  MatchWallAngleChk->OnClick = [this](QObject*) { MatchWallAngleChkClick(); };
  FixedOriginChk->OnClick = [this](QObject*) { FixedOriginChkClick(); };
  HatchEntColorChk->OnClick = [this](QObject*) { HatchEntColorChkClick(); };
  ChkFillEntColor->OnClick = [this](QObject*) { ChkFillEntColorClick(); };
  ChkPatternEntColor->OnClick = [this](QObject*) { ChkPatternEntColorClick(); };
}

void TfSmartWallStyle::ShowSettings() {
  // Lines that take the current settings show them.
  FScratchAttr = StateRec.props;
  // The patterns a cavity can take: the hatch folder's files and the
  // drawing's stored patterns, sorted. A name typed in stays possible.
  std::vector<std::string> names;
  ListHatchPatterns(names, true, true);
  const QSignalBlocker quiet(HatchComboBox);
  HatchComboBox->clear();
  for (const std::string& name : names) HatchComboBox->addItem(Cp1252ToQString(name));
}

void TfSmartWallStyle::FillCavityLists() {
  const int32_t cavities = Edit().LineCount() - 1;
  auto fill = [&](QComboBox* list) {
    const QSignalBlocker quiet(list);
    list->clear();
    for (int32_t i = 0; i < cavities; ++i) list->addItem(CaptionWallStyleDialog(kMsgCavityFirst + i));
    list->setCurrentIndex(0);
  };
  fill(CBNHatchFillCavity);
  for (FaceKindControls& f : Faces) fill(f.cavity);
  const QSignalBlocker quiet(CBNLine);
  const int keep = CBNLine->currentIndex();
  CBNLine->clear();
  for (int32_t i = 1; i <= Edit().LineCount(); ++i) CBNLine->addItem(QString::number(i));
  CBNLine->setCurrentIndex(std::clamp(keep, 0, Edit().LineCount() - 1));
}

void TfSmartWallStyle::FillControlList() {
  const QSignalBlocker quiet(CBControl);
  CBControl->clear();
  const int32_t items = Edit().LineCount() > 2 ? 5 : 4;
  for (int32_t i = 0; i < items; ++i) CBControl->addItem(CaptionWallStyleDialog(kMsgControlFirst - i));
  CBControl->setCurrentIndex(std::clamp(Edit().RefLine() + 2, 0, items - 1));
}

void TfSmartWallStyle::ShowOverallWidth() {
  std::string width;
  tostr(Edit().TotalOffset(), width, 80, false);
  LblOverallWidth->setText(CaptionWallStyleDialog(kMsgOverallWidth) + Cp1252ToQString(width));
}

void TfSmartWallStyle::BindPages(bool drawingStyle) {
  CBNWall->setEnabled(drawingStyle);
  CBControl->setEnabled(drawingStyle);
  CBNLine->setEnabled(drawingStyle);
  {
    const QSignalBlocker quiet(CBNWall);
    CBNWall->setCurrentIndex(Edit().LineCount() - 2);
  }
  {
    const QSignalBlocker quiet(CBNLine);
    CBNLine->setCurrentIndex(0);
  }
  FillCavityLists();
  for (FaceKindControls& f : Faces) FillMaterials(f.material);
  CBNWallChange(false);
}

void TfSmartWallStyle::CBNWallChange(bool bySender) {
  if (!FEditStyle) return;
  TWallStyleObj& w = Edit();
  if (bySender) {
    const int32_t n = CBNWall->currentIndex() + 2;
    const int32_t before = w.LineCount();
    w.SetLineCount(n);
    // The cavity fields of the line that was last have not been in use:
    // they start again from the defaults, as the new lines' do.
    if (n > before) {
      TWallStyleObj defaults(ActiveAddrSpace());
      defaults.SetDefaults();
      defaults.SetLineCount(4);
      for (int32_t i = before - 1; i < n - 1; ++i) {
        auto* to = reinterpret_cast<uint8_t*>(&w.LineRec(i));
        const auto* from = reinterpret_cast<const uint8_t*>(&defaults.LineRec(i));
        std::memcpy(to + kFillFirst, from + kFillFirst, kFillEnd - kFillFirst);
        std::memcpy(to + kHatchFirst, from + kHatchFirst, kHatchEnd - kHatchFirst);
      }
    }
    FillCavityLists();
    SettleExternalLoads(false, false);
  }
  CBNLineChange(nullptr);
  CBNHatchFillCavityChange(nullptr);
  CBNCoversChange(0, -1);
  FillControlList();
  RefreshState();
}

void TfSmartWallStyle::CBControlChange() {
  if (!FEditStyle) return;
  Edit().SetWallSide(CBControl->currentIndex() - 2);
  RefreshState();
}

void TfSmartWallStyle::CBNLineChange(QObject* sender) {
  if (!FEditStyle) return;
  const int32_t n = CurrentLine();
  WallLineRecord& r = Edit().LineRec(n);
  if (sender == ChkInherit) r.inheritFromEntity = ChkInherit->isChecked() ? 1 : 0;
  EWallDis->Bind(Field(static_cast<size_t>(n) * kLineSize + offsetof(WallLineRecord, offsetDistance)));
  EWallDis->setEnabled(CBNWall->isEnabled() && n >= 1);
  {
    // Always from the working copy: never the flag of the line or style
    // shown before.
    const QSignalBlocker quiet(ChkInherit);
    ChkInherit->setChecked(Edit().LineRec(n).inheritFromEntity != 0);
  }
  ChkInherit->setEnabled(CBNWall->isEnabled());
  if (PageControl1->currentIndex() == 0) PageControl1Change();
  RefreshState();
}

void TfSmartWallStyle::CBNHatchFillCavityChange(QObject* sender) {
  if (!FEditStyle || busy_) return;
  busy_ = true;
  const int32_t c = CurrentCavity();
  WallLineRecord& r = Edit().LineRec(c);
  if (sender == HatchComboBox) {
    std::string name = QStringToCp1252(HatchComboBox->currentText());
    r.patternName.set(name.substr(0, 31));
  } else if (sender == ComboPattern) {
    r.fillPattern = std::clamp(ComboPattern->currentIndex(), 0, kFillPatterns - 1);
  }
  const size_t at = static_cast<size_t>(c) * kLineSize;
  ChkHatch->Bind(Field(at + offsetof(WallLineRecord, doHatch)));
  ChkFill->Bind(Field(at + offsetof(WallLineRecord, doFill)));
  MatchWallAngleChk->Bind(Field(at + offsetof(WallLineRecord, matchWallAngle)));
  FixedOriginChk->Bind(Field(at + offsetof(WallLineRecord, fixedOrigin)));
  HatchEntColorChk->Bind(Field(at + offsetof(WallLineRecord, doEntHatchClr)));
  ChkFillEntColor->Bind(Field(at + offsetof(WallLineRecord, doEntFillClr)));
  ChkPatternEntColor->Bind(Field(at + offsetof(WallLineRecord, doEntPatternClr)));
  HatchScale->Bind(Field(at + offsetof(WallLineRecord, hatchScale)));
  HatchAngle->Bind(Field(at + offsetof(WallLineRecord, hatchAngle)));
  {
    const QSignalBlocker quiet(HatchComboBox);
    const QString name = Cp1252ToQString(r.patternName.str());
    const int i = HatchComboBox->findText(name, Qt::MatchFixedString);
    HatchComboBox->setCurrentIndex(i);
    if (i < 0) HatchComboBox->setEditText(name);
  }
  {
    const QSignalBlocker quiet(ComboPattern);
    const int32_t pattern = r.fillPattern;
    ComboPattern->setCurrentIndex(std::clamp(pattern, 0, kFillPatterns - 1));
  }
  const QString lineCaption =
      CaptionWallStyleDialog(kMsgWallLineBox) + QString::number(CavityWallLine(c + 1, Edit().LineCount()));
  for (TStyleCheckBox* box : {HatchEntColorChk, ChkFillEntColor, ChkPatternEntColor}) box->setText(lineCaption);
  busy_ = false;
  RefreshState();
}

void TfSmartWallStyle::ColourPanelClick(int32_t which) {
  if (!FEditStyle || busy_) return;
  WallLineRecord& r = Edit().LineRec(CurrentCavity());
  int32_t colour = which == 0 ? r.hatchColor : which == 1 ? r.fillColor : r.patternColor;
  const bool chosen = AskColour ? AskColour(colour) : PickPaletteColor(2, colour);
  if (!chosen) return;
  if (which == 0)
    r.hatchColor = colour;
  else if (which == 1)
    r.fillColor = colour;
  else
    r.patternColor = colour;
  ValueChanged(nullptr);
}

void TfSmartWallStyle::CBNCoversChange(int32_t kind, int32_t what) {
  if (!FEditStyle) return;
  WallStyleSettings& s = Edit().Settings();
  if (kind >= 0 && kind < 3) {
    FaceKindControls& f = Faces[static_cast<size_t>(kind)];
    const int32_t cavity = std::clamp(f.cavity->currentIndex(), 0, Edit().LineCount() - 2);
    switch (what) {
      case 0:
        InsideFlag(s, kind) = 1;
        OutsideFlag(s, kind) = 0;
        break;
      case 1:
        InsideFlag(s, kind) = 0;
        OutsideFlag(s, kind) = 1;
        break;
      case 2:
        InsideFlag(s, kind) = 0;
        OutsideFlag(s, kind) = 0;
        break;
      case 4: {
        const int32_t n = f.material->currentIndex() <= 0
                              ? 0
                              : FExtLoads->MaterialByName(QStringToCp1252(f.material->currentText()));
        SetFaceMaterial(Edit().LineRec(cavity), kind, static_cast<int16_t>(n));
        break;
      }
      default:
        break;
    }
  }
  for (int32_t k = 0; k < 3; ++k) {
    FaceKindControls& f = Faces[static_cast<size_t>(k)];
    const bool in = InsideFlag(s, k) != 0, out = OutsideFlag(s, k) != 0;
    for (QRadioButton* r : {f.inside, f.outside, f.assigned}) {
      const QSignalBlocker quiet(r);
      r->setChecked(r == f.inside ? in : r == f.outside ? out : (!in && !out));
    }
    const bool own = !in && !out;
    f.cavity->setEnabled(own);
    f.material->setEnabled(own);
    f.load->setEnabled(own);
    const int32_t cavity = std::clamp(f.cavity->currentIndex(), 0, Edit().LineCount() - 2);
    if (what != 4 || k != kind) ShowMaterial(f.material, FaceMaterial(Edit().LineRec(cavity), k));
  }
  if (what == 4) SettleExternalLoads(false, false);
  RefreshState();
}

void TfSmartWallStyle::DialogRefreshState() {
  if (!FEditStyle) return;
  const WallLineRecord& r = Edit().LineRec(CurrentCavity());
  const bool hatch = r.doHatch != 0, fill = r.doFill != 0;
  // A disabled group disables what it holds.
  HatchSettingsGroup->setEnabled(hatch);
  GrpFill->setEnabled(fill);
  const bool angle = hatch && !r.matchWallAngle;
  HatchAngle->setEnabled(angle);
  LabelAngle->setEnabled(angle);
  // The hatch panel shows colour 1 for a colour that shows black.
  const int32_t hatchColour = r.hatchColor;
  uint32_t shown = ClrDisplayRGB(hatchColour);
  if (shown == 0) shown = ClrDisplayRGB(1);
  const int32_t fillColour = r.fillColor, patternColour = r.patternColor;
  const std::pair<QPushButton*, uint32_t> panels[] = {
      {PHatchColor, shown}, {PSolidClr, ClrDisplayRGB(fillColour)}, {PPatternClr, ClrDisplayRGB(patternColour)}};
  for (const auto& [b, rgb] : panels) {
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, platform::ToQColor(rgb));
    b->setPalette(pal);
  }
  PHatchColor->setVisible(!r.doEntHatchClr);
  PSolidClr->setVisible(!r.doEntFillClr);
  PPatternClr->setVisible(!r.doEntPatternClr);
  PanelHatch->setVisible(hatch);
  PaintRefresh->setVisible(fill);
  PanelHatch->update();
  PaintRefresh->update();
  Panel5->update();
  ShowOverallWidth();
}

// The plan of the working copy: each line across the panel at its offset,
// the control line dashed.
void TfSmartWallStyle::PaintPreview(QPainter& p, const QRect& area) const {
  if (!FEditStyle) return;
  const TWallStyleObj& w = Edit();
  const double total = w.TotalOffset();
  const int32_t n = w.LineCount();
  const double scale = total > 0 ? area.height() * 0.6 / total : 1.0;
  const int top = area.top() + area.height() / 5;
  double at = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) at += w.LineRec(i).offsetDistance;
    const int y = top + static_cast<int>(at * scale);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(area.left() + 8, y, area.right() - 8, y);
  }
  const int32_t ref = w.RefLine();
  if (ref >= 0 && ref < n) {
    double o = 0;
    for (int32_t i = 1; i <= ref; ++i) o += w.LineRec(i).offsetDistance;
    const int y = top + static_cast<int>(o * scale);
    p.setPen(QPen(Qt::red, 1, Qt::DashLine));
    p.drawLine(area.left() + 8, y, area.right() - 8, y);
  }
}

// ---- the chosen line's properties ---------------------------------------------------------------

template <typename T>
void TfSmartWallStyle::StoreLineProp(size_t offset, T v) {
  if (!FEditStyle) return;
  const int32_t n = CurrentLine();
  // A line that takes the current settings has nothing of its own to store.
  if (Edit().LineRec(n).inheritFromEntity) return;
  auto* line = reinterpret_cast<uint8_t*>(&Edit().LineRec(n));
  WriteField<T>(line, offsetof(WallLineRecord, props) + offset, v);
}

void TfSmartWallStyle::EWallDisExit() {
  if (!FEditStyle) return;
  const int32_t n = CurrentLine();
  // The first line is the wall's origin: it has no offset to edit.
  if (n >= 1) Edit().LineRec(n).offsetDistance = EWallDis->GetValue();
  RefreshState();
}

void TfSmartWallStyle::CBColorChange() {
  StoreLineProp<int32_t>(offsetof(EntProps, color), CBColor->GetColor());
  RefreshState();
}

void TfSmartWallStyle::KVWeightExit() {
  StoreLineProp<int32_t>(offsetof(EntProps, weight), EWeight->GetValue());
  RefreshState();
}

void TfSmartWallStyle::ESpacingExit() {
  StoreLineProp<double>(offsetof(EntProps, spacing), ESpacing->GetValue());
  RefreshState();
}

void TfSmartWallStyle::EWinSpacingExit() {
  StoreLineProp<double>(offsetof(EntProps, factor), EWinSpacing->GetValue());
  RefreshState();
}

void TfSmartWallStyle::CBLineTypeChange() {
  if (!FEditStyle || Edit().LineRec(CurrentLine()).inheritFromEntity) return;
  StoreLineProp<int32_t>(offsetof(EntProps, ltype),
                         FExtLoads->LineTypeByName(QStringToCp1252(CBLineType->currentText())));
  SettleExternalLoads(false, false);
  RefreshState();
}

void TfSmartWallStyle::CBWinLineTypeChange() {
  if (!FEditStyle || Edit().LineRec(CurrentLine()).inheritFromEntity) return;
  StoreLineProp<uint8_t>(offsetof(EntProps, winltype), static_cast<uint8_t>(FExtLoads->WinLineTypeByName(
                                                             QStringToCp1252(CBWinLineType->currentText()))));
  SettleExternalLoads(false, false);
  RefreshState();
}

// ---- the cavity's boxes --------------------------------------------------------------------------

void TfSmartWallStyle::CavityBoxClick(TStyleCheckBox* box, size_t offset) {
  if (!FEditStyle) return;
  auto* line = reinterpret_cast<uint8_t*>(&Edit().LineRec(CurrentCavity()));
  WriteField<uint8_t>(line, offset, box->isChecked() ? 1 : 0);
  CBNHatchFillCavityChange(box);
}

void TfSmartWallStyle::ChkHatchClick() { CavityBoxClick(ChkHatch, offsetof(WallLineRecord, doHatch)); }
void TfSmartWallStyle::ChkFillClick() { CavityBoxClick(ChkFill, offsetof(WallLineRecord, doFill)); }
void TfSmartWallStyle::MatchWallAngleChkClick() {
  CavityBoxClick(MatchWallAngleChk, offsetof(WallLineRecord, matchWallAngle));
}
void TfSmartWallStyle::FixedOriginChkClick() { CavityBoxClick(FixedOriginChk, offsetof(WallLineRecord, fixedOrigin)); }
void TfSmartWallStyle::HatchEntColorChkClick() {
  CavityBoxClick(HatchEntColorChk, offsetof(WallLineRecord, doEntHatchClr));
}
void TfSmartWallStyle::ChkFillEntColorClick() {
  CavityBoxClick(ChkFillEntColor, offsetof(WallLineRecord, doEntFillClr));
}
void TfSmartWallStyle::ChkPatternEntColorClick() {
  CavityBoxClick(ChkPatternEntColor, offsetof(WallLineRecord, doEntPatternClr));
}

// ---- materials -------------------------------------------------------------------------------------

void TfSmartWallStyle::BtnMaterialLoadClick(QObject* sender) {
  if (!FEditStyle) return;
  std::vector<std::string> chosen;
  if (!LoadMaterialFiles || !LoadMaterialFiles(chosen)) return;
  // Every list holds the drawing's materials again and shows what it
  // stands for: the chosen line's material, and the cover, cap and opening
  // materials of the cavities chosen in their lists.
  PageControl1Change();
  for (int32_t k = 0; k < 3; ++k) {
    FaceKindControls& f = Faces[static_cast<size_t>(k)];
    FillMaterials(f.material);
    const int32_t cavity = std::clamp(f.cavity->currentIndex(), 0, Edit().LineCount() - 2);
    ShowMaterial(f.material, FaceMaterial(Edit().LineRec(cavity), k));
  }
  int32_t kind = -1;
  for (int32_t k = 0; k < 3; ++k)
    if (sender == Faces[static_cast<size_t>(k)].load) kind = k;
  if (kind >= 0) {
    SelectChosenMaterial(Faces[static_cast<size_t>(kind)].material, chosen);
  } else {
    SelectChosenMaterial(ComboMaterials, chosen);
  }
  ComboMaterialsChange();
  CBNCoversChange(kind, kind >= 0 ? 4 : -1);
}

// ---- previews -------------------------------------------------------------------------------------

int32_t TfSmartWallStyle::CavityLineColour(int32_t cavity) const {
  const int32_t n = Edit().LineCount();
  const int32_t line = std::clamp(CavityWallLine(cavity + 1, n) - 1, 0, n - 1);
  const WallLineRecord& r = Edit().LineRec(line);
  const EntProps own = r.props;
  const EntProps current = StateRec.props;
  return r.inheritFromEntity ? current.color : own.color;
}

void TfSmartWallStyle::PanelHatchPaint(QPainter& p, const QRect& area) const {
  p.fillRect(area, platform::ToQColor(window_background()));
  if (!FEditStyle) return;
  const int32_t c = CurrentCavity();
  const WallLineRecord& r = Edit().LineRec(c);
  const std::string name = r.patternName.str();
  if (!r.doHatch || name.empty() || area.width() < 1 || area.height() < 1) return;
  const THatchPatternData settings(kDefaultDisplayScale, r.hatchScale, 0.0);
  StylePreviewRequest request;
  request.mode = kPreviewHatch;
  request.width = area.width();
  request.height = area.height();
  request.hatch = &settings;
  request.fileOnly = true;
  request.name = name;
  QImage image;
  if (!draw_style_preview(request, image)) return;
  // The preview routine inks patterns in one pen of its own: every pixel it
  // inked takes the hatch colour (the wall line's when its box is checked).
  const int32_t colour = r.doEntHatchClr ? CavityLineColour(c) : static_cast<int32_t>(r.hatchColor);
  const QRgb ink = platform::ToQColor(ClrDisplayRGB(colour)).rgb();
  const QRgb background = platform::ToQColor(window_background()).rgb();
  image = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((row[x] & 0xffffff) != (background & 0xffffff)) row[x] = ink;
  }
  p.drawImage(area.topLeft(), image);
}

void TfSmartWallStyle::ComboPatternDrawItem(QPainter& p, int32_t index, const QRect& rect) const {
  p.fillRect(rect, Qt::white);
  const QRect r = rect.adjusted(2, 2, -2, -2);
  const QRect sample(r.left(), r.top() + (r.height() - 15) / 2, 15, 15);
  // Black as a true colour, whatever the palette holds.
  int32_t fill = kTrueColorBase, pattern = kTrueColorBase;
  p.fillRect(sample, MakeFillBrush(true, index, fill, pattern, false, false, false));
  p.setPen(Qt::black);
  const QRect text(sample.right() + 1 + 5, r.top(), std::max(0, r.right() - sample.right() - 5), r.height());
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, ComboPattern->itemText(index));
}

void TfSmartWallStyle::PaintRefreshPaint(QPainter& p, const QRect& area) const {
  if (!FEditStyle) return;
  const int32_t c = CurrentCavity();
  const WallLineRecord& r = Edit().LineRec(c);
  const int32_t lineColour = CavityLineColour(c);
  int32_t fill = r.doEntFillClr ? lineColour : static_cast<int32_t>(r.fillColor);
  int32_t pattern = r.doEntPatternClr ? lineColour : static_cast<int32_t>(r.patternColor);
  const QBrush brush = MakeFillBrush(true, r.fillPattern, fill, pattern, false, false, false);
  // The brush routine turns both colours into screen colours; the gaps of a
  // hatch show the fill colour.
  const QRect inner = area.adjusted(2, 2, -2, -2);
  p.fillRect(inner, platform::ToQColor(static_cast<uint32_t>(fill)));
  if (brush.style() != Qt::SolidPattern) p.fillRect(inner, brush);
}

void ShowWallStyleDialog() {
  TfSmartWallStyle dialog;
  RunStyleDialog([&] { dialog.exec(); }, SpaceStyleLists(ActiveAddrSpace())->Walls(), WallStyleExt());
  TypesToolbarRefresh(34);
}

}  // namespace krvn
