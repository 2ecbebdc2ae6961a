// The door style dialog.
#include "dialogs/door_style_dialog.h"

#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "attributes/properties/property_rows.h"
#include "commands/status_readouts.h"
#include "core/distances.h"
#include "core/folders.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "controls/file_name_input.h"
#include "controls/preview_open_dialog.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "styles/arch/style_objects.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

#define DOOR(field) offsetof(DoorStyleRecord, field)

constexpr int32_t kMsgSymbolFilter = 2852;
constexpr int32_t kMsgSymbolTitle = 4933;
constexpr int32_t kMsgKnobTitle = -1629;
constexpr int32_t kMsgGroupSymbolSized = -1625;
constexpr int32_t kMsgGroupFixedWidth = -1339;
constexpr double kSmallest = 1e-12;

const OpeningFieldOffsets kDoorOpeningFields{DOOR(doorHeight), DOOR(headHeight), DOOR(sillHeight),
                                              DOOR(jambOffsetInside), DOOR(headerOffsetInside)};

const StyleDialogKind kDoorKind{kStyleDoor, PATH_DOORTYPES, kMsgDoorStyleExt, "Doors", -1398, -1394, -1395, -1396,
                                -1397, 5203, -1367, -1368, -1773, 5207, -1329, -1505, 35};

QString Caption(int32_t n) {
  const std::string t = msg_get(n);
  return Cp1252ToQString(t.substr(0, t.find('|')));
}

// The file part of a symbol path, for its label.
QString SymbolLabel(const std::string& path) { return Cp1252ToQString(StyleFileName(path)); }

std::string WithoutExtension(const std::string& path) {
  const std::string file = StyleFileName(path);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, path.size() - (file.size() - dot));
}

}  // namespace

std::string DoorStyleExt() { return msg_get(kMsgDoorStyleExt); }

TFSmartDoorStyle::TFSmartDoorStyle(QWidget* parent) : TOpeningStyleDialog(kDoorKind, kDoorOpeningFields, parent) {
  AskSymbol = [this](int32_t titleMsg, std::string& path) {
    const std::string folder = GetPathFolder(PATH_SMARTDOORSYMBOLPATH, true);
    const QString chosen = PreviewOpenFileName(this, Caption(titleMsg), Cp1252ToQString(platform::ToNativePath(folder)),
                                               NameFilters(msg_get(kMsgSymbolFilter)));
    if (chosen.isEmpty()) return false;
    path = platform::FromNativePath(QStringToCp1252(chosen));
    SetPathFolder(path, PATH_SMARTDOORSYMBOLPATH, false);
    return true;
  };
  BuildPages();
  Panel1->OnPaint = [this](QPainter& p, const QRect& r) { PaintPreview(p, r); };
}

TDoorStyleObj& TFSmartDoorStyle::Edit() const { return static_cast<TDoorStyleObj&>(*FEditStyle); }
DoorStyleRecord& TFSmartDoorStyle::Rec() const { return Edit().Rec(); }

std::unique_ptr<TStyleStringListObject> TFSmartDoorStyle::NewStyle(bool loadDefault) const {
  return NewStyleObject(kStyleDoor, ActiveAddrSpace(), loadDefault);
}

uint8_t* TFSmartDoorStyle::RecordBytes(TStyleStringListObject& style) const {
  return reinterpret_cast<uint8_t*>(&static_cast<TDoorStyleObj&>(style).Rec());
}

size_t TFSmartDoorStyle::RecordSize() const { return sizeof(DoorStyleRecord); }

void TFSmartDoorStyle::BuildPages() {
  // General
  QWidget* page = AddPage(-1402);
  auto* typeLabel = new QLabel(Caption(-1330), page);
  CBDoorType = new QComboBox(page);
  for (int32_t m = -1331; m >= -1337; --m) CBDoorType->addItem(Caption(m));
  auto* g = static_cast<QGridLayout*>(page->layout());
  g->addWidget(typeLabel, 0, 0);
  g->addWidget(CBDoorType, 0, 1);
  EDoorHeight = AddDistance(page, 0, DOOR(doorHeight), -1342);
  unitHeightEdit_ = EDoorHeight;
  GroupBox3 = AddGroup(page, 0, kMsgGroupFixedWidth);
  ChkFixedWidth = AddCheck(GroupBox3, 2, DOOR(doFixedWidth), 0);
  EFixedWidth = AddDistance(GroupBox3, 2, DOOR(fixedWidth), 0);
  QGroupBox* heights = AddGroup(page, 0, -1362);
  EHeadHeight = AddDistance(heights, 0, DOOR(headHeight), -1341);
  ESillHeight = AddDistance(heights, 0, DOOR(sillHeight), -1340);
  connect(CBDoorType, &QComboBox::activated, this, [this] { CBDoorTypeChange(); });

  // Casing
  page = AddPage(-1343);
  AddCheck(page, 2, DOOR(doCasingAtHead), -1344);
  AddDistance(page, 2, DOOR(casingHeadWidth), -1345);
  AddDistance(page, 2, DOOR(casingHeadThickness), -1346);
  AddDistance(page, 2, DOOR(casingHeadExtension), -1347);
  AddCheck(page, 4, DOOR(doCasingAtJamb), -1348);
  AddDistance(page, 4, DOOR(casingJambWidth), -1349);
  AddDistance(page, 4, DOOR(casingJambThickness), -1350);

  // Trim
  TabTrim = page = AddPage(-1351);
  AddCheck(page, 2, DOOR(doTrimAtHead), -1352);
  AddDistance(page, 2, DOOR(trimHeadWidth), -1353);
  AddDistance(page, 2, DOOR(trimHeadThickness), -1354);
  AddDistance(page, 2, DOOR(trimHeadExtension), -1355);
  AddCheck(page, 4, DOOR(doTrimAtJamb), -1356);
  AddDistance(page, 4, DOOR(trimJambWidth), -1357);
  AddDistance(page, 4, DOOR(trimJambThickness), -1358);

  // Header
  page = AddPage(-1359);
  ChkDoHeader = AddCheck(page, 2, DOOR(doHeader), -1360);
  EHeaderThickness = AddDistance(page, 2, DOOR(headerThickness), -1361);
  ChkHeaderFlush = AddCheck(page, 6, DOOR(headerFlush), -1678);
  ChkHeaderCentered = AddCheck(page, 6, DOOR(headerCentered), -1677);
  EHeaderDepth = AddDistance(page, 6, DOOR(headerDepth), -1675, &LblHeaderDepth);
  EHeaderOffset = AddDistance(page, 6, DOOR(headerOffset), -1676, &LblHeaderOffset);
  HeaderOffsetRadioGroup = AddRadioGroup(page, -1734, {-1735, -1736});

  // Jambs
  page = AddPage(-1364);
  ChkDoJamb = AddCheck(page, 2, DOOR(doJamb), -1365);
  EJambThickness = AddDistance(page, 2, DOOR(jambThickness), -1366);
  ChkJambIn = AddCheck(page, 2, DOOR(doJambIn), -1369);
  ChkJambFlush = AddCheck(page, 6, DOOR(jambFlush), -1673);
  ChkJambCentered = AddCheck(page, 6, DOOR(jambCentered), -1672);
  EJambDepth = AddDistance(page, 6, DOOR(jambDepth), -1670, &LblJambDepth);
  EJambOffset = AddDistance(page, 6, DOOR(jambOffset), -1671, &LblJambOffset);
  JambOffsetRadioGroup = AddRadioGroup(page, -1731, {-1732, -1733});

  // Sill
  page = AddPage(-1370);
  ChkDoSill = AddCheck(page, 2, DOOR(doSill), -1371);
  ESillThickness = AddDistance(page, 2, DOOR(sillThickness), -1372);
  QGroupBox* ext = AddGroup(page, 2, -1373);
  AddDistance(ext, 2, DOOR(sillExtensionIn), -1374);
  AddDistance(ext, 2, DOOR(sillExtensionOut), -1375);
  AddDistance(ext, 2, DOOR(sillExtensionSide), -1376);

  // Stop
  page = AddPage(-1377);
  AddCheck(page, 2, DOOR(doStop), -1378);
  AddDistance(page, 2, DOOR(stopWidth), -1379);
  AddDistance(page, 2, DOOR(stopThickness), -1380);

  // Door
  page = AddPage(-1381);
  ChkDoDoor = AddCheck(page, 2, DOOR(doDoor), -1382);
  EDoorThickness = AddDistance(page, 2, DOOR(doorThickness), -1383);
  ChkDoorFlush = AddCheck(page, 6, DOOR(doDoorFlush), -1384);
  EDoorOffset = AddDistance(page, 6, DOOR(doorOffset), -1385);
  ChkUser_Defined_Door = AddCheck(page, 10, DOOR(doorUserDefined), -1554);
  AddSymbolRow(page, 10, SymbolBrowse, LblDoorName);
  Label11 = new QLabel(page);
  static_cast<QGridLayout*>(page->layout())->addWidget(Label11, static_cast<QGridLayout*>(page->layout())->rowCount(), 0, 1, 2);
  GroupBox2DDoor = AddGroup(page, 2, -1783);
  ChkUser_Defined_Door2D = AddCheck(GroupBox2DDoor, 2, DOOR(doorUserDefined2D), -1743);
  ChkDoDoor2D = AddCheck(GroupBox2DDoor, 2, DOOR(doDoor2D), -1784);
  AddSymbolRow(GroupBox2DDoor, 2, SymbolBrowse2D, LblDoorName2D);

  // Knob
  page = AddPage(-1386);
  ChkDoKnob = AddCheck(page, 2, DOOR(doKnob), -1387);
  EKnobDiameter = AddDistance(page, 2, DOOR(knobDiameter), -1388);
  EKnobExtension = AddDistance(page, 2, DOOR(knobExtension), -1389);
  AddDistance(page, 2, DOOR(knobHeight), -1390);
  AddDistance(page, 2, DOOR(knobOffset), -1391);
  AddCheck(page, 6, DOOR(doKnobInside), -1392);
  AddCheck(page, 10, DOOR(doKnobOutside), -1393);
  ChkUser_Defined_Knob = AddCheck(page, 18, DOOR(knobUserDefined), -1630);
  AddSymbolRow(page, 18, KnobBrowse, LblKnobName);

  // Swing
  page = AddPage(-1659);
  ChkDoSwing = AddCheck(page, 2, DOOR(doSwing), -1660);
  SwingTypeRadioGroup = AddRadioGroup(page, -1662, {-1663, -1664});
  auto* colourLabel = new QLabel(Caption(-1665), page);
  SwingColor = new TKVColorCombo(page);
  auto* sg = static_cast<QGridLayout*>(page->layout());
  const int row = sg->rowCount();
  sg->addWidget(colourLabel, row, 0);
  sg->addWidget(SwingColor, row, 1);
  ChkMatchDoor = AddCheck(page, 2, DOOR(swingMatchesDoor), -1661);
  EPercentOpen2D = AddInteger(page, 0, DOOR(percentOpen2D), -1679);
  EPercentOpen3D = AddInteger(page, 0, DOOR(percentOpen3D), -1680);
  for (auto* e : {EPercentOpen2D, EPercentOpen3D}) {
    e->SetDoRange(true);
    e->SetMinRange(0);
    e->SetMaxRange(180);
  }
  for (QRadioButton* b : SwingTypeRadioGroup->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::clicked, this, [this] { SwingTypeClick(); });
  ConnectOffsetSides();
  connect(SwingColor, &QComboBox::activated, this, [this] {
    Rec().swingColor = SwingColor->GetColor();
    ValueChanged(SwingColor);
  });
  setMinimumSize(760, 560);
}

// ---- showing and binding -----------------------------------------------------------------------

void TFSmartDoorStyle::ShowSettings() {
  BySill = SillReference(kStyleDoor);
  // The working copy holds the built-in defaults here: type 0, so 180.
  const int32_t max = Rec().doorType > 1 ? 90 : 180;
  EPercentOpen2D->SetMaxRange(max);
  EPercentOpen3D->SetMaxRange(max);
}

void TFSmartDoorStyle::BindPages(bool drawingStyle) {
  SwingTypeRadioGroup->setEnabled(drawingStyle);
  {
    const QSignalBlocker quiet(CBDoorType);
    const int32_t type = Rec().doorType;
    CBDoorType->setCurrentIndex(std::clamp(type, 0, 6));
  }
  const int32_t max = Rec().doorType > 1 ? 90 : 180;
  EPercentOpen2D->SetMaxRange(max);
  EPercentOpen3D->SetMaxRange(max);
  BindAll();
  SetDoorSymbol3D(Rec().doorSymbol3D.str());
  SetDoorSymbol2D(Rec().doorSymbol2D.str());
  SetKnobSymbol(Rec().knobSymbol3D.str());
  SetContainerEnabled(PageControl1, drawingStyle);
  SetRadioIndex(SwingTypeRadioGroup, Rec().swingType);
  ShowOffsetSides();
  SwingColor->SetColor(Rec().swingColor);
  ShowDoorDimension();
}

int32_t TFSmartDoorStyle::PageBlock(int32_t page) const {
  switch (page) {
    case 1: return DOOR(casing);
    case 2: return DOOR(trim);
    case 3: return DOOR(header);
    case 4: return DOOR(jamb);
    case 5: return DOOR(sill);
    case 6: return DOOR(stop);
    case 7: return DOOR(door);
    case 8: return DOOR(knob);
    default: return -1;
  }
}

void TFSmartDoorStyle::PageChanged() {
  SwingColor->SetColor(Rec().swingColor);
  PageControl1->setTabVisible(PageControl1->indexOf(TabTrim), Rec().doorType != 6);
}

// ---- the door's rules --------------------------------------------------------------------------

void TFSmartDoorStyle::CBDoorTypeChange() {
  const int32_t now = Rec().doorType;
  const int32_t next = CBDoorType->currentIndex();
  if (now <= 1 && next > 1) {
    for (auto* e : {EPercentOpen2D, EPercentOpen3D}) {
      if (e->GetValue() > 90) e->SetValue(90);
      e->SetMaxRange(90);
      e->GetValue();
    }
  } else if (now > 1 && next <= 1) {
    for (auto* e : {EPercentOpen2D, EPercentOpen3D}) e->SetMaxRange(180);
  }
  Rec().doorType = next;
  SwingTypeRadioGroup->setEnabled(ChkDoSwing->isChecked() && IsDrawingStyleSelected() && next != 6);
  EFixedWidth->SetValue(Rec().fixedWidth);
  RefreshState();
}

void TFSmartDoorStyle::SwingTypeClick() {
  const int32_t i = RadioIndex(SwingTypeRadioGroup);
  if (i != Rec().swingType) BtnApply->setEnabled(true);
  Rec().swingType = i;
}

void TFSmartDoorStyle::DialogValueChanged(QObject* sender) {
  OpeningValueChanged(sender);
  ShowDoorDimension();
}

void TFSmartDoorStyle::DialogCheckChanged(QObject* sender) {
  DoorStyleRecord& r = Rec();
  std::string path;
  // Only a click of the user's asks for a symbol, not the walk that shows
  // a selected style.
  const bool asked = FBound;
  if (asked && sender == ChkUser_Defined_Door && ChkUser_Defined_Door->isChecked() && r.doorSymbol3D.len == 0 && AskSymbol &&
      AskSymbol(kMsgSymbolTitle, path))
    SetDoorSymbol3D(path);
  if (asked && sender == ChkUser_Defined_Door2D && ChkUser_Defined_Door2D->isChecked() && r.doorSymbol2D.len == 0 &&
      AskSymbol && AskSymbol(kMsgSymbolTitle, path))
    SetDoorSymbol2D(path);
  if (asked && sender == ChkUser_Defined_Knob && ChkUser_Defined_Knob->isChecked() && r.knobSymbol3D.len == 0 && AskSymbol &&
      AskSymbol(kMsgKnobTitle, path))
    SetKnobSymbol(path);
  const bool symbol3D = r.doorUserDefined != 0;
  const bool symbol2D = r.doorUserDefined2D != 0;
  GroupBox3->setTitle(Caption(symbol3D ? kMsgGroupSymbolSized : kMsgGroupFixedWidth));
  ShowDoorDimension();

  const bool drawing = IsDrawingStyleSelected();
  auto on = [drawing](QWidget* w, bool state) { w->setEnabled(drawing && state); };
  on(GroupBox2DDoor, ChkDoDoor->isChecked());
  on(ChkUser_Defined_Door2D, ChkDoDoor->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{SymbolBrowse2D, ChkDoDoor2D, LblDoorName2D})
    on(w, ChkUser_Defined_Door2D->isChecked());
  on(EDoorHeight, !symbol3D);
  on(EDoorThickness, ChkDoDoor->isChecked() && !symbol3D);
  on(ChkFixedWidth, !symbol3D && !symbol2D);
  on(EFixedWidth, ChkFixedWidth->isChecked() && !symbol3D);
  const bool knobSymbol = r.knobUserDefined != 0;
  on(EKnobDiameter, ChkDoKnob->isChecked() && !knobSymbol);
  on(EKnobExtension, ChkDoKnob->isChecked() && !knobSymbol);
  on(ChkDoSwing, true);
  on(ChkMatchDoor, ChkDoSwing->isChecked());
  on(SwingTypeRadioGroup, ChkDoSwing->isChecked() && r.doorType != 6);
  on(SwingColor, ChkDoSwing->isChecked() && !ChkMatchDoor->isChecked());
  EnableHeaderAndJamb();
}

void TFSmartDoorStyle::DialogRefreshState() {
  const bool notFixed = Rec().doorType != 6;
  PageControl1->setTabVisible(PageControl1->indexOf(TabTrim), notFixed);
  EPercentOpen2D->setEnabled(notFixed && IsDrawingStyleSelected());
  EPercentOpen3D->setEnabled(notFixed && IsDrawingStyleSelected());
}

bool TFSmartDoorStyle::Inverts(const QObject* box) const {
  return box == ChkDoorFlush || box == ChkJambFlush || box == ChkHeaderFlush;
}

bool TFSmartDoorStyle::AlwaysEnables(const QObject* box) const {
  return box == ChkJambCentered || box == ChkHeaderCentered || box == ChkJambIn;
}

bool TFSmartDoorStyle::WalksNoGroup(const QObject* box) const { return box == ChkJambIn; }

std::vector<TStyleDialog::SymbolUse> TFSmartDoorStyle::SymbolsUsed() {
  return {{DOOR(doorSymbol3D), DOOR(doorUserDefined), ChkUser_Defined_Door},
          {DOOR(doorSymbol2D), DOOR(doorUserDefined2D), ChkUser_Defined_Door2D},
          {DOOR(knobSymbol3D), DOOR(knobUserDefined), ChkUser_Defined_Knob}};
}

bool TFSmartDoorStyle::FixedWidth(double& width) const {
  width = Rec().fixedWidth;
  return Rec().doFixedWidth != 0;
}

void TFSmartDoorStyle::ShowDoorDimension() {
  const DoorStyleRecord& r = Rec();
  double height = r.doorHeight;
  if (r.doHeader) height -= r.headerThickness;
  if (r.doSill) height -= r.sillThickness;
  double width = r.fixedWidth;
  if (r.doJamb && r.doJambIn) width -= 2.0 * r.jambThickness;
  Label11->setText(Cp1252ToQString(msg_get(kMsgDoorDimension) + tostr(height, false) + " x " + tostr(width, false)));
}

// ---- symbols -----------------------------------------------------------------------------------

void TFSmartDoorStyle::SetDoorSymbol3D(const std::string& path) {
  DoorStyleRecord& r = Rec();
  r.doorSymbol3D.set(WithoutExtension(path));
  if (r.doorUserDefined) {
    // The sizes follow the symbol once symbol extents can be measured; the
    // width stays fixed meanwhile.
    r.doFixedWidth = 1;
    const QSignalBlocker quiet(ChkFixedWidth);
    ChkFixedWidth->setChecked(true);
    EFixedWidth->SetValue(r.fixedWidth);
    EDoorThickness->SetValue(r.doorThickness);
    HeightsBySill();
    ShowHeights();
  }
  ShowDoorDimension();
  LblDoorName->setText(SymbolLabel(r.doorSymbol3D.str()));
  LblDoorName->setToolTip(LblDoorName->text());
  RefreshState();
}

void TFSmartDoorStyle::SetDoorSymbol2D(const std::string& path) {
  DoorStyleRecord& r = Rec();
  r.doorSymbol2D.set(WithoutExtension(path));
  if (r.doorUserDefined2D) {
    r.doFixedWidth = 1;
    const QSignalBlocker quiet(ChkFixedWidth);
    ChkFixedWidth->setChecked(true);
    EFixedWidth->SetValue(r.fixedWidth);
    ChkFixedWidth->setEnabled(false);
    HeightsBySill();
    ShowHeights();
  }
  ShowDoorDimension();
  LblDoorName2D->setText(SymbolLabel(r.doorSymbol2D.str()));
  LblDoorName2D->setToolTip(LblDoorName2D->text());
  RefreshState();
}

void TFSmartDoorStyle::SetKnobSymbol(const std::string& path) {
  Rec().knobSymbol3D.set(WithoutExtension(path));
  LblKnobName->setText(SymbolLabel(Rec().knobSymbol3D.str()));
  LblKnobName->setToolTip(LblKnobName->text());
  RefreshState();
}

void TFSmartDoorStyle::BtnBrowseSymbolClick(QPushButton* sender) {
  std::string path;
  if (sender == KnobBrowse) {
    if (AskSymbol && AskSymbol(kMsgKnobTitle, path)) SetKnobSymbol(path);
  } else if (AskSymbol && AskSymbol(kMsgSymbolTitle, path)) {
    if (sender == SymbolBrowse2D)
      SetDoorSymbol2D(path);
    else
      SetDoorSymbol3D(path);
  }
}

// ---- preview -----------------------------------------------------------------------------------

// The door in plan: the wall's opening with its jambs, the leaf standing
// open and its swing.
void TFSmartDoorStyle::PaintPreview(QPainter& p, const QRect& area) const {
  if (!FEditStyle) return;
  const DoorStyleRecord& r = Rec();
  const double width = r.fixedWidth > kSmallest ? r.fixedWidth : 1.0;
  const double jamb = r.doJamb ? std::max(0.0, r.jambThickness) : 0.0;
  const double wall = std::max(width / 6.0, 2.0 * jamb);
  const double total = width + 2.0 * jamb + 2.0 * wall;
  const double scale = 0.8 * std::min(area.width() / total, area.height() / (width + wall));
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(area.center().x() - scale * total / 2.0, area.center().y() + scale * width / 2.0);
  p.scale(scale, -scale);
  QPen pen(Qt::black);
  pen.setCosmetic(true);
  p.setPen(pen);
  const double left = wall + jamb;
  const double right = left + width;
  p.drawRect(QRectF(0, -wall / 2, wall, wall));
  p.drawRect(QRectF(right + jamb, -wall / 2, wall, wall));
  if (jamb > 0) {
    p.drawRect(QRectF(wall, -wall / 2, jamb, wall));
    p.drawRect(QRectF(right, -wall / 2, jamb, wall));
  }
  if (!r.doDoor) return;
  const double thick = std::max(r.doorThickness, width / 40.0);
  p.drawRect(QRectF(left, wall / 2, thick, width));
  if (r.doSwing) {
    const int32_t open = r.percentOpen2D;
    const double pct = std::clamp(open, 0, 180);
    if (r.swingType == 1) {
      p.drawLine(QPointF(right, wall / 2), QPointF(left, wall / 2 + width));
    } else {
      const QRectF circle(left - width, wall / 2 - width, 2 * width, 2 * width);
      p.drawArc(circle, 0, static_cast<int>(std::lround(pct * 16)));
    }
  }
}

// ---- opening -------------------------------------------------------------------------------------

void ShowDoorStyleDialog() {
  TFSmartDoorStyle dialog;
  RunStyleDialog([&] { dialog.exec(); }, SpaceStyleLists(ActiveAddrSpace())->Doors(), DoorStyleExt());
  TypesToolbarRefresh(35);
}

}  // namespace krvn
