// Hatch patterns: the pattern files of the hatch folder (an INI file per
// pattern: a header with the default scale, angle and preview scale, and
// one numbered value per line family) and the copy of every used pattern a
// drawing stores, so that it draws its hatches without the files. Stored
// patterns are a doubly linked chain of two-block headers anchored in the
// space; each header owns a doubly linked chain of two-block line records.
//
// Everything read here may come from a damaged file: values are parsed
// token by token with their widths and counts bounded, chains are walked
// once with every address checked, and a name continuation is read only as
// far as it reaches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/iteration_modes.h"
#include "display/hatch_records.h"

namespace krvn {

struct TKVAddrSpace;

inline constexpr int32_t kMsgPatternNotLoaded = 440;
inline constexpr int32_t kMsgPatternLoaded = 441;
inline constexpr int32_t kMsgPatternExtension = 4470;
inline constexpr int32_t kMsgPurgedPatterns = 5216;
inline constexpr double kDefaultPatternScale = 200.0;
inline constexpr int32_t kDefaultDisplayScale = 10;
inline constexpr int32_t kHatchTokenWidth = 81;
inline constexpr int32_t kHatchNameInHeader = 32;

// One value of a pattern file's Segments section; false when it holds no
// family. The first-family flag of line survives.
bool ParseHatchLine(const std::string& text, HatchLine& line);
// The value the pattern manager writes for a family.
std::string FormatHatchLine(const HatchLine& line);

// The settings of one pattern as the manager and the command show them.
class THatchPatternData {
 public:
  THatchPatternData(int32_t displayIndex, double scale, double angle);
  // From a pattern file's Header section.
  static THatchPatternData FromFile(const std::string& fileName, bool fromFile);

  bool modified = false;
  bool fromFile = false;
  bool replaces = false;
  int32_t displayIndex = 1;
  double scale = kDefaultPatternScale;
  double angle = 0.0;

 private:
  void Normalise();
};

// One stored pattern in memory.
struct THatchHeader {
  TKVAddrSpace* space = nullptr;
  lgl_addr own{-1, 0};
  lgl_addr next{-1, 0};
  lgl_addr prev{-1, 0};
  std::string name;
  lgl_addr firstLine{-1, 0};
  lgl_addr lastLine{-1, 0};
  double scale = kDefaultPatternScale;
  double angle = 0.0;
  uint8_t displayIndex = 1;
};

bool ReadHatchHeader(TKVAddrSpace* space, lgl_addr addr, THatchHeader& h);
void WriteHatchHeader(THatchHeader& h, bool withName);
bool AppendHatchHeader(TKVAddrSpace* space, THatchHeader& h);
bool FindHatchHeader(TKVAddrSpace* space, const std::string& name, THatchHeader& h);
bool HatchPatternExists(TKVAddrSpace* space, const std::string& name);
// One stored family; next is the following one (nil at the end).
bool ReadHatchLine(TKVAddrSpace* space, lgl_addr addr, lgl_addr& next, HatchLine& line);
bool AppendHatchLine(const HatchLine& line, THatchHeader& h, bool writeHeader);
bool ClearHatchLines(TKVAddrSpace* space, THatchHeader& h);
void DeleteHatchPattern(TKVAddrSpace* space, THatchHeader& h);
// The families of a stored pattern, in order (a looping chain once).
std::vector<HatchLine> StoredHatchLines(const THatchHeader& h);

// The file of a pattern: folder (or the hatch folder) + name + extension.
std::string HatchPatternFile(const std::string& folder, const std::string& name);
// Makes sure the space stores the pattern; with settings, refreshes it from
// its file. False when it is neither stored nor found as a file.
bool LoadHatchPattern(TKVAddrSpace* space, const std::string& folder, const std::string& name,
                      const THatchPatternData* settings = nullptr);

bool PatternUsedInMode(ModeRecord& mode, const std::string& name);
bool PatternUsedInDrawing(const std::string& name, TKVAddrSpace* space);
// Deletes the stored patterns no entity uses; the count deleted.
int32_t PurgeHatchPatterns(TKVAddrSpace* space, bool report);
bool HasUnusedHatchPatterns(TKVAddrSpace* space);
// The pattern names: with files those of the hatch folder first, then the
// stored ones of the active drawing not yet listed.
void ListHatchPatterns(std::vector<std::string>& names, bool sorted, bool withFiles);
// The names (without extension) of the hatch folder's pattern files.
std::vector<std::string> ListHatchPatternFiles(bool sorted);
// The hatch folder (folder slot 50), ending in a separator.
std::string HatchPatternFolder();
// The families of a pattern file, in order; none for a missing file.
std::vector<HatchLine> ReadHatchPatternFile(const std::string& fileName);

inline constexpr int32_t kMsgCombinedPatternFile = 429;
// Shown before the shortened file name of a pattern whose own name is too
// long for a file name.
inline constexpr int32_t kMsgPatternNameShortened = 7276;
// Splits the older combined pattern file (empty: the support folder's
// message-429 file) into one pattern file per pattern, once; a named file
// is converted again on demand, asking before files are overwritten. A
// pattern name too long for a file name is shortened, with a message; a
// pattern file that cannot be written is reported in an error box and ends
// the conversion, which then counts as not done. Nothing is thrown.
void ConvertPatternFile(const std::string& fileName);

// Copies a pattern stored in another space into the target, by name.
void CopyHatchPattern(const THatchHeader& source, TKVAddrSpace* target);
// An entity coming from another space brings its pattern along.
void CopyEntHatchPattern(const EntRecord& e, TKVAddrSpace* target);

}  // namespace krvn
