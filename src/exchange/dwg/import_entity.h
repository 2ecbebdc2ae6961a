// The conversion of the DXF reader's entity records into drawing entities:
// the dispatch by record kind, the storing of what a record becomes (into
// the symbol being filled or onto its layer), the "KV_" attributes that keep
// what the drawing's kinds cannot hold, and the wrapping of entities that
// lie in a tilted plane into a symbol of their own. Polylines, hatches and
// multi-lines are in import_polyline.cpp; they share the context here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "exchange/dwg/dxf_library.h"
#include "exchange/dwg/dxf_records.h"
#include "geometry/matrix.h"

namespace krvn::dxf {

struct DxfPendingPolyline;

// Why a record gave no entity: its geometry failed the validation, the
// drawing could not take it, or the program has no kind for it.
enum DxfLeftOut : int { kLeftOutInvalid = 0, kLeftOutNotStored = 1, kLeftOutNoKind = 2 };

// What one import made of the file's records, for its closing report.
struct DxfImportTally {
  int32_t made = 0;
  // By record type ("TEXT"), the count left out for each reason.
  std::map<std::string, std::array<int32_t, 3>> leftOut;
  int32_t LeftOut() const;
};

// What all conversions of one import share.
struct DxfImportContext {
  // Read once at program start ("Validate Entities On Import", "Treat
  // Zero-Length Lines As Dots") and when the service is bound
  // ("DWGSplineAsPoint", the negation of "BackwardTextFlag").
  bool validate = true;
  bool zeroLinesAsDots = true;
  bool splineAsPoint = false;
  bool keepTextFlags = true;
  bool includePaperSpace = false;

  // The fonts of the file with their program fonts, and the default font
  // ("DEFAULTS"/"FONTNAME" of the assignment table).
  const std::vector<DxfFontNode>* fonts = nullptr;
  std::string defaultFont = "romans";

  // The symbol being filled (nil in a space) and the vector added to every
  // stored entity (minus the block's base point inside a block).
  lgl_addr symbol = NilAddr();
  point baseOffset{0, 0, 0};

  // The last wipeout polygon, and whether the next record may take it (the
  // wipeout conversion sets both).
  lgl_addr wipeout = NilAddr();
  bool wipeoutPending = false;
  // The entity stored last, which a wipeout's knock-out goes to.
  lgl_addr lastStored = NilAddr();

  std::shared_ptr<DxfPendingPolyline> pending;
  int32_t wrapCounter = 0;

  // The text-size table's height and width factors per font, looked up
  // once per import (the table is a file).
  std::map<std::string, std::pair<double, double>> textSizes;
  // Font indexes per font name and kind.
  std::map<std::string, int32_t> fontIndexes;
  // The symbol layer that stands for each drawing layer (page, offset of
  // the drawing layer), matched once per import: the symbols of a drawing
  // share one layer chain.
  std::map<std::pair<int32_t, int32_t>, lgl_addr> symbolLayers;

  // The drawing layer and line-type number of a record by the names it
  // gives, for the records inside blocks and dimensions; set by the driver
  // (without them such records take those of the record holding them).
  std::function<lgl_addr(const std::string&)> layerOf;
  std::function<int32_t(const std::string&)> lineTypeOf;

  DxfImportTally tally;
  // Of the record being converted (its kind names what is left out).
  int16_t recordKind = 0;
  lgl_addr layer = NilAddr();
  int32_t lineType = 1;
  double lineTypeScale = 1;
  // The record lies in paper space itself (not in a block's definition).
  bool paperSpace = false;
  // The record's own lineweight, kept on each entity it stores where their
  // weight does not give it back
  // (kNoLineWeightKept: none), and that weight.
  int32_t keptLineWeight = kNoLineWeightKept;
  int32_t keptLineWeightFor = 1;
  static constexpr int32_t kNoLineWeightKept = INT32_MIN;
};

// The running import's context.
DxfImportContext& DxfImport();
// Reads the switches and clears the state of an earlier import; the pending
// polyline's vertices are released.
void DxfImportBegin();
void DxfImportEnd();

// Converts one record. False only when the End key is found pressed on
// entry (it is posted again for the caller's check); a record that was
// converted gives true even when storing failed: what could not be stored
// is left out, counted in the tally, and the import goes on.
bool ImportEntity(const DxfEntity& record, lgl_addr layerAddr, int32_t lineType, int32_t sheetIndex, bool paperSpace,
                  bool wipeoutAllowed, double lineTypeScale);

// Stores a prepared entity into the current symbol or onto its layer: the
// colour through the import colour map (mapColour), the validation, an
// attribute chain the record already had attached again (copied with
// copyAttributes), then the move by the base offset. False when it was
// left out (counted in the tally).
bool ImportStoreEntity(EntRecord& e, bool mapColour, bool copyAttributes);
// Writes a stored entity again; inside a symbol an entity not yet in its
// chain is added there and the copy elsewhere deleted.
bool ImportUpdateEntity(EntRecord& e, bool rewrite);

// Attributes on a stored entity (the name cut to 12 characters); the
// entity's header is written afterwards.
bool ImportAddIntAtr(EntRecord& e, std::string_view name, int32_t value);
bool ImportAddRealAtr(EntRecord& e, std::string_view name, double value);
bool ImportAddPointAtr(EntRecord& e, std::string_view name, point value);
bool ImportAddStringAtr(EntRecord& e, std::string_view name, std::string_view value);

// Wraps the entity in a symbol of its own whose instance carries the OCS
// matrix; the instance replaces e (stored anew, or written again when the
// entity was already stored). False when nothing could be stored.
bool ImportWrapInSymbol(EntRecord& e, const mat4& ocs, bool alreadyStored, int32_t colour);
// A spline out of the drawing's plane: its samples as 3D lines in a symbol
// of their own ("KV_SPLINE_n", marked "KV_SPLINE"), placed by an instance
// at the identity that carries the whole spline group.
bool ImportWrapSplineLines(const DxfEntity& r, const std::vector<point>& samples);

// The font, slant, aspect, weight and height of a text-like entity (kinds
// 7 and 15) from the file's style of that name; a dimension (kind 10) takes
// them into its own text fields.
void ImportTextStyle(EntRecord& e, const std::string& styleName, double oblique, double widthFactor, double height);

// ---- shared with the polyline, hatch and multi-line conversions ----------------

// The header of a new entity of kind from the record: line type, spacing,
// layer and the record's (unmapped) colour.
void ImportPrepare(EntRecord& e, int32_t kind, const DxfEntity& r);
// An instance's line type 1 and the symbol it shows (its name kept in the
// record, not yet stored as a blob).
void ImportNameInstance(EntRecord& e, const std::string& name, lgl_addr symAddr);
// Angles within 1e-6 of 0 become 0.
double ImportSnapAngle(double a);
// A polyline (kind 25) of the vertices, prepared from the record and with
// its vertex chain built but not stored: a vertex's bulge curves the segment
// to the next one (the closing segment on a closed polyline). A segment
// towards a point at the same place in plan stays straight. False when no
// vertex block could be had.
bool ImportBuildPolyline(EntRecord& e, const DxfEntity& r, const std::vector<DxfLwVertex>& vertices, bool closed,
                         double z1, double z2);
// Posts the End key press the import's next check finds.
void ImportPostEnd();
// Counts the record being converted as left out for the reason.
void ImportLeftOut(DxfLeftOut why);

// Record kinds of import_polyline.cpp.
void ImportPolylineStart(const DxfEntity& r);
void ImportVertex(const DxfEntity& r);
void ImportSeqEnd(const DxfEntity& r);
void ImportDropPending();
void ImportLwPolyline(const DxfEntity& r);
void ImportLeader(const DxfEntity& r);
void ImportHatch(const DxfEntity& r);
void ImportMline(const DxfEntity& r);
// The frame as a knock-out polygon, remembered for the next record.
void ImportWipeout(const DxfEntity& r);

}  // namespace krvn::dxf
