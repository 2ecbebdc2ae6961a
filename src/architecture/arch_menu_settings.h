// The settings the architecture menu (menu 390) edits, under the names the
// menu gives them. Most are fields the line walls, the arc store and the
// rectangle already read, named here for the menu:
//   WallKind           Savevar 2617 int32   (WallLineset: 1 two, 2 three, 3 four lines)
//   WallAlign          Savevar 2613 int32   (WallSide: 0, 3, 1 or 2)
//   WallEndMode        Savevar 2592 int32   (WallCleanup: 0, 1 tee, 2 cap)
//   CavityWidth1/2/3   Savevar 2629, 2645, 2637 (the bands from one face: first, middle, second)
//   CavityLine*        Savevar 2677.. (band colour, weight, line type), Sv 1161 spacing
//   MidLine*           Savevar 2665.. (centre colour, weight, line type), Sv 1153 spacing
//   WallLineSetOn      Savevar 2606 byte    (FaceOverride)
//   WallLineSetMode    Savevar 2607 byte    (FaceOverrideSide)
//   WallLineSet*       Savevar 2653.. (face colour, weight, line type)
//   SmartWallMode      Savevar 2605 byte    (SmartWalls)
//   WallDisplaySwitch3 Savevar 1950 byte    (WallCavityHatchShown)
//   WallDisplaySwitch4 Savevar 1951 byte    (WallCavityFillShown)
// The smart-wall options live in the object settings' flags, whose new-drawing
// values are 1, 0 and 8:
//   SmartWallOptionA   flags[0]   SmartWallOptionB flags[1]   SmartWallJoin flags[5]
// The three display switches no row names take stored Sv bytes that no row
// or accessor held; an older drawing reads them as 0 (off). They never move:
//   WallDisplaySwitch1 Sv 1268 byte
//   WallDisplaySwitch2 Sv 1269 byte
//   WallDisplaySwitch5 Sv 1270 byte
#pragma once

#include <cstdint>

#include "architecture/line_walls.h"
#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_FLAG(Sv, WallDisplaySwitch1, 1268)
KRVN_RECORD_FLAG(Sv, WallDisplaySwitch2, 1269)
KRVN_RECORD_FLAG(Sv, WallDisplaySwitch5, 1270)

inline int32_t WallKind() { return SavevarWallLineset(); }
inline void SetWallKind(int32_t k) { SetSavevarWallLineset(k); }
inline int32_t WallAlign() { return SavevarWallSide(); }
inline void SetWallAlign(int32_t a) { SetSavevarWallSide(a); }
inline int32_t WallEndMode() { return SavevarWallCleanup(); }
inline void SetWallEndMode(int32_t m) { SetSavevarWallCleanup(m); }

inline double CavityWidth1() { return SavevarWallBandFirst(); }
inline void SetCavityWidth1(double d) { SetSavevarWallBandFirst(d); }
inline double CavityWidth2() { return SavevarWallBandMiddle(); }
inline void SetCavityWidth2(double d) { SetSavevarWallBandMiddle(d); }
inline double CavityWidth3() { return SavevarWallBandSecond(); }
inline void SetCavityWidth3(double d) { SetSavevarWallBandSecond(d); }

inline int32_t MidLineColor() { return SavevarCentreColour(); }
inline void SetMidLineColor(int32_t v) { SetSavevarCentreColour(v); }
inline int32_t MidLineWeight() { return SavevarCentreWeight(); }
inline void SetMidLineWeight(int32_t v) { SetSavevarCentreWeight(v); }
inline int32_t MidLineType() { return SavevarCentreLineType(); }
inline void SetMidLineType(int32_t v) { SetSavevarCentreLineType(v); }
inline double MidLineSpacing() { return SvCentreSpacing(); }
inline void SetMidLineSpacing(double d) { SetSvCentreSpacing(d); }
inline int32_t CavityLineColor() { return SavevarBandColour(); }
inline void SetCavityLineColor(int32_t v) { SetSavevarBandColour(v); }
inline int32_t CavityLineWeight() { return SavevarBandWeight(); }
inline void SetCavityLineWeight(int32_t v) { SetSavevarBandWeight(v); }
inline int32_t CavityLineType() { return SavevarBandLineType(); }
inline void SetCavityLineType(int32_t v) { SetSavevarBandLineType(v); }
inline double CavityLineSpacing() { return SvBandSpacing(); }
inline void SetCavityLineSpacing(double d) { SetSvBandSpacing(d); }

inline bool SmartWallMode() { return SavevarSmartWalls(); }
inline void SetSmartWallMode(bool on) { SetSavevarSmartWalls(on); }
inline bool WallLineSetOn() { return SavevarFaceOverride(); }
inline void SetWallLineSetOn(bool on) { SetSavevarFaceOverride(on); }
inline bool WallLineSetMode() { return SavevarFaceOverrideSide() != 0; }
inline void SetWallLineSetMode(bool on) { SetSavevarFaceOverrideSide(on ? 1 : 0); }

inline bool SmartWallOptionA() { return ObjEntDefaults.flags[0] != 0; }
inline void SetSmartWallOptionA(bool on) { ObjEntDefaults.flags[0] = on ? 1 : 0; }
inline bool SmartWallOptionB() { return ObjEntDefaults.flags[1] != 0; }
inline void SetSmartWallOptionB(bool on) { ObjEntDefaults.flags[1] = on ? 1 : 0; }
inline uint8_t SmartWallJoin() {
  const uint8_t c = ObjEntDefaults.flags[5];
  return c == 8 || c == 16 ? c : 32;
}
inline void SetSmartWallJoin(uint8_t c) { ObjEntDefaults.flags[5] = c == 8 || c == 16 ? c : 32; }

inline bool WallDisplaySwitch3() { return SavevarWallCavityHatchShown(); }
inline bool WallDisplaySwitch4() { return SavevarWallCavityFillShown(); }

}  // namespace krvn
