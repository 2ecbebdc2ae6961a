#include "commands/settings_list_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/text_helpers.h"
#include "platform/paths.h"

namespace krvn {

int ReadSettingsListLines(const std::string& path, std::vector<std::string>& lines) {
  std::string data;
  const int rc = platform::ReadWholeFile(path, data);
  if (rc != 0) return rc;
  lines = SplitTextLines(data);
  return 0;
}

bool WriteSettingsListLines(const std::string& path, int32_t tempMessage, const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& l : lines) data += l + "\r\n";
  // Beside the list: program paths part their folders with backslashes.
  const size_t slash = path.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string temp = folder + msg_get(tempMessage);
  int rc = platform::WriteWholeFile(temp, data);
  if (rc == 0) {
    platform::DeleteFile(path);
    rc = platform::RenameFile(temp, path);
  }
  if (rc != 0) wrtioerr(rc, path);
  return rc == 0;
}

std::vector<SettingsListSpan> SettingsListSpans(const std::vector<std::string>& lines, std::string_view markers) {
  const auto starts = [&](size_t i) { return !lines[i].empty() && markers.find(lines[i][0]) != std::string_view::npos; };
  std::vector<SettingsListSpan> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!starts(i)) continue;
    // Every marker line starts an entry, so that the entries found here are
    // the ones a look-up by name finds: a short entry must not swallow the
    // next one.
    size_t end = i + 1;
    while (end < lines.size() && !starts(end)) ++end;
    out.push_back({i, end - i});
    i = end - 1;
  }
  return out;
}

std::vector<std::vector<std::string>> SettingsListEntries(const std::vector<std::string>& lines,
                                                          std::string_view markers, size_t entryLines) {
  std::vector<std::vector<std::string>> out;
  for (const SettingsListSpan& s : SettingsListSpans(lines, markers)) {
    std::vector<std::string> e(lines.begin() + static_cast<std::ptrdiff_t>(s.first),
                               lines.begin() + static_cast<std::ptrdiff_t>(s.first + s.count));
    if (e.size() < entryLines) e.resize(entryLines);
    out.push_back(std::move(e));
  }
  return out;
}

std::string SettingsListEntryName(const std::string& markerLine) {
  std::string n = markerLine.substr(markerLine.empty() ? 0 : 1);
  const size_t comma = n.find(',');
  if (comma != std::string::npos) n.resize(comma);
  // The keys carry 8 characters and a name is typed in 8: a longer name in
  // the file is known by its first 8, or it could be offered but never found.
  if (n.size() > 8) n.resize(8);
  return TrimRightBlanks(n);
}

std::string SettingsListReal(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

bool ReadSettingsListReal(std::string text, double& v) {
  std::replace(text.begin(), text.end(), ',', '.');
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  const char* first = text.data() + b;
  const char* last = text.data() + text.find_last_not_of(' ') + 1;
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, last, v);
  return r.ec == std::errc() && r.ptr == last && std::isfinite(v);
}

bool ReadSettingsListInt(const std::string& text, int32_t& v) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  const char* last = text.data() + text.find_last_not_of(' ') + 1;
  const auto r = std::from_chars(text.data() + b, last, v);
  return r.ec == std::errc() && r.ptr == last;
}

std::string TrimRightBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void ShowSettingsListNames(const SettingsListName* names, int32_t count, int32_t& offset, int32_t exitLabel) {
  Lblsinit();
  if (offset < 0 || offset >= std::max(count, 1)) offset = 0;
  for (int32_t k = 1; k <= 15 && offset + k - 1 < count; ++k) {
    const std::string n = TrimRightBlanks(std::string(names[offset + k - 1], strnlen(names[offset + k - 1], 8)));
    Lblset(k, n, n);
  }
  if (offset > 0) Lblseti(16, 53);
  if (offset + 15 < count) Lblseti(17, 52);
  Lblseti(20, exitLabel);
  lblson1();
}

bool SettingsListNameOnKey(const SettingsListName* names, int32_t count, int32_t offset, int32_t f,
                           std::string& name) {
  if (f < 1 || f > 15 || offset + f - 1 >= count) return false;
  name = TrimRightBlanks(std::string(names[offset + f - 1], strnlen(names[offset + f - 1], 8)));
  return true;
}

bool PageSettingsListNames(int32_t count, int32_t& offset, int32_t f) {
  if (f == 16 && offset > 0) offset = std::max(0, offset - 15);
  else if (f == 17 && offset + 15 < count) offset += 15;
  return f == 16 || f == 17;
}

void SetSettingsListName(SettingsListName& to, const std::string& from) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, from.data(), std::min<size_t>(from.size(), 8));
}

void ContinueSettingsListKeys(const PointRequest& request, const SettingsListKeySteps& steps,
                              const std::function<bool()>& readNames, int32_t& step, int32_t& action,
                              int32_t& offset) {
  if (request.kind != 2) return;
  const int32_t key = request.key;
  const int32_t f = FnKeyConv(key);
  if (key == kKeyExitCode) {
    step = steps.done;
  } else if (f >= 1 && f <= 4) {
    if (!readNames()) return;
    offset = 0;
    if (f == 2) {
      step = steps.saveName;
    } else {
      action = f == 1 ? steps.load : f == 3 ? steps.remove : steps.fourth;
      step = steps.choose;
    }
  }
}

}  // namespace krvn
