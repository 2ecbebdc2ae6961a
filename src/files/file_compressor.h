// Compressed drawing files. Every save writes the working file to the
// drawing file through the compressor, and every opener that meets a drawing
// file without a paged-drawing signature unpacks it into a working file
// first. A compressed file is a 255-byte text header, "(" size ")" and a
// zero byte at 0 and the version text at 64, then one zlib stream of the
// working file.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

inline constexpr int32_t kCompressedHeaderSize = 255;
inline constexpr size_t kCompressedVersionText = 64;

// The compressed file's version text of a save format (15.00 outside 1..4).
std::string CompressedVersionText(int32_t saveFormat);
// The 255-byte header for a working file of size bytes.
std::string CompressedHeader(int64_t size, int32_t saveFormat);

// Extractor result codes.
enum ExtractCode : int32_t {
  kExtractOk = 0,
  kExtractOpenError = 101,
  kExtractHeaderRead = 102,
  kExtractNotNumber = 103,
  kExtractBadSize = 104,
  kExtractNoBracket = 105,
  kExtractStream = 106,
  kExtractCreate = 107,
};

// How the compressor sees the target's drive (the "Compress files locally"
// decision).
enum class DriveKind { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };
DriveKind DriveKindOf(const std::string& folder);

class TKVFileCompressor {
 public:
  // Reads INI General "Compress files locally" and "Compressed Drawing
  // Files" (and Debug "Log Opening XRefs" for the debug lines).
  TKVFileCompressor();

  // Writes source (a working file) to target as a compressed drawing file of
  // the save format, or plainly with compression off. A compression failure
  // shows its message and falls back to a plain copy; false only when that
  // fails too (message 4625) or, locally, the drive cannot take the file.
  bool Compress(const std::string& source, const std::string& target, int32_t saveFormat);
  // Unpacks a compressed drawing file into target; code as ExtractCode. A
  // failure leaves no target behind and never touches an existing one.
  // With cutShort given, it says whether a failure was the file ending
  // before its header or its stream did.
  bool Extract(const std::string& source, const std::string& target, int32_t& code, bool* cutShort = nullptr);

  bool compressLocally = false;
  bool compress = true;
  bool debugLines = false;
};

// The program's one compressor, made on first use.
TKVFileCompressor& GetFileCompressor();
// Drops it (program end, test reset): the next use reads the INI again.
void FreeFileCompressor();

// Message numbers.
inline constexpr int32_t kMsgCompressOpenSource = 4620;
inline constexpr int32_t kMsgCompressHeader = 4621;
inline constexpr int32_t kMsgCompressData = 4622;
inline constexpr int32_t kMsgCompressStream = 4623;
inline constexpr int32_t kMsgCompressCreate = 4624;
inline constexpr int32_t kMsgCompressPlainCopy = 4625;

}  // namespace krvn
