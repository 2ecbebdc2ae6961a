#include "files/file_compressor.h"

#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "files/atomic_file.h"
#include "files/drawing_names.h"
#include "files/save_drawing.h"
#include "files/zlib_streams.h"
#include "platform/dialogs.h"
#include "platform/disk_space.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/paths.h"

namespace krvn {

namespace {

std::unique_ptr<TKVFileCompressor> Compressor;
KRVN_GLOBAL_RESET([] { Compressor.reset(); });

void Log(const TKVFileCompressor& c, const std::string& line) {
  if (c.debugLines) wrtsesslog(line);
}

// What CompressInto gives when the disk filled: no message of the table,
// and no plain copy, which needs more room still.
constexpr int32_t kCompressDiskFull = -1;

// Compresses into target; 0, the message of the failure or kCompressDiskFull.
int32_t CompressInto(const std::string& source, const std::string& target, int32_t saveFormat) {
  const platform::FileDescriptor in = platform::OpenFile(platform::ToNativePath(source), platform::FileAccess::Read);
  if (!in.valid()) return kMsgCompressOpenSource;
  platform::FileStatus st;
  if (platform::StatusOfFile(in.get(), st) != 0) return kMsgCompressOpenSource;
  const int64_t size = st.size;
  // The header holds a signed 32-bit size: a larger file cannot be stored
  // compressed and is copied plainly instead.
  if (size > INT32_MAX) return kMsgCompressData;
  AtomicFileWriter out;
  if (out.Open(target) != 0) return kMsgCompressCreate;
  const std::string header = CompressedHeader(size, saveFormat);
  if (out.Write(header.data(), static_cast<int64_t>(header.size())) != 0)
    return out.DiskFull() ? kCompressDiskFull : kMsgCompressHeader;
  switch (DeflateInto(in.get(), size, out)) {
    case ZStatus::Ok: break;
    case ZStatus::StreamError: return kMsgCompressStream;
    default: return out.DiskFull() ? kCompressDiskFull : kMsgCompressData;
  }
  if (out.Commit() != 0) return out.DiskFull() ? kCompressDiskFull : kMsgCompressCreate;
  return 0;
}

}  // namespace

std::string CompressedVersionText(int32_t saveFormat) {
  static const char* const kTexts[] = {"15.00", "11.00", "12.00", "13.00", "14.00"};
  const char* v = saveFormat >= 1 && saveFormat <= 4 ? kTexts[saveFormat] : kTexts[0];
  return std::string("Korvane compressed file version ") + v;
}

std::string CompressedHeader(int64_t size, int32_t saveFormat) {
  std::string h(kCompressedHeaderSize, ' ');
  char num[32];
  const int n = std::snprintf(num, sizeof num, "(%" PRId64 ")", size);
  std::memcpy(h.data(), num, static_cast<size_t>(n));
  h[static_cast<size_t>(n)] = '\0';
  const std::string v = CompressedVersionText(saveFormat);
  std::memcpy(h.data() + kCompressedVersionText, v.data(), v.size());
  return h;
}

DriveKind DriveKindOf(const std::string& folder) {
  platform::FileSystemKind kind;
  if (!platform::FileSystemKindOf(platform::ToNativePath(folder), kind)) return DriveKind::NoRootDir;
  switch (kind) {
    case platform::FileSystemKind::Remote: return DriveKind::Remote;
    case platform::FileSystemKind::CdRom: return DriveKind::CdRom;
    case platform::FileSystemKind::RamDisk: return DriveKind::RamDisk;
    case platform::FileSystemKind::Fixed: break;
  }
  return DriveKind::Fixed;
}

TKVFileCompressor::TKVFileCompressor()
    : compressLocally(Read_Ini_Bool("General", "Compress files locally", false)),
      compress(Read_Ini_Bool("General", "Compressed Drawing Files", true)),
      debugLines(Read_Ini_Bool("Debug", "Log Opening XRefs", false)) {}

TKVFileCompressor& GetFileCompressor() {
  if (!Compressor) Compressor = std::make_unique<TKVFileCompressor>();
  return *Compressor;
}

void FreeFileCompressor() { Compressor.reset(); }

bool TKVFileCompressor::Compress(const std::string& source, const std::string& target, int32_t saveFormat) {
  if (!compress) {
    const bool ok = CopyFileReport(source, target, 0);
    Log(*this, "{KVFilezip} Uncompressed File Copy of " + target + ": " + (ok ? "TRUE" : "FALSE"));
    return ok;
  }
  std::string path = target;
  bool local = false;
  if (compressLocally) {
    switch (DriveKindOf(FolderOf(target).empty() ? std::string(".") : FolderOf(target))) {
      case DriveKind::Unknown:
      case DriveKind::NoRootDir:
      case DriveKind::RamDisk:
        return false;
      case DriveKind::Remote:
      case DriveKind::CdRom:
        local = true;
        path = UniqueFileInFolder(PATH_RECOVERY, FileNameOf(target), true);
        break;
      default:
        break;
    }
  }
  bool ok = true;
  if (const int32_t msg = CompressInto(source, path, saveFormat); msg == kCompressDiskFull) {
    // The target stays as it was; the save offers Save As, and a retry
    // once there is room writes it.
    ShowDiskSpaceMessage();
    ok = false;
  } else if (msg != 0) {
    platform::ShowMessageDialog(msg_get(msg), platform::kMtError, platform::kMbOK);
    ok = CopyFileAtomic(source, path) == 0;
    if (!ok) platform::ShowMessageDialog(msg_get(kMsgCompressPlainCopy), platform::kMtError, platform::kMbOK);
  }
  if (local && ok) {
    ok = CopyFileReport(path, target, 0);
    if (ok) platform::DeleteFile(path);
  }
  return ok;
}

bool TKVFileCompressor::Extract(const std::string& source, const std::string& target, int32_t& code,
                                bool* cutShort) {
  code = kExtractOk;
  if (cutShort) *cutShort = false;
  const platform::FileDescriptor in = platform::OpenFile(platform::ToNativePath(source), platform::FileAccess::Read);
  if (!in.valid()) {
    code = kExtractOpenError;
    Log(*this, "{KVFileunzip} kvrc_FromFileOpenError= " + std::to_string(code));
    return false;
  }
  Log(*this, "{KVFileunzip} TFileStream.Create");
  char header[kCompressedHeaderSize];
  const platform::IoResult r = platform::ReadFullAt(in.get(), header, sizeof header, 0);
  const size_t got = r.error == 0 ? static_cast<size_t>(r.bytes) : 0;
  const std::string_view h(header, got);
  const size_t close = h.find(')');
  int64_t size = 0;
  if (close == std::string_view::npos) {
    code = kExtractNoBracket;
  } else {
    const std::string_view digits = close >= 1 ? h.substr(1, close - 1) : std::string_view();
    size_t i = 0;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
    if (i == digits.size()) code = kExtractNotNumber;
    for (; i < digits.size() && code == kExtractOk; ++i) {
      if (digits[i] < '0' || digits[i] > '9') code = kExtractNotNumber;
      else size = std::min<int64_t>(size * 10 + (digits[i] - '0'), int64_t{INT32_MAX} + 1);
    }
    if (negative) size = -size;
    // Any positive size the header's 32-bit field can name: the stream must
    // end exactly there, which inflating checks.
    if (code == kExtractOk && (size <= 0 || size > INT32_MAX)) {
      Log(*this, "{KVFileunzip} sz= " + std::to_string(size));
      code = kExtractBadSize;
    }
    if (code == kExtractOk && got < sizeof header) {
      code = kExtractHeaderRead;
      if (cutShort) *cutShort = true;
    }
  }
  if (code != kExtractOk) return false;

  AtomicFileWriter out;
  if (out.Open(target) != 0) {
    code = kExtractCreate;
    Log(*this, "{KVFileunzip} kvrc_ToFileCreateError");
    return false;
  }
  code = kExtractStream;
  int64_t pos = kCompressedHeaderSize;
  const ZStatus inflated = InflateFrom(in.get(), pos, size, &out);
  if (cutShort) *cutShort = inflated == ZStatus::Truncated;
  if (inflated == ZStatus::Ok && out.Commit() == 0) {
    Log(*this, "{KVFileunzip} Extract Size= " + std::to_string(size));
    code = kExtractOk;
    Log(*this, "{KVFileunzip} Unzip Successful to: " + target);
    return true;
  }
  Log(*this, "{KVFileunzip} Unable to create the output file: " + target);
  return false;
}

}  // namespace krvn
