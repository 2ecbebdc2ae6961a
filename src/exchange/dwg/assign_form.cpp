#include "exchange/dwg/assign_form.h"

#include <algorithm>
#include <cctype>

#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "controls/file_name_input.h"
#include "exchange/dwg/assign_table.h"
#include "platform/qt_text.h"
#include "platform/paths.h"
#include "style_tables/colours/colour_table.h"
#include "style_tables/linetypes/line_type_table.h"
#include "styles/line_type_commands/style_preview.h"
#include "fonts/font_name_lists.h"
#include "database/font_properties.h"
#include "text/styles/font_sample.h"

namespace krvn::dxf {

namespace {

constexpr int kTrueTypeRole = Qt::UserRole + 1;
const char* const kAssignFontSample = "AaBbCc 123";

QString Q(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string S(const QString& s) { return platform::QStringToCp1252(s); }
QString M(int32_t n) { return Q(msg_get(n)); }

// The marker of TrueType fonts in the grid and the combo.
const QIcon& TrueTypeMarker() {
  static const QIcon icon = [] {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    QFont f = g.font();
    f.setBold(true);
    f.setPixelSize(11);
    g.setFont(f);
    g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("T"));
    return QIcon(p);
  }();
  return icon;
}

QTableWidgetItem* Cell(const std::string& text, bool trueType) {
  auto* item = new QTableWidgetItem(Q(text));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setData(kTrueTypeRole, trueType);
  if (trueType) item->setIcon(TrueTypeMarker());
  return item;
}

QTableWidget* Grid() {
  auto* g = new QTableWidget(0, 2);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->horizontalHeader()->setVisible(false);
  g->verticalHeader()->setVisible(false);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// The combo entry of the name and kind; -1 when it is not listed.
int FindEntry(const QComboBox* c, const QString& name, int trueType) {
  for (int i = 0; i < c->count(); ++i)
    if (c->itemText(i).compare(name, Qt::CaseInsensitive) == 0 &&
        (trueType < 0 || c->itemData(i, kTrueTypeRole).toBool() == (trueType == 1)))
      return i;
  return -1;
}

std::string ColourTableName() {
  std::string path = ColourTableFilePath();
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) name = "KRVNWIN.TBL";
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

TAssignForm::TAssignForm(std::vector<DxfLineType>& lineTypes, std::vector<DxfFontNode>& fonts, QWidget* parent)
    : QDialog(parent), lineTypes_(lineTypes), fonts_(fonts) {
  setObjectName(QStringLiteral("AssignForm"));
  setModal(true);
  auto* root = new QVBoxLayout(this);

  // Line types.
  auto* lineBox = new QGroupBox(M(kMsgAssignLineTypes));
  auto* lineLayout = new QGridLayout(lineBox);
  LineGrid = Grid();
  Krvnline = new QComboBox;
  Krvnline->setEditable(true);
  Krvnline->setInsertPolicy(QComboBox::NoInsert);
  LinePic = new QLabel;
  LinePic->setMinimumSize(160, 40);
  lineLayout->addWidget(LineGrid, 0, 0, 3, 1);
  lineLayout->addWidget(new QLabel(M(kMsgAssignBecomes)), 0, 1);
  lineLayout->addWidget(Krvnline, 1, 1);
  lineLayout->addWidget(LinePic, 2, 1);
  root->addWidget(lineBox);

  // Fonts.
  auto* fontBox = new QGroupBox(M(kMsgAssignFonts));
  auto* fontLayout = new QGridLayout(fontBox);
  FontGrid = Grid();
  KrvnFont = new QComboBox;
  KrvnFont->setEditable(true);
  KrvnFont->setInsertPolicy(QComboBox::NoInsert);
  FontPic = new QLabel;
  FontPic->setMinimumSize(160, 40);
  fontLayout->addWidget(FontGrid, 0, 0, 3, 1);
  fontLayout->addWidget(new QLabel(M(kMsgAssignBecomes)), 0, 1);
  fontLayout->addWidget(KrvnFont, 1, 1);
  fontLayout->addWidget(FontPic, 2, 1);
  root->addWidget(fontBox);

  // Units and options.
  auto* units = new QHBoxLayout;
  ComboBase = new QComboBox;
  for (int32_t i = 0; i < 5; ++i) ComboBase->addItem(M(kMsgAssignFirstUnit + i));
  EMult = new QLineEdit(QStringLiteral("1"));
  EMult->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EMult));
  units->addWidget(new QLabel(M(kMsgAssignBaseUnit)));
  units->addWidget(ComboBase);
  units->addWidget(new QLabel(M(kMsgAssignEnlargement)));
  units->addWidget(EMult);
  root->addLayout(units);
  ChkOrigin = new QCheckBox(M(kMsgAssignOrigin));
  ChkClrTbl = new QCheckBox(Q(msg_get(kMsgAssignColourTable) + " -> " + ColourTableName()));
  KnockOutBordersChk = new QCheckBox(M(kMsgAssignKnockOut));
  ChkIncPaperSpace = new QCheckBox(M(kMsgAssignPaperSpace));
  for (QCheckBox* c : {ChkOrigin, ChkClrTbl, KnockOutBordersChk, ChkIncPaperSpace}) root->addWidget(c);

  Status = new QLabel;
  root->addWidget(Status);
  auto* buttons = new QHBoxLayout;
  BtnSaveAs = new QPushButton(M(kMsgAssignSaveAs));
  BtnOk = new QPushButton(M(kMsgAssignOk));
  BtnCancel = new QPushButton(M(kMsgAssignCancel));
  BtnOk->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  BtnSaveAs->setAutoDefault(false);
  buttons->addWidget(BtnSaveAs);
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  root->addLayout(buttons);

  // The combos' lists.
  std::vector<std::string> lines;
  GetLoadedLines(&lines, true, true);
  for (int32_t n = 1; n <= 179; ++n) {
    const std::string name = BuiltinLineTypeName(n);
    if (name.empty()) continue;
    if (std::none_of(lines.begin(), lines.end(), [&](const std::string& l) { return Q(l).compare(Q(name), Qt::CaseInsensitive) == 0; }))
      lines.push_back(name);
  }
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return Q(a).compare(Q(b), Qt::CaseInsensitive) < 0;
  });
  for (const std::string& l : lines) Krvnline->addItem(Q(l));
  const TFontNameLists& lists = FontNameLists();
  std::vector<std::pair<std::string, bool>> fontItems;
  for (const std::string& f : lists.trueType) fontItems.push_back({f, true});
  for (const std::string& f : lists.shx) fontItems.push_back({f, false});
  for (const std::string& f : lists.chr) fontItems.push_back({f, false});
  std::stable_sort(fontItems.begin(), fontItems.end(), [](const auto& a, const auto& b) {
    return Q(a.first).compare(Q(b.first), Qt::CaseInsensitive) < 0;
  });
  for (const auto& [name, tt] : fontItems) {
    if (tt) KrvnFont->addItem(TrueTypeMarker(), Q(name));
    else KrvnFont->addItem(Q(name));
    KrvnFont->setItemData(KrvnFont->count() - 1, tt, kTrueTypeRole);
  }

  // The grids.
  Caption();
  Status->setText(M(kMsgAssignLineStatus));
  LineGrid->setRowCount(static_cast<int>(lineTypes_.size()));
  for (size_t i = 0; i < lineTypes_.size(); ++i) {
    LineGrid->setItem(static_cast<int>(i), 0, Cell(lineTypes_[i].name, false));
    LineGrid->setItem(static_cast<int>(i), 1, Cell(lineTypes_[i].programName, false));
  }
  LineGrid->resizeColumnToContents(0);
  Status->setText(M(kMsgAssignFontStatus));
  for (const DxfFontNode& f : fonts_) {
    bool listed = false;
    for (int r = 0; r < FontGrid->rowCount(); ++r)
      if (FontGrid->item(r, 0)->text() == Q(f.sourceName)) listed = true;
    if (listed) continue;
    const int r = FontGrid->rowCount();
    FontGrid->insertRow(r);
    FontGrid->setItem(r, 0, Cell(f.sourceName, f.sourceTrueType));
    FontGrid->setItem(r, 1, Cell(f.programFont, f.programTrueType));
  }

  connect(LineGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { ShowLineRow(row); });
  connect(FontGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { ShowFontRow(row); });
  connect(Krvnline, &QComboBox::activated, this, [this](int) { AcceptLineCombo(); });
  connect(KrvnFont, &QComboBox::activated, this, [this](int) { AcceptFontCombo(); });
  Krvnline->installEventFilter(this);
  KrvnFont->installEventFilter(this);
  ComboBase->installEventFilter(this);
  connect(ComboBase, &QComboBox::currentIndexChanged, this, [this](int) { EMult->setText(QStringLiteral("1")); });
  connect(EMult, &QLineEdit::returnPressed, this, [this] { Ok(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { Ok(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(BtnSaveAs, &QPushButton::clicked, this, [this] { SaveAs(); });

  if (LineGrid->rowCount() > 0) LineGrid->setCurrentCell(0, 0);
  if (FontGrid->rowCount() > 0) FontGrid->setCurrentCell(0, 0);
}

void TAssignForm::Caption() {
  setWindowTitle(Q(msg_get(kMsgAssignCaption) + " [" + AssignSettingsFileName() + "]"));
}

void TAssignForm::SetOptions(const DxfAssignOptions& o) {
  ComboBase->setCurrentIndex(std::clamp(o.baseUnitItem, 0, 4));
  EMult->setText(Q(o.enlargement));
  ChkOrigin->setChecked(o.moveToOrigin);
  ChkClrTbl->setChecked(o.useColourTable);
  KnockOutBordersChk->setChecked(o.knockOut);
  ChkIncPaperSpace->setChecked(o.includePaperSpace);
}

DxfAssignOptions TAssignForm::Options() const {
  DxfAssignOptions o;
  o.baseUnitItem = ComboBase->currentIndex();
  o.enlargement = S(EMult->text());
  o.moveToOrigin = ChkOrigin->isChecked();
  o.useColourTable = ChkClrTbl->isChecked();
  o.knockOut = KnockOutBordersChk->isChecked();
  o.includePaperSpace = ChkIncPaperSpace->isChecked();
  return o;
}

void TAssignForm::ShowLineRow(int row) {
  if (row < 0 || row >= LineGrid->rowCount()) return;
  const QString name = LineGrid->item(row, 1)->text();
  const int at = FindEntry(Krvnline, name, -1);
  if (at >= 0) Krvnline->setCurrentIndex(at);
  Krvnline->setEditText(name);
  StylePreviewRequest req;
  req.mode = kPreviewLineType;
  req.width = std::max(LinePic->width(), 160);
  req.height = std::max(LinePic->height(), 40);
  req.name = S(name);
  QImage image;
  if (draw_style_preview(req, image)) LinePic->setPixmap(QPixmap::fromImage(image));
  else LinePic->clear();
}

void TAssignForm::ShowFontRow(int row) {
  if (row < 0 || row >= FontGrid->rowCount()) return;
  QTableWidgetItem* item = FontGrid->item(row, 1);
  const bool tt = item->data(kTrueTypeRole).toBool();
  const int at = FindEntry(KrvnFont, item->text(), tt ? 1 : 0);
  if (at >= 0) KrvnFont->setCurrentIndex(at);
  KrvnFont->setEditText(item->text());
  TTFFillRec fill;
  InitTTFFill(fill);
  const QImage image = DrawFontSample(QSize(std::max(FontPic->width(), 160), std::max(FontPic->height(), 40)),
                                      kAssignFontSample, S(item->text()), fill, false, false, tt ? 1 : 0);
  FontPic->setPixmap(QPixmap::fromImage(image));
}

bool TAssignForm::AcceptLineCombo() {
  const int at = FindEntry(Krvnline, Krvnline->currentText(), -1);
  if (at < 0) return false;
  const int row = LineGrid->currentRow();
  if (row >= 0) {
    LineGrid->item(row, 1)->setText(Krvnline->itemText(at));
    ShowLineRow(row);
  }
  return true;
}

bool TAssignForm::AcceptFontCombo() {
  int at = KrvnFont->currentIndex();
  if (at < 0 || KrvnFont->itemText(at).compare(KrvnFont->currentText(), Qt::CaseInsensitive) != 0)
    at = FindEntry(KrvnFont, KrvnFont->currentText(), -1);
  if (at < 0) return false;
  const int row = FontGrid->currentRow();
  if (row >= 0) {
    const bool tt = KrvnFont->itemData(at, kTrueTypeRole).toBool();
    QTableWidgetItem* item = FontGrid->item(row, 1);
    item->setText(KrvnFont->itemText(at));
    item->setData(kTrueTypeRole, tt);
    item->setIcon(tt ? TrueTypeMarker() : QIcon());
    ShowFontRow(row);
  }
  return true;
}

bool TAssignForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // A combo keeps the focus until its text names a listed entry.
    if (watched == Krvnline && !AcceptLineCombo()) {
      Krvnline->setFocus();
      return true;
    }
    if (watched == KrvnFont && !AcceptFontCombo()) {
      KrvnFont->setFocus();
      return true;
    }
    if (watched == ComboBase && FindEntry(ComboBase, ComboBase->currentText(), -1) < 0)
      ComboBase->setCurrentIndex(0);
  }
  return QDialog::eventFilter(watched, event);
}

void TAssignForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Ok();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAssignForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    Ok();
    return;
  }
  if (event->button() == Qt::RightButton) {
    reject();
    return;
  }
  QDialog::mousePressEvent(event);
}

void TAssignForm::Ok() {
  AssignSave();
  accept();
}

void TAssignForm::AssignSave() {
  TKVIniFile ini(AssignSettingsFilePath());
  try {
    for (int r = 0; r < LineGrid->rowCount(); ++r) {
      const std::string source = S(LineGrid->item(r, 0)->text());
      const std::string program = S(LineGrid->item(r, 1)->text());
      for (DxfLineType& t : lineTypes_) {
        if (t.name != source) continue;
        t.programName = program;
        int32_t number = 1;
        if (!FindLineType(ActiveAddrSpace(), program, number)) {
          const int32_t loaded = LoadLineType(ActiveAddrSpace(), program, false);
          number = loaded > 0 ? loaded : 1;
        }
        t.number = number;
      }
      ini.WriteString("LINETYPE", source, program);
    }
    for (int r = 0; r < FontGrid->rowCount(); ++r) {
      const std::string source = S(FontGrid->item(r, 0)->text());
      const bool sourceTT = FontGrid->item(r, 0)->data(kTrueTypeRole).toBool();
      std::string program = S(FontGrid->item(r, 1)->text());
      const bool programTT = FontGrid->item(r, 1)->data(kTrueTypeRole).toBool();
      if (program.size() > 80) program.resize(80);
      for (DxfFontNode& f : fonts_) {
        if (f.sourceName != source) continue;
        f.programFont = program;
        f.programTrueType = programTT;
      }
      ini.WriteString("FONTS", (sourceTT ? "*" : "") + source, (programTT ? "*" : "") + program);
    }
    ini.UpdateFile();
  } catch (const EIniFileError&) {
    // A settings file that cannot be written keeps the choices for this
    // import only.
  }
}

void TAssignForm::SaveAs() {
  FileDialogQuestion q{FileDialogKind::Save, "ini", msg_get(kMsgAssignSaveTitle), "Ini Files (*.ini)|*.ini", 1,
                       GetPathFolder(PATH_SUPPORT, false), ""};
  std::string chosen;
  int32_t index = 1;
  if (!AskFileDialog(q, chosen, index) || chosen.empty()) return;
  const TKVIniFile current(AssignSettingsFilePath());
  try {
    TKVIniFile target(chosen);
    for (const char* key : {"LINETYPE", "FONTNAME", "FONTNAME_TTF", "BASE UNIT", "ENLARGEMENT"}) {
      const std::string v = current.ReadString("DEFAULTS", key, "");
      if (!v.empty()) target.WriteString("DEFAULTS", key, v);
    }
    target.UpdateFile();
  } catch (const EIniFileError&) {
    return;
  }
  const size_t slash = chosen.find_last_of("\\/");
  Write_Ini_String("DXF_DWG", "Settings File", slash == std::string::npos ? chosen : chosen.substr(slash + 1));
  Caption();
  AssignSave();
}

bool AssignShow(std::vector<DxfLineType>& lineTypes, std::vector<DxfFontNode>& fonts, DxfAssignOptions& options) {
  TAssignForm form(lineTypes, fonts);
  form.SetOptions(options);
  if (form.exec() != QDialog::Accepted) return false;
  options = form.Options();
  return true;
}

}  // namespace krvn::dxf
