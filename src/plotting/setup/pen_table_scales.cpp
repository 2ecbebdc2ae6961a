#include "plotting/setup/pen_table_scales.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/views.h"
#include "platform/paths.h"
#include "plotting/setup/printer_attrs.h"
#include "controls/form_dpi.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

QString M(int32_t n) { return QString::fromStdString(msg_get(n)); }

std::string ScaleKey(int32_t n) { return kAtrPlotScalePen + std::to_string(n); }

std::string Trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string ScaleName(int32_t n) {
  if (n < 1 || n > kScaleEntries) return {};
  return Trimmed(std::string(ScaleTable.names[n - 1], kScaleNameWidth));
}

std::string ViewPen(const ViewRecord& v) {
  AtrRecord a;
  if (!atr_viewfind(v, kAtrPlotViewPen, a)) return {};
  return Trimmed(AtrString(a));
}

std::string ScalePen(int32_t n) {
  std::string v;
  return atr_sys_getlstr(ScaleKey(n), v) ? Trimmed(v) : std::string();
}

// The saved views in the drawing's order, bounded against a damaged chain.
template <typename Fn>
void ForEachView(Fn fn) {
  lgl_addr a = view_first();
  ViewRecord v;
  for (int guard = 0; guard < 100000 && !isnil(a) && view_get(v, a); ++guard) {
    const lgl_addr next = v.next;
    fn(v);
    a = next;
  }
}

constexpr int32_t kMsgViewKeys = 4915;
constexpr int32_t kMsgScaleKeys = 4916;
constexpr int32_t kMsgValues = 4917;

}  // namespace

std::string PlotPenTableFor(bool layoutView, lgl_addr view, int32_t scale) {
  if (layoutView) {
    ViewRecord v;
    if (!view_get(v, view)) return {};
    const std::string own = ViewPen(v);
    if (!own.empty()) return own;
    return ScalePen(v.scaleIndex);
  }
  return ScalePen(scale);
}

TFPenTableScales::TFPenTableScales(QWidget* parent) : QDialog(parent), dpi_(std::make_unique<FormDpi>()) {
  setObjectName("TFPenTableScales");
  auto* top = new QVBoxLayout(this);
  table_ = new QTableWidget(0, 2, this);
  table_->setObjectName("ScalesListEditor");
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->hide();
  top->addWidget(table_);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(M(4918), this);
  ok->setObjectName("OkayButton");
  auto* clear = new QPushButton(M(4919), this);
  clear->setObjectName("ClearButton");
  auto* cancel = new QPushButton(M(4920), this);
  cancel->setObjectName("CancelButton");
  buttons->addWidget(ok);
  buttons->addWidget(clear);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TFPenTableScales::OnOk);
  connect(clear, &QPushButton::clicked, this, &TFPenTableScales::OnClearAll);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TFPenTableScales::~TFPenTableScales() = default;

int TFPenTableScales::exec() {
  setWindowTitle(M(4921));
  table_->setHorizontalHeaderLabels({M(viewMode ? kMsgViewKeys : kMsgScaleKeys), M(kMsgValues)});
  FillRows();
  const int result = QDialog::exec();
  SaveFormPlacement(this, *dpi_);
  return result;
}

void TFPenTableScales::FillRows() {
  recs_.clear();
  std::vector<std::string> keys;
  if (!viewMode) {
    const int32_t count = std::clamp(SavevarScaleCount(), 0, static_cast<int32_t>(kScaleEntries));
    for (int32_t n = 1; n <= count; ++n) {
      keys.push_back(ScaleName(n));
      recs_.push_back({ScalePen(n), lgl_addr{-1, 0}});
    }
  } else if (!isnil(viewAddr)) {
    ViewRecord v;
    if (view_get(v, viewAddr)) {
      keys.push_back(Trimmed(ViewName(v)));
      recs_.push_back({ViewPen(v), v.addr});
    }
  } else {
    ForEachView([&](const ViewRecord& v) {
      if (v.isSheet != 1 || v.sheetFlag != sheet) return;
      keys.push_back(Trimmed(ViewName(v)));
      recs_.push_back({ViewPen(v), v.addr});
    });
  }
  table_->setRowCount(static_cast<int>(recs_.size()));
  for (int r = 0; r < table_->rowCount(); ++r) {
    auto* key = new QTableWidgetItem(QString::fromStdString(keys[static_cast<size_t>(r)]));
    key->setFlags(key->flags() & ~Qt::ItemIsEditable);
    table_->setItem(r, 0, key);
    auto* cell = new QWidget(table_);
    auto* cl = new QHBoxLayout(cell);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(QString::fromStdString(recs_[static_cast<size_t>(r)].fileName), cell);
    edit->setObjectName(QString("Value%1").arg(r));
    auto* more = new QToolButton(cell);
    more->setText("...");
    more->setObjectName(QString("Ellipsis%1").arg(r));
    cl->addWidget(edit, 1);
    cl->addWidget(more);
    table_->setCellWidget(r, 1, cell);
    connect(edit, &QLineEdit::textChanged, this,
            [this, r](const QString& t) { recs_[static_cast<size_t>(r)].fileName = t.toStdString(); });
    connect(more, &QToolButton::clicked, this, [this, r] { OnEllipsis(r); });
  }
}

std::vector<std::pair<std::string, std::string>> TFPenTableScales::Rows() const {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int r = 0; r < table_->rowCount(); ++r)
    rows.emplace_back(table_->item(r, 0)->text().toStdString(), recs_[static_cast<size_t>(r)].fileName);
  return rows;
}

void TFPenTableScales::SetRowValue(int row, const std::string& value) {
  if (row < 0 || row >= table_->rowCount()) return;
  if (auto* edit = table_->cellWidget(row, 1)->findChild<QLineEdit*>()) edit->setText(QString::fromStdString(value));
}

void TFPenTableScales::OnEllipsis(int row) {
  if (row < 0 || row >= table_->rowCount()) return;
  const std::string current = recs_[static_cast<size_t>(row)].fileName;
  const size_t at = current.find_last_of("\\/");
  DrawingFileDialog d;
  d.title = msg_get(2680);
  d.filter = msg_get(4219);
  d.defaultExt = "KPF";
  d.folder = at == std::string::npos ? GetPathFolder(PATH_PENTABLE, true) : current.substr(0, at + 1);
  d.fileName = at == std::string::npos ? current : current.substr(at + 1);
  std::vector<std::string> names;
  int filter = 1;
  if (!RunDrawingFileDialog(d, names, filter) || names.empty() || !platform::FileExists(names.front())) return;
  SetRowValue(row, names.front());
}

void TFPenTableScales::OnOk() {
  for (size_t r = 0; r < recs_.size(); ++r) {
    const std::string value = Trimmed(recs_[r].fileName).substr(0, 255);
    if (!viewMode) {
      const std::string key = ScaleKey(static_cast<int32_t>(r) + 1);
      atr_sys_delete(key);
      // A string attribute holds 80 characters; a longer file name would be
      // cut, so it goes into a long-string attribute, which reads the same.
      if (!value.empty()) value.size() <= 80 ? atr_sys_addstr(key, value) : atr_sys_addlstr(key, value);
      continue;
    }
    ViewRecord v;
    if (!view_get(v, recs_[r].view)) continue;  // gone since the rows were filled
    AtrRecord a;
    for (int guard = 0; guard < 1000 && atr_viewfind(v, kAtrPlotViewPen, a); ++guard) {
      view_delatr(a, v);
      view_update(v, false);
    }
    if (!value.empty()) {
      atr_init(a, kAtrLongString);
      SetAtrName(a, kAtrPlotViewPen);
      SetAtrString(a, value);
      if (atr_link2view(a, v, ActiveAddrSpace())) view_update(v, false);
    }
  }
  accept();
}

void TFPenTableScales::OnClearAll() {
  for (int r = 0; r < table_->rowCount(); ++r) SetRowValue(r, "");
}

void ShowLayoutViewPenTable(lgl_addr view) {
  TFPenTableScales dialog;
  dialog.viewMode = true;
  dialog.viewAddr = view;
  dialog.exec();
}

}  // namespace krvn
