#include "core/ini_file.h"

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "core/global_state.h"
#include "core/main_ini_snapshot.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "platform/file_status.h"
#include "platform/paths.h"

namespace krvn {

namespace {

enum class IniLineKind : uint8_t { Other, Section, Key };

// One line of the file: where it lies in the file's bytes (without its line
// end) and, for a section head or a key, where its trimmed name and value
// lie. Lines are never copied out of the bytes: a parse costs no more than
// one pass over them.
struct IniLineSpan {
  uint32_t begin = 0;
  uint32_t size = 0;
  IniLineKind kind = IniLineKind::Other;
  uint32_t nameBegin = 0;
  uint32_t nameSize = 0;
  uint32_t valueBegin = 0;
  uint32_t valueSize = 0;
};

enum class IniLoadState { Ok, Missing, Unreadable };

// What the disk says of a file without reading it.
struct IniFileStamp {
  bool exists = false;
  uint64_t dev = 0;
  uint64_t ino = 0;
  int64_t size = 0;
  platform::FileTime mtime;
  platform::FileTime ctime;

  bool operator==(const IniFileStamp& o) const = default;
};

IniFileStamp IniStampOf(const std::string& nativePath) {
  IniFileStamp s;
  platform::FileStatus st;
  if (platform::StatusOfPath(nativePath, st) != 0) return s;
  s.exists = true;
  s.dev = st.device;
  s.ino = st.number;
  s.size = st.size;
  s.mtime = st.modified;
  s.ctime = st.changed;
  return s;
}

// File times advance with the kernel's clock tick, not with every write: a
// file changed again within one tick of its last change, in place and to the
// same size, keeps its stamp. A copy read that soon after the file's last
// change is therefore checked by its bytes at the next question.
constexpr int64_t kIniSameTickNanos = 100'000'000;

bool IniStampTooRecent(const IniFileStamp& s) {
  if (!s.exists) return false;
  // The system clock is the clock the file system stamps with.
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const auto age = [&](const platform::FileTime& t) { return now - (t.seconds * 1'000'000'000 + t.nanoseconds); };
  return age(s.mtime) < kIniSameTickNanos || age(s.ctime) < kIniSameTickNanos;
}

// Changes this process made to INI files; objects check their copy again
// when it moved. Starts at 1 so that a new object checks at its first question.
std::atomic<uint64_t> g_iniChanges{1};

bool IniBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view IniTrim(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && IniBlank(s[a])) ++a;
  while (b > a && IniBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Windows-1252 upper case of every byte, looked up: names are hashed and
// compared a byte at a time.
const std::array<uint8_t, 256>& IniUpperTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = static_cast<uint8_t>(AnsiUpper(static_cast<char>(c)));
    return t;
  }();
  return table;
}

bool IniSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& up = IniUpperTable();
  for (size_t i = 0; i < a.size(); ++i)
    if (up[static_cast<uint8_t>(a[i])] != up[static_cast<uint8_t>(b[i])]) return false;
  return true;
}

// A key of the index: section and key name, compared without regard to
// case. A section head is indexed with an empty key, which no key line has.
struct IniNameKey {
  std::string_view section;
  std::string_view key;
};

struct IniNameHash {
  size_t operator()(const IniNameKey& k) const noexcept {
    const auto& up = IniUpperTable();
    uint64_t h = 1469598103934665603ull;
    for (char c : k.section) h = (h ^ up[static_cast<uint8_t>(c)]) * 1099511628211ull;
    // The section's length keeps ("ab", "c") apart from ("a", "bc").
    h = (h ^ (k.section.size() + 0x100)) * 1099511628211ull;
    for (char c : k.key) h = (h ^ up[static_cast<uint8_t>(c)]) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

struct IniNameEq {
  bool operator()(const IniNameKey& a, const IniNameKey& b) const noexcept {
    return IniSameName(a.section, b.section) && IniSameName(a.key, b.key);
  }
};

}  // namespace

// The file's bytes, its lines, and the first line of every section and of
// every key within the sections of its name, in file order: the line a
// search from the top of the file would find.
struct TKVIniFile::Parsed {
  IniLoadState state = IniLoadState::Missing;
  // Where the file was found, and its stamp taken just before it was read.
  std::string nativePath;
  IniFileStamp stamp;
  bool checkBytes = false;  // IniStampTooRecent at the reading
  std::string bytes;
  std::vector<IniLineSpan> lines;
  std::unordered_map<IniNameKey, uint32_t, IniNameHash, IniNameEq> index;

  std::string_view Text(const IniLineSpan& l) const { return std::string_view(bytes).substr(l.begin, l.size); }
  std::string_view Name(const IniLineSpan& l) const {
    return std::string_view(bytes).substr(l.nameBegin, l.nameSize);
  }
  std::string_view Value(const IniLineSpan& l) const {
    return std::string_view(bytes).substr(l.valueBegin, l.valueSize);
  }
  bool HasText(const IniLineSpan& l) const {
    for (char c : Text(l))
      if (!IniBlank(c)) return true;
    return false;
  }
  // Index of the key line, or -1.
  ptrdiff_t Find(std::string_view section, std::string_view key) const {
    if (key.empty()) return -1;
    const auto it = index.find(IniNameKey{section, key});
    return it == index.end() ? -1 : static_cast<ptrdiff_t>(it->second);
  }

  void Parse();
};

void TKVIniFile::Parsed::Parse() {
  lines.clear();
  index.clear();
  const std::string_view all = bytes;
  const size_t n = all.size();
  size_t start = 0;
  while (start < n) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = n;
    size_t stop = end;
    if (stop > start && all[stop - 1] == '\r') --stop;
    IniLineSpan l;
    l.begin = static_cast<uint32_t>(start);
    l.size = static_cast<uint32_t>(stop - start);
    const std::string_view t = all.substr(start, stop - start);
    size_t first = 0;
    while (first < t.size() && IniBlank(t[first])) ++first;
    if (first < t.size() && t[first] == '[') {
      const size_t close = t.find(']', first + 1);
      if (close != std::string_view::npos) {
        const std::string_view name = IniTrim(t.substr(first + 1, close - first - 1));
        l.kind = IniLineKind::Section;
        l.nameBegin = static_cast<uint32_t>(name.data() - all.data());
        l.nameSize = static_cast<uint32_t>(name.size());
      }
    } else if (first < t.size() && t[first] != ';') {
      const size_t eq = t.find('=');
      if (eq != std::string_view::npos) {
        const std::string_view key = IniTrim(t.substr(0, eq));
        if (!key.empty()) {
          const std::string_view value = IniTrim(t.substr(eq + 1));
          l.kind = IniLineKind::Key;
          l.nameBegin = static_cast<uint32_t>(key.data() - all.data());
          l.nameSize = static_cast<uint32_t>(key.size());
          l.valueBegin = static_cast<uint32_t>(value.data() - all.data());
          l.valueSize = static_cast<uint32_t>(value.size());
        }
      }
    }
    lines.push_back(l);
    start = end + 1;
  }
  // Keys before the first section head belong to no section.
  index.reserve(lines.size());
  bool inSection = false;
  std::string_view section;
  for (size_t i = 0; i < lines.size(); ++i) {
    const IniLineSpan& l = lines[i];
    if (l.kind == IniLineKind::Section) {
      inSection = true;
      section = Name(l);
      index.try_emplace(IniNameKey{section, {}}, static_cast<uint32_t>(i));
    } else if (inSection && l.kind == IniLineKind::Key) {
      index.try_emplace(IniNameKey{section, Name(l)}, static_cast<uint32_t>(i));
    }
  }
}

namespace {

// The file's lines after a change, each written with CR LF.
std::string IniJoin(const std::vector<std::string_view>& lines) {
  size_t size = 0;
  for (std::string_view l : lines) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  for (std::string_view l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// A name or value written into a line must stay on that line.
std::string_view IniFirstLine(std::string_view s) {
  const size_t br = s.find_first_of("\r\n");
  return br == std::string_view::npos ? s : s.substr(0, br);
}

void IniAddUnique(std::vector<std::string>& list, std::string_view name) {
  for (const auto& s : list)
    if (IniSameName(s, name)) return;
  list.emplace_back(name);
}

}  // namespace

EIniFileError::EIniFileError(const std::string& fileName)
    : std::runtime_error("Unable to write to " + fileName), fileName_(fileName) {}

TKVIniFile::TKVIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
TKVIniFile::TKVIniFile(const TKVIniFile& other) : fileName_(other.fileName_) {}
TKVIniFile& TKVIniFile::operator=(const TKVIniFile& other) {
  if (this != &other) {
    fileName_ = other.fileName_;
    parsed_.reset();
    checkedAt_ = 0;
  }
  return *this;
}
TKVIniFile::TKVIniFile(TKVIniFile&&) noexcept = default;
TKVIniFile& TKVIniFile::operator=(TKVIniFile&&) noexcept = default;
TKVIniFile::~TKVIniFile() = default;

// The parsed copies of the process, one for each file name. Objects hold
// their copy by a shared pointer, so dropping one here never pulls it from
// under a reader.
class IniFileCache {
 public:
  using Parsed = TKVIniFile::Parsed;

  static IniFileCache& Get() {
    static IniFileCache cache;
    return cache;
  }

  std::shared_ptr<const Parsed> Current(const std::string& fileName, bool forChange) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<const Parsed>& kept = files_[fileName];
    const auto keep = [&]() -> std::shared_ptr<const Parsed> {
      if (forChange && kept->state == IniLoadState::Unreadable) throw EIniFileError(fileName);
      return kept;
    };
    // A missing file is looked for again by name: it may appear in another
    // letter case.
    if (kept && kept->stamp.exists && !kept->checkBytes && IniStampOf(kept->nativePath) == kept->stamp) return keep();

    auto p = std::make_shared<Parsed>();
    p->nativePath = platform::ToNativePath(fileName);
    p->stamp = IniStampOf(p->nativePath);
    if (kept && !kept->stamp.exists && !p->stamp.exists) return keep();
    const int rc = platform::ReadWholeFile(fileName, p->bytes, TKVIniFile::kMaxFileBytes);
    if (rc == 0) {
      p->state = IniLoadState::Ok;
    } else {
      p->state = rc == platform::kErrFileNotFound || rc == platform::kErrPathNotFound ? IniLoadState::Missing
                                                                                      : IniLoadState::Unreadable;
      p->bytes.clear();
    }
    p->checkBytes = IniStampTooRecent(p->stamp);
    p->Parse();
    kept = std::move(p);
    Trim(fileName);
    return keep();
  }

  // The copy a change just wrote, stamped as the file is now.
  std::shared_ptr<const Parsed> Written(const std::string& fileName, std::string bytes) {
    auto p = std::make_shared<Parsed>();
    p->state = IniLoadState::Ok;
    p->bytes = std::move(bytes);
    p->nativePath = platform::ToNativePath(fileName);
    p->stamp = IniStampOf(p->nativePath);
    // Another writer may have come between the rename and the stamp.
    p->checkBytes = true;
    p->Parse();
    std::lock_guard<std::mutex> lock(mutex_);
    files_[fileName] = p;
    Trim(fileName);
    return p;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.clear();
  }

 private:
  // Style and symbol files come and go by the hundred; the settings files
  // a session keeps asking stay well under this.
  static constexpr size_t kMaxFiles = 64;

  void Trim(const std::string& keep) {
    for (auto it = files_.begin(); files_.size() > kMaxFiles && it != files_.end();)
      it = it->first == keep ? std::next(it) : files_.erase(it);
  }

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const Parsed>> files_;
};

namespace {
// Tests move the program folder and rewrite files within one clock tick.
void ResetIniFileCache() { IniFileCache::Get().Clear(); }
KRVN_GLOBAL_RESET(&ResetIniFileCache);
}  // namespace

std::shared_ptr<const TKVIniFile::Parsed> TKVIniFile::Current(bool forChange) const {
  const uint64_t changes = g_iniChanges.load(std::memory_order_acquire);
  parsed_ = IniFileCache::Get().Current(fileName_, forChange);
  checkedAt_ = changes;
  return parsed_;
}

const TKVIniFile::Parsed& TKVIniFile::Contents() const {
  if (!parsed_ || checkedAt_ != g_iniChanges.load(std::memory_order_acquire)) Current(false);
  return *parsed_;
}

// Writes the changed lines; the object then answers from them. When the
// write fails the object keeps the file as read for the change: that is
// what is on disk.
void TKVIniFile::Commit(const std::vector<std::string_view>& lines) {
  std::string out = IniJoin(lines);
  // Counted before the write: a reader that sees the new file must not take
  // the old count for current.
  g_iniChanges.fetch_add(1, std::memory_order_acq_rel);
  NoteIniFileWritten();
  if (platform::WriteWholeFile(fileName_, out) != 0) throw EIniFileError(fileName_);
  const uint64_t changes = g_iniChanges.load(std::memory_order_acquire);
  parsed_ = IniFileCache::Get().Written(fileName_, std::move(out));
  checkedAt_ = changes;
}

std::string TKVIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view def) const {
  const Parsed& p = Contents();
  const ptrdiff_t i = p.Find(section, key);
  return std::string(i < 0 ? def : p.Value(p.lines[static_cast<size_t>(i)]));
}

int32_t TKVIniFile::ReadInteger(std::string_view section, std::string_view key,
                                int32_t def) const {
  const Parsed& p = Contents();
  const ptrdiff_t i = p.Find(section, key);
  int32_t v = 0;
  return i >= 0 && IniTextToInteger(p.Value(p.lines[static_cast<size_t>(i)]), v) ? v : def;
}

bool TKVIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TKVIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  const Parsed& p = Contents();
  const ptrdiff_t i = p.Find(section, key);
  if (i < 0) return def;
  return cvstrlldef(p.Value(p.lines[static_cast<size_t>(i)]), def);
}

void TKVIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
  // Names lose their blanks, as a reader trims them; the value is written
  // as given (a real in a fixed-width field keeps its leading blank).
  const std::string sec(IniTrim(IniFirstLine(section)));
  const std::string k(IniTrim(IniFirstLine(key)));
  const std::string_view v = IniFirstLine(value);
  const std::shared_ptr<const Parsed> fresh = Current(true);
  const Parsed& p = *fresh;
  std::vector<std::string_view> out;
  out.reserve(p.lines.size() + 3);
  for (const IniLineSpan& l : p.lines) out.push_back(p.Text(l));

  const ptrdiff_t found = p.Find(sec, k);
  // A value as the file already holds it writes nothing: settings written
  // at every start would otherwise rewrite the file each time.
  if (found >= 0 && p.state == IniLoadState::Ok && p.Value(p.lines[static_cast<size_t>(found)]) == IniTrim(v)) return;
  // An existing key keeps its spelling; its line loses only its blanks.
  const std::string keyLine =
      (found >= 0 ? std::string(p.Name(p.lines[static_cast<size_t>(found)])) : k) + "=" + std::string(v);
  const std::string headLine = "[" + sec + "]";
  if (found >= 0) {
    out[static_cast<size_t>(found)] = keyLine;
  } else if (const auto head = p.index.find(IniNameKey{sec, {}}); head != p.index.end()) {
    // A new key goes after the last non-blank line of the first section of
    // that name, so that blank lines between sections stay where they were.
    size_t at = head->second + 1;
    for (size_t j = at; j < p.lines.size() && p.lines[j].kind != IniLineKind::Section; ++j)
      if (p.HasText(p.lines[j])) at = j + 1;
    out.insert(out.begin() + static_cast<ptrdiff_t>(at), keyLine);
  } else {
    if (!p.lines.empty() && p.HasText(p.lines.back())) out.push_back({});
    out.push_back(headLine);
    out.push_back(keyLine);
  }
  Commit(out);
}

void TKVIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TKVIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TKVIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, IniFloatText(value));
}

void TKVIniFile::DeleteKey(std::string_view section, std::string_view key) {
  const std::shared_ptr<const Parsed> fresh = Current(false);
  const Parsed& p = *fresh;
  bool inSection = false;
  bool changed = false;
  std::vector<std::string_view> kept;
  kept.reserve(p.lines.size());
  for (const IniLineSpan& l : p.lines) {
    if (l.kind == IniLineKind::Section) inSection = IniSameName(p.Name(l), section);
    if (inSection && l.kind == IniLineKind::Key && IniSameName(p.Name(l), key)) {
      changed = true;
      continue;
    }
    kept.push_back(p.Text(l));
  }
  if (p.state == IniLoadState::Ok && changed) Commit(kept);
}

void TKVIniFile::EraseSection(std::string_view section) {
  const std::shared_ptr<const Parsed> fresh = Current(false);
  const Parsed& p = *fresh;
  bool inSection = false;
  bool changed = false;
  std::vector<std::string_view> kept;
  kept.reserve(p.lines.size());
  for (const IniLineSpan& l : p.lines) {
    if (l.kind == IniLineKind::Section) inSection = IniSameName(p.Name(l), section);
    if (inSection) {
      changed = true;
      continue;
    }
    kept.push_back(p.Text(l));
  }
  if (p.state == IniLoadState::Ok && changed) Commit(kept);
}

bool TKVIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return Contents().Find(section, key) >= 0;
}

bool TKVIniFile::SectionExists(std::string_view section) const {
  const Parsed& p = Contents();
  return p.index.find(IniNameKey{section, {}}) != p.index.end();
}

std::vector<std::string> TKVIniFile::ReadSections() const {
  const Parsed& p = Contents();
  std::vector<std::string> out;
  for (const IniLineSpan& l : p.lines)
    if (l.kind == IniLineKind::Section) IniAddUnique(out, p.Name(l));
  return out;
}

std::vector<std::string> TKVIniFile::ReadSection(std::string_view section) const {
  const Parsed& p = Contents();
  std::vector<std::string> out;
  bool inSection = false;
  for (const IniLineSpan& l : p.lines) {
    if (l.kind == IniLineKind::Section)
      inSection = IniSameName(p.Name(l), section);
    else if (inSection && l.kind == IniLineKind::Key)
      IniAddUnique(out, p.Name(l));
  }
  return out;
}

bool IniTextToInteger(std::string_view text, int32_t& value) { return SystemTextToInt(text, value); }

size_t IniDamagedLine(std::string_view bytes, bool lineEnds) {
  if (bytes.empty()) return 1;
  size_t line = 1;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = bytes.size();
    std::string_view t = bytes.substr(start, end - start);
    if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
    for (char c : t)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return line;
    const std::string_view text = IniTrim(t);
    const bool sound = text.empty() || text.front() == ';' ||
                       (text.front() == '[' && text.find(']') != std::string_view::npos) ||
                       (text.find('=') != std::string_view::npos && !IniTrim(text.substr(0, text.find('='))).empty());
    if (!sound || (lineEnds && !ended)) return line;
    start = end + 1;
    ++line;
  }
  return 0;
}

std::string IniFloatText(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
  const char sep = SystemDecimalSeparator();
  for (char& c : s)
    if (c == '.') c = sep;
  return s;
}

}  // namespace krvn
