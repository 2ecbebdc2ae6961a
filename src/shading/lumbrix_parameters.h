// The import settings the program hands to the sun-shading plug-in by value
// (its export setNXParameters), included by both sides so that they agree
// on one layout. The excluded-kinds address was a 32-bit pointer; on 64-bit
// it is a native pointer, which moves every later field by four bytes and
// makes the packed record 32 bytes long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lumbrix {

#pragma pack(push, 1)
struct ILumbrixNXParameters {
  int32_t materialsByLayer = 1;  // 1 by layer, 0 by colour (low 7 bits of the program's byte)
  int32_t bindXRefs = 1;         // carried, not read by the import
  uint8_t rememberLastView = 0;  // carried, not read by the import
  uint8_t smartEntity2D = 0;
  uint8_t smartEntity3D = 1;
  uint8_t smartSymbol2D = 0;
  uint8_t smartSymbol3D = 1;
  uint8_t typeFilterOn = 0;
  // The program's array of entity kinds to leave out, one byte each; the
  // program owns it and keeps it alive for the run.
  const uint8_t* excludedTypes = nullptr;
  uint8_t excludedTypeCount = 0;
  uint8_t sizeFilterOn = 0;
  double minimumSize = 160.0;  // drawing units (5 inches)
};
#pragma pack(pop)

static_assert(sizeof(ILumbrixNXParameters) == 32 && std::is_trivially_copyable_v<ILumbrixNXParameters>);
static_assert(offsetof(ILumbrixNXParameters, bindXRefs) == 4 && offsetof(ILumbrixNXParameters, rememberLastView) == 8);
static_assert(offsetof(ILumbrixNXParameters, smartEntity2D) == 9 && offsetof(ILumbrixNXParameters, smartSymbol3D) == 12);
static_assert(offsetof(ILumbrixNXParameters, typeFilterOn) == 13 && offsetof(ILumbrixNXParameters, excludedTypes) == 14);
static_assert(offsetof(ILumbrixNXParameters, excludedTypeCount) == 22 && offsetof(ILumbrixNXParameters, sizeFilterOn) == 23);
static_assert(offsetof(ILumbrixNXParameters, minimumSize) == 24);

}  // namespace lumbrix
