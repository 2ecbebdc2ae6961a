#include "controls/folder_browser.h"

#include <filesystem>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>

#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "controls/name_entry_dialog.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/toolbar_icons.h"
#include "controls/form_dpi.h"
#include "controls/icon_settings.h"

namespace krvn {
namespace {

std::string FolderBrowseWithSlash(std::string path) {
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

QWidget* FolderBrowseMainWindow() {
  if (QWidget* main = FindFormByName("fTalvex")) return main;
  return QApplication::activeWindow();
}

}  // namespace

TMyFolderBrowse::TMyFolderBrowse(const std::string& caption, const std::string& prompt, const std::string& path,
                                 FolderChangeCallback onChange, void* data, bool ownButton, bool resizable,
                                 QWidget* parent)
    : QDialog(parent), onChange_(std::move(onChange)), data_(data) {
  setObjectName("MyFolderBrowse");
  setWindowTitle(platform::Cp1252ToQString(caption));
  Prompt = new QLabel(platform::Cp1252ToQString(prompt), this);
  Prompt->setWordWrap(true);
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setRootPath(QDir::rootPath());
  Tree = new QTreeView(this);
  Tree->setModel(model_);
  for (int column = 1; column < model_->columnCount(); ++column) Tree->hideColumn(column);
  Tree->header()->hide();
  BtnNewFolder = new QPushButton(platform::Cp1252ToQString(msg_get(kMsgNewFolderButton)), this);
  BtnNewFolder->setVisible(ownButton || resizable);
  BtnOk = new QPushButton(platform::Cp1252ToQString(msg_get(2654)), this);
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(platform::Cp1252ToQString(msg_get(2655)), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnNewFolder);
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Prompt);
  layout->addWidget(Tree, 1);
  layout->addLayout(buttons);
  resize(320, 380);
  if (!resizable) setFixedSize(size());
  connect(BtnNewFolder, &QPushButton::clicked, this, [this] { NewFolderClick(); });
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChanged(); });
  if (!path.empty()) SelectFolder(path);
  ready_ = true;
}

TMyFolderBrowse::~TMyFolderBrowse() = default;

void TMyFolderBrowse::SelectFolder(const std::string& programPath) {
  const QModelIndex index = model_->index(QString::fromStdString(PathToPidl(programPath)));
  if (!index.isValid()) return;
  Tree->setCurrentIndex(index);
  Tree->expand(index);
  Tree->scrollTo(index);
  path_ = PidlToPath(model_->filePath(index).toStdString());
}

void TMyFolderBrowse::SelectionChanged() {
  const QModelIndex index = Tree->currentIndex();
  if (!index.isValid()) return;
  path_ = PidlToPath(model_->filePath(index).toStdString());
  if (ready_ && onChange_) onChange_(data_, path_);
}

void TMyFolderBrowse::NewFolderClick() {
  std::string name = NewFolderProposal(path_);
  if (!GetName(0, std::vector<std::string>{}, name)) return;
  const std::string folder = FolderBrowseWithSlash(path_ + name);
  if (!platform::FolderExists(folder)) {
    std::error_code error;
    std::filesystem::create_directories(platform::ToNativePath(folder), error);
  }
  if (platform::FolderExists(folder)) SelectFolder(folder);
}

std::string NewFolderProposal(const std::string& folder) {
  const std::string base = msg_get(kMsgNewFolderName);
  const std::string parent = FolderBrowseWithSlash(folder);
  std::string proposal = base;
  for (int n = 1; platform::PathExists(parent + proposal + "\\") || platform::PathExists(parent + proposal); ++n)
    proposal = base + " (" + std::to_string(n) + ")";
  return proposal;
}

bool BrowseForFolder(const std::string& caption, const std::string& prompt, std::string& path,
                     FolderChangeCallback onChange, void* data, bool ownButton) {
  const bool resizable =
      Read_Ini_Bool("SymbolBrowser", "Resizable Folder Browser", true) && ShellVersion("shell32.dll") >= 5.0;
  TKVIniFile gui(DialogsGuiFileName());
  QWidget* main = FolderBrowseMainWindow();
  const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
  const bool shiftCtrl = (keys & Qt::ShiftModifier) && (keys & Qt::ControlModifier);
  if (main && (shiftCtrl || Read_Ini_Bool("General", "CenterDialogBoxes", false))) {
    FixDialogRect(gui, kBrowseFolderSection, QRect(0, 0, 50, 50));
    const int width = gui.ReadInteger(kBrowseFolderSection, "Width", 50);
    const int height = gui.ReadInteger(kBrowseFolderSection, "Height", 50);
    const QRect owner = main->frameGeometry();
    gui.WriteInteger(kBrowseFolderSection, "Left", owner.left() + (owner.width() - width) / 2);
    gui.WriteInteger(kBrowseFolderSection, "Top", owner.top() + (owner.height() - height) / 2);
  }
  const int left = gui.ReadInteger(kBrowseFolderSection, "Left", 0);
  const int top = gui.ReadInteger(kBrowseFolderSection, "Top", 0);
  const int width = resizable ? gui.ReadInteger(kBrowseFolderSection, "Width", 0) : 0;
  const int height = resizable ? gui.ReadInteger(kBrowseFolderSection, "Height", 0) : 0;

  const std::string start = path;
  TMyFolderBrowse browser(caption, prompt, path, std::move(onChange), data, ownButton, resizable, main);
  if (width > 0 && height > 0) browser.resize(width, height);
  if (left == 0 && top == 0) {
    if (const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      browser.move(area.center() - QPoint(browser.width() / 2, browser.height() / 2));
    }
  } else {
    browser.move(left, top);
  }
  const bool chosen = browser.exec() == QDialog::Accepted && !browser.Path().empty();
  path = chosen ? browser.Path() : start;

  const QRect client = browser.geometry();
  gui.WriteInteger(kBrowseFolderSection, "Left", client.left());
  gui.WriteInteger(kBrowseFolderSection, "Top", client.top());
  if (resizable) {
    gui.WriteInteger(kBrowseFolderSection, "Width", client.width());
    gui.WriteInteger(kBrowseFolderSection, "Height", client.height());
  }
  return chosen;
}

bool FolderBrowseMsg(int32_t captionMsg, int32_t promptMsg, std::string& path, FolderChangeCallback onChange,
                     void* data, bool ownButton) {
  return BrowseForFolder(msg_get(captionMsg), msg_get(promptMsg), path, std::move(onChange), data, ownButton);
}

double ShellVersion(const std::string&) { return 6.0; }

std::string PathToPidl(const std::string& path) {
  if (path.empty()) return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
  std::string native = platform::ToNativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return QDir(QString::fromStdString(native)).absolutePath().toStdString();
}

std::string PidlToPath(const std::string& pidl) { return FolderBrowseWithSlash(platform::FromNativePath(pidl)); }

std::string ShellNormalizePath(const std::string& path) {
  const QString native = QString::fromStdString(platform::ToNativePath(path));
  const QString canonical = QFileInfo(native).canonicalFilePath();
  if (canonical.isEmpty()) return path;
  std::string normal = platform::FromNativePath(canonical.toStdString());
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) normal = FolderBrowseWithSlash(normal);
  return normal;
}

void BrowseGlyphSize(QAbstractButton& button) {
  const int width = button.width();
  const char* suffix = width <= 24 ? "" : width <= 32 ? "24" : width <= 48 ? "32" : "48";
  platform::ButtonIconSet(button, img_png_load(std::string("Browse") + suffix, ToolbarFolder(), true,
                                               ExternalIconsFirst()));
}

}  // namespace krvn
