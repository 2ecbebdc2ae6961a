#include "style_tables/linetypes/line_type_list_file.h"

#include <cctype>
#include <cmath>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr const char* kIniSection = "LineTypes";
constexpr const char* kIniConverted = "Converted";
constexpr int32_t kMaxDefinitions = kLastLineType - kFirstUserLineType + 1;  // 175
constexpr size_t kMaxLine = 255;
// A list file is a few kilobytes; anything far larger is not one.
constexpr int64_t kMaxListBytes = int64_t{4} << 20;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    lines.push_back(std::move(line));
  }
  return lines;
}

bool IsHeader(const std::string& line) { return !line.empty() && (line[0] == '*' || line[0] == '>'); }

bool IsSegmentLine(const std::string& line) {
  const std::string t = TrimBlanks(line);
  return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '+' || t[0] == '.');
}

// The leading real of a text ("2.5 feet" reads 2.5); 0 when there is none.
double LeadingReal(const std::string& line) {
  const std::string t = TrimBlanks(line);
  size_t end = 0;
  while (end < t.size() && t[end] != ' ' && t[end] != '\t' && t[end] != ',') ++end;
  return cvstrlldef(t.substr(0, end), 0.0);
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

double TokenOr1(const std::vector<std::string>& t, size_t i) {
  double v = 0.0;
  if (i >= t.size() || strtorl(t[i], v)) return 1.0;
  return v;
}

}  // namespace

std::string UniqueLineTypeName(const std::string& text, std::vector<std::string>& list) {
  std::string base = TrimBlanks(text);
  for (char& c : base)
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '_';
  if (base.empty()) base = "Unknown_";
  const auto taken = [&](const std::string& n) {
    for (const std::string& s : list)
      if (SameTextIgnoringCase(s, n)) return true;
    return false;
  };
  std::string name = base;
  for (int32_t k = 0; taken(name); ++k) name = base + std::to_string(k);
  list.push_back(name);
  return name;
}

void ConvertOldLineTypeFile(const std::string& fileName, bool writeFiles, line_desc** table,
                            const std::vector<int32_t>* wanted) {
  bool ask = false;
  int lastAnswer = platform::kMrYes;
  std::string folder;
  bool write = writeFiles;
  if (writeFiles) {
    if (Read_Ini_Bool(kIniSection, kIniConverted, false)) {
      ask = true;
      if (fileName.empty()) return;
    }
    folder = LineTypeFolder();
    if (!ForceFolder(folder)) write = false;
  }
  if (!writeFiles && !table) return;

  const std::string listFile = fileName.empty() ? GetPathFolder(PATH_SUPPORT, false) + msg_get(kMsgDefaultLineTypeList)
                                                : fileName;
  std::string content;
  std::vector<std::string> lines;
  if (platform::ReadWholeFile(listFile, content, kMaxListBytes) == 0) lines = Lines(content);

  std::vector<std::string> names;
  bool cancelled = false;
  int32_t read = 0;
  size_t i = 0;
  while (i < lines.size() && IsHeader(lines[i]) && !cancelled && read < kMaxDefinitions) {
    line_desc d;
    ClearLineDesc(d);
    d.number = kFirstUserLineType + read++;
    d.endCorrection = lines[i][0] == '>' ? 1 : 0;
    std::string title = lines[i].substr(1);
    const size_t semi = title.find(';');
    if (semi != std::string::npos) title.resize(semi);
    d.name = UniqueLineTypeName(title, names);
    ++i;
    if (i < lines.size() && !IsHeader(lines[i]) && !TrimBlanks(lines[i]).empty()) {
      d.factor = RoundN(2, LeadingReal(lines[i]) * 384.0);
      ++i;
    }
    bool isWanted = !wanted;
    if (wanted)
      for (int32_t n : *wanted) isWanted = isWanted || n == d.number;
    for (; i < lines.size() && IsSegmentLine(lines[i]); ++i) {
      if (!isWanted) continue;
      const std::vector<std::string> t = Tokens(lines[i]);
      const double angle = TokenOr1(t, 0) * M_PI / 180.0;
      const double len = TokenOr1(t, 1) / 100.0;
      Point2D s{std::fabs(len) * std::cos(angle), std::fabs(len) * std::sin(angle)};
      if (len <= 0.0) s.x += 100.0;
      if (d.segments.size() < 0xFFFF) d.segments.push_back(s);
    }
    d.count = static_cast<uint16_t>(d.segments.size());

    if (write && d.count > 0) {
      const std::string ext = LineTypeFileExt();
      bool doWrite = true;
      if (platform::FileExists(folder + d.name + ext)) {
        if (ask) {
          const std::string text = msg_get(kMsgLineTypeExists1) + " " + d.name + ext + " " +
                                   msg_get(kMsgLineTypeExists2) + "\n" + msg_get(kMsgLineTypeOverwrite);
          lastAnswer = platform::ShowMessageDialog(
              text, platform::kMtConfirmation,
              platform::kMbYes | platform::kMbNo | platform::kMbCancel | platform::kMbNoToAll | platform::kMbYesToAll);
          if (lastAnswer == platform::kMrCancel) cancelled = true;
          if (lastAnswer == platform::kMrNoToAll || lastAnswer == platform::kMrYesToAll) ask = false;
        }
        doWrite = lastAnswer == platform::kMrYes || lastAnswer == platform::kMrYesToAll;
      }
      if (doWrite) WriteLineTypeFile(folder, d.name, d, false);
    }
    if (table && d.count > 0 && isWanted && !table[d.number]) table[d.number] = NewLineDesc(d, d.number);
    // Anything else ends the list: an empty line or a stray line.
    if (i < lines.size() && !IsHeader(lines[i])) break;
  }
  if (!writeFiles) return;
  try {
    Write_Ini_Bool(kIniSection, kIniConverted, true);
  } catch (const EIniFileError&) {
    // A settings file that cannot be written: the conversion runs again at
    // the next start, asking before it overwrites.
  }
}

void ConvertDefaultLineTypeList() { ConvertOldLineTypeFile("", true, nullptr, nullptr); }

}  // namespace krvn
