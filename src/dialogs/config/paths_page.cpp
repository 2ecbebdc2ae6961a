#include "dialogs/config/paths_page.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "core/file_names.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/texture_base_folder.h"
#include "core/short_strings.h"
#include "dialogs/config/config_dialog.h"
#include "controls/folder_browser.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "dialogs/config/toolbars_page.h"
#include "fonts/font_name_lists.h"
#include "fonts/shx_font_names.h"

namespace krvn {

const PathRowDef kPathRowDefs[kPathRows] = {
    {0, 2634, "Drawings\\"},
    {14, 2644, "Default Drawings\\"},
    {27, 4985, "Session Backups\\"},
    {38, 4948, "Drawings\\"},
    {64, 4967, "Drawings\\"},
    {13, 2643, "Transfer\\"},
    {8, 2640, "Layer Files\\"},
    {56, 4959, "Support Files\\Wall Types\\"},
    {57, 4960, "Support Files\\Door Types\\"},
    {60, 4963, "Symbols\\"},
    {58, 4961, "Support Files\\Window Types\\"},
    {66, 4973, "Symbols\\"},
    {63, 4966, "Support Files\\"},
    {5, 2639, "Fonts\\"},
    {54, 4957, "Support Files\\Text Styles\\"},
    {49, 4952, "Support Files\\Line Types\\"},
    {50, 4953, "Support Files\\Hatch Patterns\\"},
    {35, 3869, "Materials\\"},
    {59, 4962, "Materials\\"},
    {36, 3910, "Textures\\"},
    {62, 4965, "Textures\\"},
    {4, 2638, "Macros\\"},
    {37, 4947, "Symbols\\"},
    {34, 3868, "o2c Objects\\"},
    {52, 4955, "SketchUp\\"},
    {55, 4958, "Excel\\"},
    {45, 4978, "Metafiles\\"},
    {33, 2990, "Bitmaps\\"},
    {9, 2641, "Plot Files\\"},
    {46, 4950, "PDF\\"},
    {32, 4977, "RAY\\"},
    {1, 2635, "Templates\\"},
    {2, 2636, "Symbols\\"},
    {61, 4964, "Symbols\\"},
    {29, 4974, "Help\\"},
    {28, 4975, "Support Files\\Toolbars\\"},
    {3, 2637, "Report Forms\\"},
    {39, 4949, "Support Files\\Pen Tables\\"},
    {67, 5015, "Support Files\\Plotter Settings\\"},
    {65, 4968, "Clipbooks\\"},
    {51, 4954, "Databases\\"},
    {68, 5041, "Support Files\\Dictionaries\\"},
    {6, 1669, "Support Files\\"},
    {12, 1675, "Support Files\\Program Defaults\\"},
    {47, 4951, "RECOVER_ARCHIVE\\"},
    {10, 2642, "Temporary Files\\"},
    {11, 4984, "Temporary Files\\"},
    {69, 5263, "Support Files\\Color Palettes\\"},
    {70, 5264, "Support Files\\Dimension Styles\\"},
    {71, 5265, "Support Files\\Messages and Labels\\"},
    {73, 5834, "Support Files\\"},
};

namespace {

constexpr int kPathEntryRole = Qt::UserRole;
constexpr int kPathDefaultRole = Qt::UserRole + 1;
// The value last accepted for the row: what a cancelled browse puts back.
constexpr int kPathAcceptedRole = Qt::UserRole + 2;

QString PathsText(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string PathsBytes(const QString& s) { return platform::QStringToCp1252(s); }

}  // namespace

TPathsPage::TPathsPage(TfConfig& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName(QStringLiteral("PathsPage"));
  auto* layout = new QVBoxLayout(this);
  PathEditor = new QTableWidget(0, 2, this);
  PathEditor->setObjectName(QStringLiteral("PathEditor"));
  PathEditor->verticalHeader()->hide();
  PathEditor->setSelectionBehavior(QAbstractItemView::SelectRows);
  PathEditor->setSelectionMode(QAbstractItemView::SingleSelection);
  PathEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PathEditor->setColumnWidth(0, 177);
  PathEditor->setColumnWidth(1, 324);
  PathEditor->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(PathEditor);
}

int TPathsPage::RowCount() const { return PathEditor->rowCount(); }

int32_t TPathsPage::EntryOfRow(int row) const {
  const QTableWidgetItem* item = PathEditor->item(row, 0);
  return item ? item->data(kPathEntryRole).toInt() : -1;
}

int TPathsPage::RowOfEntry(int32_t entry) const {
  for (int r = 0; r < RowCount(); ++r)
    if (EntryOfRow(r) == entry) return r;
  return -1;
}

std::string TPathsPage::RowDescription(int row) const {
  const QTableWidgetItem* item = PathEditor->item(row, 0);
  return item ? PathsBytes(item->text()) : std::string();
}

QString TPathsPage::ShownPath(const std::string& value) const {
  if (TrimBlanks(value).empty()) return QString();
  // The folder as the file system spells it; stored values are often
  // upper-cased and relative to the program folder.
  return QString::fromStdString(platform::ToNativePath(owner_.ToAbsolutePath(value)));
}

std::string TPathsPage::RowValue(int row) const {
  auto* edit = PathEditor->cellWidget(row, 1) ? PathEditor->cellWidget(row, 1)->findChild<QLineEdit*>() : nullptr;
  if (!edit) return std::string();
  // What the row shows for its value stands for the value as stored, so an
  // untouched row goes back unchanged.
  const std::string accepted = PathsBytes(PathEditor->item(row, 0)->data(kPathAcceptedRole).toString());
  if (edit->text() == ShownPath(accepted)) return accepted;
  return platform::FromNativePath(edit->text().toStdString());
}

void TPathsPage::SetRowValue(int row, const std::string& value) {
  QWidget* cell = PathEditor->cellWidget(row, 1);
  if (!cell) return;
  if (auto* edit = cell->findChild<QLineEdit*>()) {
    const QSignalBlocker block(edit);
    edit->setText(ShownPath(value));
  }
  PathEditor->item(row, 0)->setData(kPathAcceptedRole, PathsText(value));
}

void TPathsPage::AddPathRow(int32_t entry, int32_t message, const std::string& def) {
  const std::string value = owner_.IniFile().ReadString(kPathsSection, PathKeyName(entry), "");
  const int row = PathEditor->rowCount();
  PathEditor->insertRow(row);
  auto* item = new QTableWidgetItem(PathsText(msg_get(message)));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setData(kPathEntryRole, entry);
  item->setData(kPathDefaultRole, PathsText(def));
  PathEditor->setItem(row, 0, item);
  auto* cell = new QWidget(PathEditor);
  auto* h = new QHBoxLayout(cell);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  auto* edit = new QLineEdit(cell);
  edit->setObjectName(QStringLiteral("PathValue"));
  edit->setFrame(false);
  auto* button = new QToolButton(cell);
  button->setObjectName(QStringLiteral("PathBrowse"));
  button->setText(QStringLiteral("..."));
  h->addWidget(edit, 1);
  h->addWidget(button);
  PathEditor->setCellWidget(row, 1, cell);
  SetRowValue(row, value);
  // The row is found again by its item: sorting moves rows.
  connect(button, &QToolButton::clicked, this, [this, item] { PathEditorEditButtonClick(item->row()); });
  connect(edit, &QLineEdit::editingFinished, this, [this, item] { PathEditorValidate(item->row()); });
}

void TPathsPage::LoadPathsPage() {
  PathEditor->setHorizontalHeaderLabels({PathsText(msg_get(-1308)), PathsText(msg_get(-1309))});
  PathEditor->setRowCount(0);
  std::vector<PathRowDef> rows(std::begin(kPathRowDefs), std::end(kPathRowDefs));
  if (IniStrToBool(owner_.IniFile().ReadString("General", "Sort Paths In Preferences", ""), false)) {
    // By the row's whole text, description and value, as the list shows it.
    const auto text = [this](const PathRowDef& d) {
      return AnsiUpperCase(msg_get(d.message) + "=" +
                           owner_.IniFile().ReadString(kPathsSection, PathKeyName(d.entry), ""));
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const PathRowDef& a, const PathRowDef& b) { return text(a) < text(b); });
  }
  for (const PathRowDef& d : rows) AddPathRow(d.entry, d.message, d.reset);
}

void TPathsPage::SessionRowChanged() {
  const int row = RowOfEntry(PATH_SESSIONS);
  if (row >= 0 && SessionFolderFollows) SessionFolderFollows(RowValue(row));
}

void TPathsPage::PathEditorEditButtonClick(int row) {
  if (row < 0 || row >= RowCount()) return;
  const std::string description = RowDescription(row);
  std::string folder = owner_.ToAbsolutePath(RowValue(row));
  if (BrowseForFolder(msg_get(4160), msg_get(4170) + description, folder)) SetRowValue(row, owner_.ToStoredPath(folder));
  SessionRowChanged();
}

void TPathsPage::PathEditorValidate(int row) {
  if (validating_ || owner_.Closing() || row < 0 || row >= RowCount()) return;
  const std::string typed = RowValue(row);
  const std::string accepted = PathsBytes(PathEditor->item(row, 0)->data(kPathAcceptedRole).toString());
  if (typed == accepted) return;
  validating_ = true;
  if (!platform::FolderExists(owner_.ToAbsolutePath(typed))) {
    // Only a folder that exists is taken; giving up the browser keeps what
    // the row held before the typing.
    std::string folder = owner_.ToAbsolutePath(typed);
    if (BrowseForFolder(msg_get(4160), msg_get(4170) + RowDescription(row), folder) && platform::FolderExists(folder))
      SetRowValue(row, owner_.ToStoredPath(folder));
    else
      SetRowValue(row, accepted);
  } else {
    SetRowValue(row, owner_.ToStoredPath(owner_.ToAbsolutePath(typed)));
  }
  validating_ = false;
  SessionRowChanged();
}

void TPathsPage::StorePathsPage(bool reset) {
  const std::string fontFolder = owner_.ReadPathSetting(PATH_FONT);
  TKVIniFile& ini = owner_.IniFile();
  for (int row = 0; row < RowCount(); ++row) {
    const int32_t entry = EntryOfRow(row);
    std::string value;
    if (reset) {
      value = PathsBytes(PathEditor->item(row, 0)->data(kPathDefaultRole).toString());
      SetRowValue(row, value);
    } else {
      value = RowValue(row);
      ini.WriteString(kPathsSection, PathKeyName(entry), value);
    }
    const std::string absolute = owner_.ToAbsolutePath(value);
    switch (entry) {
      case PATH_FONT:
        // The stroke fonts belong to the program: they follow the folder
        // when it is stored, never on a reset that Cancel may undo.
        if (!reset && !SameTextIgnoringCase(absolute, fontFolder)) {
          std::vector<std::string> names;
          FindFileNames(names, absolute + "*.shx", false, false, true);
          SetShxFontNames(names);
        }
        break;
      case PATH_BMP:
        if (owner_.ToolbarsPage) owner_.ToolbarsPage->FillKeyFiles(absolute);
        break;
      case PATH_O2CTEXTUREBASEPATH:
        if (!reset) SetO2cTextureBasePath(absolute);
        break;
      default:
        break;
    }
  }
  SessionRowChanged();
}

}  // namespace krvn
