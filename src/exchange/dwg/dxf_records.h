// The records the DXF reader delivers to the import: the drawing's header
// values, its table entries, block definitions, layouts, multi-line styles and
// one entity record per DXF entity. They are plain structs of ours: the import
// reads named fields, never offsets. Points are in the file's units (after the
// reader's unit and origin adjustment), angles in radians, text in
// Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"

namespace krvn::dxf {

// Kind codes of the entity records; the import's dispatch table is keyed by
// them.
enum DxfKind : int16_t {
  kDxfLine = 1,
  kDxfPoint = 2,
  kDxfCircle = 3,
  kDxfEllipse = 5,
  kDxfSpline = 6,
  kDxfText = 7,
  kDxfArc = 8,
  kDxfSolid = 11,
  kDxfInsert = 14,
  kDxfAttdef = 15,
  kDxfAttrib = 16,
  kDxfSeqend = 17,
  kDxfPolyline = 19,
  kDxfVertex = 20,
  kDxf3dLine = 21,
  kDxf3dFace = 22,
  kDxfDimension = 23,
  kDxfViewport = 24,
  kDxfMtext = 28,
  kDxfLeader = 29,
  kDxfMline = 31,
  kDxfXrefInsert = 37,
  kDxfLwPolyline = 1500,
  kDxfHatch = 1501,
  kDxfWipeout = 1504,
};

// Colour numbers as delivered: BYLAYER arrives resolved to its layer's colour.
// An index 0..256, or a true colour (group 420) as the program holds one:
// kDxfTrueColourBase plus the colour value 0x00BBGGRR.
inline constexpr int32_t kDxfColourByBlock = 0;
inline constexpr int32_t kDxfColourByLayer = 256;
inline constexpr int32_t kDxfTrueColourBase = 1000;
// A group 420 value (0x00RRGGBB) as a delivered true colour.
inline constexpr int32_t DxfTrueColour(int32_t rgb) {
  const auto v = static_cast<uint32_t>(rgb);
  return kDxfTrueColourBase + static_cast<int32_t>(((v >> 16) & 0xFFu) | (v & 0xFF00u) | ((v & 0xFFu) << 16));
}

struct DxfSpline {
  std::vector<point> control;
  std::vector<point> fit;
  std::vector<double> knots;
  std::vector<double> weights;
  point startTangent{0, 0, 0};
  point endTangent{0, 0, 0};
  double knotTolerance = 1e-10;
  double fitTolerance = 1e-10;
  double controlTolerance = 1e-10;
  int32_t degree = 3;
  int32_t flags = 0;  // 1 closed, 4 rational, 8 planar
};

struct DxfLwVertex {
  point p{0, 0, 0};
  double bulge = 0;
  double startWidth = 0;
  double endWidth = 0;
};

// One edge of a hatch boundary path.
struct DxfHatchEdge {
  int32_t type = 1;  // 1 line, 2 circular arc, 3 elliptic arc, 4 spline
  point p1{0, 0, 0};  // line start, arc or ellipse centre
  point p2{0, 0, 0};  // line end, ellipse major-axis end point (relative)
  double radius = 0;  // arc radius; ellipse ratio of minor to major axis
  double startAngle = 0;
  double endAngle = 0;
  bool counterClockwise = true;
  DxfSpline spline;
};

struct DxfHatchPath {
  int32_t type = 0;  // bit 1 external, 2 polyline, 4 derived, 16 outermost
  bool closed = true;
  std::vector<DxfHatchEdge> edges;     // edge paths
  std::vector<DxfLwVertex> vertices;   // polyline paths
};

struct DxfPatternLine {
  double angle = 0;
  point origin{0, 0, 0};
  point offset{0, 0, 0};
  std::vector<double> dashes;
};

struct DxfMlineSegment {
  point start{0, 0, 0};
  point end{0, 0, 0};
  int32_t colour = 0;
};

struct DxfMlinePoint {
  point p{0, 0, 0};
  int32_t colour = 0;
};

struct DxfBlock;

// The clip of an insert's spatial filter, taken into the block's
// coordinates: the boundary's corners, whether it clips, and the z range
// its front and back planes leave.
struct DxfInsertClip {
  std::vector<point> boundary;
  bool on = true;
  bool planOnly = true;
  double low = 0, high = 0;
};

// One DXF entity. The header fields come first, then every kind's fields;
// a record uses those of its kind and leaves the others at their defaults.
struct DxfEntity {
  int16_t kind = 0;
  bool present = true;
  int32_t colour = kDxfColourByLayer;
  double thickness = 0;
  double lineTypeScale = 1;
  point normal{0, 0, 1};
  std::string lineType;  // "BYLAYER" resolved to the layer's line type
  std::string layer;
  // Group 370 in hundredths of a millimetre; -1 by layer (resolved to the
  // layer's on delivery), -2 by block, -3 the default.
  int32_t lineWeight = -1;
  int32_t ownLineWeight = -1;  // group 370 as the record gives it, unresolved
  int32_t fileLine = 0;  // line of its "0" group, for reports

  // LINE, 3DLINE: p[0], p[1]. POINT: p[0]. CIRCLE, ARC, ELLIPSE: centre p[0];
  // ELLIPSE major-axis vector p[1]. SOLID, 3DFACE: four corners. TEXT, ATTDEF,
  // ATTRIB, MTEXT: insertion p[0], alignment point p[1] (MTEXT: x direction).
  // INSERT: insertion p[0]. DIMENSION: block offset p[0], definition points
  // p[1]..p[3] and p[4] (the text position in p[5]). LEADER: annotation offset
  // p[0], horizontal direction p[1], block offset p[2].
  point p[6]{};
  double radius = 0;
  double startAngle = 0;  // ARC angles; ELLIPSE parameters
  double endAngle = 0;
  double ratio = 1;       // ELLIPSE minor to major
  int32_t flags = 0;      // TEXT generation; ATTDEF/ATTRIB, POLYLINE, VERTEX, LWPOLYLINE, MLINE flag words
  int32_t hidden = 0;     // 3DFACE invisible-edge bits

  // Texts.
  double height = 0;
  double rotation = 0;
  double oblique = 0;
  double widthFactor = 1;
  double referenceWidth = 0;  // MTEXT
  double lineSpacing = 1;     // MTEXT: the factor of its line spacing (44)
  int32_t alignH = 0;
  int32_t alignV = 0;
  int32_t attachment = 1;     // MTEXT
  // MTEXT columns (an embedded object or the extended data of older
  // files): their width and the gap between them; width 0 when none given.
  double mtextColumnWidth = 0;
  double mtextColumnGutter = 0;
  std::string style;
  std::vector<std::string> pieces;  // text in pieces of at most 250 characters
  std::string tag;
  std::string prompt;

  // Polylines and vertices.
  int32_t meshM = 0;
  int32_t meshN = 0;
  double elevation = 0;
  double bulge = 0;
  double startWidth = 0;
  double endWidth = 0;
  int32_t faceCount = 0;
  int32_t face[4]{};
  int32_t widthType = 0;  // LWPOLYLINE: 0 none, 1 constant, 2 per vertex
  double constantWidth = 0;
  std::vector<DxfLwVertex> vertices;  // LWPOLYLINE, LEADER, WIPEOUT frame

  // LEADER.
  int32_t leaderFlags[4]{};  // path type, arrowhead, hook direction, hook line

  // INSERT and xref insert.
  std::string blockName;
  const DxfBlock* block = nullptr;  // the definition, owned by the drawing
  bool blockFirstUse = false;       // set on delivery to the first insert of its block
  double scale[3]{1, 1, 1};
  int32_t columns = 1;
  int32_t rows = 1;
  double columnSpacing = 0;
  double rowSpacing = 0;
  std::vector<DxfEntity> attribs;  // the ATTRIB records of an INSERT
  std::vector<point> clip;          // clip boundary of the insert's filter, in the block's coordinates
  bool clipPlanOnly = false;       // the filter has neither a front nor a back plane
  bool clipOn = true;              // the filter clips (off keeps the boundary for a later clip)
  double clipLow = 0, clipHigh = 0;  // the block's z range the planes leave, when not plan-only

  // DIMENSION.
  int32_t dimensionType = 0;
  std::string dimensionStyle;
  std::string measurementText;
  double measurement = 0;
  double textRotation = 0;  // the text's own angle (53); `rotation` is the dimension line's (50)
  point dimArcPoint{0, 0, 0};  // DIMENSION: the point on an angular dimension's arc (16)
  double leaderLength = 0;     // DIMENSION: a radius or diameter dimension's leader (40)
  // ARC_DIMENSION (a DIMENSION of kind 5 or 8): the groups of its own
  // subclass, the arc's start and end in startAngle and endAngle (40, 41),
  // 1 partial (70) plus 2 with a leader (71), the leader's points in
  // dimArcPoint (16) and arcLeaderEnd (17).
  bool arcDimension = false;
  int32_t arcFlags = 0;
  point arcLeaderEnd{0, 0, 0};
  // The sizes of the dimension's style after the overrides of its own
  // extended data, each times DIMSCALE: arrow (DIMASZ), extension line
  // offset (DIMEXO) and extension (DIMEXE), text gap (DIMGAP, its size) and
  // tick (DIMTSZ; 0 draws arrows). Its text height (DIMTXT) arrives in
  // `height`.
  double arrowSize = 0;
  double extOffset = 0;
  double extExtend = 0;
  double textGap = 0;
  double tickSize = 0;
  // The factor the measurement is shown multiplied by (DIMLFAC, after the
  // overrides): a negative one in paper space alone; 1 for no number or 0.
  double lengthFactor = 1;
  // The value the shown number is rounded to (DIMRND, after the overrides,
  // in the units of the number shown); 0 for none.
  double rounding = 0;
  // The overrides of the entity's extended data ("ACAD", "DSTYLE"), by the
  // variable's group code in the style table, as read.
  std::vector<std::pair<int32_t, double>> dimOverrides;

  // SPLINE.
  DxfSpline spline;

  // HATCH.
  std::string patternName;
  bool solidFill = false;
  int32_t patternType = 1;
  int32_t hatchStyle = 0;
  double patternAngle = 0;
  double patternScale = 1;
  std::vector<DxfHatchPath> paths;
  std::vector<DxfPatternLine> patternLines;

  // MLINE: segments per element and the element points, vertex-major.
  std::string mlineStyle;
  double mlineScale = 1;
  int32_t mlineJustification = 0;
  int32_t elementCount = 0;
  int32_t vertexCount = 0;
  std::vector<DxfMlineSegment> mlineSegments;
  std::vector<DxfMlinePoint> elementPoints;

  // VIEWPORT: centre p[0], view centre p[1], view target p[2], view direction
  // p[3]; paper width and height in startAngle/endAngle are not used here.
  double viewWidth = 0;
  double viewHeight = 0;
  double viewHeightModel = 0;
  int32_t viewportId = 0;
  // The layers frozen in the viewport, by name: from the layer handles of
  // newer files and the extended data of R12 files; names the layer table
  // lacks are left out.
  std::vector<std::string> frozenLayers;
  std::vector<std::string> frozenHandles;  // read, then resolved to names
};

struct DxfLayer {
  std::string name;
  int32_t colour = 7;  // always positive; off holds the sign
  bool on = true;
  bool locked = false;
  bool frozen = false;
  std::string lineType;
  std::string handle;  // what viewports name their frozen layers by
  int32_t lineWeight = -3;  // group 370
};

struct DxfLineType {
  std::string name;
  std::string description;
  double patternLength = 0;
  std::vector<double> dashes;
  std::string programName;  // the program's line type, filled by the assignment
  int32_t number = 0;       // its number, filled when the assignment sets numbers
};

// A dimension style: the sizes a dimension of it is drawn with, the
// format's defaults for a variable the table leaves out.
struct DxfDimStyle {
  std::string name;
  double textHeight = 0.18;  // DIMTXT (140)
  double arrowSize = 0.18;   // DIMASZ (41)
  double scale = 1;          // DIMSCALE (40; 0: 1)
  double extOffset = 0.0625; // DIMEXO (42)
  double extExtend = 0.18;   // DIMEXE (44)
  double textGap = 0.09;     // DIMGAP (147)
  double tickSize = 0;       // DIMTSZ (142)
  double lengthFactor = 1;   // DIMLFAC (144)
  double rounding = 0;       // DIMRND (45)
  // A variable by its group code (one of the above); false for others.
  bool Set(int32_t code, double value);
};

struct DxfTextStyle {
  std::string name;
  std::string fontFile;
  std::string bigFontFile;
  bool trueType = false;
  bool bold = false;
  bool italic = false;
  double height = 0;
  double widthFactor = 1;
  double oblique = 0;
  int32_t flags = 0;
};

struct DxfBlockRecord {
  std::string name;
  std::string handle;
  std::string layoutHandle;
};

struct DxfBlock {
  std::string name;
  int32_t flags = 0;  // 4 xref, 8 overlaid xref, 32 resolved
  point base{0, 0, 0};
  std::string xrefPath;
  std::string layer;
  std::vector<DxfEntity> entities;
  bool isXref() const { return (flags & 4) != 0; }
};

struct DxfLayout {
  std::string name;
  int32_t tabOrder = 0;
  int32_t flags = 0;
  point limitsMin{0, 0, 0};
  point limitsMax{0, 0, 0};
  point insertionBase{0, 0, 0};
  point extentsMin{0, 0, 0};
  point extentsMax{0, 0, 0};
  double paperWidth = 0;   // plot settings, millimetres
  double paperHeight = 0;
  std::string blockRecordHandle;  // the space whose entities are the sheet's
};

struct DxfMlineElement {
  double offset = 0;
  int32_t colour = 256;
  std::string lineType;
};

struct DxfMlineStyle {
  std::string name;
  int32_t flags = 0;  // 16 start square cap, 32 start inner arcs, 64 start round, 256/512/1024 end
  double startAngle = 1.5707963267948966;
  double endAngle = 1.5707963267948966;
  std::vector<DxfMlineElement> elements;
};

struct DxfHeader {
  std::string acadVersion;  // "AC1009" ... "AC1032"
  int32_t insUnits = 0;
  int32_t measurement = 0;
  point extMin{0, 0, 0};
  point extMax{0, 0, 0};
  point insBase{0, 0, 0};
  std::string currentLayer;
  // $DWGCODEPAGE ("ANSI_1252", "DOS850" ...): the 8-bit texts' code page
  // of a file before AC1021.
  std::string codePage;
};

}  // namespace krvn::dxf
