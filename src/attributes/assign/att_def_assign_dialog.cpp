#include "attributes/assign/att_def_assign_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString Q(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string S(const QString& s) { return platform::QStringToCp1252(s); }
const QString kFieldGap = QStringLiteral("\t ");

}  // namespace

TfAttDefAssign::TfAttDefAssign(const AttValueList& prompts, const AttValueList& values, QWidget* parent)
    : QDialog(parent), links_(prompts) {
  showAllFields_ = Read_Ini_Bool("Symbol Attributes", "ShowAllFieldsInLookup", false);
  headerRow_ = Read_Ini_Bool("Symbol Attributes", "Databases Have Header Row", false);
  setWindowTitle(Q(msg_get(kMsgAssignCaption)));
  setSizeGripEnabled(true);

  const int rows = prompts.empty() ? 0 : static_cast<int>(prompts.size()) - 1;
  SgData = new QTableWidget(rows, 2, this);
  SgData->setHorizontalHeaderLabels({Q(prompts.empty() ? std::string() : prompts[0].text),
                                     Q(values.empty() ? std::string() : values[0].text)});
  SgData->verticalHeader()->hide();
  SgData->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  SgData->setTabKeyNavigation(true);
  updating_ = true;
  for (int r = 0; r < rows; ++r) {
    auto* prompt = new QTableWidgetItem(Q(prompts[static_cast<size_t>(r) + 1].text));
    // Prompts are read only: a click there edits the value beside it.
    prompt->setFlags(Qt::ItemIsEnabled);
    SgData->setItem(r, 0, prompt);
    const size_t vi = static_cast<size_t>(r) + 1;
    SgData->setItem(r, 1, new QTableWidgetItem(Q(vi < values.size() ? values[vi].text : std::string())));
    const DBLinkPtr link = prompts[vi].link;
    if (link && link->IsLookupField()) {
      const QStringList choices = BuildLookupChoices(*link);
      if (!choices.isEmpty()) {
        auto* cb = new QComboBox(SgData);
        cb->setEditable(true);
        cb->addItems(choices);
        const int at = cb->findText(SgData->item(r, 1)->text(), Qt::MatchFixedString);
        if (at >= 0) cb->setCurrentIndex(at);
        else cb->setEditText(SgData->item(r, 1)->text());
        connect(cb, &QComboBox::textActivated, this, [this, r](const QString& text) { CBSelect(r + 1, text); });
        SgData->setCellWidget(r, 1, cb);
      }
    }
  }
  updating_ = false;
  connect(SgData, &QTableWidget::cellChanged, this, &TfAttDefAssign::CellChanged);
  connect(SgData, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (column == 0) SgData->setCurrentCell(row, 1);
  });

  BtnOk = new QPushButton(Q(msg_get(kMsgAssignOk)), this);
  BtnCancel = new QPushButton(Q(msg_get(kMsgAssignCancel)), this);
  CheckAllCaps = new QCheckBox(Q(msg_get(kMsgAllCaps)), this);
  CheckAllCaps->setChecked(SavevarSymbolAttrAllCaps());
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CheckAllCaps, &QCheckBox::toggled, this, [this](bool on) {
    SetSavevarSymbolAttrAllCaps(on);
    SgData->setFocus();
  });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(CheckAllCaps);
  bottom->addStretch();
  bottom->addWidget(BtnOk);
  bottom->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SgData);
  layout->addLayout(bottom);
  if (rows > 0) SgData->setCurrentCell(0, 1);
  resize(480, 120 + 30 * rows);
}

TfAttDefAssign::~TfAttDefAssign() = default;

int TfAttDefAssign::RowCount() const { return SgData->rowCount(); }

std::string TfAttDefAssign::Value(int row) const {
  if (row < 1 || row > SgData->rowCount()) return std::string();
  if (auto* cb = qobject_cast<QComboBox*>(SgData->cellWidget(row - 1, 1))) {
    QString text = cb->currentText();
    if (showAllFields_) text = text.section(kFieldGap, 0, 0);
    return CutAttValue(S(text));
  }
  const QTableWidgetItem* item = SgData->item(row - 1, 1);
  return CutAttValue(item ? S(item->text()) : std::string());
}

void TfAttDefAssign::SetValue(int row, const std::string& text) {
  if (row < 1 || row > SgData->rowCount()) return;
  const QString q = Q(CutAttValue(text));
  if (auto* cb = qobject_cast<QComboBox*>(SgData->cellWidget(row - 1, 1))) cb->setEditText(q);
  SgData->item(row - 1, 1)->setText(q);
}

AttValueList TfAttDefAssign::Values() const {
  AttValueList out;
  out.push_back({S(SgData->horizontalHeaderItem(1)->text()), nullptr});
  for (int r = 1; r <= SgData->rowCount(); ++r) out.push_back({Value(r), nullptr});
  return out;
}

QStringList TfAttDefAssign::Choices(int row) const {
  QStringList out;
  if (auto* cb = qobject_cast<QComboBox*>(SgData->cellWidget(row - 1, 1)))
    for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
  return out;
}

void TfAttDefAssign::SelectChoice(int row, const QString& text) {
  if (auto* cb = qobject_cast<QComboBox*>(SgData->cellWidget(row - 1, 1))) cb->setEditText(text);
  CBSelect(row, text);
}

QStringList TfAttDefAssign::BuildLookupChoices(TDBLinkInfo& link) const {
  QStringList items;
  link.LoadTable();
  if (!link.Loaded) return items;
  const size_t col = static_cast<size_t>(link.Column());
  for (int32_t i = headerRow_ ? 1 : 0; i < link.table.Count(); ++i) {
    const std::vector<std::string>& r = link.table.Row(i);
    if (r.size() <= 1 || r.size() < col) continue;
    QString item = Q(CutAttValue(r[col - 1]));
    if (showAllFields_)
      for (size_t f = 0; f < r.size(); ++f)
        if (f != col - 1) item += kFieldGap + Q(r[f]);
    items << item;
  }
  return items;
}

void TfAttDefAssign::CBSelect(int row, const QString& text) {
  if (row < 1 || row > SgData->rowCount()) return;
  QString value = text;
  if (showAllFields_) value = value.section(kFieldGap, 0, 0);
  SgData->item(row - 1, 1)->setText(value);
  if (!Choices(row).contains(text, Qt::CaseInsensitive)) return;
  AttValueList list;
  list.push_back({std::string(), nullptr});
  for (int r = 1; r <= SgData->rowCount(); ++r) list.push_back({Value(r), links_[static_cast<size_t>(r)].link});
  ApplyLookups(list, row);
  for (int r = 1; r <= SgData->rowCount(); ++r)
    if (r != row) SetValue(r, list[static_cast<size_t>(r)].text);
}

void TfAttDefAssign::CellChanged(int row, int column) {
  if (updating_ || column != 1 || !SavevarSymbolAttrAllCaps()) return;
  QTableWidgetItem* item = SgData->item(row, column);
  if (!item) return;
  const QString upper = item->text().toUpper();
  if (upper == item->text()) return;
  updating_ = true;
  item->setText(upper);
  updating_ = false;
}

void TfAttDefAssign::keyPressEvent(QKeyEvent* event) {
  // Enter confirms and Escape cancels, also while a cell is being edited.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    BtnOk->click();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    BtnCancel->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace krvn
