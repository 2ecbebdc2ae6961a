#include "plotting/setup/pen_table_dialog.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "database/undo_buffer.h"
#include "platform/paths.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/printer_attrs.h"
#include "controls/form_dpi.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

QString M(int32_t n) { return QString::fromStdString(msg_get(n)); }

QColor FromBgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t ToBgr(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

void PaintBox(QCheckBox* box, bool mapped, uint32_t colour) {
  box->setProperty("penColour", QVariant::fromValue<uint>(colour));
  box->setStyleSheet(mapped ? QString("QCheckBox { background-color: %1; }").arg(FromBgr(colour).name())
                            : QString());
}

std::string FilePart(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

constexpr int kLines = 255;

}  // namespace

TfPenTable::TfPenTable(QWidget* parent) : QDialog(parent), dpi_(std::make_unique<FormDpi>()) {
  setObjectName("TfPenTable");
  Build();
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TfPenTable::~TfPenTable() = default;

void TfPenTable::Build() {
  setWindowTitle(M(kMsgPenTableCaption));
  auto* top = new QHBoxLayout(this);

  auto* pens = new QGroupBox(M(2755), this);
  pens->setObjectName("GroupBox1");
  auto* pl = new QGridLayout(pens);
  const int heads[] = {2628, 2629, 2627, 2630};
  for (int i = 0; i < 4; ++i) {
    auto* h = new QLabel(M(heads[i]), pens);
    pl->addWidget(h, 0, i);
    if (i >= 2) colourHeads_[static_cast<size_t>(i - 2)] = h;
  }
  auto* zero = new QLabel("  0 :", pens);
  zero->setObjectName("Label20");
  auto* nonPrinting = new QLabel(M(3450), pens);
  nonPrinting->setObjectName("NonPrintingLabel");
  pl->addWidget(zero, 1, 0);
  pl->addWidget(nonPrinting, 1, 1, 1, 3);
  // Digits, a decimal point or comma; everything else is dropped.
  auto* numbers = new QRegularExpressionValidator(QRegularExpression("[0-9.,]*"), this);
  for (int p = 0; p < 15; ++p) {
    auto* label = new QLabel(QString("%1 :").arg(p + 1), pens);
    label->setObjectName(QString("Label%1").arg(p + 1));
    auto* t = new QLineEdit(pens);
    t->setObjectName(QString("Edit%1").arg(p + 1));
    t->setValidator(numbers);
    auto* d = new QLineEdit(pens);
    d->setObjectName(QString("Edit%1").arg(p + 16));
    d->setValidator(numbers);
    auto* box = new QCheckBox(pens);
    box->setObjectName(QString("CheckBox%1").arg(p + 1));
    thickness_[static_cast<size_t>(p)] = t;
    density_[static_cast<size_t>(p)] = d;
    colourBoxes_[static_cast<size_t>(p)] = box;
    pl->addWidget(label, p + 2, 0);
    pl->addWidget(t, p + 2, 1);
    pl->addWidget(d, p + 2, 2);
    pl->addWidget(box, p + 2, 3);
    connect(box, &QCheckBox::clicked, this, [this, p] { OnColourBox(p); });
  }
  allBlack_ = new QCheckBox(pens);
  allBlack_->setObjectName("CheckAllBlack");
  allBlackLabel_ = new QLabel(M(2756), pens);
  allBlackLabel_->setObjectName("LabelAllBlack");
  pl->addWidget(allBlack_, 17, 0);
  pl->addWidget(allBlackLabel_, 17, 1, 1, 3);
  connect(allBlack_, &QCheckBox::clicked, this, &TfPenTable::OnAllBlack);
  top->addWidget(pens);

  auto* right = new QVBoxLayout;
  auto* assignments = new QGroupBox(M(2749), this);
  assignments->setObjectName("GroupBox2");
  auto* al = new QVBoxLayout(assignments);
  list_ = new QListWidget(assignments);
  list_->setObjectName("ListBoxPens");
  QFont mono("DejaVu Sans Mono");
  mono.setStyleHint(QFont::Monospace);
  list_->setFont(mono);
  for (int i = 0; i < kLines; ++i) list_->addItem(QString());
  al->addWidget(list_);
  right->addWidget(assignments);
  connect(list_, &QListWidget::itemClicked, this, [this] { ShowSelectedAssignment(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ShowSelectedAssignment(); });

  auto* pen = new QGroupBox(M(4220), this);
  pen->setObjectName("GroupBox3");
  auto* pnl = new QHBoxLayout(pen);
  colourSwatch_ = new QLabel(pen);
  colourSwatch_->setObjectName("PanelColor");
  colourSwatch_->setFixedSize(24, 24);
  colourSwatch_->setAutoFillBackground(true);
  colourName_ = new QLabel(pen);
  colourName_->setObjectName("LabelColor");
  editPen_ = new QLineEdit(pen);
  editPen_->setObjectName("EditPen");
  editPen_->installEventFilter(this);
  pnl->addWidget(colourSwatch_);
  pnl->addWidget(colourName_, 1);
  pnl->addWidget(editPen_);
  right->addWidget(pen);
  connect(editPen_, &QLineEdit::textEdited, this, &TfPenTable::OnPenEdited);

  auto* fills = new QGroupBox(M(3748), this);
  fills->setObjectName("BMPGroup");
  auto* fl = new QHBoxLayout(fills);
  const int orders[] = {3749, 3750, 4221};
  for (int i = 0; i < 3; ++i) {
    order_[static_cast<size_t>(i)] = new QRadioButton(M(orders[i]), fills);
    fl->addWidget(order_[static_cast<size_t>(i)]);
  }
  right->addWidget(fills);
  mapFill_ = new QCheckBox(M(3911), this);
  mapFill_->setObjectName("CheckMapFillColors");
  right->addWidget(mapFill_);

  auto* buttons = new QHBoxLayout;
  const std::pair<const char*, int> names[] = {{"BtnReset", 2750}, {"BtnLoad", 2751}, {"BtnSave", 2752},
                                               {"BtnOk", 2753},    {"BtnCancel", 2754}};
  QPushButton* made[5] = {};
  for (int i = 0; i < 5; ++i) {
    made[i] = new QPushButton(M(names[i].second), this);
    made[i]->setObjectName(names[i].first);
    made[i]->setAutoDefault(false);
    buttons->addWidget(made[i]);
  }
  right->addLayout(buttons);
  top->addLayout(right);
  connect(made[0], &QPushButton::clicked, this, &TfPenTable::OnReset);
  connect(made[1], &QPushButton::clicked, this, &TfPenTable::OnLoad);
  connect(made[2], &QPushButton::clicked, this, &TfPenTable::OnSaveAs);
  connect(made[3], &QPushButton::clicked, this, &TfPenTable::OnOk);
  connect(made[4], &QPushButton::clicked, this, &TfPenTable::reject);
}

// ---- the table and the controls --------------------------------------------------------

void TfPenTable::ShowTable() {
  PenTable.loading = true;
  for (size_t p = 0; p < 15; ++p) {
    const PenSettings& pen = PenTable.pens[p];
    thickness_[p]->setText(QString::fromStdString(pen.thickness));
    density_[p]->setText(QString::fromStdString(pen.density));
    colourBoxes_[p]->setChecked(pen.mapped);
    PaintBox(colourBoxes_[p], pen.mapped, pen.colour);
  }
  for (int i = 0; i < kLines; ++i) list_->item(i)->setText(QString::fromStdString(PenTable.lines[static_cast<size_t>(i)]));
  order_[static_cast<size_t>(std::clamp(PenTable.order, 0, 2))]->setChecked(true);
  mapFill_->setChecked(PenTable.mapFillColors);
  EnableColorControls();
  PenTable.loading = false;
}

// The controls' texts into the table, normalised.
void TfPenTable::ReadFields() {
  for (size_t p = 0; p < 15; ++p) {
    PenSettings& pen = PenTable.pens[p];
    pen.thickness = NormalizeThickness(thickness_[p]->text().toStdString());
    pen.density = NormalizeDensity(density_[p]->text().toStdString());
    pen.mapped = colourBoxes_[p]->isChecked();
    pen.colour = colourBoxes_[p]->property("penColour").toUInt();
  }
  for (int i = 0; i < kLines; ++i) PenTable.lines[static_cast<size_t>(i)] = list_->item(i)->text().toStdString();
  for (int i = 0; i < 3; ++i)
    if (order_[static_cast<size_t>(i)]->isChecked()) PenTable.order = i;
  PenTable.mapFillColors = mapFill_->isChecked();
}

void TfPenTable::EnableColorControls() {
  const bool colour = SavevarColourPrinting();
  for (size_t p = 0; p < 15; ++p) {
    colourBoxes_[p]->setEnabled(colour);
    density_[p]->setEnabled(colour);
  }
  for (QLabel* h : colourHeads_) h->setEnabled(colour);
  mapFill_->setEnabled(colour);
  allBlack_->setChecked(!colour);
  allBlackLabel_->setEnabled(colour);
}

void TfPenTable::ShowSelectedAssignment() {
  const int line = std::max(0, list_->currentRow());
  QPalette pal = colourSwatch_->palette();
  pal.setColor(QPalette::Window, FromBgr(ClrDisplayRGB(line + 1)));
  colourSwatch_->setPalette(pal);
  editPen_->setText(QString::fromStdString(AssignmentPenText(list_->item(line)->text().toStdString())));
  std::string name;
  ClrNameTrim(line + 1, true, name);
  colourName_->setText(QString::fromStdString(name));
  editPen_->setFocus();
  editPen_->selectAll();
}

void TfPenTable::ShowFileCaption(const std::string& name) {
  if (name.empty() || !platform::FileExists(name)) return;
  std::string part = FilePart(name);
  for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  setWindowTitle(M(kMsgPenTableCaption) + QString::fromStdString(" - [" + part + "]"));
}

void TfPenTable::MoveSelection(int line) {
  list_->setCurrentRow(std::clamp(line, 0, kLines - 1));
  ShowSelectedAssignment();
}

// ---- showing ---------------------------------------------------------------------------

int TfPenTable::exec() {
  Lblsinit();
  lblson(true);
  LoadPenTable(std::string());
  PenTable.backupFile = LocatePenTable(std::string());
  PenTable.backupColourPrinting = SavevarColourPrinting();
  ShowTable();
  ShowFileCaption(PenTable.backupFile);
  list_->setCurrentRow(0);
  ShowSelectedAssignment();
  qApp->installEventFilter(this);
  const int result = QDialog::exec();
  qApp->removeEventFilter(this);
  SaveFormPlacement(this, *dpi_);
  return result;
}

// Escape, and everything else that cancels, puts the pens back: a cancelled
// edit must not print.
void TfPenTable::reject() {
  RestorePenTable();
  ShowTable();
  QDialog::reject();
}

bool TfPenTable::eventFilter(QObject* watched, QEvent* event) {
  // Only what happens in this dialog: a dialog it opens answers its own keys.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || (widget != this && !isAncestorOf(widget))) return QDialog::eventFilter(watched, event);
  if (watched == editPen_ && event->type() == QEvent::KeyPress) {
    const int line = list_->currentRow();
    int next = -1;
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_PageUp: next = line - 15 < 0 ? line + 239 : line - 15; break;
      case Qt::Key_PageDown: next = line + 15 > 254 ? line - 239 : line + 15; break;
      case Qt::Key_End: next = 254; break;
      case Qt::Key_Home: next = 0; break;
      case Qt::Key_Up: next = line == 0 ? 254 : line - 1; break;
      case Qt::Key_Down: next = line == 254 ? 0 : line + 1; break;
      default: break;
    }
    if (next >= 0) {
      MoveSelection(next);
      return true;
    }
  }
  if (isVisible() && event->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(event)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      OnOk();
      return true;
    }
    if (k == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  if (isVisible() && event->type() == QEvent::MouseButtonRelease) {
    const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
    if (b == Qt::MiddleButton) {
      OnOk();
      return true;
    }
    if (b == Qt::RightButton) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfPenTable::wheelEvent(QWheelEvent* event) {
  const int step = event->angleDelta().y() < 0 ? 1 : -1;
  MoveSelection(std::clamp(list_->currentRow() + step, 0, kLines - 1));
  event->accept();
}

void TfPenTable::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) OnOk();
  else if (event->button() == Qt::RightButton) reject();
  else QDialog::mouseReleaseEvent(event);
}

// ---- handlers --------------------------------------------------------------------------

void TfPenTable::OnPenEdited() {
  const int line = std::max(0, list_->currentRow());
  const std::string pen = std::to_string(ClampPenText(editPen_->text().toStdString()));
  list_->item(line)->setText(QString::fromStdString(FormatAssignment(line + 1, pen)));
  list_->setCurrentRow(line);
}

void TfPenTable::OnColourBox(int pen) {
  if (PenTable.loading) return;
  QCheckBox* box = colourBoxes_[static_cast<size_t>(pen)];
  if (!box->isChecked()) {
    PaintBox(box, false, box->property("penColour").toUInt());
    return;
  }
  QColorDialog dialog(FromBgr(box->property("penColour").toUInt()), this);
  const bool custom = Read_Ini_Bool("PaletteFile", "DoCustomColors", false);
  if (custom)
    for (int i = 0; i < 16; ++i) {
      const std::string text = Read_Ini_String("PaletteFile", std::string("Color") + char('A' + i));
      uint32_t c = 0;
      if (StringToColor(text, c)) QColorDialog::setCustomColor(i, FromBgr(c));
    }
  if (dialog.exec() != QDialog::Accepted) {
    box->setChecked(false);
    return;
  }
  PaintBox(box, true, ToBgr(dialog.selectedColor()));
  if (custom)
    for (int i = 0; i < 16; ++i)
      Write_Ini_String("PaletteFile", std::string("Color") + char('A' + i),
                       ColorToString(ToBgr(QColorDialog::customColor(i))));
}

void TfPenTable::OnAllBlack() {
  SetSavevarColourPrinting(!allBlack_->isChecked());
  EnableColorControls();
}

void TfPenTable::OnOk() {
  ReadFields();
  // Every pen of the list must be a number before anything is written.
  const ColorPenTableRecord kept = ColorPens;
  if (!AssignmentsFromLines()) {
    ColorPens = kept;
    return;
  }
  int32_t token = 0;
  UndoBeginNested(GetCurrentUndoBuf(), token);
  const std::string file = PathInFolder(PATH_PENTABLE, PenTable.currentFile.empty() ? DefaultPenTableName()
                                                                                     : PenTable.currentFile);
  pentable_attr_set(file);
  SavePenAssignmentFile(file);
  UndoEndNested(GetCurrentUndoBuf(), token);
  accept();
}

void TfPenTable::OnReset() {
  RestorePenTable();
  ShowTable();
  PenTable.loading = false;
}

void TfPenTable::OnLoad() {
  DrawingFileDialog d;
  d.title = msg_get(2680);
  d.filter = msg_get(4219);
  d.defaultExt = "KPF";
  d.folder = GetPathFolder(PATH_PENTABLE, true);
  std::vector<std::string> names;
  int filter = 1;
  if (!RunDrawingFileDialog(d, names, filter) || names.empty() || !platform::FileExists(names.front())) return;
  if (ReadPenAssignmentFile(names.front())) {
    ShowTable();
    ShowFileCaption(names.front());
    const size_t at = names.front().find_last_of("\\/");
    if (at != std::string::npos) SetPathFolder(names.front().substr(0, at + 1), PATH_PENTABLE, true);
  }
}

void TfPenTable::OnSaveAs() {
  DrawingFileDialog d;
  d.save = true;
  d.title = msg_get(2679);
  d.filter = msg_get(4218);
  d.defaultExt = "KPF";
  d.folder = GetPathFolder(PATH_PENTABLE, true);
  std::vector<std::string> names;
  int filter = 1;
  if (!RunDrawingFileDialog(d, names, filter) || names.empty()) return;
  ReadFields();
  if (!SavePenAssignmentFile(names.front())) return;
  PenTable.currentFile = FilePart(names.front());
  ShowFileCaption(names.front());
  const size_t at = names.front().find_last_of("\\/");
  if (at != std::string::npos) SetPathFolder(names.front().substr(0, at + 1), PATH_PENTABLE, true);
}

namespace {

std::unique_ptr<TfPenTable>& PenDialogSlot() {
  static std::unique_ptr<TfPenTable> dialog;
  return dialog;
}
void DropPenTableDialog() { PenDialogSlot().reset(); }
KRVN_GLOBAL_RESET(&DropPenTableDialog);

}  // namespace

TfPenTable& PenTableDialog() {
  if (!PenDialogSlot()) PenDialogSlot() = std::make_unique<TfPenTable>(nullptr);
  return *PenDialogSlot();
}

void ShowPenTable() { PenTableDialog().exec(); }

}  // namespace krvn
