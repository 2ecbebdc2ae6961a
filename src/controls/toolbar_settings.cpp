#include "controls/toolbar_settings.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "controls/icon_settings.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

std::optional<QFont> g_toolbarFont;
std::vector<std::string> g_contexts;
// Larger files are not toolbar files.
constexpr int64_t kMaxToolbarFileBytes = int64_t{1} << 20;

// File names compare as the file system of the toolbar files' origin did:
// ASCII letters without regard to case.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool SameText(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

}  // namespace

int ToolbarPointSize(const char* section) {
  const int def = QApplication::font().pointSize() > 0 ? QApplication::font().pointSize() : 9;
  return Read_Ini_Integer(section, "Point_Size", def);
}

void gui_fonts_init() {
  QFont f = QApplication::font();
  const std::string name = Read_Ini_String("Toolbars", "FONTNAME");
  const QStringList families = QFontDatabase::families();
  const QString family = platform::Cp1252ToQString(name).trimmed();
  // The first family of the list is the fallback the system gives for any
  // name, so it does not count as found.
  const qsizetype at = family.isEmpty() ? -1 : families.indexOf(family);
  if (at > 0) f.setFamily(family);
  f.setPointSize(ToolbarPointSize("Toolbars"));
  QString style = platform::Cp1252ToQString(Read_Ini_String("Toolbars", "STYLE")).trimmed().toUpper();
  f.setBold(style == QLatin1String("BOLD") || style == QLatin1String("BOLD ITALIC"));
  f.setItalic(style == QLatin1String("ITALIC") || style == QLatin1String("BOLD ITALIC"));
  g_toolbarFont = f;
  ContextListLoad();
}

void gui_fonts_free() { g_toolbarFont.reset(); }

const QFont& ToolbarFont() {
  if (!g_toolbarFont) gui_fonts_init();
  return *g_toolbarFont;
}

void toolbar_font_set(QWidget& toolbar, const std::string& name) { toolwin_font_set(toolbar, name); }

void toolwin_font_set(QWidget& window, const std::string& name) {
  QFont f = ToolbarFont();
  f.setPointSize(ToolbarPointSize(name == "FontToolbar" ? "Toolbars" : "Dialogs"));
  window.setFont(f);
}

std::string CstFileName() { return ToolbarFolder() + "Krvnwin.cst"; }

std::vector<std::string>& ContextList() { return g_contexts; }

void ContextListLoad() {
  g_contexts.clear();
  std::string text;
  if (platform::ReadWholeFile(CstFileName(), text, kMaxToolbarFileBytes) != 0) return;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (static_cast<int32_t>(g_contexts.size()) >= kCstMaxLines) {
      // Line numbers have four digits: the rest cannot be numbered.
      wrterri(kMsgContextListFull, false);
      break;
    }
    g_contexts.push_back(line);
  }
}

bool ContextListSave() {
  std::string text;
  for (const std::string& line : g_contexts) text += line + "\r\n";
  const std::string name = CstFileName();
  if (!FileWritable(name, false)) return false;
  return platform::WriteWholeFile(name, text) == 0;
}

std::vector<std::string> ListKeyFiles(const std::string& folderIn) {
  const std::string folder = folderIn.empty() ? ToolbarFolder() : folderIn;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(platform::ToNativePath(folder), ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string file = e.path().filename().string();
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string ext = Upper(file.substr(dot));
    if (ext != ".KEY" && ext != ".KTB") continue;
    const std::string base = file.substr(0, dot);
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, base); }))
      names.push_back(base);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
  return names;
}

}  // namespace krvn
