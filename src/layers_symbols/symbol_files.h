// Symbol files: one symbol kept outside any drawing, in an address space of
// its own whose page 0 holds the symbol's fields (there are no definition
// blocks for it), its nested symbols as the file's own symbol table, its
// symbol layers and the support data its entities need. This unit writes
// such files from a definition of the active drawing, finds them by name
// and inserts them into the active drawing.
//
// One global space, the symbol-file space, holds the one symbol file being
// read or written; it is opened and closed around each operation.
#pragma once

#include <cstdint>
#include <string>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/iteration_modes.h"
#include "database/symbol_copy.h"
#include "database/symbol_table.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgSymFileSignature = 2173;   // data: the signature prefix
inline constexpr int32_t kMsgClipFileSignature = 2185;  // data: the clip-file prefix
inline constexpr int32_t kMsgSymFileWriteExt = 4145;    // the extension files are written with
inline constexpr int32_t kMsgSymFileExtAlt = 2853;      // a further extension searched
inline constexpr int32_t kMsgSymFileCopyFailed = 1654;
inline constexpr int32_t kMsgSymFileCannotCreate = 4480;
inline constexpr int32_t kMsgSymFileIntoItself = 4800;

// Page 0 of a symbol file.
inline constexpr int32_t kSfSignature = 64;
inline constexpr int32_t kSfSignatureLen = 32;
inline constexpr int32_t kSfEntFirst = 128;
inline constexpr int32_t kSfEntLast = 136;
inline constexpr int32_t kSfAtrFirst = 144;
inline constexpr int32_t kSfAtrLast = 152;
inline constexpr int32_t kSfSymFirst = 160;
inline constexpr int32_t kSfSymLast = 168;
inline constexpr int32_t kSfEntCount = 176;
inline constexpr int32_t kSfType = 180;
inline constexpr int32_t kSfFlag = 181;
inline constexpr int32_t kSfExtras = 184;
inline constexpr int32_t kSfExtMin = 192;
inline constexpr int32_t kSfExtMax = 216;
inline constexpr int32_t kSfLayerFirst = 240;
inline constexpr int32_t kSfLayerLast = 248;
// The oldest paged version ("11.00").
inline constexpr int32_t kSfMinVersion = 1100;
// The signature prefix leaves room for the version ("15.00"), "." and
// character 26 before the closing zero byte.
inline constexpr size_t kSfMaxPrefix = kSfSignatureLen - 1 - 7;

// Results of SaveSymbolFile and InsertSymbolFile.
inline constexpr int32_t kSymFileOk = 0;
inline constexpr int32_t kSymFileRefused = -1;
inline constexpr int32_t kSymFileCannotCreate = -3;
inline constexpr int32_t kSymFileAttrsFailed = -4;
inline constexpr int32_t kSymFileCopyFailed = -150;

// ---- the symbol-file space ----------------------------------------------------------

// The global space symbol files are read from and written to; open between
// LoadSymbolFile (or SaveSymbolFile's creation) and SymFileSpaceClose.
TKVAddrSpace* SymFileSpace();
// Closes it (writing its pages with flush) and frees its stream.
void SymFileSpaceClose(bool flush);

// ---- names and signatures -------------------------------------------------------------

// The extension of message 4145 without its leading dot.
std::string SymFileExtNoDot();
// The name with its extension replaced by that of message 4145.
std::string SymFileNameWithExt(const std::string& name);

// The 32 signature bytes: prefix, version text ("15.00" with text objects,
// else "11.00"), ".", character 26, zero-padded, the last byte zero. False
// (bytes untouched) when the prefix is too long to leave room for the rest.
bool SymFileSignature(uint8_t (&sig)[kSfSignatureLen], bool alternative, bool textObjects);
// The version a signature field carries: the digits from the prefix's last
// character to the end, as one number; false without the prefix.
bool SymFileSignatureVersion(const uint8_t (&sig)[kSfSignatureLen], bool alternative, int32_t& version);

// Resolves a symbol file by name: the extensions of messages 4145, 15 and
// 2853 in turn, first on the name as given (its extension replaced, then
// appended), then, for a relative name, in the installation, symbol and
// symbol-base folders; the same again with the folder removed. On success
// the name is the file found, with its extension unless keepExt is false.
bool FindSymbolFile(std::string& name, bool keepExt);

// ---- the header ---------------------------------------------------------------------------

// On the symbol-file space: page 0 resident, slots 1 to 3 used, the
// signature written (with scan and not alternative, the version follows
// whether source holds text objects); w's chains become nil.
void WriteSymFileHead(SymRec& w, const SymRec& source, bool alternative, bool scan);
// The rest of the header from w, and the extras record.
void WriteSymFileInfo(SymRec& w);
// Reads the header of the symbol-file space into r (address nil, space the
// symbol-file space, its nested chain as the space's anchors). False for a
// signature without the prefix, a version below 1100, an extras address or
// a chain address outside the file.
bool ReadSymFileHead(SymRec& r, lgl_addr& firstLayer, lgl_addr& lastLayer, bool alternative);

// ---- saving and inserting ------------------------------------------------------------------

// Writes a definition of the active drawing, with the symbols it uses, as a
// symbol file. The file is written under a temporary name and renamed over
// the target only when complete, so a failed save leaves an existing file
// as it was. 0, or kSymFileRefused, kSymFileCannotCreate, kSymFileAttrsFailed.
int32_t SaveSymbolFile(const SymRec& r, const std::string& fileName, bool alternative);
// Inserts the symbol of a file into the active drawing (or, without
// replace, finds the one already there). 0, kSymFileRefused or
// kSymFileCopyFailed (message 1654); a failed insert leaves the drawing
// without the half-made definition. In clip mode the file is a clip of the
// program's clipboard (its own signature).
int32_t InsertSymbolFile(SymRec& out, const std::string& fileName, const std::string& symName, bool replace,
                         int32_t clipMode = 0);

// Copies the clip's store (the symbol's name + ".clipbook") to the file and
// gives it a symbol-file signature ("15.00"). False when either step fails.
bool ClipToSymbolFile(const SymRec& r, const std::string& fileName);

}  // namespace krvn
