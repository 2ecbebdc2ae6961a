// The numbered system variables of compiled macros: opcode 44 reads variable
// N, opcode 45 writes it. Each variable is one field of the current layer
// (L), the drawing settings (S), the current entity properties (E), the
// active drawing's space record (D) or a program-wide value (V), with a
// width of its own in the record and on the machine stack. The numbering is
// one table of data; reading and writing go through it alike.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/record_fields.h"

namespace krvn {

inline constexpr int32_t kSysvarCount = 194;
inline constexpr int32_t kMsgSysvarNoVariable = 1322;

enum class SysvarOwner : uint8_t { None, Layer, Settings, Props, Space, Program };
enum class SysvarType : uint8_t { Byte, Int, Real, Adr, Pnt };

struct SysvarRow {
  int16_t index;
  SysvarOwner owner;
  int16_t offset;  // byte offset in the owner's record; for V the value's number
  SysvarType type;
};

// The row of variable n; nullptr for a number that is no variable (91, 111,
// 112 and everything outside 0 to 193).
const SysvarRow* SysvarFind(int32_t n);
// Bytes on the machine stack: 1, 2, 4, 4 or 12.
int32_t SysvarStackWidth(SysvarType t);

// The program-wide values that travel with the drawing and had no field of
// their own: V7 to V10 belong to the 3D hide command's menu, V11 only the
// drawing file and this table carry, V12 is the perspective distance and
// V28 the three-way choice of the 3D object commands.
//
//   Sv  788  byte    V7   hide menu switch
//   Sv  789  double  V8   hide distance
//   Sv  797  int32   V9   hide integer (3 in a new drawing)
//   Sv  801  int32   V10  hide colour (6 in a new drawing)
//   Sv  805  int32   V11  macro integer (1 in a new drawing)
//   Sv  809  double  V12  perspective distance
//   Sv  817  int32   V28  3D three-way choice
KRVN_RECORD_FLAG(Sv, HideMenuSwitch, 788)
KRVN_RECORD_VALUE(Sv, HideMenuDistance, double, 789)
KRVN_RECORD_VALUE(Sv, HideMenuInteger, int32_t, 797)
KRVN_RECORD_VALUE(Sv, HideMenuColour, int32_t, 801)
KRVN_RECORD_VALUE(Sv, MacroInteger, int32_t, 805)
KRVN_RECORD_VALUE(Sv, PerspDistance, double, 809)
KRVN_RECORD_VALUE(Sv, Choice3D, int32_t, 817)

// The program-wide values no record holds, as the program sets them at
// start. V1 and V2 are the rubber-band switches of the cursor; V3 to V12,
// V13 to V16, V20 to V23 and V28 live in the second settings record; V24
// and V25 are the fast snap switches.
struct SysvarProgramValues {
  uint8_t textFeedback;   // V0
  uint8_t macroSwitch;    // V17
  uint8_t aspectLock;     // V18
  double aspectRatio;     // V19
  uint8_t templateState;  // V26
  lgl_addr scratchLayer;  // V27
};
SysvarProgramValues& SysvarValues();
void SysvarValuesReset();

// The two opcodes; their operands (length L, then index N) follow in the
// code stream.
void op_sysvar_get(int32_t& menu);
void op_sysvar_set(int32_t& menu);

}  // namespace krvn
