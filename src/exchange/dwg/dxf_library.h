// The reading service the DWG/DXF import pulls from, in the order it pulls:
// open, the layer, line-type and font lists, the block table, one space or
// sheet at a time record by record, close. The names are those the import
// binds. One file is open at a time. Records stay owned by the service:
// FreeEntity and the Free... calls only end their use.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "exchange/dwg/dxf_reader.h"
#include "exchange/dwg/dxf_records.h"

namespace krvn::dxf {

// The import's record of one open file.
struct DxfDwgRec {
  std::string messageText;  // the service's report, shown at close
  bool opened = false;
  bool moveToOrigin = false;
  bool useColourTable = false;
  double enlargement = 1.0;
  std::string tempFileName;
  bool knockOut = false;
};

// A font of the file: a text style and what the assignment made of it.
struct DxfFontNode {
  std::string sourceName;     // the style's font file, or its name without one
  std::string styleName;      // the text style the entities name
  bool sourceTrueType = false;
  std::string programFont;    // filled by the assignment, up to 80 characters
  bool programTrueType = false;
  bool bold = false;
  bool italic = false;
};

// A paper-space sheet: a layout of the file.
inline constexpr const char* kDxfSheetReadError = "__ERROR_READING_SHEET__";
struct DxfSheetRec {
  std::string name;
  int32_t number = 0;  // the layout's tab order, from 1
  DxfLayout layout;
};

// -1 when the file cannot be read (the reason in rec.messageText); else the
// open result (kDxfOpen...).
int32_t InitAcadR(const std::string& fileName, const std::string& programFolder, DxfDwgRec& rec);
void CloseAllR(DxfDwgRec& rec);
// Records of both spaces (the progress total); -1 when no file is open.
int32_t AcadNumEntities(const DxfDwgRec& rec);
// The file's records of kinds the service delivers no record for, by type.
std::map<std::string, int32_t> AcadUnknownKinds();
// The file's $INSUNITS (0 when it names none or no file is open).
int32_t AcadInsUnits();
// What a length of the file is multiplied by on delivery (its units and the
// import's scale); 1 when no file is open.
double AcadDrawingScale();
// The layers (colour always positive, off and locked as flags) and the
// current layer's name; -1 when no file is open.
int32_t GetAcadLayers(std::vector<DxfLayer>& layers, std::string& currentLayer);
void FreeLayerMem(std::vector<DxfLayer>& layers);
std::vector<DxfLineType> GetAcadLineTypes();
void FreeLineTypeMem(std::vector<DxfLineType>& lineTypes);
std::vector<DxfFontNode> GetFontList();
void FreeFontList(std::vector<DxfFontNode>& fonts);
// Multiplies all delivered coordinates by scale. Moving to the origin is
// left to the import, which moves the stored drawing afterwards: the move
// flag is kept but moves nothing here.
void SetMoveOrigin(bool move, double scale);
// The block table; definitions then travel with the first insert that
// uses them (DxfEntity::blockFirstUse).
int32_t ReadBlocks(void* workArea);
// "*MODEL_SPACE" or "*PAPER_SPACE"; -1 for any other name or no file.
int32_t ReadSpace(const std::string& spaceName, DxfDwgRec& rec);
// The next record of the space or sheet being read, nullptr at its end.
// status is 0, or -1 when nothing is being read.
const DxfEntity* GetEntity(int32_t& status);
void FreeEntity(const DxfEntity* entity);
int32_t getAutoCADSheetCount();
std::vector<DxfSheetRec> importSheets();
void freeSheets(std::vector<DxfSheetRec>& sheets);
// Starts delivering sheet index's records; false when it has none.
bool startSheetEntityGet(int32_t index, std::string& buffer);
// Bound with the others; the import never calls it.
int32_t getcenterradius();

}  // namespace krvn::dxf
