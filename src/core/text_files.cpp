#include "core/text_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "platform/cp1252.h"
#include "platform/directory_list.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kLineMark = 30;  // written as CR LF by the string writers
constexpr int kMaxWord = 255;      // a word is collected in a short string
constexpr int kMaxNumberWord = 80;

// ---------------------------------------------------------------------------
// The table of open files. Slot 0 stays unused so that a zero-filled record
// never names an open file.

std::vector<int>& OpenFiles() {
  static std::vector<int> files(1, -1);
  return files;
}

int FdOf(const TFileCtlRec& f) {
  const int h = f.handle;
  const auto& files = OpenFiles();
  if (h < 1 || static_cast<size_t>(h) >= files.size()) return -1;
  return files[static_cast<size_t>(h)];
}

int16_t AddOpenFile(int fd) {
  auto& files = OpenFiles();
  for (size_t i = 1; i < files.size(); ++i)
    if (files[i] < 0) {
      files[i] = fd;
      return static_cast<int16_t>(i);
    }
  if (files.size() > INT16_MAX) return -1;
  files.push_back(fd);
  return static_cast<int16_t>(files.size() - 1);
}

void RemoveOpenFile(int16_t h) {
  auto& files = OpenFiles();
  if (h >= 1 && static_cast<size_t>(h) < files.size()) files[static_cast<size_t>(h)] = -1;
}

// ---------------------------------------------------------------------------
// The program-wide directory search of f_dirnext.

struct DirSearch {
  bool active = false;
  std::vector<std::pair<std::string, int32_t>> entries;
  size_t next = 0;
};

DirSearch& CurrentSearch() {
  static DirSearch search;
  return search;
}

void ResetTextFiles() {
  auto& files = OpenFiles();
  for (size_t i = 1; i < files.size(); ++i)
    if (files[i] >= 0) platform::CloseDescriptor(files[i]);
  files.assign(1, -1);
  CurrentSearch() = DirSearch{};
}

const GlobalResetRegistration kTextFilesReset(&ResetTextFiles);

// ---------------------------------------------------------------------------
// Opening.

void InitRecord(TFileCtlRec& f, int32_t textFlag) {
  f.handle = -1;
  f.status = 0;
  f.textMode = textFlag != 0 ? 1 : 0;
  f.pushed = 0;
  f.pushChar = 0;
  f.recLen = 1;
  f.bufPos = 1;
  f.bufLeft = 0;
}

// Opens without blocking on a FIFO and accepts plain files only, so that a
// folder or device named by mistake gives an error instead of a hang.
int OpenRegular(const std::string& programName, platform::FileAccess access, unsigned options, int& fd) {
  fd = -1;
  platform::FileDescriptor got = platform::OpenFile(platform::ToNativePath(programName), access,
                                                    options | platform::kOpenNonBlocking);
  if (!got.valid()) return platform::WinErrorForPath(errno, programName);
  platform::FileStatus st;
  if (platform::StatusOfFile(got.get(), st) != 0 || !st.IsRegular()) return platform::kErrAccessDenied;
  platform::ClearNonBlocking(got.get());
  fd = got.release();
  return 0;
}

// Opens into the record's handle; 0 or the system error code.
int AttachOpen(TFileCtlRec& f, const std::string& name, platform::FileAccess access, unsigned options = 0) {
  int fd = -1;
  if (const int rc = OpenRegular(name, access, options, fd); rc != 0) return rc;
  const int16_t slot = AddOpenFile(fd);
  if (slot < 0) {
    platform::CloseDescriptor(fd);
    return platform::kErrTooManyOpenFiles;
  }
  f.handle = slot;
  return 0;
}

bool IsNameSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

std::string CleanOpenFileName(const std::string& name, bool mapLegacyNames) {
  size_t split = 0;
  for (size_t i = name.size(); i > 0; --i)
    if (IsNameSeparator(name[i - 1])) {
      split = i;
      break;
    }
  const std::string folder = name.substr(0, split);
  std::string file;
  for (size_t i = split; i < name.size(); ++i) {
    const char c = name[i];
    if (std::strchr("\"*/<>?\\|", c) == nullptr || c == '\0') file += c;
  }
  file = AnsiUpperCase(file);
  if (mapLegacyNames) {
    static const char* const kLegacy[] = {"KRVN.ANG", "KRVN.DEC", "KRVN.DIS", "KRVN.MCR",
                                          "KRVN.PAT", "KRVN.SCL", "KRVN.STL", "KRVN.LIN"};
    for (const char* legacy : kLegacy)
      if (file == legacy) {
        file = "KRVNWIN" + file.substr(4);
        break;
      }
  }
  return folder + file;
}

// ---------------------------------------------------------------------------
// Reading one character; every read goes through here.

bool BufferIsSane(const TFileCtlRec& f) {
  const int pos = f.bufPos;
  const int left = f.bufLeft;
  return pos >= 1 && left >= 0 && left <= kFileBufSize && pos - 1 + left <= kFileBufSize;
}

uint8_t ReadChar(TFileCtlRec& f) {
  if (f.status != 0) return 0;
  uint8_t c = 0;
  if (f.pushed != 0) {
    f.pushed = 0;
    c = f.pushChar;
  } else if (f.mode == 0) {
    // A record damaged by its owner must not make us index past the buffer.
    if (!BufferIsSane(f)) {
      f.bufPos = 1;
      f.bufLeft = 0;
    }
    if (f.bufLeft <= 0) {
      uint8_t chunk[kFileBufSize];
      const int64_t got = platform::ReadSome(FdOf(f), chunk, sizeof chunk);
      if (got <= 0) {
        f.status = kFileEnd;
        return kCtrlZ;
      }
      std::memcpy(f.buf, chunk, static_cast<size_t>(got));
      f.bufPos = 1;
      f.bufLeft = static_cast<int16_t>(got);
    }
    c = f.buf[f.bufPos - 1];
    f.bufPos = static_cast<int16_t>(f.bufPos + 1);
    f.bufLeft = static_cast<int16_t>(f.bufLeft - 1);
  } else {
    uint8_t one = 0;
    if (platform::ReadSome(FdOf(f), &one, 1) != 1) {
      f.status = kFileEnd;
      return kCtrlZ;
    }
    c = one;
  }
  if (f.textMode != 0 && c == kCtrlZ) f.status = kFileEnd;
  return c;
}

void PushBack(TFileCtlRec& f, uint8_t c) {
  if (f.pushed != 0) {
    f.status = kFileTwoPushBacks;
    return;
  }
  f.pushChar = c;
  f.pushed = 1;
}

// Reads n raw bytes; false (status set) when the file ends first.
bool ReadBytes(TFileCtlRec& f, uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    out[i] = ReadChar(f);
    if (f.status != 0) return false;
  }
  return true;
}

bool IsWordGap(uint8_t c) { return c == ' ' || c == '\t' || c == kCR || c == kLF; }

// One blank-separated word of a text file; false when the file ends (or the
// status is set) before a word starts.
bool ReadWord(TFileCtlRec& f, std::string& word) {
  uint8_t c = 0;
  do {
    c = ReadChar(f);
    if (f.status != 0) return false;
  } while (IsWordGap(c));
  word.assign(1, static_cast<char>(c));
  for (;;) {
    c = ReadChar(f);
    if (f.status != 0) {
      if (f.status == kFileEnd) {
        // The word ends with the file. The end mark is kept pending so that a
        // Ctrl-Z inside the file still ends it for the next read.
        f.status = 0;
        PushBack(f, kCtrlZ);
      }
      break;
    }
    if (IsWordGap(c)) {
      PushBack(f, c);
      break;
    }
    if (word.size() < static_cast<size_t>(kMaxWord)) word += static_cast<char>(c);
  }
  return true;
}

// A text word as an integer; status -3 and 0 when it is none.
int32_t ReadTextInt(TFileCtlRec& f) {
  std::string word;
  if (!ReadWord(f, word)) return 0;
  int32_t v = 0;
  if (f.status == 0 && (word.size() > static_cast<size_t>(kMaxNumberWord) || strtoint(word, v))) {
    f.status = kFileNoInteger;
    return 0;
  }
  return v;
}

double ReadTextReal(TFileCtlRec& f) {
  std::string word;
  if (!ReadWord(f, word)) return 0;
  double v = 0;
  if (f.status == 0 && (word.size() > static_cast<size_t>(kMaxNumberWord) || strtorl(word, v))) {
    f.status = kFileNoReal;
    return 0;
  }
  return v;
}

uint64_t LittleEndian(const uint8_t* b, size_t n) {
  uint64_t v = 0;
  for (size_t i = n; i > 0; --i) v = (v << 8) | b[i - 1];
  return v;
}

// ---------------------------------------------------------------------------
// Writing.

void WriteBytes(TFileCtlRec& f, const void* data, size_t n) {
  if (f.status != 0) return;
  f.bufPos = 1;
  f.bufLeft = 0;
  const int fd = FdOf(f);
  if (n > 0 && (fd < 0 || platform::WriteFull(fd, data, n).error != 0)) f.status = kFileEnd;
}

void WriteText(TFileCtlRec& f, std::string_view text) { WriteBytes(f, text.data(), text.size()); }

void WriteLittleEndian(TFileCtlRec& f, uint64_t v, size_t n) {
  uint8_t b[8];
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  WriteBytes(f, b, n);
}

// Reals in text files read the same on every system: '.' as separator.
std::string WithDot(std::string s) {
  const char sep = SystemDecimalSeparator();
  if (sep != '.') std::replace(s.begin(), s.end(), sep, '.');
  return s;
}

int FieldWidth(int width) { return std::clamp(width, 0, kShortMax); }

// ---------------------------------------------------------------------------
// Directory listing.

bool WildMatch(std::string_view pat, std::string_view str) {
  size_t p = 0, s = 0, star = std::string_view::npos, mark = 0;
  while (s < str.size()) {
    if (p < pat.size() && (pat[p] == '?' || pat[p] == str[s])) {
      ++p;
      ++s;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = s;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      s = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// As the system's search: a mask ending in ".*" also takes names without that
// extension, so "*.*" lists every name.
bool MaskMatches(const std::string& upperMask, const std::string& upperName) {
  if (WildMatch(upperMask, upperName)) return true;
  if (upperMask.size() >= 2 && upperMask.compare(upperMask.size() - 2, 2, ".*") == 0)
    return WildMatch(std::string_view(upperMask).substr(0, upperMask.size() - 2), upperName);
  return false;
}

void StartSearch(const std::string& pattern) {
  DirSearch& search = CurrentSearch();
  search = DirSearch{};
  search.active = true;
  size_t split = 0;
  for (size_t i = pattern.size(); i > 0; --i)
    if (IsNameSeparator(pattern[i - 1])) {
      split = i;
      break;
    }
  const std::string folder = pattern.substr(0, split);
  const std::string mask = AnsiUpperCase(pattern.substr(split));
  if (mask.empty()) return;
  std::string dir = platform::ToNativePath(folder);
  if (dir.empty()) dir = ".";
  std::vector<std::string> nativeNames;
  if (platform::ListFolder(dir, nativeNames) != 0) return;
  std::vector<std::pair<std::string, std::pair<std::string, int32_t>>> found;
  for (const std::string& nativeName : nativeNames) {
    const std::string name = platform::Utf8ToCp1252(nativeName);
    const std::string upper = AnsiUpperCase(name);
    if (!MaskMatches(mask, upper)) continue;
    platform::FileStatus st;
    const std::string full = (dir.back() == '/' ? dir : dir + "/") + nativeName;
    if (platform::StatusOfPath(full, st) != 0) continue;
    int32_t attr = 0;
    if (st.IsFolder())
      attr = kAttrDirectory;
    else
      attr = kAttrArchive | (!st.OwnerMayWrite() ? kAttrReadOnly : 0);
    found.push_back({upper, {name, attr}});
  }
  std::sort(found.begin(), found.end());
  for (auto& entry : found) search.entries.push_back(std::move(entry.second));
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing.

int32_t f_create(TFileCtlRec& f, const std::string& name, int32_t textFlag) {
  InitRecord(f, textFlag);
  const bool text = f.textMode != 0;
  f.mode = text ? 1 : 2;
  f.status = static_cast<int16_t>(
      AttachOpen(f, name, text ? platform::FileAccess::Write : platform::FileAccess::ReadWrite,
                 platform::kOpenCreate | platform::kOpenTruncate));
  return f.status;
}

int32_t f_open(TFileCtlRec& f, const std::string& name, int32_t textFlag, int32_t mode) {
  return f_openfile(f, name, textFlag, mode, true);
}

int32_t f_openfile(TFileCtlRec& f, const std::string& name, int32_t textFlag, int32_t mode,
                   bool mapLegacyNames) {
  const std::string cleaned = CleanOpenFileName(name, mapLegacyNames);
  InitRecord(f, textFlag);
  f.mode = static_cast<int16_t>(mode);
  if (f.textMode != 0 && mode != 0) {
    f.status = kFileTextWrite;
    return f.status;
  }
  platform::FileAccess access = platform::FileAccess::Read;
  switch (mode) {
    case 0: access = platform::FileAccess::Read; break;
    case 1: access = platform::FileAccess::Write; break;
    case 2: access = platform::FileAccess::ReadWrite; break;
    default:
      f.status = platform::kErrInvalidParameter;
      return f.status;
  }
  f.status = static_cast<int16_t>(AttachOpen(f, cleaned, access));
  return f.status;
}

int32_t f_close(TFileCtlRec& f) {
  const int fd = FdOf(f);
  if (fd >= 0) {
    platform::CloseDescriptor(fd);
    RemoveOpenFile(f.handle);
    f.status = 0;
  }
  f.handle = -1;
  return f.status;
}

// ---------------------------------------------------------------------------
// Reads.

int32_t f_rdint(TFileCtlRec& f, int32_t& value) {
  if (f.status != 0) return f.status;
  if (f.textMode != 0) {
    value = ReadTextInt(f);
  } else {
    uint8_t b[4];
    value = ReadBytes(f, b, 4) ? static_cast<int32_t>(static_cast<uint32_t>(LittleEndian(b, 4))) : 0;
  }
  return f.status;
}

int32_t f_rdint16(TFileCtlRec& f, int16_t& value) {
  if (f.status != 0) return f.status;
  if (f.textMode != 0) {
    value = static_cast<int16_t>(ReadTextInt(f));
  } else {
    uint8_t b[2];
    value = ReadBytes(f, b, 2) ? static_cast<int16_t>(static_cast<uint16_t>(LittleEndian(b, 2))) : 0;
  }
  return f.status;
}

int32_t f_rdreal(TFileCtlRec& f, double& value) {
  if (f.status != 0) return f.status;
  if (f.textMode != 0) {
    value = ReadTextReal(f);
  } else {
    uint8_t b[8];
    value = 0;
    if (ReadBytes(f, b, 8)) {
      const uint64_t bits = LittleEndian(b, 8);
      std::memcpy(&value, &bits, sizeof value);
    }
  }
  return f.status;
}

int32_t f_rdsingle(TFileCtlRec& f, float& value) {
  if (f.status != 0) return f.status;
  if (f.textMode != 0) {
    value = static_cast<float>(ReadTextReal(f));
  } else {
    uint8_t b[4];
    value = 0;
    if (ReadBytes(f, b, 4)) {
      const auto bits = static_cast<uint32_t>(LittleEndian(b, 4));
      std::memcpy(&value, &bits, sizeof value);
    }
  }
  return f.status;
}

int32_t f_rdbool(TFileCtlRec& f, bool& value) {
  if (f.status != 0) return f.status;
  if (f.textMode != 0) {
    value = (ReadTextInt(f) & 1) != 0;
  } else {
    uint8_t b = 0;
    value = ReadBytes(f, &b, 1) && (b & 1) != 0;
  }
  return f.status;
}

int32_t f_rdchar(TFileCtlRec& f, char& c) {
  if (f.status != 0) return f.status;
  c = static_cast<char>(ReadChar(f));
  return f.status;
}

int32_t f_rdbyte(TFileCtlRec& f, uint8_t& b) {
  if (f.status != 0) return f.status;
  b = ReadChar(f);
  return f.status;
}

int32_t f_rdln(TFileCtlRec& f) {
  while (f.status == 0) {
    const uint8_t c = ReadChar(f);
    if (f.status != 0) break;
    if (c == kLF) break;
    if (c == kCR) {
      const uint8_t next = ReadChar(f);
      if (f.status == 0 && next != kLF) PushBack(f, next);
      break;
    }
  }
  return f.status;
}

int32_t f_rdstrn(TFileCtlRec& f, std::string& s, int max, int width) {
  if (f.status != 0) return f.status;
  const auto keep = static_cast<size_t>(std::clamp(max, 0, kShortMax));
  if (f.textMode != 0) {
    s.clear();
    for (;;) {
      const uint8_t c = ReadChar(f);
      if (f.status != 0) break;
      if (c == kCR || c == kLF) {
        PushBack(f, c);
        break;
      }
      if (s.size() < keep) s += static_cast<char>(c);
    }
    return f.status;
  }
  // A field is its length byte and width characters. The stored length byte
  // is not trusted: a damaged one must not hand out bytes beyond the field.
  const auto w = static_cast<size_t>(FieldWidth(width));
  uint8_t field[kShortMax + 1] = {};
  size_t got = 0;
  while (got < w + 1) {
    field[got] = ReadChar(f);
    if (f.status != 0) break;
    ++got;
  }
  const size_t held = got > 0 ? got - 1 : 0;
  const size_t len = std::min({static_cast<size_t>(field[0]), held, keep});
  s.assign(reinterpret_cast<const char*>(field + 1), len);
  return f.status;
}

int32_t f_rdstrln(TFileCtlRec& f, std::string& s, int max, int width) {
  f_rdstrn(f, s, max, width);
  return f_rdln(f);
}

// ---------------------------------------------------------------------------
// Writes.

int32_t f_wrint(TFileCtlRec& f, int32_t value) {
  if (f.textMode != 0)
    WriteText(f, cvintst(value));
  else
    WriteLittleEndian(f, static_cast<uint32_t>(value), 4);
  return f.status;
}

int32_t f_wrint16(TFileCtlRec& f, int16_t value) {
  if (f.textMode != 0)
    WriteText(f, cvintst(value));
  else
    WriteLittleEndian(f, static_cast<uint16_t>(value), 2);
  return f.status;
}

int32_t f_wrreal(TFileCtlRec& f, double value) {
  if (f.textMode != 0) {
    WriteText(f, WithDot(FormatGeneral15(value)));
  } else {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(f, bits, 8);
  }
  return f.status;
}

int32_t f_wrsingle(TFileCtlRec& f, float value) {
  if (f.textMode != 0) {
    WriteText(f, WithDot(cvrllst(static_cast<double>(value))));
  } else {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian(f, bits, 4);
  }
  return f.status;
}

int32_t f_wrbool(TFileCtlRec& f, bool value) {
  if (f.textMode != 0)
    WriteText(f, value ? "1" : "0");
  else
    WriteLittleEndian(f, value ? 1 : 0, 1);
  return f.status;
}

int32_t f_wrchar(TFileCtlRec& f, char c) {
  WriteBytes(f, &c, 1);
  return f.status;
}

int32_t f_wrln(TFileCtlRec& f) {
  WriteText(f, "\r\n");
  return f.status;
}

int32_t f_wrstrn(TFileCtlRec& f, std::string_view s, int width) {
  if (f.status != 0) return f.status;
  if (f.textMode != 0) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
      if (static_cast<uint8_t>(c) == kLineMark)
        out += "\r\n";
      else
        out += c;
    }
    WriteText(f, out);
    return f.status;
  }
  // Only width characters fit, and the stored length says so: a length byte
  // above the field's width would make the record read back different.
  const auto w = static_cast<size_t>(FieldWidth(width));
  uint8_t field[kShortMax + 1] = {};
  const size_t len = std::min({s.size(), static_cast<size_t>(kShortMax), w});
  field[0] = static_cast<uint8_t>(len);
  std::memcpy(field + 1, s.data(), std::min(len, w));
  WriteBytes(f, field, w + 1);
  return f.status;
}

int32_t f_wrstrln(TFileCtlRec& f, std::string_view s, int width) {
  f_wrstrn(f, s, width);
  return f_wrln(f);
}

// ---------------------------------------------------------------------------
// Positioning.

int32_t f_seek(TFileCtlRec& f, int32_t recordNumber) {
  if (f.status != 0) return f.status;
  const int64_t pos = static_cast<int64_t>(recordNumber) * f.recLen;
  const int fd = FdOf(f);
  if (fd < 0) {
    f.status = platform::kErrInvalidHandle;
  } else if (const int e = platform::SeekTo(fd, pos); e != 0) {
    f.status = static_cast<int16_t>(platform::WinErrorFromErrno(e));
  }
  // A character read ahead (f_eof) belongs to the old position.
  f.bufPos = 1;
  f.bufLeft = 0;
  f.pushed = 0;
  return f.status;
}

int32_t f_setrec(TFileCtlRec& f, int32_t length) {
  if (f.status == 0) f.recLen = static_cast<int16_t>(length);
  return f.status;
}

bool f_eof(TFileCtlRec& f) {
  if (f.status == 0) {
    const uint8_t c = ReadChar(f);
    if (f.status == 0) PushBack(f, c);
  }
  return f.status != 0;
}

// ---------------------------------------------------------------------------
// File-system operations.

int32_t f_delete(const std::string& name) { return platform::DeleteFile(name); }

int32_t f_rename(const std::string& oldName, const std::string& newName) {
  platform::FileStatus from, to;
  if (platform::StatusOfPath(platform::ToNativePath(oldName), from) == 0 &&
      platform::StatusOfPath(platform::ToNativePath(newName), to) == 0 && !from.SameFileAs(to))
    return platform::kErrAlreadyExists;
  return platform::RenameFile(oldName, newName);
}

bool f_exists(const std::string& name) { return platform::FileExists(name); }

int64_t f_size(const std::string& name) {
  const int64_t size = platform::FileSize(name);
  return size < 0 ? 0 : size;
}

int32_t f_copy(const std::string& source, const std::string& target) {
  return platform::CopyFile(source, target);
}

void f_dirinit(const std::string& pattern, int32_t attributes, std::string& request) {
  request.clear();
  request += '\0';
  request += static_cast<char>((attributes >> 8) & 0xFF);
  request += static_cast<char>(attributes & 0xFF);
  request += pattern.substr(0, pattern.find('\0'));
  request += '\0';
}

bool f_dirnext(std::string& name, int32_t& attributes, std::string& request) {
  if (request.empty()) return false;
  DirSearch& search = CurrentSearch();
  if (request[0] == 0) {
    request[0] = 1;
    std::string pattern = request.size() > 3 ? request.substr(3) : std::string();
    pattern = pattern.substr(0, pattern.find('\0'));
    StartSearch(pattern);
  }
  if (!search.active) return false;
  if (search.next >= search.entries.size()) {
    search = DirSearch{};
    return false;
  }
  name = search.entries[search.next].first;
  attributes = search.entries[search.next].second;
  ++search.next;
  return true;
}

bool f_createwrite(const std::string& name, int& handle) {
  handle = -1;
  if (!FileWritable(name, true)) return false;
  // Inheritable on purpose: the descriptor is meant for a child process.
  platform::FileDescriptor fd =
      platform::OpenFile(platform::ToNativePath(name), platform::FileAccess::Write,
                         platform::kOpenCreate | platform::kOpenTruncate | platform::kOpenInheritable, 0666);
  if (!fd.valid()) return false;
  handle = fd.release();
  return true;
}

}  // namespace krvn
