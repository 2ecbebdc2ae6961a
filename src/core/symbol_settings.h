// Drawing settings of the instance drawing, symbol placement and explode
// that no earlier accessor held, in the macros and rules of
// core/drawing_state.h (one accessor per byte, its offset checked against
// the record). Kept in their own header so that adding them does not touch
// every source of the program; they join drawing_state.h's table when the
// table is next reorganised.
//
// Bytes that already have an accessor under the name of their first user
// are used through it: SymScaleFlag is PaperUnitSwitch (1815),
// SymScaleFactor PaperUnit (1816), SymMirrorKeys ModifierCursor (1891),
// SymMirrorFlag TextScale (1924), SymSkipForeignLayers SymbolLayerFilter
// (2117), ExplodeNoAttText ExplodeKeepsAttrTexts (1650) and
// ExplodeKeepsGroups ExplodeGroupEnds (1912).
#pragma once

#include "core/drawing_state.h"

namespace krvn {

// The accessor macros of core/drawing_state.h, which that header keeps to
// itself.
#define KRVN_RECORD_VALUE(Rec, Name, Type, Offset)                                         \
  inline constexpr size_t k##Rec##Name = (Offset);                                           \
  static_assert((Offset) + sizeof(Type) <= sizeof(Rec##Record), #Rec " field out of range");  \
  inline Type Rec##Name() { return Rec.Get<Type>(Offset); }                                   \
  inline void Set##Rec##Name(Type v) { Rec.Set<Type>((Offset), v); }

#define KRVN_RECORD_FLAG(Rec, Name, Offset)                                                  \
  inline constexpr size_t k##Rec##Name = (Offset);                                           \
  static_assert((Offset) < sizeof(Rec##Record), #Rec " field out of range");                 \
  inline bool Rec##Name() { return Rec.Flag(Offset); }                                        \
  inline void Set##Rec##Name(bool on) { Rec.SetFlag((Offset), on); }

// Instance drawing: nested references keep the outer overrides and switches;
// instance clips ignored by kind.
KRVN_RECORD_FLAG(Savevar, XrefOverrideNested, 1837)
KRVN_RECORD_FLAG(Savevar, XrefSwitchesNested, 1954)
KRVN_RECORD_FLAG(Savevar, XrefClipIgnored, 2005)
KRVN_RECORD_FLAG(Savevar, SymbolClipIgnored, 2006)
KRVN_RECORD_FLAG(Savevar, SymMirrorText, 151)
KRVN_RECORD_VALUE(Savevar, BaseElevation, double, 154)
KRVN_RECORD_FLAG(Savevar, PasteOwnLayers, 313)
KRVN_RECORD_VALUE(Savevar, SymFixedAngle, double, 396)
KRVN_RECORD_VALUE(Savevar, SymScaleX, double, 462)
KRVN_RECORD_VALUE(Savevar, SymScaleY, double, 470)
KRVN_RECORD_VALUE(Savevar, SymScaleZ, double, 478)
KRVN_RECORD_FLAG(Savevar, SymTiltToSurface, 1117)
KRVN_RECORD_FLAG(Savevar, SymExplode, 1126)
KRVN_RECORD_FLAG(Savevar, SymOnSurface, 1127)
KRVN_RECORD_VALUE(Savevar, SymDragLimit, int32_t, 1178)
KRVN_RECORD_VALUE(Savevar, SymLineTypeScale, double, 1316)
KRVN_RECORD_FLAG(Savevar, SymRotate, 1351)
KRVN_RECORD_VALUE(Savevar, SymExplodeLayers, uint8_t, 1649)
KRVN_RECORD_VALUE(Savevar, SymZSource, int32_t, 1657)
KRVN_RECORD_FLAG(Savevar, Sym3DPoint, 1824)
KRVN_RECORD_FLAG(Savevar, KeepLayerMaterial, 1843)
KRVN_RECORD_FLAG(Savevar, PasteRotate, 1845)
KRVN_RECORD_FLAG(Savevar, PasteLayersOn, 1857)
KRVN_RECORD_FLAG(Savevar, PasteKeepsGroups, 1913)
KRVN_RECORD_FLAG(Savevar, SymInsertAtCentre, 1925)
KRVN_RECORD_FLAG(Savevar, SymScaleLinked, 1943)
KRVN_RECORD_FLAG(Savevar, SymLayerMgrAfter, 2071)
KRVN_RECORD_FLAG(Savevar, SymGtvLink, 2110)
KRVN_RECORD_VALUE(Sv, SymElevation1, double, 174)
KRVN_RECORD_VALUE(Sv, SymElevation2, double, 182)
KRVN_RECORD_VALUE(Savevar, ExplodeLayers, uint8_t, 1768)     // bit 0 current, 1 instance's, 2 own-name layer
KRVN_RECORD_FLAG(Savevar, ExplodeKeepMaterial, 1860)
KRVN_RECORD_VALUE(Sv, ExplodeMode, int32_t, 274)
KRVN_RECORD_FLAG(Sv, ExplodeQuadSplit, 1126)
KRVN_RECORD_FLAG(Sv, PasteAtOrigin, 1011)
KRVN_RECORD_FLAG(Sv, NestedClipsMerge, 1074)

#undef KRVN_RECORD_VALUE
#undef KRVN_RECORD_FLAG

}  // namespace krvn
