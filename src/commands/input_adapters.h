// The input requests a macro library makes while it runs as a state of its
// own: point and value requests that forward to the standard request
// functions, and seven adapter states (menus 8001 to 8007) that run an
// inner input state on a private record and copy its answer into the
// macro's record. A cancelled adapter leaves the macro's record as it was.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/views.h"

namespace krvn {

inline constexpr int32_t kMenuGetLyr = 8001;
inline constexpr int32_t kMenuFGetLyr = 8002;
inline constexpr int32_t kMenuShade = 8003;
inline constexpr int32_t kMenuGetPoly = 8004;
inline constexpr int32_t kMenuCutout = 8005;
inline constexpr int32_t kMenuSaveImage = 8006;
inline constexpr int32_t kMenuGetArc = 8007;

#pragma pack(push, 1)

// ---- the macro's records ----

struct MacroLayerRec {
  lgl_addr layer;
};
struct MacroLayerKeyRec {
  lgl_addr layer;
  int32_t position;
  int32_t key1;
  int32_t key2;
};
struct MacroShadeRec {
  lgl_addr addr;
  ViewRecord view;
  ModeRecord mode;
  int32_t k1;
  int32_t k2;
  uint8_t b1;
  uint8_t b2;
  uint8_t result;
};
struct MacroPolyRec {
  uint8_t kind;
  uint8_t result;
  int32_t value;
  int32_t input;
  PackedShortString<81> label;
  int32_t count;
  point points[256];
};
struct MacroCutoutRec {
  point a;
  point b;
  point c;
  point d;
  point result1;
  point result2;
  uint8_t option;
  uint8_t optionOut;
};
struct MacroArcRec {
  uint8_t kind;
  uint8_t reserved[3];
  int32_t value;
  int32_t input;
  uint8_t reserved2[4];
  point result1;
  point result2;
  PackedShortString<81> label;
};

// ---- the adapters' own records ----

struct GetLyrState {
  int32_t active;
  int32_t position;
  int32_t mode;
  LayerRequest request;
};
struct FGetLyrState {
  int32_t active;
  int32_t unused;
  int32_t mode;
  LayerRequest request;
};
struct ShadeState {
  int32_t active;
  Sub1074Request request;
  uint8_t result;  // the inner state's answer follows its request
};
struct GetPolyState {
  int32_t active;
  Fence1058Request request;
};
struct CutoutState {
  int32_t active;
  point work;
  uint8_t byte1;
  uint8_t byte2;
  uint8_t savedOption;
  WallCutRequest request;
};
struct SaveImageState {
  int32_t active;
  View3dRequest request;
  uint8_t reserved[3];
};
struct GetArcState {
  int32_t active;
  uint8_t reset;           // the circle input's reset byte
  uint8_t reserved[3];
  CircleRequest request;
};

#pragma pack(pop)

static_assert(sizeof(MacroLayerKeyRec) == 20 && sizeof(MacroCutoutRec) == 146);
static_assert(offsetof(MacroPolyRec, count) == 92 && sizeof(MacroPolyRec) == 96 + 256 * 24);
static_assert(offsetof(MacroArcRec, result1) == 16 && sizeof(MacroArcRec) == 146);
static_assert(std::is_trivially_copyable_v<GetPolyState> && std::is_trivially_copyable_v<CutoutState>);

// The macro's two result points are the circle's centre and then its start
// angle, end angle and radius, which follow the centre in the request.
inline constexpr size_t kArcResultPoints = offsetof(CircleRequest, centre);
static_assert(offsetof(CircleRequest, radius) + sizeof(double) - kArcResultPoints == 2 * sizeof(point));

// ---- exports ----
void getpoint(PointRequest* rec, int32_t* next);
void getpointp(int32_t pickMode, uint8_t inputFlag, PointRequest* rec, int32_t* next);
void getdis(double* result, DisRequest* rec, int32_t* next);
void getint(int32_t* result, IntRequest* rec, int32_t* next);
void getang(double* result, DisRequest* rec, int32_t* next);
void getclr(int32_t* result, ClrRequest* rec, int32_t* next);
void getlyr(MacroLayerRec* rec, int32_t* next);
void fgetlyr(MacroLayerKeyRec* rec, int32_t* next);
void shade(MacroShadeRec* rec, int32_t* next);
void getpoly(MacroPolyRec* rec, int32_t* next);
void cutout(MacroCutoutRec* rec, int32_t* next);
void menuSaveImage(int32_t* next);
void getarc(MacroArcRec* rec, int32_t* next);
void menuPolygon(int32_t* next);
// Stores the menu and the polygon kind (slab AND 127) + 1 of Sv.
void menu_poly_kind(int32_t* next, int32_t menu, uint8_t slab);
void menuPolyHori(int32_t* next);
void menuPolyRect(int32_t* next);
void menuPolyVert(int32_t* next);
void menuPolyIncl(int32_t* next);
void menuSlabHori(int32_t* next);
void menuSlabRect(int32_t* next);
void menuSlabVert(int32_t* next);
void menuSlabIncl(int32_t* next);

int32_t st_getlyr(int32_t menu, uint8_t action, void** record, void** args);
int32_t st_fgetlyr(int32_t menu, uint8_t action, void** record, void** args);
int32_t st_shade(int32_t menu, uint8_t action, void** record, void** args);
int32_t st_getpoly(int32_t menu, uint8_t action, void** record, void** args);
int32_t st_cutout(int32_t menu, uint8_t action, void** record, void** args);
int32_t st_saveimage(int32_t menu, uint8_t action, void** record, void** args);
int32_t st_getarc(int32_t menu, uint8_t action, void** record, void** args);

void RegisterInputAdapters();

}  // namespace krvn
