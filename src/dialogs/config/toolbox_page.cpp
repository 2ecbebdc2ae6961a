#include "dialogs/config/toolbox_page.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "core/file_names.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/config_routines.h"
#include "controls/folder_browser.h"
#include "platform/qt_text.h"
#include "database/upcalls.h"
#include "macro/machine/toolbox_macros.h"

namespace krvn {

namespace {

constexpr int32_t kMsgMacroExt = 4616;
constexpr int32_t kMsgMacroDefaultExt = 1153;

QString ToolboxText(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string ToolboxBytes(const QString& s) { return platform::QStringToCp1252(s); }

bool ToolboxHasExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t sep = path.find_last_of("\\/");
  return dot != std::string::npos && (sep == std::string::npos || dot > sep);
}

}  // namespace

TToolboxPage::TToolboxPage(TfConfig& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  setObjectName(QStringLiteral("ToolboxPage"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  LblToolPath = new QLabel(this);
  LblToolPath->setObjectName(QStringLiteral("LblToolPath"));
  BtnMacroBrowse = new QPushButton(this);
  BtnMacroBrowse->setObjectName(QStringLiteral("BtnMacroBrowse"));
  BtnMacroBrowse->setFixedSize(24, 24);
  top->addWidget(LblToolPath, 1);
  top->addWidget(BtnMacroBrowse);
  layout->addLayout(top);
  auto* lists = new QHBoxLayout;
  GBMacroAvail = new QGroupBox(this);
  ListAvail = new QListWidget(GBMacroAvail);
  ListAvail->setObjectName(QStringLiteral("ListAvail"));
  ListAvail->setSelectionMode(QAbstractItemView::ExtendedSelection);
  (new QVBoxLayout(GBMacroAvail))->addWidget(ListAvail);
  auto* buttons = new QVBoxLayout;
  BtnToolAdd = new QPushButton(this);
  BtnToolAdd->setObjectName(QStringLiteral("BtnToolAdd"));
  BtnToolRemove = new QPushButton(this);
  BtnToolRemove->setObjectName(QStringLiteral("BtnToolRemove"));
  BtnMoveMacroUP = new QPushButton(this);
  BtnMoveMacroUP->setObjectName(QStringLiteral("BtnMoveMacroUP"));
  BtnMoveMacroDOWN = new QPushButton(this);
  BtnMoveMacroDOWN->setObjectName(QStringLiteral("BtnMoveMacroDOWN"));
  buttons->addStretch();
  for (QPushButton* b : {BtnToolAdd, BtnToolRemove, BtnMoveMacroUP, BtnMoveMacroDOWN}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  GBMacroMenu = new QGroupBox(this);
  ListMenu = new QListWidget(GBMacroMenu);
  ListMenu->setObjectName(QStringLiteral("ListMenu"));
  ListMenu->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  (new QVBoxLayout(GBMacroMenu))->addWidget(ListMenu);
  lists->addWidget(GBMacroAvail, 1);
  lists->addLayout(buttons);
  lists->addWidget(GBMacroMenu, 1);
  layout->addLayout(lists, 1);
  BtnMacroBrowse->setAutoDefault(false);
  connect(BtnMacroBrowse, &QPushButton::clicked, this, [this] { BtnMacroBrowseClick(); });
  connect(BtnToolAdd, &QPushButton::clicked, this, [this] { BtnToolAddClick(); });
  connect(BtnToolRemove, &QPushButton::clicked, this, [this] { BtnToolRemoveClick(); });
  connect(BtnMoveMacroUP, &QPushButton::clicked, this, [this] { BtnMoveMacroUPClick(); });
  connect(BtnMoveMacroDOWN, &QPushButton::clicked, this, [this] { BtnMoveMacroDOWNClick(); });
}

void TToolboxPage::FillAvailable(const std::string& folder) {
  std::vector<std::string> names;
  FindFileNames(names, folder + "*" + msg_get(kMsgMacroExt), true, true, true);
  FindFileNames(names, folder + "*" + msg_get(kMsgMacroDefaultExt), true, true, false);
  ListAvail->clear();
  for (const std::string& n : names) ListAvail->addItem(ToolboxText(n));
}

void TToolboxPage::LoadToolboxPage() {
  GBMacroAvail->setTitle(ToolboxText(msg_get(2876)));
  GBMacroMenu->setTitle(ToolboxText(msg_get(2877)));
  BtnToolAdd->setText(ToolboxText(msg_get(4936)));
  BtnToolRemove->setText(ToolboxText(msg_get(4937)));
  BtnMoveMacroUP->setText(ToolboxText(msg_get(3814)));
  BtnMoveMacroDOWN->setText(ToolboxText(msg_get(3815)));
  const std::string folder = owner_.ReadPathSetting(PATH_MACROS);
  LblToolPath->setText(ToolboxText(folder));
  FillAvailable(folder);
  // The values in the order of their keys in the file: an older section
  // keyed "MCR_1", "MCR_2" reads in the same order.
  const TKVIniFile& ini = owner_.IniFile();
  std::vector<std::string> values;
  for (const std::string& key : ini.ReadSection(kToolBoxSection))
    values.push_back(key + "=" + ini.ReadString(kToolBoxSection, key, ""));
  IniValuesOnly(values);
  ListMenu->clear();
  MenuListExtent = 0;
  for (std::string& v : values) {
    if (!ToolboxHasExtension(v)) v += msg_get(kMsgMacroDefaultExt);
    ListMenu->addItem(ToolboxText(v));
    WidenListExtent(*ListMenu, ToolboxText(v), MenuListExtent);
  }
}

void TToolboxPage::WidenListExtent(QListWidget& list, const QString& text, int& extent) {
  const QFontMetrics fm(list.font());
  const int width = fm.horizontalAdvance(text) + 2 * fm.horizontalAdvance(QLatin1Char('W'));
  if (list.viewport()->width() < width && extent < width) extent = width;
}

std::vector<std::string> TToolboxPage::MenuEntries() const {
  std::vector<std::string> out;
  for (int i = 0; i < ListMenu->count(); ++i) out.push_back(ToolboxBytes(ListMenu->item(i)->text()));
  return out;
}

void TToolboxPage::BtnMacroBrowseClick() {
  std::string folder = ToolboxBytes(LblToolPath->text());
  if (!FolderBrowseMsg(4160, 4169, folder)) return;
  LblToolPath->setText(ToolboxText(folder));
  FillAvailable(folder);
}

void TToolboxPage::BtnToolAddClick() {
  const std::string folder = ToolboxBytes(LblToolPath->text());
  for (int i = 0; i < ListAvail->count(); ++i) {
    if (!ListAvail->item(i)->isSelected()) continue;
    const std::string path = folder + ToolboxBytes(ListAvail->item(i)->text());
    const std::vector<std::string> have = MenuEntries();
    if (std::any_of(have.begin(), have.end(), [&](const std::string& h) { return SameTextIgnoringCase(h, path); }))
      continue;
    ListMenu->addItem(ToolboxText(path));
    WidenListExtent(*ListMenu, ToolboxText(path), MenuListExtent);
  }
}

void TToolboxPage::BtnToolRemoveClick() {
  for (int i = ListMenu->count(); i-- > 0;)
    if (ListMenu->item(i)->isSelected()) delete ListMenu->takeItem(i);
  MenuListExtent = 0;
  for (int i = 0; i < ListMenu->count(); ++i) WidenListExtent(*ListMenu, ListMenu->item(i)->text(), MenuListExtent);
}

void TToolboxPage::MoveSelected(int step) {
  const QList<QListWidgetItem*> selected = ListMenu->selectedItems();
  if (selected.size() != 1) return;
  const int row = ListMenu->row(selected.front());
  const int to = row + step;
  if (to < 0 || to >= ListMenu->count()) return;
  QListWidgetItem* item = ListMenu->takeItem(row);
  ListMenu->insertItem(to, item);
  ListMenu->clearSelection();
  item->setSelected(true);
  ListMenu->setCurrentItem(item);
}

void TToolboxPage::BtnMoveMacroUPClick() { MoveSelected(-1); }
void TToolboxPage::BtnMoveMacroDOWNClick() { MoveSelected(1); }

void TToolboxPage::ResetToolboxPage() {
  ListMenu->clear();
  MenuListExtent = 0;
}

void TToolboxPage::StoreToolboxPage() {
  TKVIniFile& ini = owner_.IniFile();
  ini.EraseSection(kToolBoxSection);
  const std::vector<std::string> entries = MenuEntries();
  for (size_t i = 0; i < entries.size(); ++i)
    ini.WriteString(kToolBoxSection, ToolBoxKey(static_cast<int>(i) + 1), entries[i]);
  Shell().RebuildToolboxMenu();
}

}  // namespace krvn
