// The dimension settings: the current values from which new dimensions
// are built, as named fields of Savevar (the record and its accessor
// macros are those of core/drawing_state.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/drawing_state.h"

namespace krvn {

// ---- Fields of the dimension settings ----
// The current settings from which new dimensions are built, named after
// the keys of the dimension style file. Fields of the defaults table are
// taken where name, default and users fit; the text settings of dimensions
// keep the offsets text_settings already gave them (size 40, slant 96,
// weight 104, aspect 1231, TrueType switch 11, font FontName2). The rest
// lie in stored bytes that no row or accessor held. Round-off is Sv
// RoundOff, RoundOffMode and RoundOffIncrement; a new dimension's own unit
// settings are the DimUnit fields below (the bytes of DimInt2, DimFlag4,
// DimFlag5, DimReal, DimFlag6 and DimInt3). Part of the drawing file; they
// never move.
//
//   record   offset  type    name
//   Savevar  8       byte    dimse1
//   Savevar  9       byte    dimse2
//   Savevar  12      byte    dimtad (1)
//   Savevar  13      byte    fixddis (1)
//   Savevar  14      byte    dinstd
//   Savevar  16      double  dimasz (0.5)
//   Savevar  40      double  dimtxtsz
//   Savevar  48      double  dimexo1 (96)
//   Savevar  56      double  dimexe (192)
//   Savevar  64      double  dimdli (768)
//   Savevar  96      double  dmslant
//   Savevar  104     int32   dmtxtwt
//   Savevar  262     double  arratio (3.0)
//   Savevar  623     byte    dimtih
//   Savevar  1022    double  mindimm
//   Savevar  1030    double  automis
//   Savevar  1038    int32   autosty (1)
//   Savevar  1042    byte    dimtoh
//   Savevar  1043    byte    DimAssociative (1)
//   Savevar  1044    int32   DimOrientation (2)
//   Savevar  1052    byte    ptsonly
//   Savevar  1053    byte    DimExtraFlag (1)
//   Savevar  1054    byte    dmnopts
//   Savevar  1055    byte    dmdirect
//   Savevar  1057    byte    dimlim
//   Savevar  1795    int32   DimUnitOverride (0, or 100 + unit type)
//   Savevar  1799    byte    DimUnitNoMarks
//   Savevar  1800    byte    DimUnitStacked
//   Savevar  1801    double  DimUnitFraction (1, 2, 4 or 8)
//   Savevar  1809    byte    DimUnitFixedPlaces
//   Savevar  1810    int32   DimUnitPlaces (0..12)
//   Savevar  1170    int32   dimtic (1)
//   Savevar  1198    byte    txtuseplt
//   Savevar  1199    double  dmtxtoff (96)
//   Savevar  1207    int32   dmticwt (1)
//   Savevar  1223    double  DimRotateAngle
//   Savevar  1393    int32   dimtxtclr (15)
//   Savevar  1397    int32   dimticclr (3)
//   Savevar  1401    byte    dimtol
//   Savevar  1403    double  dimtp
//   Savevar  1411    double  dimtm
//   Savevar  1463    byte    DimAutoText (1)
//   Savevar  2400    double  dimexo2 (96, set by the dimension defaults)
//   Savevar  2408    double  dimmovr
//   Savevar  2416    double  DimCenterMark (96, set by the dimension defaults)
//   Savevar  2424    double  angular plus tolerance
//   Savevar  2432    double  angular minus tolerance
//   Savevar  2440    double  DimListReal1
//   Savevar  2448    double  DimListReal2
//   Savevar  2456    int32   DimListInt1
//   Savevar  2460    int32   DimListInt2
//   Savevar  2464    int32   piece output mode (run time, 0 draw)
//   Savevar  2468    byte    filledarrow
//   Savevar  2469    byte    LockTextSize
//   Savevar  2470    byte    KnockOut
//   Savevar  2471    byte    KnockOut Border
//   Savevar  2472    byte    Prefix
//   Savevar  2473    byte    Suffix
//   Savevar  2474    byte    Supress Dimension Text
//   Savevar  2475    byte    autolyr
//   Savevar  2476    byte    text switch of the text menu
//   Savevar  2477    byte    automatic-dimensioning switch
//   Savevar  2478    byte    preview switch (run time)
//   Savevar  2479    byte    DimInProgress (run time)
//   Savevar  2480    byte    DimSeriesActive (run time)
//   Savevar  2481    byte    the second text switch of the text menu
//   Savevar  2482    10 b.   DimTextStyleRef: int32, int32 reference, int16
//   Savevar  2492    int32   divisions of the reference angle (text/input/reference_angle.h)
//   Savevar  2496-2499       free for the dimension commands
//   Sv       36      double  point tolerance (text/dimensions/dim_auto.h)
//   Savevar  7302    str 80  DimStyleDescription ("---"), not saved
//   Savevar  7383    str 80  Prefix Text, not saved
//   Savevar  7464    str 80  Suffix Text, not saved
KRVN_RECORD_FLAG(Savevar, Dimse1, 8)
KRVN_RECORD_FLAG(Savevar, Dimse2, 9)
KRVN_RECORD_FLAG(Savevar, Dmwinfont, 11)
KRVN_RECORD_FLAG(Savevar, Dimtad, 12)
KRVN_RECORD_FLAG(Savevar, Fixddis, 13)
KRVN_RECORD_FLAG(Savevar, Dinstd, 14)
KRVN_RECORD_VALUE(Savevar, Dimasz, double, 16)
KRVN_RECORD_VALUE(Savevar, Dimtxtsz, double, 40)
KRVN_RECORD_VALUE(Savevar, Dimexo1, double, 48)
KRVN_RECORD_VALUE(Savevar, Dimexe, double, 56)
KRVN_RECORD_VALUE(Savevar, Dimdli, double, 64)
KRVN_RECORD_VALUE(Savevar, Dmslant, double, 96)
KRVN_RECORD_VALUE(Savevar, Dmtxtwt, int32_t, 104)
KRVN_RECORD_VALUE(Savevar, Arratio, double, 262)
KRVN_RECORD_FLAG(Savevar, Dimtih, 623)
KRVN_RECORD_VALUE(Savevar, Mindimm, double, 1022)
KRVN_RECORD_VALUE(Savevar, Automis, double, 1030)
KRVN_RECORD_VALUE(Savevar, Autosty, int32_t, 1038)
KRVN_RECORD_FLAG(Savevar, Dimtoh, 1042)
KRVN_RECORD_FLAG(Savevar, DimAssociative, 1043)
KRVN_RECORD_VALUE(Savevar, DimOrientation, int32_t, 1044)
KRVN_RECORD_FLAG(Savevar, Ptsonly, 1052)
KRVN_RECORD_FLAG(Savevar, DimExtraFlag, 1053)
KRVN_RECORD_FLAG(Savevar, Dmnopts, 1054)
KRVN_RECORD_FLAG(Savevar, Dmdirect, 1055)
KRVN_RECORD_FLAG(Savevar, Dimlim, 1057)
KRVN_RECORD_VALUE(Savevar, DimUnitOverride, int32_t, 1795)
KRVN_RECORD_VALUE(Savevar, DimUnitNoMarks, uint8_t, 1799)
KRVN_RECORD_VALUE(Savevar, DimUnitStacked, uint8_t, 1800)
KRVN_RECORD_VALUE(Savevar, DimUnitFraction, double, 1801)
KRVN_RECORD_VALUE(Savevar, DimUnitFixedPlaces, uint8_t, 1809)
KRVN_RECORD_VALUE(Savevar, DimUnitPlaces, int32_t, 1810)
KRVN_RECORD_VALUE(Savevar, Dimtic, int32_t, 1170)
KRVN_RECORD_FLAG(Savevar, Txtuseplt, 1198)
KRVN_RECORD_VALUE(Savevar, Dmtxtoff, double, 1199)
KRVN_RECORD_VALUE(Savevar, Dmticwt, int32_t, 1207)
KRVN_RECORD_VALUE(Savevar, Dmaspct, double, 1231)
KRVN_RECORD_VALUE(Savevar, DimRotateAngle, double, 1223)
KRVN_RECORD_VALUE(Savevar, Dimtxtclr, int32_t, 1393)
KRVN_RECORD_VALUE(Savevar, Dimticclr, int32_t, 1397)
KRVN_RECORD_FLAG(Savevar, Dimtol, 1401)
KRVN_RECORD_VALUE(Savevar, Dimtp, double, 1403)
KRVN_RECORD_VALUE(Savevar, Dimtm, double, 1411)
KRVN_RECORD_FLAG(Savevar, DimAutoText, 1463)
KRVN_RECORD_VALUE(Savevar, Dimexo2, double, 2400)
KRVN_RECORD_VALUE(Savevar, Dimmovr, double, 2408)
KRVN_RECORD_VALUE(Savevar, DimCenterMark, double, 2416)
KRVN_RECORD_VALUE(Savevar, DimAngPlusTol, double, 2424)
KRVN_RECORD_VALUE(Savevar, DimAngMinusTol, double, 2432)
KRVN_RECORD_VALUE(Savevar, DimListReal1, double, 2440)
KRVN_RECORD_VALUE(Savevar, DimListReal2, double, 2448)
KRVN_RECORD_VALUE(Savevar, DimListInt1, int32_t, 2456)
KRVN_RECORD_VALUE(Savevar, DimListInt2, int32_t, 2460)
KRVN_RECORD_VALUE(Savevar, DimPieceOutput, int32_t, 2464)
KRVN_RECORD_FLAG(Savevar, Filledarrow, 2468)
KRVN_RECORD_FLAG(Savevar, DimLockTextSize, 2469)
KRVN_RECORD_FLAG(Savevar, DimKnockOut, 2470)
KRVN_RECORD_FLAG(Savevar, DimKnockOutBorder, 2471)
KRVN_RECORD_FLAG(Savevar, DimPrefix, 2472)
KRVN_RECORD_FLAG(Savevar, DimSuffix, 2473)
KRVN_RECORD_FLAG(Savevar, DimSupressText, 2474)
KRVN_RECORD_FLAG(Savevar, Autolyr, 2475)
KRVN_RECORD_FLAG(Savevar, DimTextSwitch, 2476)
KRVN_RECORD_FLAG(Savevar, DimAutoSwitch, 2477)
KRVN_RECORD_FLAG(Savevar, DimPreview, 2478)
KRVN_RECORD_FLAG(Savevar, DimInProgress, 2479)
KRVN_RECORD_FLAG(Savevar, DimSeriesActive, 2480)
KRVN_RECORD_FLAG(Savevar, DimTextSwitch2, 2481)
KRVN_RECORD_VALUE(Savevar, DimTextStyleInt, int32_t, 2482)
KRVN_RECORD_VALUE(Savevar, DimTextStyleRef, int32_t, 2486)
KRVN_RECORD_VALUE(Savevar, DimTextStyleWord, int16_t, 2490)
KRVN_RECORD_STRING(Savevar, DimStyleDescription, 7302, 80)
KRVN_RECORD_STRING(Savevar, DimPrefixText, 7383, 80)
KRVN_RECORD_STRING(Savevar, DimSuffixText, 7464, 80)
// dimfont is the dimension text's font name.
inline std::string SavevarDimfont() { return SavevarFontName2(); }
inline void SetSavevarDimfont(std::string_view s) { SetSavevarFontName2(s); }
// ---- end of the dimension settings fields ----


}  // namespace krvn
