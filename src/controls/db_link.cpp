#include "controls/db_link.h"

#include <QFileDialog>
#include <algorithm>
#include <charconv>

#include "core/folders.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString ToQ(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string FromQ(const QString& s) { return platform::QStringToCp1252(s); }

BrowseDatabaseHandler gBrowseHandler = nullptr;

std::string LowerExt(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("\\/");
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string ext = fileName.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

constexpr char kBlankStandIn = static_cast<char>(0xFD);

}  // namespace

std::string CutAttValue(std::string_view value) {
  const size_t zero = value.find('\0');
  if (zero != std::string_view::npos) value = value.substr(0, zero);
  return std::string(value.substr(0, std::min(value.size(), kAttValueWidth)));
}

char TableDelimiter(const std::string& fileName) {
  // The locale's list separator has no counterpart here: ".csv" takes the
  // separator a Windows locale leaves unset, the comma.
  return LowerExt(fileName) == ".txt" ? '\t' : ',';
}

std::vector<std::string> SplitTableLine(std::string_view line, char delimiter) {
  // Blanks stand in as 0xFD while splitting so that they belong to the
  // fields; a 0xFD of the file comes back as a blank.
  std::string s(line.substr(0, std::min(line.size(), kTableLineMax)));
  for (char& c : s)
    if (c == ' ') c = kBlankStandIn;
  std::vector<std::string> fields;
  size_t i = 0;
  const size_t n = s.size();
  if (n == 0) return fields;
  for (;;) {
    std::string field;
    // Control characters before a field are skipped.
    while (i < n && s[i] != delimiter && static_cast<unsigned char>(s[i]) < 32) ++i;
    if (i < n && s[i] == '"') {
      ++i;
      while (i < n) {
        if (s[i] == '"') {
          if (i + 1 < n && s[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += s[i++];
      }
    }
    while (i < n && s[i] != delimiter && static_cast<unsigned char>(s[i]) >= 32) field += s[i++];
    // A control character ends the field; the rest up to the delimiter is skipped.
    while (i < n && s[i] != delimiter) ++i;
    for (char& c : field)
      if (c == kBlankStandIn) c = ' ';
    fields.push_back(std::move(field));
    if (i >= n) break;
    ++i;  // the delimiter; one at the very end adds an empty last field
    if (i >= n) {
      fields.emplace_back();
      break;
    }
  }
  return fields;
}

bool TStringListGrid::LoadFromFile(const std::string& fileName, int32_t maxLines) {
  if (fileName.empty() || !platform::FileExists(fileName)) return false;
  std::string bytes;
  if (platform::ReadWholeFile(fileName, bytes, static_cast<int64_t>(kTableFileMax)) != 0) return false;
  rows.clear();
  const char delimiter = TableDelimiter(fileName);
  size_t at = 0;
  int32_t taken = 0;
  while (at < bytes.size() && (maxLines <= 0 || taken < maxLines)) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    rows.push_back(SplitTableLine(line, delimiter));
    ++taken;
    at = end + 1;
  }
  return true;
}

TDBLinkInfo TDBLinkInfo::CreateFromText(std::string_view text) {
  TDBLinkInfo link;
  const size_t bar = text.find('|');
  if (bar == std::string_view::npos) return link;
  std::string_view number = text.substr(bar + 1);
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  int32_t field = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), field);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size()) return link;
  link.FileName = std::string(text.substr(0, bar));
  link.Field = field;
  return link;
}

TDBLinkInfo TDBLinkInfo::CreateFromEntity(const EntRecord& e) {
  if (e.kind != kEntAtrText) return TDBLinkInfo();
  AtrRecord a;
  if (!atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kDbLinkAttrName, a)) return TDBLinkInfo();
  TDBLinkInfo link = CreateFromText(AtrString(a));
  link.atr = a;
  link.hasAtr = true;
  return link;
}

void TDBLinkInfo::LoadTable() {
  if (Loaded) return;
  Loaded = IsValid() && table.LoadFromFile(FileName, 0);
}

bool TDBLinkInfo::FindRow(const std::string& value, std::vector<std::string>& row) {
  row.clear();
  if (Field >= 0) return false;
  LoadTable();
  if (!Loaded) return false;
  const size_t col = static_cast<size_t>(Column());
  for (int32_t i = 0; i < table.Count(); ++i) {
    const std::vector<std::string>& r = table.Row(i);
    if (r.size() >= col && r[col - 1] == value) {
      row = r;
      return true;
    }
  }
  return false;
}

bool TDBLinkInfo::SaveToEnt(EntRecord& e) const {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  AtrRecord a;
  const lgl_addr first{e.atrfirst};
  const bool found = !isnil(first) && atr_findin(space, first, kDbLinkAttrName, a);
  if (IsValid()) {
    const std::string text = AsText();
    if (text.size() > static_cast<size_t>(kAtrLongStringWidth)) return false;
    if (found) {
      SetAtrString(a, text);
      return atr_update(a);
    }
    atr_init(a, kAtrLongString);
    SetAtrName(a, kDbLinkAttrName);
    SetAtrString(a, text);
    return atr_link2entin(a, e, space) && ent_store(e);
  }
  if (!found) return true;
  atr_unlinkent(a, e);
  return ent_store(e);
}

void SetBrowseDatabaseHandler(BrowseDatabaseHandler handler) { gBrowseHandler = handler; }

bool BrowseDatabaseFile(std::string& fileName) {
  std::string chosen = fileName;
  bool ok = false;
  if (gBrowseHandler) {
    ok = gBrowseHandler(chosen);
  } else {
    QFileDialog dialog(nullptr, ToQ(msg_get(kMsgBrowseDatabaseTitle)),
                       ToQ(platform::ToNativePath(GetPathFolder(kDatabaseFolderEntry, false))));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(ToQ(msg_get(kMsgBrowseDatabaseExt)));
    const QString filter = ToQ(msg_get(kMsgBrowseDatabaseFilter));
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
    if (!fileName.empty()) dialog.selectFile(ToQ(platform::ToNativePath(fileName)));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = platform::FromNativePath(FromQ(dialog.selectedFiles().front()));
      ok = true;
    }
  }
  if (!ok) return false;
  fileName = chosen;
  SetPathFolder(fileName, kDatabaseFolderEntry, false);
  return true;
}

}  // namespace krvn
