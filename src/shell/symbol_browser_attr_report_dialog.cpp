#include "shell/symbol_browser_attr_report_dialog.h"

#include <QtCore/QLocale>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include "core/messages.h"
#include "database/iteration_modes.h"
#include "database/symbol_att_tree.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString Text(int32_t n, const char* fallback) {
  const std::string t = msg_get(n);
  return t.empty() ? QString::fromLatin1(fallback) : platform::Cp1252ToQString(t);
}

}  // namespace

TAttrDef_Reporter::TAttrDef_Reporter(QWidget* parent) : QDialog(parent) {
  busy_ = true;
  setObjectName(QStringLiteral("AttrDef_Reporter"));
  setWindowTitle(Text(4596, "Attribute report"));
  const QLocale locale;
  format_.currency = platform::QStringToCp1252(locale.currencySymbol());
  const QString group = locale.groupSeparator();
  format_.thousands = group.size() == 1 && group[0].unicode() < 128 ? static_cast<char>(group[0].unicode()) : ',';

  auto* column = new QVBoxLayout(this);
  auto* options = new QHBoxLayout;
  scope_ = new QButtonGroup(this);
  const int msgs[3] = {4182, 4183, 4184};
  const char* names[3] = {"Current layer", "Layers on", "All layers"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(Text(msgs[i], names[i]), this);
    scope_->addButton(b, i);
    options->addWidget(b);
  }
  scope_->button(1)->setChecked(true);
  quantities_ = new QCheckBox(Text(4598, "Quantities"), this);
  quantities_->setObjectName(QStringLiteral("QuantitiesCheckBox"));
  layers_ = new QCheckBox(Text(4420, "Layers"), this);
  layers_->setObjectName(QStringLiteral("LayersCheckbox"));
  options->addWidget(quantities_);
  options->addWidget(layers_);
  column->addLayout(options);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("ReportsPages"));
  column->addWidget(pages_, 1);
  auto* buttons = new QHBoxLayout;
  auto* copy = new QPushButton(Text(3070, "Copy"), this);
  copy->setObjectName(QStringLiteral("CopyButton"));
  auto* close = new QPushButton(Text(4201, "Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  buttons->addStretch(1);
  buttons->addWidget(copy);
  buttons->addWidget(close);
  column->addLayout(buttons);
  connect(copy, &QPushButton::clicked, this, [this] { CopyButtonClick(); });
  connect(close, &QPushButton::clicked, this, [this] { accept(); });
  connect(scope_, &QButtonGroup::idClicked, this, [this](int id) { RGLyrSrchClick(id); });
  connect(quantities_, &QCheckBox::toggled, this, [this](bool) { QuantitiesCheckBoxClick(); });
  connect(layers_, &QCheckBox::toggled, this, [this](bool) { LayersCheckboxClick(); });
  busy_ = false;
  Rebuild();
}

void TAttrDef_Reporter::SetScope(int scope) {
  if (QAbstractButton* b = scope_->button(scope)) b->click();
}
void TAttrDef_Reporter::SetQuantities(bool on) { quantities_->setChecked(on); }
void TAttrDef_Reporter::SetLayers(bool on) { layers_->setChecked(on); }

void TAttrDef_Reporter::Fill(QTableWidget* table, const AttrReportPage& page) {
  const bool q = quantities_->isChecked();
  const int cols = static_cast<int>(page.columns.size()) + (q ? 1 : 0);
  table->clear();
  table->setColumnCount(cols);
  table->setRowCount(static_cast<int>(page.rows.size()));
  QStringList captions;
  for (const std::string& c : page.columns) captions << platform::Cp1252ToQString(c);
  if (q) captions << Text(kMsgReportQuantityColumn, "Quantity");
  table->setHorizontalHeaderLabels(captions);
  for (int r = 0; r < static_cast<int>(page.rows.size()); ++r) {
    const auto& row = page.rows[static_cast<size_t>(r)];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      auto* item = new QTableWidgetItem(platform::Cp1252ToQString(row[static_cast<size_t>(c)]));
      if (static_cast<size_t>(c) < page.types.size() && page.types[static_cast<size_t>(c)] != CellType::Text)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(r, c, item);
    }
    if (q) {
      auto* item = new QTableWidgetItem(QString::number(page.quantities[static_cast<size_t>(r)]));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(r, cols - 1, item);
    }
  }
  table->resizeColumnsToContents();
}

void TAttrDef_Reporter::Rebuild() {
  if (busy_) return;
  busy_ = true;
  sortColumn_ = -1;
  const QString shown = pages_->currentIndex() >= 0 ? pages_->tabText(pages_->currentIndex()) : QString();
  while (pages_->count() > 0) {
    QWidget* w = pages_->widget(0);
    pages_->removeTab(0);
    delete w;
  }
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, scope_->checkedId() < 0 ? 1 : scope_->checkedId());
  TSymAttTree tree;
  SymAttTextTree(mode, tree, layers_->isChecked());
  report_ = BuildAttrReport(tree, layers_->isChecked(), quantities_->isChecked(),
                            msg_get(kMsgReportLayerColumn).empty() ? "Layer" : msg_get(kMsgReportLayerColumn), format_);
  descending_.assign(report_.size(), {});
  for (size_t i = 0; i < report_.size(); ++i) {
    auto* table = new QTableWidget(pages_);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    Fill(table, report_[i]);
    descending_[i].assign(report_[i].columns.size(), false);
    const int page = static_cast<int>(i);
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, page](int column) { OnColumnClick(page, column); });
    const QString key = platform::Cp1252ToQString(report_[i].key);
    pages_->addTab(table, key);
    pages_->setTabToolTip(page, key);
    if (key == shown) pages_->setCurrentIndex(page);
  }
  busy_ = false;
}

void TAttrDef_Reporter::RGLyrSrchClick(int) { Rebuild(); }
void TAttrDef_Reporter::QuantitiesCheckBoxClick() { Rebuild(); }
void TAttrDef_Reporter::LayersCheckboxClick() { Rebuild(); }

int TAttrDef_Reporter::OnCompare(int page, int row1, int row2) const {
  if (page < 0 || static_cast<size_t>(page) >= report_.size()) return 0;
  const AttrReportPage& p = report_[static_cast<size_t>(page)];
  if (row1 < 0 || row2 < 0 || static_cast<size_t>(row1) >= p.rows.size() || static_cast<size_t>(row2) >= p.rows.size())
    return 0;
  const std::vector<std::string>& a = p.rows[static_cast<size_t>(row1)];
  const std::vector<std::string>& b = p.rows[static_cast<size_t>(row2)];
  int order = 0;
  if (sortColumn_ < 0) {
    // Column by column, never the values run together: "a"+"b|" and
    // "a|"+"b" are different rows.
    for (size_t c = 0; c < a.size() && c < b.size() && order == 0; ++c)
      order = CompareCells(a[c], b[c], CellType::Text, format_);
  } else if (static_cast<size_t>(sortColumn_) < a.size() && static_cast<size_t>(sortColumn_) < b.size()) {
    order = CompareCells(a[static_cast<size_t>(sortColumn_)], b[static_cast<size_t>(sortColumn_)], sortType_, format_);
  }
  return ascending_ ? order : -order;
}

void TAttrDef_Reporter::OnColumnClick(int page, int column) {
  if (page < 0 || static_cast<size_t>(page) >= report_.size()) return;
  AttrReportPage& p = report_[static_cast<size_t>(page)];
  if (column < 0 || static_cast<size_t>(column) >= p.columns.size()) return;
  std::vector<bool>& dir = descending_[static_cast<size_t>(page)];
  const bool descending = dir[static_cast<size_t>(column)];
  sortColumn_ = column;
  ascending_ = !descending;
  sortType_ = p.types[static_cast<size_t>(column)];
  SortReportRows(p, column, p.types[static_cast<size_t>(column)], !descending, format_);
  auto* table = static_cast<QTableWidget*>(pages_->widget(page));
  Fill(table, p);
  table->horizontalHeader()->setSortIndicatorShown(true);
  table->horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  dir[static_cast<size_t>(column)] = !descending;
}

void TAttrDef_Reporter::CopyPage() {
  const int i = pages_->currentIndex();
  if (i < 0 || static_cast<size_t>(i) >= report_.size()) return;
  const std::string text = ReportPageText(report_[static_cast<size_t>(i)], quantities_->isChecked(),
                                          platform::QStringToCp1252(Text(kMsgReportQuantityColumn, "Quantity")));
  if (!text.empty()) QGuiApplication::clipboard()->setText(platform::Cp1252ToQString(text));
}

void ShowAttrDefReport(QWidget* parent) {
  TAttrDef_Reporter dialog(parent);
  dialog.exec();
}

}  // namespace krvn
