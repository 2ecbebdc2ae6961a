#include "dialogs/colour_table_dialog.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "controls/colour_palette_dialog.h"
#include "controls/small_controls.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "style_tables/colours/palette_files.h"

namespace krvn {

namespace {

constexpr int32_t kMsgExistsTail = 96;
constexpr int32_t kMsgOverwrite = 1339;
constexpr int32_t kMsgSave = 2654;
constexpr int32_t kMsgClose = 2655;
constexpr int32_t kMsgDirection = 3698;
constexpr int32_t kMsgToAutocad = 3699;
constexpr int32_t kMsgToProgram = 3700;
constexpr int32_t kMsgCaption = 4056;
constexpr int32_t kMsgProgramColour = 5200;
constexpr int32_t kMsgAutocadColour = 5201;

QString Text(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

int Luminance(uint32_t c) {
  return static_cast<int>((299 * (c & 0xff) + 587 * ((c >> 8) & 0xff) + 114 * ((c >> 16) & 0xff)) / 1000);
}

// A text colour that reads on the swatch: the inverse, or a third of the
// way towards black or white when the inverse is about as bright.
uint32_t TextColourOn(uint32_t c) {
  uint32_t t = InvertRGB(c);
  if (std::abs(Luminance(t) - Luminance(c)) > 56) return t;
  const bool dark = Luminance(c) >= 128;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int v = static_cast<int>((c >> shift) & 0xff);
    const int to = dark ? 0 : 255;
    out |= static_cast<uint32_t>(v + (to - v) * 33 / 100) << shift;
  }
  return out;
}

}  // namespace

// One side's 255 colours, numbered as in the palette dialog.
class ColourMapGrid : public QWidget {
 public:
  ColourMapGrid(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(name);
    setMinimumSize(kGridColumns * 16, kGridRows * 16);
  }
  const ColourSide* side = nullptr;
  int32_t current = 1;
  std::function<void(int32_t)> onSelect;

  int CellSize() const { return std::max(8, std::min(width() / kGridColumns, height() / kGridRows)); }
  // The middle of cell n, for a click.
  QPoint CellCentre(int32_t n) const {
    int32_t c = 0, r = 0;
    ColourCell(n, c, r);
    const int s = CellSize();
    return QPoint(c * s + s / 2, r * s + s / 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!side) return;
    QPainter p(this);
    PaintColourGrid(p, palette(), CellSize(), current,
                    [this](int32_t n) { return platform::ToQColor((*side)[size_t(n)].colour); });
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const int s = CellSize();
    const int32_t n = CellColour(e->position().toPoint().x() / s, e->position().toPoint().y() / s);
    if (n >= 1 && n <= 255 && onSelect) onSelect(n);
  }

 private:
};

TfTbl::TfTbl(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("fTbl");
  AcadColorTableLoad(program_, autocad_);
  auto* top = new QVBoxLayout(this);
  auto* grids = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  KorvaneGrid = new ColourMapGrid(this, "KorvaneGrid");
  AutoCADGrid = new ColourMapGrid(this, "AutoCADGrid");
  auto panel = [this](QLabel*& swatch, QLabel*& name, QLabel*& rgb, const char* id) {
    swatch = new QLabel(this);
    swatch->setObjectName(id);
    swatch->setAutoFillBackground(true);
    swatch->setMinimumHeight(48);
    auto* l = new QVBoxLayout(swatch);
    name = new QLabel(swatch);
    rgb = new QLabel(swatch);
    QFont f = name->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    name->setFont(f);
    rgb->setFont(f);
    l->addWidget(name);
    l->addWidget(rgb);
  };
  panel(PClr1, Label1, Label2, "PClr1");
  panel(PClr2, Label3, Label4, "PClr2");
  left->addWidget(KorvaneGrid);
  left->addWidget(PClr1);
  right->addWidget(AutoCADGrid);
  right->addWidget(PClr2);
  grids->addLayout(left);
  grids->addLayout(right);
  top->addLayout(grids);

  auto* bottom = new QHBoxLayout;
  RGrp = new QGroupBox(Text(kMsgDirection), this);
  RGrp->setObjectName("RGrp");
  auto* rg = new QVBoxLayout(RGrp);
  RGrpToAutocad = new QRadioButton(Text(kMsgToAutocad), RGrp);
  RGrpToProgram = new QRadioButton(Text(kMsgToProgram), RGrp);
  rg->addWidget(RGrpToAutocad);
  rg->addWidget(RGrpToProgram);
  RGrpToAutocad->setChecked(true);
  bottom->addWidget(RGrp, 1);
  BtnSave = new QPushButton(Text(kMsgSave), this);
  BtnSave->setObjectName("BtnSave");
  BtnClose = new QPushButton(Text(kMsgClose), this);
  BtnClose->setObjectName("BtnClose");
  for (QPushButton* b : {BtnSave, BtnClose}) {
    b->setAutoDefault(false);
    bottom->addWidget(b);
  }
  top->addLayout(bottom);
  setWindowTitle(Text(kMsgCaption) + platform::Cp1252ToQString(CurrentPaletteName()));

  KorvaneGrid->onSelect = [this](int32_t n) { KorvaneGridSelectCell(n); };
  AutoCADGrid->onSelect = [this](int32_t n) { AutoCADGridSelectCell(n, true); };
  connect(RGrpToAutocad, &QRadioButton::clicked, this, [this] { RGrpClick(0); });
  connect(RGrpToProgram, &QRadioButton::clicked, this, [this] { RGrpClick(1); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(BtnClose, &QPushButton::clicked, this, [this] { reject(); });
  RGrpClick(0);
}

int32_t TfTbl::MappedFrom(int32_t n) const {
  const ColourSide& s = direction_ == 0 ? program_ : autocad_;
  return n >= 1 && n <= 255 ? s[size_t(n)].mapped : 0;
}

int32_t TfTbl::LeftCurrent() const { return KorvaneGrid->current; }
int32_t TfTbl::RightCurrent() const { return AutoCADGrid->current; }
QWidget* TfTbl::LeftGrid() const { return KorvaneGrid; }
QWidget* TfTbl::RightGrid() const { return AutoCADGrid; }

void TfTbl::ShowEntry(QLabel* swatch, QLabel* name, QLabel* rgb, const ColourMapEntry& e, int32_t n,
                      bool programSide) {
  QPalette pal = swatch->palette();
  pal.setColor(QPalette::Window, platform::ToQColor(e.colour));
  swatch->setPalette(pal);
  const std::string title = programSide ? msg_get(kMsgProgramColour) + PaletteColorNameStr(n)
                                        : msg_get(kMsgAutocadColour) + std::to_string(n);
  name->setText(platform::Cp1252ToQString(title));
  rgb->setText(QString("R: %1  G: %2  B: %3").arg(e.red).arg(e.green).arg(e.blue));
  const QString style = QString("color: %1").arg(platform::ToQColor(TextColourOn(e.colour)).name());
  name->setStyleSheet(style);
  rgb->setStyleSheet(style);
}

void TfTbl::KorvaneGridSelectCell(int32_t n) {
  if (n < 1 || n > 255) return;
  const int32_t b = std::clamp(Source()[size_t(n)].mapped, 1, 255);
  KorvaneGrid->current = n;
  AutoCADGridSelectCell(b, false);
  ShowEntry(PClr1, Label1, Label2, Source()[size_t(n)], n, direction_ == 0);
  KorvaneGrid->update();
}

void TfTbl::AutoCADGridSelectCell(int32_t n, bool fromUser) {
  if (n < 1 || n > 255) return;
  const int32_t a = KorvaneGrid->current;
  if (fromUser && a >= 1 && a <= 255) Source()[size_t(a)].mapped = n;
  AutoCADGrid->current = n;
  ShowEntry(PClr2, Label3, Label4, Target()[size_t(n)], n, direction_ != 0);
  AutoCADGrid->update();
}

void TfTbl::RGrpClick(int32_t direction) {
  direction_ = direction == 0 ? 0 : 1;
  {
    const QSignalBlocker b1(RGrpToAutocad), b2(RGrpToProgram);
    (direction_ == 0 ? RGrpToAutocad : RGrpToProgram)->setChecked(true);
  }
  KorvaneGrid->side = &Source();
  AutoCADGrid->side = &Target();
  KorvaneGridSelectCell(1);
  KorvaneGrid->update();
  AutoCADGrid->update();
}

void TfTbl::BtnSaveClick() {
  const std::string path = ColourTableFilePath();
  bool write = true;
  if (!path.empty() && platform::FileExists(path)) {
    std::string file = path;
    const size_t slash = file.find_last_of("\\/");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    write = platform::ShowMessageDialog(msg_get(kMsgTableExists) + file + msg_get(kMsgExistsTail) + "\n" +
                                            msg_get(kMsgOverwrite),
                                        platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
  }
  if (write) {
    const int error = ColourTableSave(program_, autocad_);
    if (error != 0) platform::ShowMessageDialog(IoErrorText(error, path), platform::kMtError, platform::kMbOK);
  }
  accept();
}

void ShowColourTableDialog() {
  TfTbl dialog(QApplication::activeWindow());
  dialog.exec();
}

}  // namespace krvn
