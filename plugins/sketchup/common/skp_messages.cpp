#include "skp_messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <ctime>
#include <fstream>
#include <iostream>

#include "skp_host.h"

namespace skp {

namespace {
constexpr const char* kWhite = " \t\n\v\f\r";

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(kWhite);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(kWhite) - first + 1);
}

std::string NowText() {
  std::time_t t = std::time(nullptr);
  char buf[64];
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y\n", &tm);
  return buf;
}
}  // namespace

SkpMessage ParseMessageLine(const std::string& line) {
  SkpMessage m;
  const size_t bar1 = line.find('|');
  if (bar1 == std::string::npos) {
    m.text = Trim(line);
    return m;
  }
  m.number = std::stoi(line.substr(0, bar1));
  const size_t bar2 = line.find('|', bar1 + 1);
  if (bar2 == std::string::npos) {
    m.text = Trim(line.substr(bar1 + 1));
    return m;
  }
  m.text = line.substr(bar1 + 1, bar2 - bar1 - 1);
  const size_t remark = line.find("##", bar2 + 1);
  m.extra = line.substr(bar2 + 1, remark == std::string::npos ? std::string::npos : remark - bar2 - 1);
  return m;
}

std::vector<SkpMessage>& MessageTable() {
  static std::vector<SkpMessage> table;
  return table;
}

SkpMessage LookupMessage(const std::string& defaultText, int32_t n) {
  const auto& t = MessageTable();
  if (n >= 0 && static_cast<size_t>(n) < t.size()) return t[static_cast<size_t>(n)];
  SkpMessage m;
  m.text = defaultText;
  return m;
}

std::string CopyToShortString(const std::string& text) {
  if (text.size() <= 254) return text;
  std::cout << "\n Error : Buffer overflow: Can't copy " << text << " of length " << text.size()
            << " to ShortString (255). It might resut in unexpected behavior";
  return "INVALID";
}

void CopyToShortString(const std::string& text, char (&out)[255]) {
  const std::string s = CopyToShortString(text);
  std::snprintf(out, sizeof out, "%s", s.c_str());
}

// The program gives its folders in its own form: backslashes, perhaps a
// drive letter, names often upper-cased. Each existing component is found
// on the disk without regard to case.
std::string InstallFolder() {
  char buf[256] = {};
  if (Host().getpath_C) Host().getpath_C(buf, 30);
  buf[255] = '\0';
  std::string out = ProgramPathToNative(buf);
  if (!out.empty() && out[0] == '/' && out.back() != '/') out += '/';
  return out;
}

std::string ProgramPathToNative(std::string path) {
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || path[0] != '/') return path;
  namespace fs = std::filesystem;
  fs::path resolved = "/";
  std::string part;
  std::stringstream in(path.substr(1));
  while (std::getline(in, part, '/')) {
    if (part.empty()) continue;
    std::error_code ec;
    if (!fs::exists(resolved / part, ec))
      for (const auto& entry : fs::directory_iterator(resolved, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == part.size() &&
            std::equal(name.begin(), name.end(), part.begin(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
          part = name;
          break;
        }
      }
    resolved /= part;
  }
  return resolved.string();
}

void WriteLog(StatusLog& log, const std::string& text) {
  std::string line = text;
  for (bool retried = false;;) {
    if (Host().wrtmsg_C)
      Host().wrtmsg_C((log.cutForMessageLine ? line.substr(0, 255) : CopyToShortString(line)).c_str(), true);
    std::cout << "\n " << line;
    log.logText += line + "\n";
    if (!log.failed || retried) return;
    log.logText += "\n" + LookupMessage("Generated on", log.dateMessage).text + ": " + NowText();
    log.logText += LookupMessage(log.closingDefault, log.closingMessage).text;
    // Without the program's folder there is nowhere the log may go.
    const std::string folder = InstallFolder();
    if (!folder.empty()) {
      std::ofstream out(folder + log.logFileName, std::ios::binary | std::ios::trunc);
      if (out) out << log.logText;
      if (out && out.flush()) return;
    }
    SkpMessage m = LookupMessage(
        "Failed to create log file. Korvane installation directory might be write-protected or there is not "
        "enough space on the disk.",
        log.logFailedMessage);
    if (log.current) *log.current = m;
    line = m.text;
    retried = true;
  }
}

void ReadMessageFile(StatusLog& log, const std::string& relativePath) {
  if (!MessageTable().empty()) return;
  std::string path = InstallFolder() + relativePath;
  for (char& c : path)
    if (c == '\\') c = '/';
  WriteLog(log, "Reading Message File: " + path);
  std::ifstream in(path);
  if (!in) {
    WriteLog(log, "Unable to read message file: " + path);
    return;
  }
  std::vector<SkpMessage> table;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    table.push_back(ParseMessageLine(line));
  }
  MessageTable() = std::move(table);
}

}  // namespace skp
