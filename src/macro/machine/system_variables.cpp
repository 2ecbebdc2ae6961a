#include "macro/machine/system_variables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "commands/cursor_snap.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/modelling_settings.h"
#include "core/snap_settings.h"
#include "database/address_space.h"
#include "database/layers.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/machine_registers.h"

namespace krvn {

namespace {

using O = SysvarOwner;
using T = SysvarType;

// Variable 173 has no field: it reads as zeros and takes nothing.
constexpr SysvarRow kSysvarRows[] = {
    {0, O::Layer, 54, T::Int}, {1, O::Layer, 155, T::Real}, {2, O::Layer, 163, T::Real}, {3, O::Layer, 107, T::Real},
    {4, O::Layer, 115, T::Real}, {5, O::Layer, 131, T::Real}, {6, O::Layer, 139, T::Real}, {7, O::Layer, 83, T::Real},
    {8, O::Layer, 91, T::Real}, {9, O::Layer, 179, T::Byte}, {10, O::Layer, 180, T::Byte},
    {11, O::Layer, 181, T::Byte}, {12, O::Layer, 183, T::Int}, {13, O::Layer, 187, T::Real},
    {14, O::Settings, 288, T::Real}, {15, O::Program, 1, T::Byte}, {16, O::Program, 2, T::Byte},
    {17, O::Props, 4, T::Int}, {18, O::Props, 8, T::Int}, {19, O::Props, 12, T::Int}, {20, O::Props, 16, T::Real},
    {21, O::Props, 24, T::Real}, {22, O::Settings, 628, T::Int}, {23, O::Settings, 186, T::Int},
    {24, O::Settings, 419, T::Byte}, {25, O::Settings, 420, T::Real}, {26, O::Settings, 436, T::Byte},
    {27, O::Settings, 280, T::Real}, {28, O::Settings, 296, T::Real}, {29, O::Settings, 1058, T::Real},
    {30, O::Settings, 438, T::Real}, {31, O::Settings, 446, T::Real}, {32, O::Settings, 454, T::Real},
    {33, O::Settings, 1066, T::Real}, {34, O::Settings, 1074, T::Real}, {35, O::Settings, 352, T::Real},
    {36, O::Settings, 360, T::Real}, {37, O::Settings, 612, T::Int}, {38, O::Settings, 486, T::Byte},
    {39, O::Settings, 540, T::Byte}, {40, O::Settings, 632, T::Int}, {41, O::Settings, 636, T::Int},
    {42, O::Settings, 108, T::Byte}, {43, O::Settings, 616, T::Byte}, {44, O::Settings, 110, T::Int},
    {45, O::Settings, 114, T::Int}, {46, O::Settings, 118, T::Int}, {47, O::Settings, 122, T::Int},
    {48, O::Settings, 162, T::Int}, {49, O::Settings, 190, T::Byte}, {50, O::Settings, 192, T::Int},
    {51, O::Settings, 270, T::Real}, {52, O::Settings, 278, T::Byte}, {53, O::Settings, 312, T::Byte},
    {54, O::Settings, 314, T::Int}, {55, O::Settings, 318, T::Real}, {56, O::Settings, 392, T::Int},
    {57, O::Settings, 412, T::Byte}, {58, O::Settings, 542, T::Byte}, {59, O::Settings, 544, T::Real},
    {60, O::Settings, 552, T::Real}, {61, O::Settings, 560, T::Real}, {62, O::Settings, 617, T::Byte},
    {63, O::Settings, 568, T::Int}, {64, O::Settings, 1190, T::Byte}, {65, O::Settings, 1186, T::Byte},
    {66, O::Settings, 1187, T::Byte}, {67, O::Settings, 1188, T::Byte}, {68, O::Settings, 1189, T::Byte},
    {69, O::Settings, 1086, T::Real}, {70, O::Settings, 1094, T::Real}, {71, O::Settings, 170, T::Real},
    {72, O::Settings, 178, T::Real}, {73, O::Program, 3, T::Int}, {74, O::Program, 4, T::Int},
    {75, O::Settings, 462, T::Real}, {76, O::Settings, 470, T::Real}, {77, O::Settings, 478, T::Real},
    {78, O::Settings, 396, T::Real}, {79, O::Settings, 1213, T::Byte}, {80, O::Settings, 1214, T::Adr},
    {81, O::Settings, 24, T::Int}, {82, O::Settings, 28, T::Int}, {83, O::Settings, 492, T::Byte},
    {84, O::Settings, 500, T::Real}, {85, O::Settings, 508, T::Real}, {86, O::Settings, 516, T::Int},
    {87, O::Settings, 520, T::Real}, {88, O::Settings, 528, T::Real}, {89, O::Program, 0, T::Byte},
    {90, O::Settings, 1324, T::Byte}, {92, O::Program, 5, T::Real}, {93, O::Program, 6, T::Real},
    {94, O::Program, 7, T::Byte}, {95, O::Program, 8, T::Real}, {96, O::Program, 9, T::Int},
    {97, O::Program, 10, T::Int}, {98, O::Program, 11, T::Int}, {99, O::Program, 12, T::Real},
    {100, O::Program, 3, T::Int}, {101, O::Program, 4, T::Int}, {102, O::Program, 13, T::Byte},
    {103, O::Program, 14, T::Byte}, {104, O::Program, 15, T::Byte}, {105, O::Program, 16, T::Byte},
    {106, O::Program, 17, T::Byte}, {107, O::Settings, 1561, T::Byte}, {108, O::Settings, 1562, T::Byte},
    {109, O::Settings, 1563, T::Int}, {110, O::Settings, 1567, T::Int}, {113, O::Program, 18, T::Byte},
    {114, O::Program, 19, T::Real}, {115, O::Settings, 1110, T::Int}, {116, O::Settings, 1154, T::Real},
    {117, O::Settings, 1162, T::Real}, {118, O::Settings, 1082, T::Int}, {119, O::Settings, 1102, T::Int},
    {120, O::Settings, 1106, T::Int}, {121, O::Settings, 1114, T::Byte}, {122, O::Settings, 1115, T::Byte},
    {123, O::Settings, 1241, T::Byte}, {124, O::Settings, 1242, T::Real}, {125, O::Settings, 1250, T::Real},
    {126, O::Settings, 1258, T::Real}, {127, O::Settings, 1212, T::Byte}, {128, O::Settings, 238, T::Int},
    {129, O::Program, 20, T::Byte}, {130, O::Program, 21, T::Byte}, {131, O::Program, 22, T::Byte},
    {132, O::Program, 23, T::Byte}, {133, O::Settings, 151, T::Byte}, {134, O::Settings, 166, T::Int},
    {135, O::Settings, 88, T::Int}, {136, O::Settings, 1315, T::Byte}, {137, O::Program, 24, T::Byte},
    {138, O::Program, 25, T::Byte}, {139, O::Settings, 154, T::Real}, {140, O::Settings, 1126, T::Byte},
    {141, O::Settings, 1136, T::Byte}, {142, O::Space, 1764, T::Adr}, {143, O::Space, 1772, T::Adr},
    {144, O::Space, 1796, T::Int}, {145, O::Program, 26, T::Byte}, {146, O::Program, 27, T::Adr},
    {147, O::Settings, 1366, T::Byte}, {148, O::Settings, 1367, T::Byte}, {149, O::Settings, 1368, T::Byte},
    {150, O::Settings, 1393, T::Int}, {151, O::Settings, 1397, T::Int}, {152, O::Settings, 1401, T::Byte},
    {153, O::Settings, 1403, T::Real}, {154, O::Settings, 1411, T::Real}, {155, O::Settings, 1443, T::Real},
    {156, O::Settings, 1451, T::Byte}, {157, O::Settings, 1452, T::Byte}, {158, O::Settings, 1453, T::Int},
    {159, O::Settings, 1457, T::Byte}, {160, O::Settings, 1458, T::Int}, {161, O::Settings, 14, T::Byte},
    {162, O::Settings, 72, T::Real}, {163, O::Settings, 80, T::Real}, {164, O::Settings, 0, T::Int},
    {165, O::Settings, 1016, T::Int}, {166, O::Settings, 1353, T::Byte}, {167, O::Settings, 1354, T::Int},
    {168, O::Settings, 1020, T::Byte}, {169, O::Settings, 1056, T::Byte}, {170, O::Settings, 1137, T::Byte},
    {171, O::Settings, 494, T::Byte}, {172, O::Settings, 1278, T::Byte}, {174, O::Settings, 258, T::Int},
    {175, O::Settings, 262, T::Real}, {176, O::Settings, 350, T::Byte}, {177, O::Settings, 404, T::Real},
    {178, O::Settings, 608, T::Int}, {179, O::Settings, 618, T::Int}, {180, O::Settings, 622, T::Byte},
    {181, O::Settings, 1116, T::Byte}, {182, O::Settings, 1178, T::Int}, {183, O::Settings, 1182, T::Int},
    {184, O::Settings, 1211, T::Byte}, {185, O::Settings, 1222, T::Byte}, {186, O::Settings, 1240, T::Byte},
    {187, O::Settings, 1279, T::Real}, {188, O::Settings, 1291, T::Pnt}, {189, O::Settings, 1325, T::Byte},
    {190, O::Settings, 1342, T::Byte}, {191, O::Settings, 1369, T::Pnt}, {192, O::Settings, 1419, T::Pnt},
    {193, O::Program, 28, T::Int},
    {173, O::None, 0, T::Byte},
};

// Rows by index, -1 for no variable.
const std::array<int16_t, kSysvarCount>& SysvarIndex() {
  static const std::array<int16_t, kSysvarCount> index = [] {
    std::array<int16_t, kSysvarCount> a;
    a.fill(-1);
    for (size_t i = 0; i < std::size(kSysvarRows); ++i) a[static_cast<size_t>(kSysvarRows[i].index)] = static_cast<int16_t>(i);
    return a;
  }();
  return index;
}

SysvarProgramValues gSysvarValues;

void ResetSysvarValues() { SysvarValuesReset(); }
const GlobalResetRegistration kResetSysvarValues(&ResetSysvarValues);

int32_t RecordWidth(T t) {
  switch (t) {
    case T::Byte: return 1;
    case T::Int: return 4;
    case T::Real: return 8;
    case T::Adr: return 8;
    case T::Pnt: return 24;
  }
  return 0;
}

// Program-wide values that live in the second settings record: the number
// and the field's offset there. They travel with the drawing.
struct SvValue {
  int n;
  size_t offset;
};
constexpr SvValue kSvValues[] = {
    {3, kSvSegCount},    {4, kSvSegCount2}, {5, kSvSymElevation1}, {6, kSvSymElevation2},
    {7, kSvHideMenuSwitch}, {8, kSvHideMenuDistance}, {9, kSvHideMenuInteger}, {10, kSvHideMenuColour},
    {11, kSvMacroInteger}, {12, kSvPerspDistance},
    {13, kSvSwitch15},   {14, kSvRefPoints}, {15, kSvControlNet},  {16, kSvControlPoints},
    {20, kSvAndCopy},    {21, kSvRotAndCopy}, {22, kSvCopyMode},   {23, kSvEnlargeAndCopy},
    {28, kSvChoice3D},
};

// The bytes of a program-wide value in its record form; nullptr for one that
// lives elsewhere (V1, V2).
uint8_t* ProgramValueBytes(int n) {
  for (const SvValue& v : kSvValues)
    if (v.n == n) return Sv.bytes + v.offset;
  SysvarProgramValues& v = gSysvarValues;
  switch (n) {
    case 0: return &v.textFeedback;
    case 17: return &v.macroSwitch;
    case 18: return &v.aspectLock;
    case 19: return reinterpret_cast<uint8_t*>(&v.aspectRatio);
    case 24: return &SnapSwitches.fast_symbol;
    case 25: return &SnapSwitches.fast_3d;
    case 26: return &v.templateState;
    case 27: return reinterpret_cast<uint8_t*>(&v.scratchLayer);
    default: return nullptr;
  }
}

// The space record's fields by their stored offsets.
uint8_t* SpaceFieldBytes(TKVAddrSpace* space, int offset) {
  if (!space) return nullptr;
  switch (offset) {
    case 1764: return reinterpret_cast<uint8_t*>(&space->firstLayer);
    case 1772: return reinterpret_cast<uint8_t*>(&space->lastLayer);
    default: return nullptr;
  }
}

// The field of a row in its record form, copied out or in. The layer is the
// caller's scratch copy.
void LoadField(const SysvarRow& row, const LyrRecord& layer, uint8_t* out) {
  const int32_t width = RecordWidth(row.type);
  std::memset(out, 0, static_cast<size_t>(width));
  switch (row.owner) {
    case O::Layer: std::memcpy(out, reinterpret_cast<const uint8_t*>(&layer) + row.offset, static_cast<size_t>(width)); break;
    case O::Settings: std::memcpy(out, Savevar.bytes + row.offset, static_cast<size_t>(width)); break;
    case O::Props: std::memcpy(out, reinterpret_cast<const uint8_t*>(&StateRec.props) + row.offset, static_cast<size_t>(width)); break;
    case O::Space:
      if (const uint8_t* p = SpaceFieldBytes(ActiveAddrSpace(), row.offset)) std::memcpy(out, p, static_cast<size_t>(width));
      break;
    case O::Program:
      if (row.offset == 1) out[0] = Cursor().rubber_line;
      else if (row.offset == 2) out[0] = Cursor().rubber_box;
      else if (const uint8_t* p = ProgramValueBytes(row.offset)) std::memcpy(out, p, static_cast<size_t>(width));
      if (row.offset == 0) out[0] = out[0] != 0 ? 1 : 0;
      break;
    case O::None: break;
  }
}

void StoreField(const SysvarRow& row, LyrRecord& layer, const uint8_t* in) {
  const size_t width = static_cast<size_t>(RecordWidth(row.type));
  switch (row.owner) {
    case O::Layer: std::memcpy(reinterpret_cast<uint8_t*>(&layer) + row.offset, in, width); break;
    case O::Settings: std::memcpy(Savevar.bytes + row.offset, in, width); break;
    case O::Props: std::memcpy(reinterpret_cast<uint8_t*>(&StateRec.props) + row.offset, in, width); break;
    case O::Space:
      if (uint8_t* p = SpaceFieldBytes(ActiveAddrSpace(), row.offset)) std::memcpy(p, in, width);
      break;
    case O::Program:
      if (row.offset == 1) Cursor().rubber_line = in[0];
      else if (row.offset == 2) Cursor().rubber_box = in[0];
      else if (row.offset == 0) gSysvarValues.textFeedback = in[0] != 0 ? 2 : 0;
      else if (uint8_t* p = ProgramValueBytes(row.offset)) std::memcpy(p, in, width);
      break;
    case O::None: break;
  }
}

// Record form <-> stack form.
void ToStack(T type, const uint8_t* field, uint8_t* stack) {
  switch (type) {
    case T::Byte: stack[0] = field[0]; break;
    case T::Int: {
      int32_t v;
      std::memcpy(&v, field, 4);
      const auto low = static_cast<int16_t>(v);
      std::memcpy(stack, &low, 2);
      break;
    }
    case T::Real: {
      double v;
      std::memcpy(&v, field, 8);
      const float f = EvmToSingle(v);
      std::memcpy(stack, &f, 4);
      break;
    }
    case T::Adr: {
      lgl_addr a;
      std::memcpy(&a, field, 8);
      const int32_t packed = EvmPackAddr(a);
      std::memcpy(stack, &packed, 4);
      break;
    }
    case T::Pnt:
      for (int i = 0; i < 3; ++i) ToStack(T::Real, field + 8 * i, stack + 4 * i);
      break;
  }
}

void FromStack(T type, const uint8_t* stack, uint8_t* field) {
  switch (type) {
    case T::Byte: field[0] = stack[0]; break;
    case T::Int: {
      int16_t v;
      std::memcpy(&v, stack, 2);
      const int32_t wide = v;
      std::memcpy(field, &wide, 4);
      break;
    }
    case T::Real: {
      float f;
      std::memcpy(&f, stack, 4);
      const double v = f;
      std::memcpy(field, &v, 8);
      break;
    }
    case T::Adr: {
      int32_t packed;
      std::memcpy(&packed, stack, 4);
      const lgl_addr a = EvmUnpackAddr(packed);
      std::memcpy(field, &a, 8);
      break;
    }
    case T::Pnt:
      for (int i = 0; i < 3; ++i) FromStack(T::Real, stack + 4 * i, field + 8 * i);
      break;
  }
}

bool IsLayerVariable(int32_t n) { return n >= 0 && n <= 13; }

}  // namespace

const SysvarRow* SysvarFind(int32_t n) {
  if (n < 0 || n >= kSysvarCount) return nullptr;
  const int16_t i = SysvarIndex()[static_cast<size_t>(n)];
  return i < 0 ? nullptr : &kSysvarRows[i];
}

int32_t SysvarStackWidth(SysvarType t) {
  switch (t) {
    case T::Byte: return 1;
    case T::Int: return 2;
    case T::Real:
    case T::Adr: return 4;
    case T::Pnt: return 12;
  }
  return 0;
}

SysvarProgramValues& SysvarValues() { return gSysvarValues; }

void SysvarValuesReset() {
  SysvarProgramValues v{};
  v.scratchLayer = NilAddr();
  gSysvarValues = v;
}

void op_sysvar_get(int32_t& /*menu*/) {
  const int16_t length = EvmOperand<int16_t>();
  const int16_t n = EvmOperand<int16_t>();
  const SysvarRow* row = SysvarFind(n);
  if (!row) {
    evm_error(kMsgSysvarNoVariable);
    return;
  }
  LyrRecord layer;
  std::memset(&layer, 0, sizeof layer);
  lyr_get(SavevarCurrentLayer(), layer);
  uint8_t field[24];
  LoadField(*row, layer, field);
  // A length wider than the variable pushes zeros beyond its value.
  std::vector<uint8_t> stack(static_cast<size_t>(std::max<int32_t>({length, 12, 0})), 0);
  if (row->owner != O::None) ToStack(row->type, field, stack.data());
  if (length > 0) evm_push(stack.data(), length);
}

void op_sysvar_set(int32_t& /*menu*/) {
  const int16_t length = EvmOperand<int16_t>();
  const int16_t n = EvmOperand<int16_t>();
  const SysvarRow* row = SysvarFind(n);
  if (!row) {
    evm_error(kMsgSysvarNoVariable);
    return;
  }
  LyrRecord layer;
  std::memset(&layer, 0, sizeof layer);
  const bool layerRead = IsLayerVariable(n) && lyr_get(SavevarCurrentLayer(), layer);
  uint8_t field[24];
  LoadField(*row, layer, field);
  std::vector<uint8_t> stack(static_cast<size_t>(std::max<int32_t>({length, 12, 0})), 0);
  ToStack(row->type, field, stack.data());
  // Bytes beyond the variable's width are taken off the stack and ignored.
  if (length > 0 && !evm_pop(stack.data(), length)) return;
  if (row->owner == O::None) return;
  FromStack(row->type, stack.data(), field);
  if (IsLayerVariable(n) && !layerRead) return;  // no current layer to change
  StoreField(*row, layer, field);
  if (n == 0) StateRec.props.color = layer.color;
  if (IsLayerVariable(n)) lyr_put(layer);
  if (n == 35 || n == 36) lyr_reapplyz();
}

}  // namespace krvn
