// The window style dialog.
#include "dialogs/window_style_dialog.h"

#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <algorithm>
#include <cstddef>

#include "commands/status_readouts.h"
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

#define WIN(field) offsetof(WindowStyleRecord, field)

constexpr int32_t kMsgSymbolFilter = 2852;
constexpr int32_t kMsgSymbolTitle = 4933;
constexpr double kSmallest = 1e-12;

const OpeningFieldOffsets kWindowOpeningFields{WIN(windowHeight), WIN(headHeight), WIN(sillHeight),
                                                WIN(jambOffsetInside), WIN(headerOffsetInside)};

const StyleDialogKind kWindowKind{kStyleWindow, PATH_WINDOWTYPES, kMsgWindowStyleExt, "Windows", -1483, -1484, -1485,
                                  -1486, -1487, 5204, -1449, -1450, -1774, 5208, -1403, -1488, 36};

QString Caption(int32_t n) {
  const std::string t = msg_get(n);
  return Cp1252ToQString(t.substr(0, t.find('|')));
}

std::string WithoutExtension(const std::string& path) {
  const std::string file = StyleFileName(path);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? path : path.substr(0, path.size() - (file.size() - dot));
}

}  // namespace

std::string WindowStyleExt() { return msg_get(kMsgWindowStyleExt); }

TFSmartWindowStyle::TFSmartWindowStyle(QWidget* parent)
    : TOpeningStyleDialog(kWindowKind, kWindowOpeningFields, parent) {
  AskSymbol = [this](int32_t titleMsg, std::string& path) {
    const std::string folder = GetPathFolder(PATH_SMARTWINDOWSYMBOLPATH, true);
    const QString chosen = PreviewOpenFileName(this, Caption(titleMsg), Cp1252ToQString(platform::ToNativePath(folder)),
                                               NameFilters(msg_get(kMsgSymbolFilter)));
    if (chosen.isEmpty()) return false;
    path = platform::FromNativePath(QStringToCp1252(chosen));
    SetPathFolder(path, PATH_SMARTWINDOWSYMBOLPATH, false);
    return true;
  };
  BuildPages();
  Panel1->OnPaint = [this](QPainter& p, const QRect& r) { PaintPreview(p, r); };
}

TWindowStyleObj& TFSmartWindowStyle::Edit() const { return static_cast<TWindowStyleObj&>(*FEditStyle); }
WindowStyleRecord& TFSmartWindowStyle::Rec() const { return Edit().Rec(); }

std::unique_ptr<TStyleStringListObject> TFSmartWindowStyle::NewStyle(bool loadDefault) const {
  return NewStyleObject(kStyleWindow, ActiveAddrSpace(), loadDefault);
}

uint8_t* TFSmartWindowStyle::RecordBytes(TStyleStringListObject& style) const {
  return reinterpret_cast<uint8_t*>(&static_cast<TWindowStyleObj&>(style).Rec());
}

size_t TFSmartWindowStyle::RecordSize() const { return sizeof(WindowStyleRecord); }

void TFSmartWindowStyle::BuildPages() {
  auto grid = [](QWidget* w) { return static_cast<QGridLayout*>(w->layout()); };
  // General
  QWidget* page = AddPage(-1404);
  CBWindType = new QComboBox(page);
  for (int32_t m = -1406; m >= -1411; --m) CBWindType->addItem(Caption(m));
  grid(page)->addWidget(new QLabel(Caption(-1405), page), 0, 0);
  grid(page)->addWidget(CBWindType, 0, 1);
  EWindowHeight = AddDistance(page, 0, WIN(windowHeight), -1416);
  unitHeightEdit_ = EWindowHeight;
  QGroupBox* fixed = AddGroup(page, 0, -1413);
  ChkFixedWidth = AddCheck(fixed, 2, WIN(doFixedWidth), 0);
  EFixedWidth = AddDistance(fixed, 2, WIN(fixedWidth), 0);
  QGroupBox* heights = AddGroup(page, 0, -1362);
  EHeadHeight = AddDistance(heights, 0, WIN(headHeight), -1414);
  ESillHeight = AddDistance(heights, 0, WIN(sillHeight), -1415);
  EQty = AddInteger(page, 0, WIN(quantity), -1711);
  connect(CBWindType, &QComboBox::activated, this, [this] { CBWindTypeChange(); });

  // Casing
  page = AddPage(-1417);
  AddCheck(page, 2, WIN(doCasingAtHead), -1418);
  AddDistance(page, 2, WIN(casingHeadWidth), -1419);
  AddDistance(page, 2, WIN(casingHeadThickness), -1420);
  AddDistance(page, 2, WIN(casingHeadExtension), -1421);
  AddCheck(page, 4, WIN(doCasingAtJamb), -1422);
  AddDistance(page, 4, WIN(casingJambWidth), -1423);
  AddDistance(page, 4, WIN(casingJambThickness), -1424);
  AddCheck(page, 8, WIN(doCasingAtSill), -1425);
  AddDistance(page, 8, WIN(casingSillWidth), -1426);
  AddDistance(page, 8, WIN(casingSillThickness), -1427);
  AddDistance(page, 8, WIN(casingSillExtension), -1428);

  // Trim
  page = AddPage(-1429);
  AddCheck(page, 2, WIN(doTrimAtHead), -1430);
  AddDistance(page, 2, WIN(trimHeadWidth), -1431);
  AddDistance(page, 2, WIN(trimHeadThickness), -1432);
  AddDistance(page, 2, WIN(trimHeadExtension), -1433);
  AddCheck(page, 4, WIN(doTrimAtJamb), -1434);
  AddDistance(page, 4, WIN(trimJambWidth), -1435);
  AddDistance(page, 4, WIN(trimJambThickness), -1436);
  AddCheck(page, 8, WIN(doTrimAtSill), -1437);
  AddDistance(page, 8, WIN(trimSillWidth), -1438);
  AddDistance(page, 8, WIN(trimSillThickness), -1439);
  AddDistance(page, 8, WIN(trimSillExtension), -1440);

  // Header
  page = AddPage(-1441);
  ChkDoHeader = AddCheck(page, 2, WIN(doHeader), -1442);
  EHeaderThickness = AddDistance(page, 2, WIN(headerThickness), -1443);
  ChkHeaderFlush = AddCheck(page, 6, WIN(headerFlush), -1707);
  ChkHeaderCentered = AddCheck(page, 6, WIN(headerCentered), -1706);
  EHeaderDepth = AddDistance(page, 6, WIN(headerDepth), -1704, &LblHeaderDepth);
  EHeaderOffset = AddDistance(page, 6, WIN(headerOffset), -1705, &LblHeaderOffset);
  HeaderOffsetRadioGroup = AddRadioGroup(page, -1740, {-1741, -1742});

  // Jambs
  page = AddPage(-1446);
  ChkDoJamb = AddCheck(page, 2, WIN(doJamb), -1447);
  EJambThickness = AddDistance(page, 2, WIN(jambThickness), -1448);
  ChkJambIn = AddCheck(page, 2, WIN(doJambIn), -1708);
  ChkJambFlush = AddCheck(page, 6, WIN(jambFlush), -1703);
  ChkJambCentered = AddCheck(page, 6, WIN(jambCentered), -1702);
  EJambDepth = AddDistance(page, 6, WIN(jambDepth), -1700, &LblJambDepth);
  EJambOffset = AddDistance(page, 6, WIN(jambOffset), -1701, &LblJambOffset);
  JambOffsetRadioGroup = AddRadioGroup(page, -1737, {-1738, -1739});

  // Sill
  page = AddPage(-1451);
  ChkDoSill = AddCheck(page, 2, WIN(doSill), -1452);
  ESillThickness = AddDistance(page, 2, WIN(sillThickness), -1453);
  QGroupBox* ext = AddGroup(page, 2, -1454);
  AddDistance(ext, 2, WIN(sillExtensionIn), -1455);
  AddDistance(ext, 2, WIN(sillExtensionOut), -1456);
  AddDistance(ext, 2, WIN(sillExtensionSide), -1457);

  // Sash
  page = AddPage(-1458);
  ChkDoSash = AddCheck(page, 2, WIN(doSash), -1459);
  ESashWidth = AddDistance(page, 2, WIN(sashWidth), -1460);
  ESashThickness = AddDistance(page, 2, WIN(sashThickness), -1461);
  ChkSashCentered = AddCheck(page, 6, WIN(doSashCentered), -1462);
  ESashOffset = AddDistance(page, 6, WIN(sashOffset), -1463, &Label46);
  EPercentOpen3D = AddInteger(page, 0, WIN(percentOpen3D), -1682);
  ChkOpensIn = AddCheck(page, 8, WIN(opensIn), -1709);
  ChkUser_Defined_Window = AddCheck(page, 10, WIN(sashUserDefined), -1744);
  AddSymbolRow(page, 10, SymbolBrowse, LblWindowName);
  ChkReverseOpening = AddCheck(page, 12, WIN(reverseOpening), -1765);

  // Muntins
  page = AddPage(-1464);
  ChkDoMuntins = AddCheck(page, 2, WIN(doMuntins), -1465);
  AddDistance(page, 2, WIN(muntinsWidth), -1466);
  AddDistance(page, 2, WIN(muntinsThickness), -1467);
  ChkMuntinsCentered = AddCheck(page, 6, WIN(doMuntinsCentered), -1468);
  AddDistance(page, 6, WIN(muntinsOffset), -1469);
  RGEdge = AddRadioGroup(page, -1470, {-1471, -1472, -1473});
  SetTag(RGEdge, 2);
  AddCheck(page, 10, WIN(doMuntinsSlabs), -1474);
  for (QRadioButton* b : RGEdge->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::clicked, this, [this] { RGEdgeClick(); });

  // Glass
  page = AddPage(-1475);
  ChkDoGlass = AddCheck(page, 2, WIN(doGlass), -1476);
  AddDistance(page, 2, WIN(glassThickness), -1477);
  ChkGlassCentered = AddCheck(page, 6, WIN(doGlassCentered), -1478);
  AddDistance(page, 6, WIN(glassOffset), -1479);
  {
    const int row = grid(page)->rowCount();
    Label52 = new QLabel(Caption(-1712), page);
    Label53 = new QLabel(Caption(-1713), page);
    grid(page)->addWidget(Label52, row, 1);
    grid(page)->addWidget(Label53, row, 2);
    EPaneHorz = new TKVEditInteger(page);
    EPaneVert = new TKVEditInteger(page);
    EPaneHorzLower = new TKVEditInteger(page);
    EPaneVertLower = new TKVEditInteger(page);
    grid(page)->addWidget(new QLabel(Caption(-1481), page), row + 1, 0);
    grid(page)->addWidget(EPaneHorz, row + 1, 1);
    grid(page)->addWidget(EPaneHorzLower, row + 1, 2);
    grid(page)->addWidget(new QLabel(Caption(-1482), page), row + 2, 0);
    grid(page)->addWidget(EPaneVert, row + 2, 1);
    grid(page)->addWidget(EPaneVertLower, row + 2, 2);
  }

  // Plan
  page = AddPage(-1764);
  ChkDoSill2d = AddCheck(page, 2, WIN(doSill2d), -1761);
  ChkDoSash2d = AddCheck(page, 2, WIN(doSash2d), -1762);
  ChkDoGlass2d = AddCheck(page, 2, WIN(doGlass2d), -1763);
  ChkUser_Defined_Window2d = AddCheck(page, 12, WIN(sashUserDefined2D), -1745);
  AddSymbolRow(page, 12, SymbolBrowse2d, LblWindowName2d);
  EPercentOpen2D = AddInteger(page, 2, WIN(percentOpen2D), -1681, &Label38);
  for (auto* e : {EPercentOpen2D, EPercentOpen3D}) {
    e->SetDoRange(true);
    e->SetMinRange(0);
    e->SetMaxRange(100);
  }
  ConnectOffsetSides();
  setMinimumSize(760, 560);
}

// ---- binding -----------------------------------------------------------------------------------

void TFSmartWindowStyle::ShowLowerPanes(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{Label52, Label53, EPaneHorzLower, EPaneVertLower}) w->setVisible(on);
}

void TFSmartWindowStyle::AfterShowSettings() {
  BySill = SillReference(kStyleWindow);
  const int32_t type = Rec().windowType;
  ShowLowerPanes(type == 4);
  ChkReverseOpening->setEnabled(type == 5);
}

void TFSmartWindowStyle::BindPages(bool drawingStyle) {
  {
    const QSignalBlocker quiet(CBWindType);
    const int32_t type = Rec().windowType;
    CBWindType->setCurrentIndex(std::clamp(type, 0, 5));
  }
  BindAll();
  SetWindowSymbol3D(Rec().sashSymbol3D.str());
  SetWindowSymbol2D(Rec().sashSymbol2D.str());
  const int32_t edge = Rec().muntinsEdge;
  SetRadioIndex(RGEdge, edge);
  const std::pair<TKVEditInteger*, size_t> panes[] = {{EPaneHorz, WIN(paneHorz)},
                                                      {EPaneVert, WIN(paneVert)},
                                                      {EPaneHorzLower, WIN(paneHorzLower)},
                                                      {EPaneVertLower, WIN(paneVertLower)}};
  for (const auto& [edit, offset] : panes) Bind(edit, offset);
  SetContainerEnabled(PageControl1, drawingStyle);
  ShowOffsetSides();
}

int32_t TFSmartWindowStyle::PageBlock(int32_t page) const {
  switch (page) {
    case 1: return WIN(casing);
    case 2: return WIN(trim);
    case 3: return WIN(header);
    case 4: return WIN(jamb);
    case 5: return WIN(sill);
    case 6: return WIN(sash);
    case 7: return WIN(muntins);
    case 8: return WIN(glass);
    default: return -1;
  }
}

// ---- the window's rules ------------------------------------------------------------------------

void TFSmartWindowStyle::CBWindTypeChange() {
  const int32_t type = CBWindType->currentIndex();
  Rec().windowType = type;
  ChkReverseOpening->setEnabled(type == 5);
  ChkOpensIn->setEnabled(type >= 1 && type <= 4 && Rec().doSash);
  ShowLowerPanes(type == 4);
  RefreshState();
}

void TFSmartWindowStyle::RGEdgeClick() {
  Rec().muntinsEdge = RadioIndex(RGEdge);
  RefreshState();
}

void TFSmartWindowStyle::DialogValueChanged(QObject* sender) { OpeningValueChanged(sender); }

void TFSmartWindowStyle::DialogCheckChanged(QObject* sender) {
  WindowStyleRecord& r = Rec();
  std::string path;
  const bool asked = FBound;
  if (asked && sender == ChkUser_Defined_Window && ChkUser_Defined_Window->isChecked() && r.sashSymbol3D.len == 0 &&
      AskSymbol && AskSymbol(kMsgSymbolTitle, path))
    SetWindowSymbol3D(path);
  if (asked && sender == ChkUser_Defined_Window2d && ChkUser_Defined_Window2d->isChecked() &&
      r.sashSymbol2D.len == 0 && AskSymbol && AskSymbol(kMsgSymbolTitle, path))
    SetWindowSymbol2D(path);

  const bool drawing = IsDrawingStyleSelected();
  auto on = [drawing](QWidget* w, bool state) { w->setEnabled(drawing && state); };
  const bool symbol3D = r.sashUserDefined != 0;
  const bool sash = r.doSash != 0;
  const int32_t type = r.windowType;
  on(EWindowHeight, !symbol3D);
  on(ESashThickness, ChkDoSash->isChecked() && !symbol3D);
  on(ESashWidth, ChkDoSash->isChecked() && !symbol3D);
  on(ChkFixedWidth, !symbol3D);
  on(EFixedWidth, ChkFixedWidth->isChecked() && ChkFixedWidth->isEnabled());
  EnableHeaderAndJamb();
  on(ChkOpensIn, type >= 1 && type <= 4 && sash);
  on(ChkUser_Defined_Window, sash);
  on(SymbolBrowse, ChkUser_Defined_Window->isChecked());
  on(LblWindowName, ChkUser_Defined_Window->isChecked());
  on(SymbolBrowse2d, ChkUser_Defined_Window2d->isChecked());
  on(LblWindowName2d, ChkUser_Defined_Window2d->isChecked());
  on(ESashOffset, !ChkSashCentered->isChecked());
  on(Label46, !ChkSashCentered->isChecked());
  const bool panes = ChkDoMuntins->isChecked() && ChkDoGlass->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{EPaneHorz, EPaneVert, EPaneHorzLower, EPaneVertLower})
    on(w, panes);
  for (QWidget* w : std::initializer_list<QWidget*>{ChkDoSill2d, ChkDoSash2d, ChkDoGlass2d, Label38, EPercentOpen2D})
    on(w, true);
  on(ChkReverseOpening, type == 5 && sash);
}

void TFSmartWindowStyle::DialogRefreshState() {
  WindowStyleRecord& r = Rec();
  const int32_t type = r.windowType;
  ShowLowerPanes(type == 4);
  // A window has at least one pane each way.
  const std::pair<TKVEditInteger*, size_t> panes[] = {{EPaneHorz, WIN(paneHorz)},
                                                      {EPaneVert, WIN(paneVert)},
                                                      {EPaneHorzLower, WIN(paneHorzLower)},
                                                      {EPaneVertLower, WIN(paneVertLower)}};
  uint8_t* bytes = EditBytes();
  for (const auto& [edit, offset] : panes)
    if (ReadField<int32_t>(bytes, offset) <= 0) {
      WriteField<int32_t>(bytes, offset, 1);
      edit->SetValue(1);
    }
}

bool TFSmartWindowStyle::Inverts(const QObject* box) const {
  return box == ChkSashCentered || box == ChkMuntinsCentered || box == ChkGlassCentered || box == ChkJambFlush ||
         box == ChkHeaderFlush;
}

bool TFSmartWindowStyle::AlwaysEnables(const QObject* box) const {
  return box == ChkJambCentered || box == ChkHeaderCentered || box == ChkJambIn;
}

bool TFSmartWindowStyle::WalksNoGroup(const QObject* box) const { return box == ChkJambIn; }

std::vector<TStyleDialog::SymbolUse> TFSmartWindowStyle::SymbolsUsed() {
  return {{WIN(sashSymbol3D), WIN(sashUserDefined), ChkUser_Defined_Window},
          {WIN(sashSymbol2D), WIN(sashUserDefined2D), ChkUser_Defined_Window2d}};
}

bool TFSmartWindowStyle::FixedWidth(double& width) const {
  width = Rec().fixedWidth;
  return Rec().doFixedWidth != 0;
}

// ---- symbols -----------------------------------------------------------------------------------

void TFSmartWindowStyle::SetWindowSymbol3D(const std::string& path) {
  WindowStyleRecord& r = Rec();
  r.sashSymbol3D.set(WithoutExtension(path));
  if (r.sashUserDefined) {
    r.doFixedWidth = 1;
    const QSignalBlocker quiet(ChkFixedWidth);
    ChkFixedWidth->setChecked(true);
    EFixedWidth->SetValue(r.fixedWidth);
    EWindowHeight->SetValue(r.windowHeight);
    ESashThickness->SetValue(r.sashThickness);
    HeightsBySill();
    ShowHeights();
  }
  LblWindowName->setText(Cp1252ToQString(StyleFileName(r.sashSymbol3D.str())));
  LblWindowName->setToolTip(LblWindowName->text());
  RefreshState();
}

void TFSmartWindowStyle::SetWindowSymbol2D(const std::string& path) {
  WindowStyleRecord& r = Rec();
  r.sashSymbol2D.set(WithoutExtension(path));
  if (r.sashUserDefined2D) {
    r.doFixedWidth = 1;
    const QSignalBlocker quiet(ChkFixedWidth);
    ChkFixedWidth->setChecked(true);
    EFixedWidth->SetValue(r.fixedWidth);
    ChkFixedWidth->setEnabled(false);
    HeightsBySill();
    ShowHeights();
  }
  LblWindowName2d->setText(Cp1252ToQString(StyleFileName(r.sashSymbol2D.str())));
  LblWindowName2d->setToolTip(LblWindowName2d->text());
  RefreshState();
}

void TFSmartWindowStyle::BtnBrowseSymbolClick(QPushButton* sender) {
  std::string path;
  if (!AskSymbol || !AskSymbol(kMsgSymbolTitle, path)) return;
  if (sender == SymbolBrowse2d)
    SetWindowSymbol2D(path);
  else
    SetWindowSymbol3D(path);
}

// ---- preview -----------------------------------------------------------------------------------

// The window in elevation: its frame and the panes of its glass.
void TFSmartWindowStyle::PaintPreview(QPainter& p, const QRect& area) const {
  if (!FEditStyle) return;
  const WindowStyleRecord& r = Rec();
  const double width = r.fixedWidth > kSmallest ? r.fixedWidth : 1.0;
  const double height = r.windowHeight > kSmallest ? r.windowHeight : 1.0;
  const double scale = 0.8 * std::min(area.width() / width, area.height() / height);
  const QRectF outer(area.center().x() - scale * width / 2, area.center().y() - scale * height / 2, scale * width,
                     scale * height);
  p.setPen(QPen(Qt::black, 0));
  p.drawRect(outer);
  const double inset = r.doSash ? std::max(2.0, scale * std::max(0.0, r.sashWidth)) : 2.0;
  const QRectF glass = outer.adjusted(inset, inset, -inset, -inset);
  if (!glass.isValid()) return;
  p.drawRect(glass);
  if (!(r.doMuntins && r.doGlass)) return;
  const int32_t across = std::clamp<int32_t>(r.paneHorz + 0, 1, 50);
  const int32_t down = std::clamp<int32_t>(r.paneVert + 0, 1, 50);
  for (int32_t i = 1; i < across; ++i) {
    const double x = glass.left() + glass.width() * i / across;
    p.drawLine(QPointF(x, glass.top()), QPointF(x, glass.bottom()));
  }
  for (int32_t i = 1; i < down; ++i) {
    const double y = glass.top() + glass.height() * i / down;
    p.drawLine(QPointF(glass.left(), y), QPointF(glass.right(), y));
  }
}

void ShowWindowStyleDialog() {
  TFSmartWindowStyle dialog;
  RunStyleDialog([&] { dialog.exec(); }, SpaceStyleLists(ActiveAddrSpace())->Windows(), WindowStyleExt());
  TypesToolbarRefresh(36);
}

}  // namespace krvn
