// The alias manager and the alias list.
#include "dialogs/alias_forms.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "core/bits_dates.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "dialogs/command_aliases.h"
#include "macro/api/message_boxes.h"
#include "platform/dialogs.h"
#include "platform/draw_device.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "plotting/preview/krvn_printer.h"
#include "controls/form_dpi.h"
#include "commands/key_input.h"

namespace krvn {

namespace {

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
std::string Text(const QLineEdit* e) { return platform::QStringToCp1252(e->text()); }

// The key hook of the application is off while a form of the command is
// open, so that the main window does not take the form's keys.
class AliasHookOff {
 public:
  AliasHookOff() : mode_(AppMessageHookMode()) {
    if (mode_ != 0) RemoveAppMessageHook();
  }
  ~AliasHookOff() {
    if (mode_ == 1) SetAppMessageHook(true);
    else if (mode_ == 2) SetAppMessageHook(false);
  }
  AliasHookOff(const AliasHookOff&) = delete;
  AliasHookOff& operator=(const AliasHookOff&) = delete;

 private:
  int mode_;
};

std::vector<std::string> AliasNames(const std::string& file) {
  if (!platform::FileExists(file)) return {};
  try {
    return TKVIniFile(file).ReadSections();
  } catch (const EIniFileError&) {
    return {};
  }
}

int CompareNoCase(const std::string& a, const std::string& b) {
  return QString::localeAwareCompare(platform::Cp1252ToQString(a).toLower(), platform::Cp1252ToQString(b).toLower());
}

constexpr int kListColumn0Pixels = 120;

}  // namespace

// ---- the manager ---------------------------------------------------------------------------------

TAliasForm::TAliasForm(QWidget* parent) : QDialog(parent), file_(AliasFilePath()), dpi_(std::make_unique<FormDpi>()) {
  setObjectName("TAliasForm");
  setWindowTitle(Msg(kMsgAliasManagerCaption));
  lbxAlias = new QListWidget(this);
  lbxAlias->setSortingEnabled(true);
  edAlias = new QLineEdit(this);
  edComment = new QLineEdit(this);
  edKeys = new QLineEdit(this);
  edKeys->setMaxLength(kAliasKeysMax);
  bbtnAdd = new QPushButton(Msg(kMsgAliasAdd), this);
  bbtnDelete = new QPushButton(Msg(kMsgAliasDeleteButton), this);
  bbtnDelete->setEnabled(false);
  bbtnOK = new QPushButton(Msg(kMsgAliasOk), this);
  bbtnOK->setDefault(true);
  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(Msg(kMsgAliasNameLabel), this), 0, 0);
  fields->addWidget(edAlias, 0, 1);
  fields->addWidget(new QLabel(Msg(kMsgAliasCommentLabel), this), 1, 0);
  fields->addWidget(edComment, 1, 1);
  fields->addWidget(new QLabel(Msg(kMsgAliasKeysLabel), this), 2, 0);
  fields->addWidget(edKeys, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bbtnAdd);
  buttons->addWidget(bbtnDelete);
  buttons->addStretch();
  buttons->addWidget(bbtnOK);
  auto* all = new QVBoxLayout(this);
  all->addWidget(lbxAlias);
  all->addLayout(fields);
  all->addLayout(buttons);
  for (const std::string& name : AliasNames(file_)) lbxAlias->addItem(platform::Cp1252ToQString(name));
  connect(lbxAlias, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ClickEntry(lbxAlias->row(item)); });
  connect(bbtnAdd, &QPushButton::clicked, this, [this] { AddOrUpdate(); });
  connect(bbtnDelete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(bbtnOK, &QPushButton::clicked, this, &QDialog::accept);
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TAliasForm::~TAliasForm() { SaveFormPlacement(this, *dpi_); }

void TAliasForm::ClickEntry(int row) {
  QListWidgetItem* item = lbxAlias->item(row);
  if (!item) return;
  lbxAlias->setCurrentRow(row);
  const std::string name = platform::QStringToCp1252(item->text());
  std::string comment, keys;
  try {
    TKVIniFile ini(file_);
    comment = ini.ReadString(name, kAliasKeyComment, "");
    keys = ini.ReadString(name, kAliasKeySequence, "");
  } catch (const EIniFileError&) {
  }
  edAlias->setText(item->text());
  edComment->setText(platform::Cp1252ToQString(comment));
  edKeys->setText(platform::Cp1252ToQString(keys));
  bbtnDelete->setEnabled(true);
}

void TAliasForm::AddOrUpdate() {
  const std::string name = Text(edAlias);
  if (name.empty() || Text(edKeys).empty()) {
    MsgBeep(3);
    platform::ShowMessageDialog(msg_get(name.empty() ? kMsgAliasNoName : kMsgAliasNoKeys), platform::kMtError, platform::kMbOK);
    return;
  }
  const QList<QListWidgetItem*> have = lbxAlias->findItems(edAlias->text(), Qt::MatchFixedString);
  if (!have.isEmpty()) {
    MsgBeep(2);
    if (platform::ShowMessageDialog(msg_get(kMsgAliasReplace), platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes)
      return;
    for (QListWidgetItem* item : have) delete lbxAlias->takeItem(lbxAlias->row(item));
  }
  Write(name);
}

void TAliasForm::Write(const std::string& name) {
  try {
    TKVIniFile ini(file_);
    ini.WriteString(name, kAliasKeyComment, Text(edComment));
    ini.WriteString(name, kAliasKeySequence, Text(edKeys));
    ini.UpdateFile();
  } catch (const EIniFileError& e) {
    platform::ShowMessageDialog(e.what(), platform::kMtError, platform::kMbOK);
    return;
  }
  auto* item = new QListWidgetItem(platform::Cp1252ToQString(name));
  lbxAlias->addItem(item);
  lbxAlias->setCurrentItem(item);
}

void TAliasForm::DeleteSelected() {
  QListWidgetItem* item = lbxAlias->currentItem();
  if (!item) return;
  const std::string name = platform::QStringToCp1252(item->text());
  MsgBeep(2);
  if (platform::ShowMessageDialog(msg_get(kMsgAliasDelete) + name + "?", platform::kMtWarning, platform::kMbYesNo) != platform::kMrYes)
    return;
  try {
    TKVIniFile ini(file_);
    ini.EraseSection(name);
    ini.UpdateFile();
  } catch (const EIniFileError&) {
    return;
  }
  delete lbxAlias->takeItem(lbxAlias->row(item));
  bbtnDelete->setEnabled(false);
  edAlias->clear();
  edComment->clear();
  edKeys->clear();
}

// ---- the list ------------------------------------------------------------------------------------

TlistForm::TlistForm(QWidget* parent) : QDialog(parent), dpi_(std::make_unique<FormDpi>()) {
  setObjectName("TlistForm");
  setWindowTitle(Msg(kMsgAliasListCaption));
  sgrd1 = new QTableWidget(1, 2, this);
  sgrd1->horizontalHeader()->hide();
  sgrd1->verticalHeader()->hide();
  sgrd1->verticalHeader()->setDefaultSectionSize(18);
  sgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgrd1->setSelectionMode(QAbstractItemView::SingleSelection);
  sgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgrd1->setShowGrid(true);
  auto* bar = new QMenuBar(this);
  QMenu* fileMenu = bar->addMenu(Msg(kMsgAliasFileMenu));
  MenuPrintAliasList = fileMenu->addAction(Msg(kMsgAliasPrintMenu));
  QMenu* view = bar->addMenu(Msg(kMsgAliasViewMenu));
  MenuSortByAlias = view->addAction(Msg(kMsgAliasSortByName));
  MenuSortByDesc = view->addAction(Msg(kMsgAliasSortByComment));
  MenuSortByAlias->setCheckable(true);
  MenuSortByDesc->setCheckable(true);
  MenuSortByAlias->setChecked(true);
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(0, 0, 0, 0);
  all->setMenuBar(bar);
  all->addWidget(sgrd1);

  int32_t lines = Read_Ini_Integer("Alias", "popup lines", 8);
  if (lines < 0) lines = 8;
  const int32_t width = Read_Ini_Integer("Alias", "popup width", 512);
  const int rowHeight = sgrd1->verticalHeader()->defaultSectionSize();
  resize(std::max(width, 1), std::max(lines, 1) * rowHeight + bar->sizeHint().height());

  const std::string file = AliasFilePath();
  std::vector<std::string> names = AliasNames(file);
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
  sgrd1->setRowCount(static_cast<int>(names.size()));
  TKVIniFile ini(file);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string comment;
    try {
      comment = ini.ReadString(names[i], kAliasKeyComment, "");
    } catch (const EIniFileError&) {
    }
    sgrd1->setItem(static_cast<int>(i), 0, new QTableWidgetItem(platform::Cp1252ToQString(names[i])));
    sgrd1->setItem(static_cast<int>(i), 1, new QTableWidgetItem(platform::Cp1252ToQString(comment)));
  }
  if (!names.empty()) sgrd1->setCurrentCell(0, 0);
  connect(sgrd1, &QTableWidget::cellDoubleClicked, this, [this] { Pick(); });
  connect(MenuSortByAlias, &QAction::triggered, this, [this] { SortBy(0); });
  connect(MenuSortByDesc, &QAction::triggered, this, [this] { SortBy(1); });
  connect(MenuPrintAliasList, &QAction::triggered, this, [this] { PrintList(); });
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TlistForm::~TlistForm() { SaveFormPlacement(this, *dpi_); }

void TlistForm::Pick() {
  const int row = sgrd1->currentRow();
  const QTableWidgetItem* item = row >= 0 ? sgrd1->item(row, 0) : nullptr;
  Result = item ? platform::QStringToCp1252(item->text()) : std::string();
  accept();
}

void TlistForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Pick();
  } else if (event->key() == Qt::Key_Escape) {
    Result.clear();
    reject();
  } else {
    QDialog::keyPressEvent(event);
  }
}

void TlistForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!sgrd1) return;
  const int first = kListColumn0Pixels * dpi_->ScaledPPI / 96;
  sgrd1->setColumnWidth(0, first);
  sgrd1->setColumnWidth(1, std::max(0, sgrd1->viewport()->width() - first));
}

std::vector<std::array<std::string, 2>> TlistForm::Rows() const {
  std::vector<std::array<std::string, 2>> rows;
  for (int r = 0; r < sgrd1->rowCount(); ++r) {
    std::array<std::string, 2> row;
    for (int c = 0; c < 2; ++c)
      if (const QTableWidgetItem* item = sgrd1->item(r, c)) row[static_cast<size_t>(c)] = platform::QStringToCp1252(item->text());
    rows.push_back(row);
  }
  return rows;
}

void TlistForm::SortBy(int column) {
  MenuSortByAlias->setChecked(column == 0);
  MenuSortByDesc->setChecked(column == 1);
  // An exchange sort of whole rows, as the list always sorted: each row
  // from the top against every later one.
  const int n = sgrd1->rowCount();
  const auto text = [this](int r, int c) {
    const QTableWidgetItem* item = sgrd1->item(r, c);
    return item ? item->text() : QString();
  };
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (QString::localeAwareCompare(text(i, column).toLower(), text(j, column).toLower()) > 0) {
        for (int c = 0; c < 2; ++c) {
          QTableWidgetItem* a = sgrd1->takeItem(i, c);
          QTableWidgetItem* b = sgrd1->takeItem(j, c);
          sgrd1->setItem(i, c, b);
          sgrd1->setItem(j, c, a);
        }
      }
    }
  }
}

AliasPrintPages AliasPrintLayout(int32_t pageHeightMm, int32_t rows) {
  // A page too short for the margins still takes one row, so the count of
  // pages stays finite.
  const int32_t perPage = std::max(1, (pageHeightMm * 10 - 300) / 36);
  const int32_t pages = rows <= 0 ? 0 : (rows + perPage - 1) / perPage;
  return {perPage, pages};
}

void PaintAliasList(QPainter& painter, int32_t pageWidthMm, int32_t pageHeightMm,
                    const std::vector<std::array<std::string, 2>>& rows, const std::array<int, 2>& columnWidths,
                    const std::function<void()>& newPage) {
  const AliasPrintPages layout = AliasPrintLayout(pageHeightMm, static_cast<int32_t>(rows.size()));
  const QString title = Msg(kMsgAliasPrintTitle);
  const auto font = [](int height, bool bold, bool italic, bool underline) {
    QFont f;
    f.setPixelSize(height);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
  };
  const int halfWidth = pageWidthMm * 10 / 2;
  // Positions are those of a page whose y grows upwards from its top edge;
  // the painter's y grows downwards.
  const auto centred = [&](const QString& text, int y) {
    const int w = QFontMetrics(painter.font(), painter.device()).horizontalAdvance(text);
    painter.drawText(QPoint(halfWidth - w / 2, -y + QFontMetrics(painter.font()).ascent()), text);
  };
  size_t row = 0;
  for (int32_t page = 1; page <= layout.pages; ++page) {
    if (page > 1 && newPage) newPage();
    painter.setFont(font(48, true, true, true));
    centred(title, -20);
    painter.setFont(font(36, false, false, false));
    centred(Msg(kMsgAliasPageHead) + QString::number(page) + Msg(kMsgAliasPageOf) + QString::number(layout.pages),
            150 - pageHeightMm * 10);
    for (int32_t i = 0; i < layout.rowsPerPage && row < rows.size(); ++i, ++row) {
      const int y = -(110 + 36 * i);
      int x = 100;
      for (int c = 0; c < 2; ++c) {
        painter.setFont(font(36, c == 0, false, false));
        painter.drawText(QPoint(x, -y + QFontMetrics(painter.font()).ascent()),
                         platform::Cp1252ToQString(rows[row][static_cast<size_t>(c)]));
        x += columnWidths[static_cast<size_t>(c)] * 3;
      }
    }
  }
}

void TlistForm::PrintList() {
  TKRVNPrinter& printer = KRVNPrinter();
  const std::string title = msg_get(kMsgAliasPrintTitle);
  if (!printer.BeginDoc(title, std::string(), false) || !printer.Job()) return;
  if (auto* dc = dynamic_cast<platform::PainterDevice*>(printer.CurrentContext())) dc->Flush();
  QPrinter* job = printer.Job();
  const int dpi = std::max(1, job->resolution());
  const QRect full = job->pageLayout().fullRectPixels(dpi);
  const int32_t widthMm = static_cast<int32_t>(full.width() * 25.4 / dpi);
  const int32_t heightMm = static_cast<int32_t>(full.height() * 25.4 / dpi);
  {
    QPainter painter(job);
    // 0.1 mm per unit.
    const double scale = dpi / 254.0;
    painter.scale(scale, scale);
    PaintAliasList(painter, widthMm, heightMm, Rows(), {sgrd1->columnWidth(0), sgrd1->columnWidth(1)},
                   [job] { job->newPage(); });
  }
  printer.EndDoc();
}

// ---- showing them --------------------------------------------------------------------------------

void ShowAliasManager() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  AliasHookOff off;
  TAliasForm form(QApplication::activeWindow());
  form.exec();
}

std::string ShowAliasList() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
  AliasHookOff off;
  TlistForm form(QApplication::activeWindow());
  form.exec();
  return form.Result;
}

}  // namespace krvn
