#include "controls/colour_palette_dialog.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/export_registry.h"
#include "controls/colour_picker.h"
#include "controls/small_controls.h"
#include "platform/paths.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "style_tables/colours/palette_files.h"
#include "fonts/font_name_lists.h"

namespace krvn {

namespace {

constexpr int32_t kMsgSave = 2752;
constexpr int32_t kMsgOk = 2753;
constexpr int32_t kMsgCancel = 2754;
constexpr int32_t kMsgAdjustPalette = 3078;
constexpr int32_t kMsgAdjustFree = 3859;
constexpr int32_t kMsgCaption = 3663;
constexpr int32_t kMsgSaveTitle = 2027;
constexpr int32_t kMsgSaveFilter = 3460;

QString Text(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
QColor ToQColor(uint32_t c) { return platform::ToQColor(c); }
uint32_t EntryRgb(int32_t n) {
  const TPaletteEntry& e = Palette[size_t(n)];
  return uint32_t(e.red) | (uint32_t(e.green) << 8) | (uint32_t(e.blue) << 16);
}
bool StoreInDrawing() { return Read_Ini_Bool("PaletteFile", "Store In Drawing", true); }

void AdjustToBackground() {
  PaletteAdjustToCanvas();
}

bool DefaultSavePath(std::string& path) {
  const QString chosen = QFileDialog::getSaveFileName(
      QApplication::activeWindow(), Text(kMsgSaveTitle), platform::Cp1252ToQString(platform::ToNativePath(path)),
      Text(kMsgSaveFilter));
  if (chosen.isEmpty()) return false;
  path = platform::FromNativePath(platform::QStringToCp1252(chosen));
  return true;
}

}  // namespace

void ColourCell(int32_t n, int32_t& column, int32_t& row) {
  if (n < 1 || n > 255) {
    column = row = -1;
    return;
  }
  column = (n - 1) % kGridColumns;
  row = (n - 1) / kGridColumns;
}

int32_t CellColour(int32_t column, int32_t row) {
  if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) return 0;
  return row * kGridColumns + column + 1;
}

void PaintColourGrid(QPainter& p, const QPalette& palette, int s, int32_t current,
                     const std::function<QColor(int32_t)>& colourOf) {
  for (int32_t n = 1; n <= 255; ++n) {
    int32_t c = 0, r = 0;
    ColourCell(n, c, r);
    const QRect cell(c * s, r * s, s, s);
    const QColor fill = colourOf(n);
    p.fillRect(cell, fill);
    // The sunken inner edge.
    p.setPen(palette.color(QPalette::Dark));
    p.drawLine(cell.topLeft(), cell.topRight());
    p.drawLine(cell.topLeft(), cell.bottomLeft());
    p.setPen(palette.color(QPalette::Light));
    p.drawLine(cell.bottomLeft(), cell.bottomRight());
    p.drawLine(cell.topRight(), cell.bottomRight());
    if (n == current) {
      p.setPen(palette.color(QPalette::WindowText));
      p.setBrush(fill);
      p.drawEllipse(cell.adjusted(4, 4, -4, -4));
      p.setBrush(Qt::NoBrush);
    }
  }
}

// ---- the grid -------------------------------------------------------------------------------------

class KVColorGrid : public QWidget {
 public:
  explicit KVColorGrid(TfColorDlg* owner) : QWidget(owner), owner_(owner) {
    setMouseTracking(true);
    setMinimumSize(kGridColumns * 16, kGridRows * 16);
  }
  int32_t current = 0;

  int CellSize() const { return std::max(12, width() / kGridColumns); }
  int32_t At(const QPoint& p) const {
    const int s = CellSize();
    return CellColour(p.x() / s, p.y() / s);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    PaintColourGrid(p, palette(), CellSize(), current,
                    [](int32_t n) { return ToQColor(PushDisplayRGB(ClrDisplayRGB(n))); });
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    if (const int32_t n = At(e->position().toPoint())) owner_->KVColorGridSelectCell(n);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && At(e->position().toPoint()) != 0) owner_->KVColorGridDblClick();
  }
  void mouseMoveEvent(QMouseEvent* e) override { owner_->KVColorGridMouseMove(At(e->position().toPoint())); }

 private:
  TfColorDlg* owner_;
};

// ---- the dialog ------------------------------------------------------------------------------------

TfColorDlg::TfColorDlg(QWidget* parent) : TConfirmCancelDialog(parent) {
  setModal(true);
  Grid = new KVColorGrid(this);
  EClrName = new QLineEdit(this);
  EClrName->setMaxLength(80);
  BtnAdjust = new QPushButton(this);
  PClr = new QLabel(this);
  PClr->setAutoFillBackground(true);
  PClr->setMinimumSize(40, 20);
  RVal = new QLabel(this);
  GVal = new QLabel(this);
  BVal = new QLabel(this);
  ComboLoad = new QComboBox(this);
  BtnSave = new QPushButton(Text(kMsgSave), this);
  BtnOk = new QPushButton(Text(kMsgOk), this);
  BtnCancel = new QPushButton(Text(kMsgCancel), this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(EClrName, 1);
  nameRow->addWidget(BtnAdjust);
  layout->addLayout(nameRow);
  auto* swatchRow = new QHBoxLayout;
  swatchRow->addWidget(PClr);
  swatchRow->addWidget(new QLabel("R:", this));
  swatchRow->addWidget(RVal);
  swatchRow->addWidget(new QLabel("G:", this));
  swatchRow->addWidget(GVal);
  swatchRow->addWidget(new QLabel("B:", this));
  swatchRow->addWidget(BVal);
  layout->addLayout(swatchRow);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(ComboLoad, 1);
  listRow->addWidget(BtnSave);
  layout->addLayout(listRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  buttons->addStretch();
  layout->addLayout(buttons);

  PickColour = [](uint32_t& c) { return PickColorHSV(c); };
  SavePath = &DefaultSavePath;
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(BtnAdjust, &QPushButton::clicked, this, [this] { BtnAdjustClick(); });
  connect(EClrName, &QLineEdit::editingFinished, this, [this] { EClrNameExit(); });
  connect(ComboLoad, &QComboBox::activated, this, [this](int) { ComboLoadChange(); });
}

TfColorDlg::~TfColorDlg() = default;

void TfColorDlg::ShowSwatch(uint32_t colour, const std::string& name) {
  swatch_ = colour & 0xFFFFFF;
  QPalette pal = PClr->palette();
  pal.setColor(QPalette::Window, ToQColor(swatch_));
  PClr->setPalette(pal);
  RVal->setText(QString::number(swatch_ & 0xFF));
  GVal->setText(QString::number((swatch_ >> 8) & 0xFF));
  BVal->setText(QString::number((swatch_ >> 16) & 0xFF));
  EClrName->setText(platform::Cp1252ToQString(name));
  setToolTip(platform::Cp1252ToQString(name));
}

void TfColorDlg::KVColorGridSelectCell(int32_t n) {
  if (n < 1 || n > 255) return;
  selected_ = n;
  Grid->current = n;
  std::string name;
  GetPaletteColorName(name, n);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The swatch shows what the cell shows.
  ShowSwatch(PushDisplayRGB(ClrDisplayRGB(n)), name);
  uint8_t r = 0, g = 0, b = 0;
  KRVNPenToRGB(n, r, g, b);
  RVal->setText(QString::number(r));
  GVal->setText(QString::number(g));
  BVal->setText(QString::number(b));
  Grid->update();
}

void TfColorDlg::KVColorGridDblClick() { BtnOkClick(); }

void TfColorDlg::KVColorGridMouseMove(int32_t n) {
  if (n >= 1 && n <= 255) setToolTip(platform::Cp1252ToQString(PaletteColorNameStr(n)));
}

void TfColorDlg::BtnOkClick() {
  if (ComboLoad->isEnabled() && paletteName_ != CurrentPaletteName()) {
    SetCurrentPaletteName(paletteName_);
    Write_Ini_String("PaletteFile", "RGBFile", AnsiUpperCase(paletteName_));
    PaletteNameStore(paletteName_);
  }
  ok_ = true;
  accept();
}

void TfColorDlg::BtnCancelClick() {
  ok_ = false;
  reject();
}

void TfColorDlg::BtnSaveClick() {
  std::string path = GetPathFolder(PATH_PALETTES, false) + paletteName_;
  if (!SavePath || !SavePath(path)) return;
  std::string name = path.substr(path.find_last_of("\\/") + 1);
  if (name.find('.') == std::string::npos) {
    name += msg_get(kMsgPaletteExt);
    path += msg_get(kMsgPaletteExt);
  }
  // Into the folder the user chose, through a temporary file renamed over
  // an old one, so a failed write keeps the old palette file.
  if (platform::WriteWholeFile(path, PaletteFileText(Palette)) != 0) return;
  paletteName_ = name;
}

void TfColorDlg::BtnAdjustClick() {
  uint32_t colour = selected_ >= 1 ? EntryRgb(selected_) : swatch_;
  const uint32_t before = colour;
  if (!PickColour || !PickColour(colour)) return;
  colour &= 0xFFFFFF;
  if (colour != before) modified_ = true;
  if (rgbMode_) {
    selected_ = -1;
    Grid->current = 0;
    ShowSwatch(colour, "");
    Grid->update();
    return;
  }
  if (selected_ >= 1) {
    PaletteSetRGB(selected_, colour);
    KVColorGridSelectCell(selected_);
  }
}

void TfColorDlg::EClrNameExit() {
  if (mode_ != kEditPalette || selected_ < 1) return;
  const std::string name = platform::QStringToCp1252(EClrName->text());
  if (name == PaletteColorNameStr(selected_)) return;
  PaletteSetName(selected_, name);
  modified_ = true;
}

void TfColorDlg::ComboLoadChange() {
  const int i = ComboLoad->currentIndex();
  if (i > 0) {
    paletteName_ = platform::QStringToCp1252(ComboLoad->currentText()) + msg_get(kMsgPaletteExt);
    setWindowTitle(Text(kMsgCaption) + platform::Cp1252ToQString(capwords(paletteName_)));
    PaletteLoad(paletteName_, false, false, false, false);
  } else {
    paletteName_ = CurrentPaletteName();
    setWindowTitle(Text(kMsgCaption) + "Drawing Palette");
    PaletteLoad(paletteName_, false, StoreInDrawing(), false, false);
  }
  if (selected_ >= 1) KVColorGridSelectCell(selected_);
  Grid->update();
}

void TfColorDlg::FillPaletteList() {
  ComboLoad->clear();
  std::vector<std::string> names;
  const std::string ext = AnsiUpperCase(msg_get(kMsgPaletteExt));
  std::error_code ec;
  const std::string folder = platform::ToNativePath(GetPathFolder(PATH_PALETTES, false));
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string file = platform::FromNativePath(entry.path().filename().string());
    if (ext.empty() || file.size() <= ext.size()) continue;
    if (AnsiUpperCase(file.substr(file.size() - ext.size())) != ext) continue;
    names.push_back(file.substr(0, file.size() - ext.size()));
  }
  std::sort(names.begin(), names.end());
  ComboLoad->addItem(QString());
  for (const std::string& n : names) ComboLoad->addItem(platform::Cp1252ToQString(n));
}

bool TfColorDlg::PickPaletteColor(int32_t mode, int32_t& value) {
  mode = std::clamp(mode, 0, 3);
  mode_ = mode;
  const PaletteTable saved = Palette;
  paletteName_ = CurrentPaletteName();
  PaletteLoad(paletteName_, false, StoreInDrawing(), false, false);
  ok_ = false;
  FillPaletteList();
  rgbMode_ = mode == kPickFreeColour || mode == kPickPaletteOrTrue;
  BtnAdjust->setText(Text(rgbMode_ ? kMsgAdjustFree : kMsgAdjustPalette));
  BtnAdjust->setEnabled(rgbMode_ || mode == kEditPalette);
  const bool editing = mode == kEditPalette;
  EClrName->setEnabled(editing);
  ComboLoad->setEnabled(editing);
  BtnSave->setEnabled(editing);
  const int32_t current = StateRec.props.color;
  selected_ = -1;
  Grid->current = 0;
  if (mode == kPickFreeColour) {
    ShowSwatch(static_cast<uint32_t>(value), "");
  } else if (mode == kPickPaletteOrTrue && value >= kTrueColorBase) {
    ShowSwatch(KRVNRGBtoRGB(value), "");
  } else {
    const int32_t n = value >= 1 && value <= 255 ? value : current;
    if (n >= 1 && n <= 255) KVColorGridSelectCell(n);
    else ShowSwatch(0, "");
  }
  ComboLoad->setCurrentIndex(0);
  modified_ = false;
  exec();
  if (ok_) {
    switch (mode) {
      case kPickFreeColour:
        value = static_cast<int32_t>(swatch_);
        Palette = saved;
        break;
      case kPickPaletteColour:
        Palette = saved;
        if (selected_ >= 1) value = selected_;
        break;
      case kPickPaletteOrTrue:
        value = selected_ >= 1 ? selected_ : RGBtoKRVNRGB(swatch_);
        Palette = saved;
        break;
      default:
        // The edited table stays in effect; the file changes only through
        // Save.
        if (StoreInDrawing()) PaletteStoreInDrawing();
        if (modified_) AdjustToBackground();
        if (selected_ >= 1) value = selected_;
        break;
    }
  } else {
    Palette = saved;
  }
  return ok_;
}

// Enter in the name edit takes the name before it confirms the dialog.
bool TfColorDlg::OwnEvent(QWidget* /*target*/, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && EClrName->hasFocus()) EClrNameExit();
  }
  return false;
}

TfColorDlg& ColorDialog() {
  // Made once and kept for the program's life, as every caller shares it.
  static TfColorDlg* dialog = new TfColorDlg(nullptr);
  return *dialog;
}

bool PickPaletteColor(int32_t mode, int32_t& value) { return ColorDialog().PickPaletteColor(mode, value); }

bool GetColorIndex(int32_t* index) {
  if (!index) return false;
  int32_t v = *index;
  if (!PickPaletteColor(kPickPaletteColour, v)) return false;
  *index = v;
  return true;
}

void RegisterColourDialogExports() {
  KRVN_REGISTER_EXPORT("GetColorIndex", &GetColorIndex, "bool GetColorIndex(int32_t* index)");
}

}  // namespace krvn
