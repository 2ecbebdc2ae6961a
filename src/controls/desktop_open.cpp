#include "controls/desktop_open.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <array>
#include <cstdio>

#include "core/global_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "core/version_info.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/recent_documents.h"

namespace krvn {

using platform::Cp1252ToQString;

namespace {

constexpr int32_t kMsgWarningCaption = 4531;
constexpr int32_t kMsgOpenWithTitle = 7343;

// Nothing is started without a desktop: every open finds no program.
DesktopLauncher Headless() {
  return {[](const std::string&) { return kShellNoAssociation; }, [](const std::string&) { return false; },
          [](const std::string&) { return false; },
          [](const std::string&, const std::vector<std::string>&) { return false; },
          [](const std::string&) {}};
}

DesktopLauncher g_launcher = Headless();

void ResetDesktopLauncher() { g_launcher = Headless(); }
KRVN_GLOBAL_RESET(&ResetDesktopLauncher);

// A web or mail address rather than a file.
bool IsAddress(const std::string& target) {
  return target.find("://") != std::string::npos || StartsWithIgnoringCase(target, "mailto:");
}

QString NativeOf(const std::string& file) { return QString::fromStdString(platform::ToNativePath(file)); }

// ---- the desktop's own launcher ----

int DesktopOpen(const std::string& target) {
  if (IsAddress(target))
    return QDesktopServices::openUrl(QUrl(Cp1252ToQString(target))) ? kShellOpened : kShellNoAssociation;
  if (!platform::PathExists(target)) {
    const QFileInfo info(NativeOf(target));
    return info.absoluteDir().exists() ? kShellFileNotFound : kShellPathNotFound;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(NativeOf(target))) ? kShellOpened : kShellNoAssociation;
}

// The desktop offers no common open-with chooser: the user picks the
// program, which gets the file as its one argument.
bool DesktopOpenWith(const std::string& file) {
  const QString program = QFileDialog::getOpenFileName(QApplication::activeWindow(),
                                                       Cp1252ToQString(msg_get(kMsgOpenWithTitle)),
                                                       QStringLiteral("/usr/bin"));
  if (program.isEmpty()) return true;
  return QProcess::startDetached(program, {NativeOf(file)});
}

bool DesktopConfirmStart(const std::string& question) {
  QMessageBox box(QMessageBox::Warning, Cp1252ToQString(msg_get(kMsgWarningCaption)), Cp1252ToQString(question),
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

// One fetch of the update information; the updater that compares versions
// and restarts with the open drawings is the maker's and has no form here.
bool DesktopCheckUpdate(const std::string& address, const std::vector<std::string>& /*drawings*/) {
  static QNetworkAccessManager* manager = nullptr;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  QNetworkReply* reply = manager->get(QNetworkRequest(QUrl(Cp1252ToQString(address))));
  QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  return true;
}

// The desktop starts the program with the document as its argument.
void DesktopAddRecentDocument(const std::string& file) {
  const std::string exec = "'" + QCoreApplication::applicationFilePath().toStdString() + " %f'";
  platform::AddToRecentDocumentsLater(platform::ToNativePath(file), ProductTitle(), exec);
}

}  // namespace

void SetDesktopLauncher(DesktopLauncher launcher) {
  const DesktopLauncher headless = Headless();
  if (!launcher.open) launcher.open = headless.open;
  if (!launcher.openWith) launcher.openWith = headless.openWith;
  if (!launcher.confirmStart) launcher.confirmStart = headless.confirmStart;
  if (!launcher.checkUpdate) launcher.checkUpdate = headless.checkUpdate;
  if (!launcher.addRecentDocument) launcher.addRecentDocument = headless.addRecentDocument;
  g_launcher = std::move(launcher);
}

void InstallDesktopLauncher() {
  SetDesktopLauncher(
      {&DesktopOpen, &DesktopOpenWith, &DesktopConfirmStart, &DesktopCheckUpdate, &DesktopAddRecentDocument});
}

void AddToDesktopRecentDocuments(const std::string& file) { g_launcher.addRecentDocument(file); }

std::string ShellResultMessage(int code) {
  switch (code) {
    case 0:
    case 8: return "The operating system is out of memory or resources.";
    case 2: return "File not found.";
    case 3: return "Path not found.";
    case 5:
    case 26: return "File is already opened or sharing violation occurred.";
    case 11: return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 27:
    case 31: return "There is no application associated with the given file.";
    default: return {};
  }
}

bool IsStartableFile(const std::string& file) {
  if (file.empty() || IsAddress(file) || !platform::FileExists(file)) return false;
  static const char* const kStarted[] = {".desktop", ".sh",  ".bash", ".csh", ".ksh", ".zsh", ".py",
                                         ".pl",      ".rb",  ".run",  ".bin", ".appimage", ".exe",
                                         ".com",     ".bat", ".cmd",  ".scr", ".msi", ".vbs", ".ps1",
                                         ".jar",     ".lnk"};
  const size_t dot = file.rfind('.'), slash = file.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const std::string ext = file.substr(dot);
    for (const char* e : kStarted)
      if (SameTextIgnoringCase(ext, e)) return true;
  }
  // By content: a script line, an ELF or a Windows program.
  std::array<char, 4> head{};
  size_t got = 0;
  if (FILE* f = std::fopen(platform::ToNativePath(file).c_str(), "rb")) {
    got = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
  }
  if (got >= 2 && head[0] == '#' && head[1] == '!') return true;
  if (got >= 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
  return got >= 2 && head[0] == 'M' && head[1] == 'Z';
}

bool ShellOpenFile(const std::string& file, bool offerOpenWith, bool reportNoAssociation, bool showMessage) {
  // A link or reference may name a program; it starts only when the user,
  // shown its full path, says so.
  if (IsStartableFile(file)) {
    const std::string full = platform::QStringToCp1252(QFileInfo(NativeOf(file)).absoluteFilePath());
    if (!g_launcher.confirmStart(msg_get(kMsgStartProgram) + "\n\n" + full)) return true;
  }
  const int code = g_launcher.open(file);
  bool result = true;
  std::string message;
  if (code == 27 || code == kShellNoAssociation) {
    if (offerOpenWith) {
      g_launcher.openWith(file);
    } else {
      result = false;
      if (reportNoAssociation) message = ShellResultMessage(code);
    }
  } else {
    message = ShellResultMessage(code);
  }
  if (showMessage && !message.empty()) platform::ShowMessageDialog(message, platform::kMtWarning, platform::kMbOK);
  return result;
}

const DesktopLauncher& CurrentDesktopLauncher() { return g_launcher; }

}  // namespace krvn
