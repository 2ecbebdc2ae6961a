// The DXF reader: one pass over an ASCII DXF file (R12 to 2018) that fills
// the drawing's header values, its LAYER, LTYPE, STYLE and BLOCK_RECORD
// tables, its block definitions, both spaces' entities and the LAYOUT,
// MLINESTYLE and insert clip objects into the plain records of
// dxf_records.h. DWG files and binary DXF files are refused.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/dwg/dxf_group_reader.h"
#include "exchange/dwg/dxf_records.h"

namespace krvn::dxf {

// Open results, which also pick the import's default unit system.
inline constexpr int32_t kDxfOpenFeet = 1;
inline constexpr int32_t kDxfOpenMetric = 2;
inline constexpr int32_t kDxfOpenInches = 4;
inline constexpr int32_t kDxfOpenNoUnits = 5;

struct DxfDrawing {
  DxfHeader header;
  std::vector<DxfLayer> layers;
  std::vector<DxfLineType> lineTypes;
  std::vector<DxfTextStyle> styles;
  std::vector<DxfBlockRecord> blockRecords;
  std::vector<DxfBlock> blocks;
  std::vector<DxfEntity> modelSpace;
  std::vector<DxfEntity> paperSpace;  // the active layout's entities
  std::vector<DxfLayout> layouts;     // paper-space layouts, by tab order
  std::vector<DxfMlineStyle> mlineStyles;
  std::vector<DxfDimStyle> dimStyles;
  // The blocks by upper-case name, made when the block section is read:
  // every insert and dimension looks its block up.
  std::map<std::string, size_t> blockIndex;
  int32_t openResult = kDxfOpenNoUnits;
  // Read with deferred entities: modelSpace and paperSpace stay empty, the
  // ENTITIES section's records are counted and a DxfEntityStream delivers
  // them one at a time from the file's bytes. A file may hold more than
  // one ENTITIES section: each one's start is kept, in the file's order,
  // and the counts are those of all of them.
  bool deferred = false;
  struct SectionStart {
    size_t pos = 0;
    int32_t line = 0;
  };
  std::vector<SectionStart> entitiesSections;
  int32_t modelCount = 0;
  int32_t paperCount = 0;
  // A record of the section holds a number the open's check does not judge
  // (a true colour, a line weight, a dimension's extended data) that does
  // not parse: the record reader refuses that record on delivery, so a
  // space's pass cannot be known empty from its count alone.
  bool uncheckedNumbers = false;
  // Records of kinds the import has no conversion for (RAY, XLINE, MESH
  // ...), by their type, in the spaces and the blocks.
  std::map<std::string, int32_t> unknownKinds;
  // Clip boundaries of inserts by the handle of their extension dictionary.
  std::map<std::string, DxfInsertClip> insertClips;
  // Damage the reading mended (a section closed where the next one or the
  // end began): what was read stands, the report names the damage.
  std::vector<DxfError> repairs;
  // Factor the coordinates were multiplied by on reading: 10 for centimetre
  // and 1000 for metre files, which arrive in millimetres.
  double unitFactor = 1;

  const DxfLayer* FindLayer(std::string_view name) const;
  const DxfBlock* FindBlock(std::string_view name) const;
  const DxfMlineStyle* FindMlineStyle(std::string_view name) const;
  const DxfDimStyle* FindDimStyle(std::string_view name) const;
  // The entities of a layout: the paper space for the active layout, else
  // its block's entities; nullptr when it has none.
  const std::vector<DxfEntity>* LayoutEntities(const DxfLayout& layout) const;
};

// Reads the bytes of a DXF file. On damage the error holds the message and
// the file line, and the drawing is left empty. With deferEntities the
// ENTITIES section is only checked and counted (see DxfEntityStream); the
// bytes must then outlive the streams over them.
DxfError DxfRead(std::string_view bytes, DxfDrawing& drawing, bool deferEntities = false);

// The records of one space of a drawing read with deferred entities, parsed
// one at a time into one record that the next call reuses: an INSERT with
// its ATTRIBs, BYLAYER resolved, lengths multiplied by the file's unit
// factor and by scale. A record whose numbers do not parse is skipped and
// the first such damage kept. The structure of the section was checked when
// the drawing was read.
class DxfEntityStream {
 public:
  DxfEntityStream(std::string_view bytes, const DxfDrawing& drawing, bool paperSpace, double scale);
  ~DxfEntityStream();
  DxfEntityStream(const DxfEntityStream&) = delete;
  DxfEntityStream& operator=(const DxfEntityStream&) = delete;
  // The next record, valid until the next call; nullptr at the end.
  DxfEntity* Next();
  const DxfError& damage() const { return damage_; }

  // Parses every record of the section that starts at the drawing's last
  // kept section start once, as the open does: adds its records to the
  // drawing's counts and gives the first damage (the section's structure
  // included), with the position after the section.
  static DxfError Check(std::string_view bytes, DxfDrawing& drawing, size_t& endPos, int32_t& endLine);

 private:
  struct State;
  std::unique_ptr<State> st_;
  DxfError damage_;
};

// Reads a file by name. DWG files (by extension or by their "AC10" opening
// bytes) and binary DXF files are refused with their messages (line 0).
// A file that cannot be read gives message kMsgDxfNotDxf.
DxfError DxfReadFile(const std::string& fileName, DxfDrawing& drawing);
// The same with deferred entities; the file's bytes are kept in bytes.
DxfError DxfReadFileDeferred(const std::string& fileName, DxfDrawing& drawing, std::string& bytes);

// The report of an error as the import shows it: the message text, with the
// damage's line for damaged files.
std::string DxfErrorText(const DxfError& error);
// The record type a kind is read from ("TEXT" for kDxfText).
std::string_view DxfKindName(int16_t kind);

// Multiplies every length of an entity record (and of its attributes and
// nested records) by f; angles and ratios stay.
void DxfScaleEntity(DxfEntity& e, double f);

}  // namespace krvn::dxf
