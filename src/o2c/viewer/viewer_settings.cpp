// The object viewer's shared settings and helpers.
#include "o2c/viewer/viewer_settings.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/ini_file.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "database/extents.h"
#include "database/views.h"
#include "controls/folder_browser.h"
#include "controls/preview_open_dialog.h"
#include "platform/dialogs.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/program_folder_copy.h"

namespace krvn {

namespace {

constexpr int32_t kMsgAllFilterEntries = 6948;
constexpr double kViewerMetresPerUnit = 0.79375 / 1000;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string WithSlashes(std::string s) {
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

std::string TrailingBackslash(std::string s, bool wanted) {
  while (!s.empty() && s.back() == '\\') s.pop_back();
  if (wanted) s += '\\';
  return s;
}

}  // namespace

// ---- the viewer's INI file ----------------------------------------------------------------

// The file's read-only attribute: no write bit for its owner (whoever runs).
bool ReadOnlyAttribute(const std::string& programPath) {
  platform::FileStatus st;
  const std::string native = platform::ToNativePath(programPath);
  return platform::StatusOfPath(native, st) != 0 || !st.OwnerMayWrite() || platform::IsReadOnly(programPath);
}

std::string ViewerIniFile() {
  const std::string here = ExeFolder() + kViewerIniName;
  if (platform::FileExists(here) && !ReadOnlyAttribute(here)) return platform::ToNativePath(here);
  std::string user = platform::UserProgramFolder();
  if (user.empty()) return platform::ToNativePath(here);
  return user + "/" + kViewerIniName;
}

std::string ViewerIniString(const std::string& section, const std::string& key, const std::string& def) {
  const TKVIniFile ini(platform::FromNativePath(ViewerIniFile()));
  return ini.ReadString(section, key, def);
}

std::string ViewerIniPath(const std::string& section, const std::string& key, const std::string& def) {
  return AbsolutePath(ViewerIniString(section, key, def), true);
}

TGlobalIni::TGlobalIni() {
  const std::string path = ViewerIniString("Paths", "AlternateTexturePath", "");
  alternateTexturePath_ = AbsolutePath(path, true);
}

TGlobalIni& GlobalIni() {
  static TGlobalIni ini;
  return ini;
}

// ---- paths --------------------------------------------------------------------------------

std::string ProgramFolder() { return TrailingBackslash(ExeFolder(), true); }

std::string AbsolutePath(const std::string& path, bool trailingBackslash) {
  std::string p = WithSlashes(path);
  if (p.empty()) return trailingBackslash ? ProgramFolder() : std::string();
  p = TrailingBackslash(p, trailingBackslash);
  // A drive, a network path, or (here) a path from the root of the file
  // system is absolute already.
  const bool absolute = (p.size() > 2 && p.compare(1, 2, ":\\") == 0) || p.rfind("\\\\", 0) == 0 ||
                        p.rfind("\\", 0) == 0;
  if (absolute) return p;
  return ProgramFolder() + p;
}

std::string RelativePath(const std::string& path, bool trailingBackslash) {
  std::string p = TrailingBackslash(WithSlashes(path), trailingBackslash);
  const std::string folder = ProgramFolder();
  if (p.size() >= folder.size() && Upper(p.substr(0, folder.size())) == Upper(folder)) p.erase(0, folder.size());
  return p;
}

std::string StripScheme(const std::string& text) {
  std::string p = WithSlashes(text);
  const auto at = p.find(":\\\\");
  if (at != std::string::npos) p.erase(0, at + 3);
  return p;
}

// ---- colours, numbers, bits, texts --------------------------------------------------------

uint32_t ColorFromText(const std::string& text, int32_t defRed, int32_t defGreen, int32_t defBlue) {
  int32_t parts[3] = {defRed, defGreen, defBlue};
  std::string rest = text;
  for (int32_t& part : parts) {
    const auto b = rest.find_first_not_of(" \t");
    if (b == std::string::npos) break;
    const auto e = rest.find_first_of(" \t", b);
    const std::string word = rest.substr(b, e == std::string::npos ? std::string::npos : e - b);
    rest = e == std::string::npos ? std::string() : rest.substr(e);
    int32_t v = 0;
    if (IniTextToInteger(word, v)) part = v;
  }
  for (int32_t& part : parts) part = std::clamp(part, 0, 255);
  return static_cast<uint32_t>(parts[0]) | (static_cast<uint32_t>(parts[1]) << 8) |
         (static_cast<uint32_t>(parts[2]) << 16);
}

std::string TextFromColor(uint32_t rgb) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d %d %d", static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>((rgb >> 16) & 0xFF));
  return buf;
}

std::string ViewerRealText(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

std::string ViewerFixedText(double v, int places) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(places, 0, 20));
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

int32_t IntFromText(const std::string& text, int32_t def, int32_t minimum, int32_t maximum) {
  int32_t v = def;
  if (!IniTextToInteger(Trimmed(text), v)) v = def;
  return std::clamp(v, minimum, std::max(minimum, maximum));
}

float RealFromText(const std::string& text, float def, float minimum, float maximum) {
  std::string t = Trimmed(text);
  std::replace(t.begin(), t.end(), ',', '.');
  float v = def;
  try {
    size_t used = 0;
    const double d = t.empty() ? def : std::stod(t, &used);
    if (used == t.size() && std::isfinite(d)) v = static_cast<float>(d);
  } catch (...) {
    v = def;
  }
  return std::clamp(v, minimum, std::max(minimum, maximum));
}

float Fraction(int32_t percentage) { return percentage == 100 ? 0.0f : static_cast<float>(percentage) / 100.0f; }

bool BitTest(uint32_t value, int32_t bit) { return bit >= 0 && bit < 32 && ((value >> bit) & 1u); }
uint32_t BitSet(uint32_t value, int32_t bit) { return bit >= 0 && bit < 32 ? value | (1u << bit) : value; }
uint32_t BitClear(uint32_t value, int32_t bit) { return bit >= 0 && bit < 32 ? value & ~(1u << bit) : value; }
bool AllBitsSet(uint32_t value, uint32_t mask) { return (value & mask) == mask; }

void SplitFirst(char separator, std::string& text, std::string& head) {
  const auto at = text.find(separator);
  if (at == std::string::npos) {
    head = text;
    text.clear();
    return;
  }
  head = text.substr(0, at);
  text.erase(0, at + 1);
}

void TrimAndEnd(std::string& text, char c, char end) {
  while (!text.empty() && text.back() == c) text.pop_back();
  text += end;
  text = Trimmed(text);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// ---- questions, files, dialogs ------------------------------------------------------------

bool AskYesNo(const std::string& text, const std::string& caption) {
  const std::string shown = caption.empty() ? text : caption + "\n\n" + text;
  return platform::ShowMessageDialog(shown, platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
}

bool FileNotWritable(const std::string& file, bool clearAttributes) {
  const std::string native = platform::ToNativePath(file);
  std::error_code ec;
  const bool existed = std::filesystem::exists(native, ec);
  auto tryOpen = [&] {
    std::ofstream f(native, std::ios::binary | std::ios::app);
    return static_cast<bool>(f);
  };
  bool ok = tryOpen();
  if (!ok && existed && clearAttributes) {
    std::filesystem::permissions(native, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
    ok = tryOpen();
  }
  if (ok && !existed) std::filesystem::remove(native, ec);
  return !ok;
}

void EnableTree(bool enabled, QWidget* control) {
  if (!control) return;
  control->setEnabled(enabled);
  for (QWidget* child : control->findChildren<QWidget*>()) child->setEnabled(enabled);
}

void SearchFiles(const std::string& folder, const std::vector<std::string>& extensions,
                 std::vector<std::string>& found, bool recurse) {
  const std::string base = TrailingBackslash(WithSlashes(folder), true);
  std::error_code ec;
  std::filesystem::directory_iterator it(platform::ToNativePath(base), ec), end;
  std::vector<std::string> names;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = platform::FromNativePath(it->path().filename().string());
    if (it->is_directory(ec)) {
      if (recurse) SearchFiles(base + name, extensions, found, true);
      continue;
    }
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : Upper(name.substr(dot));
    for (const std::string& e : extensions)
      if (!ext.empty() && Upper(e) == ext) {
        found.push_back(base + name);
        break;
      }
  }
}

bool ViewerFolderDialog(const std::string& prompt, const std::string& caption, std::string& folder) {
  std::string chosen = folder;
  if (!BrowseForFolder(caption, prompt, chosen)) return false;
  folder = TrailingBackslash(chosen, true);
  return true;
}

std::string BuildFilter(const std::vector<int32_t>& entries) {
  std::vector<std::string> pieces, patterns;
  for (int32_t n : entries) {
    std::string text = msg_get(n);
    while (!text.empty() && text.front() == '|') text.erase(0, 1);
    while (!text.empty() && text.back() == '|') text.pop_back();
    const auto bar = text.find('|');
    if (bar == std::string::npos) continue;
    pieces.push_back(text);
    patterns.push_back(text.substr(bar + 1));
  }
  std::string all = msg_get(kMsgAllFilterEntries) + "|";
  for (size_t k = 0; k < patterns.size(); ++k) all += (k ? ";" : "") + patterns[k];
  for (const std::string& p : pieces) all += "|" + p;
  return all;
}

QStringList ViewerImageFilters() {
  // The Windows filter "d|p|d|p" in Qt's form "d (p p)".
  QStringList filters;
  std::string rest = BuildFilter({247, 248});
  while (!rest.empty()) {
    std::string description, pattern;
    SplitFirst('|', rest, description);
    SplitFirst('|', rest, pattern);
    filters << platform::Cp1252ToQString(description + " (" + ReplaceAll(pattern, ";", " ") + ")");
  }
  return filters;
}

std::string ImageFileDialog(const std::string& file) {
  const QStringList filters = ViewerImageFilters();
  std::string start = platform::ToNativePath(file);
  if (file.empty() || file.find('\\') == std::string::npos) start = platform::ToNativePath(ProgramFolder() + file);
  const QString chosen = PreviewOpenFileName(nullptr, QString(), QString::fromStdString(start), filters);
  if (chosen.isEmpty()) return file;
  return platform::FromNativePath(chosen.toStdString());
}

// ---- the start view -----------------------------------------------------------------------

void GetStartView(StartViewRecord& out) {
  StartViewRecord r{};
  ViewRecord v;
  view_getcurr(v);
  const mat4 m = v.viewMat;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.matrix[i * 4 + j] = m.m[i][j];
  point lo{}, hi{}, centre{};
  dwg_extents(lo, hi, centre, true);
  r.centre[0] = (lo.x + hi.x) / 2;
  r.centre[1] = (lo.y + hi.y) / 2;
  r.centre[2] = (lo.z + hi.z) / 2;
  r.projection = v.mode;
  if (v.mode == 3) {
    const point eye = v.eyePnt, target = v.targetPnt;
    const double lens = v.lens;
    r.halfAngle = static_cast<float>(lens / 2);
    const double e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z};
    for (int c = 0; c < 3; ++c) {
      r.eye[c] = static_cast<float>((e[c] - r.centre[c]) * kViewerMetresPerUnit);
      r.target[c] = static_cast<float>((t[c] - r.centre[c]) * kViewerMetresPerUnit);
    }
    r.perspective = 0;
  } else {
    r.perspective = -1;
  }
  out = r;
}

}  // namespace krvn
