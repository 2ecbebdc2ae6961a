// The DXF writer the export drives: fifteen operations called in a fixed
// order (initialise, new file, header, layers, blocks, entities, the final
// layer list, save, close) over plain records of ours. Release code 12
// writes R12 (AC1009); every other code writes DXF 2000 (AC1015) with
// handles and owners, classes, block records, the root dictionary and the
// two layouts. Records of type 0 write nothing. One file is built at a time,
// in memory; SaveFile writes it beside the target and renames it over it,
// so a failed save leaves an earlier file of that name as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn::dxf {

// Entity type codes of the records (the import reads the same numbers).
enum ExportType : int32_t {
  kExpNone = 0,
  kExpLine = 1,
  kExpPoint = 2,
  kExpCircle = 3,
  kExpEllipse = 5,
  kExpSpline = 6,
  kExpText = 7,
  kExpArc = 8,
  kExpSolid = 11,
  kExpInsert = 14,
  kExpAttdef = 15,
  kExpAttrib = 16,
  kExpSeqend = 17,
  kExpXref = 37,
  kExpPolyline = 19,
  kExpVertex = 20,
  kExp3dFace = 22,
  kExpDimension = 23,
  kExpMtext = 28,
  kExpLeader = 29,
  kExpLwPolyline = 1500,
  kExpHatch = 1501,
  kExpHatchBegin = 1503,  // the records up to the next HATCH are its boundary
  kExpWipeout = 1504,
  kExpHatchEdges = 1505,  // one edge path of the HATCH being gathered; nothing elsewhere
};

// POLYLINE flags and VERTEX flags.
inline constexpr int32_t kExpPolyClosed = 1;
inline constexpr int32_t kExpPoly3d = 8;
inline constexpr int32_t kExpPolyFace = 64;
inline constexpr int32_t kExpVertex3d = 32;
inline constexpr int32_t kExpVertexFaceCorner = 192;
inline constexpr int32_t kExpVertexFace = 128;

// Field widths the names are cut to.
inline constexpr size_t kExpLayerNameMax = 88;
inline constexpr size_t kExpNameMax = 255;

struct ExportVertex {
  point p{0, 0, 0};
  double bulge = 0;
  double startWidth = 0;
  double endWidth = 0;
};

// One edge of a HATCH's edge path, in file units.
struct ExportHatchEdge {
  int32_t type = 1;  // 1 line, 2 circular arc, 3 elliptic arc, 4 spline
  point a{0, 0, 0};  // line start, centre
  point b{0, 0, 0};  // line end, major-axis end (relative)
  double radius = 0;  // arc radius, ellipse ratio
  double start = 0;   // degrees
  double end = 360;
  bool counterClockwise = true;
  // Spline: degree, knots, control points with their weights where it is
  // rational, and its fit points with their end tangents where it has any.
  int32_t degree = 3;
  bool rational = false;
  bool periodic = false;
  std::vector<point> control;
  std::vector<double> knots;
  std::vector<double> weights;
  std::vector<point> fit;
  point startTangent{0, 0, 0};
  point endTangent{0, 0, 0};
};

// One layer of the export's layer list.
struct ExportLayerNode {
  lgl_addr layer = NilAddr();  // the program's layer; bookkeeping only
  int32_t colour = 7;
  int32_t trueColour = -1;  // 0x00RRGGBB where the layer's colour is one (2000 only)
  bool on = true;
  bool locked = false;
  bool used = false;
  bool xref = false;
  int32_t lineWeight = -3;  // hundredths of a millimetre; -3 the default (2000 only)
  std::string name;  // at most 88 characters
  std::string lineType = "CONTINUOUS";
  // The program's line type that lineType stands for, when the layer keeps
  // the line type of the file it was read from (0 otherwise): its lines of
  // that line type are the layer's.
  int32_t lineTypeNumber = 0;
};

// How a text is written: the STYLE entry it names and its own sizes.
struct ExportTextStyleInfo {
  uint8_t knockOut[4]{0, 0, 0, 1};  // the text's knock-out options, copied
  int32_t colour = 7;
  double height = 0;
  double rotation = 0;  // radians
  double slant = 0;     // radians
  double widthFactor = 1;
  std::string font;  // upper case; empty: the STANDARD style
  bool trueType = false;
  bool bold = false;
  bool italic = false;
};

// One line family of a hatch pattern in file units: every dash is kept,
// gaps negative.
struct ExportPatternLine {
  double angle = 0;  // radians
  point base{0, 0, 0};
  point offset{0, 0, 0};
  std::vector<double> dashes;
};

// One entity for the writer. Points are converted already; the common part
// first, then each type's fields.
struct ExportEntityRec {
  int32_t type = kExpNone;
  bool hasExtrusion = false;
  std::string lineType = "CONTINUOUS";
  double lineTypeScale = 1;
  int32_t colour = 7;
  int32_t trueColour = -1;  // 0x00RRGGBB where the entity's colour is one (2000 only)
  double thickness = 0;
  point extrusion{0, 0, 1};
  std::string layer = "0";
  int32_t lineWeight = -1;  // hundredths of a millimetre; -1 by layer (2000 only)

  // LINE: p[0], p[1]. POINT: p[0]. CIRCLE, ARC, ELLIPSE: centre p[0];
  // ELLIPSE: major-axis end relative to the centre p[1]. 3DFACE: four
  // corners. SOLID: its four corners in the file's order (the third and
  // fourth equal for a triangle). VERTEX: p[0].
  point p[4]{};
  double radius = 0;
  double startAngle = 0;  // ARC angles (radians), ELLIPSE parameters
  double endAngle = 0;
  double ratio = 1;       // ELLIPSE minor / major

  // SPLINE: points (negative count: control points), knots, weights.
  std::vector<point> points;
  std::vector<double> knots;
  std::vector<double> weights;
  point startTangent{0, 0, 0};
  point endTangent{0, 0, 0};
  double knotTolerance = 0;
  double fitTolerance = 0;
  double controlTolerance = 0;
  int32_t pointCount = 0;
  int32_t degree = 3;
  int32_t splineFlags = 8;

  // POLYLINE (flags, mesh counts, elevation), VERTEX (flags, bulge, face
  // corners counted from 1), 3DFACE (invisible-edge bits in flags).
  int32_t flags = 0;
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
  double elevation = 0;
  double bulge = 0;
  int32_t cornerCount = 0;
  int32_t corners[4]{};
  double startWidth = 0;  // VERTEX: the widths of the segment it starts
  double endWidth = 0;

  // Light-weight polyline: one boundary.
  bool closed = false;
  int32_t widthType = 0;  // 0, 1, 2, plus 10 when a segment is an arc
  double constantWidth = 0;
  std::vector<ExportVertex> vertices;

  // TEXT, ATTDEF, ATTRIB: insertion p[0], alignment p[1]; flags the
  // attribute's flag word. MTEXT: insertion p[0], direction p[1].
  std::string text;
  std::string tag;
  std::string prompt;
  ExportTextStyleInfo style;
  int32_t halign = 0;
  int32_t valign = 0;
  double lineSpacing = 1;
  double referenceWidth = 0;
  int32_t attachment = 1;  // MTEXT: 1 to 9, top left to bottom right

  // INSERT: block name, insertion p[0], scales, rotation (radians), and
  // whether ATTRIB records and a SEQEND follow.
  std::string blockName;
  point scale{1, 1, 1};
  double rotation = 0;
  bool attribsFollow = false;

  // DIMENSION: the style number and the "*D" block in blockName; defining
  // points p[0], p[1]; a point of the text outline p[2]; the text position
  // p[3]; rotation; flags (1 aligned, 32, 128 user-placed text); its own
  // text in dimText.
  int32_t dimStyle = 0;
  // A DIMENSION as a file gave it (dimDefinition): its kind and flags in
  // flags (group 70), its definition points by group (dimPoints[g - 10]:
  // 10, 11 the text, 12 where its block is placed, 13 to 16), its text,
  // leader length, the angle of its line in rotation and of its text in
  // dimTextAngle (radians); the style is STANDARD, its length factor
  // (DIMLFAC) where it is not 1 the dimension's own override in
  // dimLengthFactor.
  // An ARC_DIMENSION (arcDimension; 2000 only) also has the arc's start
  // and end in startAngle and endAngle, 1 partial plus 2 with a leader in
  // arcFlags, and its leader's points in dimPoints[6] and [7].
  bool dimDefinition = false;
  bool arcDimension = false;
  int32_t arcFlags = 0;
  point dimPoints[8]{};
  std::string dimText;
  double dimLeader = 0;
  double dimTextAngle = 0;
  double dimLengthFactor = 1;
  // The value its number is rounded to (DIMRND, in the units of the
  // number shown), as its own override; 0 for none.
  double dimRounding = 0;
  // The number format its picture shows (release 2000 only): places
  // (DIMDEC, DIMADEC for an angle; -1 none known), decimal sign (DIMDSEP)
  // and whether a leading zero shows (DIMZIN, DIMAZIN).
  int32_t dimDecimals = -1;
  char dimSeparator = '.';
  bool dimLeadingZero = true;

  // HATCH: solid or the pattern's lines; the boundary records sent since
  // the last kExpHatchBegin become its paths. A begin record with
  // pathsOnly has them become the paths and nothing else.
  bool pathsOnly = false;
  std::vector<ExportHatchEdge> hatchEdges;  // kExpHatchEdges: the path's edges
  bool solid = false;
  std::string patternName;
  double patternScale = 1;
  double patternAngle = 0;
  std::vector<ExportPatternLine> patternLines;
  int32_t fillSetting = 0;

  // LEADER: the four integers ("KV_LEADER", arrowhead, hook direction,
  // hook line), annotation offset p[0], horizontal direction p[1], block
  // offset p[2], the vertices. WIPEOUT: the outline in points.
  int32_t leader[4]{};

  // INSERT and XREF clip: when clipped, the boundary in drawing coordinates
  // (converted; two points: the corners of a box), the front and back z,
  // the instance matrix's translation / s and the upper-left 3 x 3 of its
  // inverse row by row; plan only when the instance clips no z. Written in
  // 2000 as the insert's spatial filter, which holds the boundary in the
  // block's own coordinates.
  bool clipped = false;
  bool clipPlanOnly = false;
  std::vector<point> clipPoints;
  double clipFront = 0;
  double clipBack = 0;
  double clipInverse[9]{1, 0, 0, 0, 1, 0, 0, 0, 1};
  point clipTranslation{0, 0, 0};

  // XREF: an INSERT of the reference block blockName (flag 4), which the
  // writer makes on first use with the path in text and the layers of
  // xrefLayers named "tag|LAYER", tag being the reference's name.
  std::vector<ExportLayerNode> xrefLayers;
};



struct ExportHeaderRec {
  int32_t unitFormat = 2;  // 4 architectural, 3 engineering, 2 decimal
  point viewCentre{0, 0, 0};
  double viewHeight = 0;
  point extMin{0, 0, 0};
  point extMax{0, 0, 0};
  double extMinX = 0, extMinY = 0, extMaxX = 0, extMaxY = 0;
  double elevation = 0;
  double thickness = 0;
  // The unit the coordinates are written in ($INSUNITS: 1 inches, 4
  // millimetres, 5 centimetres, 6 metres) and whether it is metric.
  int32_t insUnits = 1;
  bool metric = false;
};

// A line type: number -1..-4 a built-in type, 5..179 a pattern drawn by the
// shape of that number in the shape file.
struct ComplexLinetypeRec {
  int32_t number = 1;
  double inverseLength = 0.01;
  std::string shapeFile;
  std::string name;
  // The pattern as dash lengths over its unit length (dashes positive,
  // gaps negative, dots 0), which every reader draws; straight when the
  // pattern has no sideways moves, so that the dashes are the whole of it.
  std::vector<double> dashes;
  bool straight = false;
};

// The sizes of a dimension as its geometry block draws them, in file units:
// what a reader that draws dimensions from their style needs to draw the
// same. An arrowhead is arrowSize long and arrowWidth wide (filled when the
// flag byte 5 of the style is set); a tick terminator (tickSize above 0)
// reaches tickSize along the dimension line to either side of its point.
struct DimStyleSizes {
  double textHeight = 0;
  double arrowSize = 0;
  double arrowWidth = 0;       // across the arrowhead's base
  double tickSize = 0;
  double extensionOffset = 0;  // from the defining point to the extension line
  double extensionBeyond = 0;  // of the extension line past the dimension line
  double textGap = 0;
  double baselineStep = 0;
  double overrun = 0;          // of the dimension line past the extension lines
  double plusTolerance = 0;
  double minusTolerance = 0;
};

// A dimension style. values are the dimension record's first eight reals in
// order (1 to 7 in file units, 8 as stored); flags ten of its flag bytes,
// 7 and 8 being whether the second and the first arrow are drawn. The
// writer names the entry "KVDIM" and the style number and maps the fields
// to DIMSTYLE variables by the table in dxf_writer.cpp.
struct DimStyleRec {
  point direction{0, 0, 0};
  double values[8]{};
  double arrowSize = 0;
  int32_t textDirection = 0;
  int32_t colour = 7;
  int32_t colour2 = 7;
  int32_t unitFormat = 2;
  uint8_t flags[10]{};
  ExportTextStyleInfo text;
  DimStyleSizes sizes;
  // The dimension's terminators: 0 arrowheads, 1 ticks, 2 dots (its kind
  // of arrow); the style names the standard arrow block of the kind.
  int32_t terminator = 0;
  // The factor the measurement is shown multiplied by (DIMLFAC).
  double lengthFactor = 1;
  // The value the shown number is rounded to (DIMRND, in its units); 0
  // for none.
  double rounding = 0;
  // What the number is shown within (DIMPOST, "<>" standing for it): the
  // mark of a decimal unit that follows it; empty for none.
  std::string post;
  // The number format the dimension shows (release 2000 only): places
  // (DIMDEC; -1 none known), decimal sign (DIMDSEP), whether a leading
  // zero shows (DIMZIN).
  int32_t decimals = -1;
  char separator = '.';
  bool leadingZero = true;
};
// The name of style number n in the file.
std::string DimStyleName(int32_t number);

bool InitAcadW(const std::string& programFolder, std::string& errorText);
// Release 12 writes R12; 15 writes 2000; any other code is written as 2000
// and WrittenRelease tells the caller so.
bool CreateNewFile(std::string& errorText, int32_t releaseCode);
int32_t WrittenRelease();
// The records of the file being written that its release has no form for
// (R12: MTEXT, SPLINE, LEADER, WIPEOUT, HATCH), by type.
const std::map<std::string, int32_t>& WriterLeftOut();
bool AddKrvnHeader(const ExportHeaderRec& header, bool knockOutBorders, std::string& errorText);
bool AddKrvnLayers(const std::vector<ExportLayerNode>& layers, std::string& errorText);
bool CreateNewBlock(const std::string& name, const std::string& secondName);
void AddKrvnEntity(const ExportEntityRec& rec);
void EndBlock(int32_t flags);
bool BlockAlreadyExists(const std::string& name);
bool AddKrvnDimStyle(const DimStyleRec& rec, int32_t number, std::string& errorText);
void AddComplexLinetype(const ComplexLinetypeRec& rec);
bool TestCreateLayer(const std::string& name);
void SettoModelSpace();
void UpdateLayers(const std::vector<ExportLayerNode>& layers, const std::string& currentLayer);
bool SaveFile(const std::string& fileName, std::string& errorText);
void CloseAllW(std::string& errorText);

// Entities left out because a coordinate or size was not a finite number,
// since CreateNewFile.
int32_t SkippedNonFinite();

}  // namespace krvn::dxf
