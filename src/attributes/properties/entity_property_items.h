// The common property items of the entity shown in the object properties
// window, kind by kind, and the write-back of what they edit. Most items
// edit the window's working copy of the entity record directly; the others
// edit working values (the weight, the dimension's prefix and suffix, a
// symbol's scale in feet, a polyline's height) that the write-back turns
// into record fields and attributes once the working copy has been stored.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "controls/property_item.h"
#include "database/entity_record.h"
#include "display/pline_arrows.h"
#include "display/hatch_records.h"
#include "display/text_attr.h"

namespace krvn {

// Captions of the common items (message numbers; negative: the second
// message file).
inline constexpr int32_t kCapLayer = 2499;
inline constexpr int32_t kCapColour = 240;
inline constexpr int32_t kCapLineType = 2520;
inline constexpr int32_t kCapSpacing = 3284;
inline constexpr int32_t kCapWinStyle = 4807;
inline constexpr int32_t kCapWinFactor = 4808;
inline constexpr int32_t kCapWeight = 2519;
inline constexpr int32_t kCapOvershoot = 3283;
inline constexpr int32_t kCapZBase = -1752;
inline constexpr int32_t kCapZHeight = -1753;
inline constexpr int32_t kCapPolylineHeight = -1843;
inline constexpr int32_t kCapEllipseRotation = -1599;
inline constexpr int32_t kCapEllipseXRadius = 5768;
inline constexpr int32_t kCapEllipseYRadius = 5769;
inline constexpr int32_t kCapTextString = -1751;
inline constexpr int32_t kCapUnderline = 4739;
inline constexpr int32_t kCapOverline = 4740;
inline constexpr int32_t kCapHAlign = 5776;
inline constexpr int32_t kCapVAlign = 5777;
inline constexpr int32_t kMsgHAlignFirst = 5778;  // left, centre, right
inline constexpr int32_t kMsgVAlignFirst = 5781;  // bottom, middle, top
inline constexpr int32_t kCapDimTextColour = 4722;
inline constexpr int32_t kCapDimTickColour = 4723;
inline constexpr int32_t kCapShowValue = 5758;
inline constexpr int32_t kCapHasPrefix = 5756;
inline constexpr int32_t kCapHasSuffix = 5757;
inline constexpr int32_t kCapPrefix = 5759;
inline constexpr int32_t kCapSuffix = 5760;
inline constexpr int32_t kCapYes = 5811;
inline constexpr int32_t kCapNo = 5812;
inline constexpr int32_t kCapScaleFeet = -1856;
inline constexpr int32_t kCapCylinderHeight = -1587;
inline constexpr int32_t kCapSplineTension = -1795;
inline constexpr int32_t kCapTorusRadius1 = -1596;
inline constexpr int32_t kCapTorusRadius2 = -1597;
inline constexpr int32_t kCapAngle1Start = -1590;
inline constexpr int32_t kCapAngle1End = -1591;
inline constexpr int32_t kCapSphereAngle2Start = -1592;
inline constexpr int32_t kCapSphereAngle2End = -1593;
inline constexpr int32_t kCapTorusAngle2Start = -1594;
inline constexpr int32_t kCapTorusAngle2End = -1595;
inline constexpr int32_t kCapRadius = -1598;
inline constexpr int32_t kCapMeshCount1 = -1851;
inline constexpr int32_t kCapMeshCount2 = -1852;
inline constexpr int32_t kCapCount1 = -1650;
inline constexpr int32_t kCapCount2 = -1651;
inline constexpr int32_t kCapCount = -1649;
inline constexpr int32_t kCapStartAngle = -1600;
inline constexpr int32_t kCapEndAngle = -1601;
inline constexpr int32_t kCapClosed = -1602;
inline constexpr int32_t kCapViewLink = 5313;
inline constexpr int32_t kCapScaleDependent = 5261;
inline constexpr int32_t kMsgCaptionTail = 4798;
// Hatch rows.
inline constexpr int32_t kCapHatchPattern = 2804;
inline constexpr int32_t kCapHatchBoundary = -1803;
inline constexpr int32_t kCapHatchFollowOrigin = -1804;
inline constexpr int32_t kCapHatchFollowAngle = -1805;
inline constexpr int32_t kCapHatchFollowScale = -1806;
inline constexpr int32_t kCapHatchScale = -1807;
inline constexpr int32_t kCapHatchAngle = -1808;
// Text style.
inline constexpr int32_t kCapTextStyle = 5006;
// Arrow rows of an arrow polyline.
inline constexpr int32_t kCapArrowSize = 5428;
inline constexpr int32_t kCapArrowWidth = 5429;
inline constexpr int32_t kCapArrowLength = 5430;
inline constexpr int32_t kCapArrowWeight = 5431;
inline constexpr int32_t kCapArrowColour = 5432;
inline constexpr int32_t kCapArrowAtStart = 5801;
inline constexpr int32_t kCapArrowAtStartYes = 5809;
inline constexpr int32_t kCapArrowAtStartNo = 5810;
inline constexpr int32_t kCapArrowKind = 5462;
inline constexpr int32_t kCapArrowFilled = 5463;
// Knock-out rows.
inline constexpr int32_t kCapKnockOut = 5553;
inline constexpr int32_t kCapKnockOutBorder = 5555;
inline constexpr int32_t kCapKnockOutEnlX = 5700;
inline constexpr int32_t kCapKnockOutEnlY = 5701;
// Fill rows.
inline constexpr int32_t kCapFilled = -1584;
inline constexpr int32_t kCapFillSettings = -1585;
inline constexpr int32_t kCapFillOutline = -1809;
// Walls.
inline constexpr int32_t kCapWallHeight = -1577;
// Display switches of references and instances.
inline constexpr int32_t kCapRefWallHatch = 5684;
inline constexpr int32_t kCapRefWallFill = 5685;
inline constexpr int32_t kCapViewLinked = 5705;
inline constexpr int32_t kCapSwitchYes = 5534;
inline constexpr int32_t kCapSwitchNo = 5535;
inline constexpr int32_t kCapShown = 5686;
inline constexpr int32_t kCapHidden = 5687;
// A dimension's own unit type and its unit switches; the units choice lists
// the unit types by their labels.
inline constexpr int32_t kCapDimUnits = 4724;
inline constexpr int32_t kCapDimStacked = -1775;
inline constexpr int32_t kCapDimUnitMarks = -1776;
inline constexpr int32_t kCapDimFixedPlaces = -1777;
inline constexpr int32_t kCapDimPlaces = -1778;
inline constexpr int32_t kCapDimExtension1 = -1799;
inline constexpr int32_t kCapDimExtension2 = -1800;
// The own matrix of an entity: its axis scales and rotation angles.
inline constexpr int32_t kCapMatrixScaleX = -1810;
inline constexpr int32_t kCapMatrixScaleY = -1811;
inline constexpr int32_t kCapMatrixScaleZ = -1812;
inline constexpr int32_t kCapMatrixAngleX = -1813;
inline constexpr int32_t kCapMatrixAngleY = -1814;
inline constexpr int32_t kCapMatrixAngleZ = -1815;
// The slope of a polygon or slab, and what its write-back reports.
inline constexpr int32_t kCapSlopeForm = 6529;
inline constexpr int32_t kCapSlopeRise = 6530;
inline constexpr int32_t kCapSlopeRun = 6531;
inline constexpr int32_t kCapSlopeDegrees = 6532;
inline constexpr int32_t kCapSlopePercent = 6533;
inline constexpr int32_t kCapSlopeKeepLow = 6534;
inline constexpr int32_t kCapLineFeed = 6368;
inline constexpr int32_t kMsgSlopeRunRange = -1877;
inline constexpr int32_t kMsgSlopeRiseRange = -1861;
inline constexpr int32_t kMsgSlopeDegreesFrom = -1862;
inline constexpr int32_t kMsgSlopeDegreesTo = -1864;
inline constexpr int32_t kMsgSlopePercentRange = -1868;

// The attributes the dimension texts are kept in.
inline constexpr const char* kAtrDimNoDim = "*Dim_NoDim*";
inline constexpr const char* kAtrDimPrefix = "*Dim_Prefix*";
inline constexpr const char* kAtrDimSuffix = "*Dim_Suffix*";
inline constexpr const char* kAtrArrow = "*KV-ARROW";
inline constexpr const char* kAtrLinkedView = "KV-LVIEW";
inline constexpr const char* kAtrKnockOutEnl = "KnockOut_ENL";
inline constexpr int32_t kDimTextWidth = 80;
// 1/32 inches in a foot: a symbol's scale double is stored in these.
inline constexpr double kUnitsPerFoot = 384.0;

// A short string as the string items edit it: a length byte, then up to
// 255 characters.
struct ShortText {
  uint8_t bytes[256] = {};
  std::string str() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
  void set(const std::string& s, size_t width);
};

// The window's working copy and the working values the items edit.
struct PropertyWork {
  EntRecord Ent{};
  // The saved view the entity links to (nil: none), and at opening.
  lgl_addr View{-1, 0};
  lgl_addr OpeningView{-1, 0};
  int32_t Weight = 0;
  uint8_t ShowValue = 1;
  uint8_t HasPrefix = 0;
  uint8_t HasSuffix = 0;
  ShortText Prefix;
  ShortText Suffix;
  double ScaleFeet = 0.0;
  double OpeningScaleFeet = 0.0;
  double PolylineHeight = 0.0;
  double OpeningPolylineHeight = 0.0;
  bool HasArrow = false;
  // The scale-dependency flag as the entity was last stored.
  bool WasScaleDependent = false;
  bool HasPolylineHeight = false;

  // A hatched entity's definition (scale in drawing size), its three follow
  // bits and the pattern chosen from the list (empty: none chosen).
  bool Hatched = false;
  HatchRec Hatch{};
  double HatchScale = 1.0;
  double HatchAngle = 0.0;
  uint8_t HatchBoundary = 0;
  uint8_t HatchFollow[3] = {0, 0, 0};
  double OpeningHatchScale = 1.0;
  double OpeningHatchAngle = 0.0;
  uint8_t OpeningHatchBoundary = 0;
  std::string PendingHatch;

  // The text style of a text or attribute definition, heights in drawing
  // size, and as it was read.
  bool HasTextStyle = false;
  TextAttrRec TextStyle{};
  TTFFillRec TextFill{};
  TextAttrRec OpeningTextStyle{};
  TTFFillRec OpeningTextFill{};

  // The arrow of an arrow polyline, and as it was read.
  ArrowSettings Arrow{};
  ArrowSettings OpeningArrow{};
  std::string OpeningArrowSymbol;

  // The fill of an entity that can carry one: whether it is filled, its
  // settings (the defaults for an entity without a fill) and its outline
  // option, and as they were read.
  bool Fillable = false;
  uint8_t Filled = 0;
  uint8_t OpeningFilled = 0;
  BitmapFillValue Fill{};
  BitmapFillValue OpeningFill{};
  uint8_t FillOutline = 0;
  uint8_t OpeningFillOutline = 0;

  // Knock-out: whether the entity can take one, the border choice, whether
  // a knock-out was applied before, and the enlargements.
  bool CanKnockOut = false;
  uint8_t KnockMode2 = 0;
  uint8_t KnockApplied = 0;
  double KnockEnlX = 1.0;
  double KnockEnlY = 1.0;

  // A wall's base elevation and height, and as they were read.
  bool IsWall = false;
  double WallBaseZ = 0.0;
  double WallHeight = 0.0;
  double OpeningWallBaseZ = 0.0;
  double OpeningWallHeight = 0.0;

  // The display switches of a reference: its wall hatching and wall fills
  // shown (the record keeps them as "off" flags) and its link to saved
  // views; the last also for symbol instances.
  uint8_t RefWallHatch = 1;
  uint8_t RefWallFill = 1;
  uint8_t ViewLinked = 0;

  // A dimension's unit marks and extension lines shown: the record keeps
  // them as "off" bytes.
  uint8_t DimUnitMarks = 1;
  uint8_t DimExtension1 = 1;
  uint8_t DimExtension2 = 1;

  // An entity's own matrix as axis scales (polylines: none) and rotation
  // angles about x, y and z, and as they were read.
  bool HasMatrix = false;
  point Scales{1, 1, 1};
  point Angles{0, 0, 0};
  point OpeningScales{1, 1, 1};
  point OpeningAngles{0, 0, 0};

  // The slope of a polygon or slab with a horizontal edge: the form it is
  // given in (0 rise per run, 1 degrees, 2 percent), its values and as they
  // were opened, and the edge kept (the lowest with KeepLow).
  bool HasSlope = false;
  bool SlopeEditable = false;
  int32_t SlopeForm = 0;
  double Rise = 0.0;
  double Run = 12.0;
  double Degrees = 0.0;
  double Percent = 0.0;
  double OpeningRise = 0.0;
  double OpeningRun = 12.0;
  double OpeningDegrees = 0.0;
  double OpeningPercent = 0.0;
  uint8_t KeepLow = 1;
  // The point the drawing window was picked at when it opened the window,
  // and the edge (1..n) of a flat polygon that point lies on: the polygon
  // is turned about it before it takes a slope (0: no such edge).
  bool HasPickPoint = false;
  point PickPoint{0, 0, 0};
  int32_t HingeEdge = 0;

  // A paragraph text's horizontal alignment at opening: its wrap width
  // follows a change to or from centred.
  uint8_t OpeningParaHAlign = 0;

  // The window's caption: the entity's name and message 4798.
  std::string Caption;
};

// The working values of a freshly opened entity (before gathering).
void InitPropertyWork(PropertyWork& w, const EntRecord& e);

// Appends the common items of the working copy to the list; symbolMode
// leaves out the layer row (members of a symbol have none of their own).
void GatherEntityItems(PropertyWork& w, TPropertyItemList& items, bool symbolMode);

// The kinds the common items of a general kind mask cover; see the gathering.
int32_t GeneralItemMask(int32_t kind);

// The saved views a view-link row offers, in chain order, sheets left out:
// their addresses and full names.
std::vector<std::pair<lgl_addr, std::string>> LinkableViews();

// What the working values say, written into the entity after the working
// copy has been written with ent_update: the hatch, the fill, the text style, the
// arrow, a wall's elevations, the weight, the polyline height, a symbol's
// scale, a dimension's text attributes, a reference's display switches,
// the view link and the knock-out. The entity is stored again at the end.
// False when the entity could not be stored.
bool WriteBackEntity(PropertyWork& w);

}  // namespace krvn
