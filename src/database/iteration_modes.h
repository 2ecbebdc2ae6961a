// Iteration modes: how commands walk the entities of a drawing. A mode
// record says which entities to visit (one layer, the layers that are on,
// all layers, an entity chain, a selection set, the drawing window's object
// list; optionally only on locked or only on unlocked layers) and which to
// skip (by kind, box, fence, attribute, group, unused mark, entity filter).
//
// The usual loop:
//   ModeRecord m; mode_init(m); ...setters...;
//   lgl_addr a; EntRecord e;
//   for (ent_first(a, m); ent_get(e, a, false);) { ent_next(a, e, m); ...work on e...; }
// ent_next takes the record of the entity last returned, read before the
// caller changes or deletes it, so the walk may change the entity it is on.
//
// A walk never hangs on a damaged drawing: it watches the candidates it
// looks at for a repeat (constant work per candidate), and when the links
// from a repeated candidate lead back to it, the walk has gone round a loop
// of links and ends there, as it ends at an unreadable entity. A walk that
// merely comes back to an address (an entity moved behind it, a freed block
// reused by an entity it goes on to) is not stopped. Each step costs the
// entities it looks at, never a pass over the drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/entity_filter.h"
#include "database/entity_record.h"
#include "database/selection_sets.h"

namespace krvn {

struct SymRec;  // database/symbol_table.h

// Handles of the caller-owned records a mode refers to (an entity filter, a
// fence polygon). A handle stays valid for the program's life; the record
// must outlive the walks that use it, as with any borrowed pointer.
using EntFilterId = uint32_t;
using FencePointsId = uint32_t;
EntFilterId EntFilterHandle(EntFilter* filter);  // 0 for nullptr
EntFilter* EntFilterFromId(EntFilterId id);      // nullptr for 0 or an unknown handle
FencePointsId FencePointsHandle(point* points);
point* FencePointsFromId(FencePointsId id);

// Walk kinds.
enum WalkKind : uint8_t {
  kWalkLayer = 0,      // the entity chain of `layer`
  kWalkLayersOn = 1,   // every layer that is on, in layer-chain order
  kWalkAllLayers = 2,  // every layer
  kWalkChain = 3,      // from `start` to the end of its layer
  kWalkSelSet = 4,     // selection set `ssnum`, in set order
  kWalkLocked = 10,    // + 0..4: only on locked layers
  kWalkUnlocked = 20,  // + 0..4: only on unlocked layers
  kWalkObjectList = 30,
};

inline constexpr uint8_t kModeFlagBox = 1;       // box test on
inline constexpr uint8_t kModeFlagCrossing = 2;  // box and fence tests take what crosses them

#pragma pack(push, 1)
struct ModeRecord {
  AddrSpaceId space;    // the space walked; the active drawing after mode_init
  uint8_t unused1;
  uint8_t walk;
  uint8_t flags;
  lgl_addr start;       // first entity of a chain walk
  int32_t ssnum;        // selection set (walk 4); object-list index (walk 30)
  SelSetCursor sscursor;
  point boxmin;         // x and y used
  point boxmax;
  lgl_addr stopAt;      // last entity of the layer being walked, taken on entering it
  lgl_addr layer;       // the layer of walk 0
  uint8_t stop;         // end each layer at stopAt
  uint8_t kindOn;
  uint8_t kinds[kEntKindMax];  // kinds[k - 1]: kind k is visited
  uint8_t simple;       // set by ent_first: no test of any kind is on
  uint8_t macroWalk;    // walk made for a compiled macro
  EntFilterId filter;   // 0 for none
  uint8_t group;
  uint8_t single;
  uint8_t ignore;       // skip entities with the unused mark
  uint8_t fence;
  uint8_t atr;
  PackedShortString<12> atrname;
  uint8_t unused2;
  int32_t fencecount;
  point fencemin;
  point fencemax;
  FencePointsId fencepts;  // the caller's polygon
  uint8_t unused3;
};
#pragma pack(pop)

static_assert(sizeof(ModeRecord) == 224 && std::is_trivially_copyable_v<ModeRecord>);
static_assert(offsetof(ModeRecord, walk) == 5 && offsetof(ModeRecord, flags) == 6);
static_assert(offsetof(ModeRecord, start) == 7 && offsetof(ModeRecord, ssnum) == 15);
static_assert(offsetof(ModeRecord, sscursor) == 19 && offsetof(ModeRecord, boxmin) == 31);
static_assert(offsetof(ModeRecord, boxmax) == 55 && offsetof(ModeRecord, stopAt) == 79);
static_assert(offsetof(ModeRecord, layer) == 87 && offsetof(ModeRecord, stop) == 95);
static_assert(offsetof(ModeRecord, kindOn) == 96 && offsetof(ModeRecord, kinds) == 97);
static_assert(offsetof(ModeRecord, simple) == 142 && offsetof(ModeRecord, macroWalk) == 143);
static_assert(offsetof(ModeRecord, filter) == 144 && offsetof(ModeRecord, group) == 148);
static_assert(offsetof(ModeRecord, single) == 149 && offsetof(ModeRecord, ignore) == 150);
static_assert(offsetof(ModeRecord, fence) == 151 && offsetof(ModeRecord, atr) == 152);
static_assert(offsetof(ModeRecord, atrname) == 153 && offsetof(ModeRecord, fencecount) == 167);
static_assert(offsetof(ModeRecord, fencemin) == 171 && offsetof(ModeRecord, fencemax) == 195);
static_assert(offsetof(ModeRecord, fencepts) == 219);

// Every entity of a kind on every layer of the active drawing. The walk
// moves on before the visitor runs, so the visitor may change and store the
// entity.
void ForEachEntityOfKind(int32_t kind, const std::function<void(EntRecord& e)>& visit);

// ---- setters ---------------------------------------------------------------------------

// Clears the record, binds it to the active drawing, no filter, walk 0 on
// the current layer.
void mode_init(ModeRecord& m);
// mode_init, walking the layers that are on when the drawing's layer
// search is on.
void mode_init1(ModeRecord& m);
void mode_lyr(ModeRecord& m, int32_t scope);
void mode_1lyr(ModeRecord& m, lgl_addr layerAddr);
void mode_ss(ModeRecord& m, int32_t n);
void mode_startat(ModeRecord& m, lgl_addr addr);
void mode_ents(ModeRecord& m, const EntRecord& e);
void mode_sym(ModeRecord& m, const SymRec& sym);
void mode_1ent(ModeRecord& m, const EntRecord& e);
// Walks the entity's group from its first entity. False (message 2468 on
// the error line) when the entity's layer may not be changed; the mode
// then starts at the entity itself.
bool mode_group(ModeRecord& m, const EntRecord& e);
void mode_enttype(ModeRecord& m, int32_t kind);
void mode_allkinds(ModeRecord& m);
void mode_closedkinds(ModeRecord& m);
// Restricts a walk of kind 0..4 to locked or unlocked layers. Any other
// walk kind is left as it is (adding again would turn a restricted walk
// into another kind of walk).
void mode_lyrlocked(ModeRecord& m, bool locked);
void mode_box_pt(ModeRecord& m, const point& corner1, const point& corner2);
void mode_box(ModeRecord& m, double x1, double y1, double x2, double y2);
// Fence test over the caller's polygon, which is normalised in place and
// must outlive the walk.
void mode_fence(ModeRecord& m, point* points, int32_t count);
void mode_boxoption(ModeRecord& m);
void mode_atr(ModeRecord& m, std::string_view name);
void mode_ignore(ModeRecord& m);
void mode_stp(ModeRecord& m);
void mode_initfilter(ModeRecord& m, bool useLayerSearch, EntFilter* filter);
// The lowest user selection set the drawing's selection word names; false
// (the mode as it was) when it names none.
bool mode_autoss(ModeRecord& m);
void mode_objlist(ModeRecord& m);

// ---- walking ---------------------------------------------------------------------------

// The first entity of the mode, nil when none; also the result.
lgl_addr ent_first(lgl_addr& addr, ModeRecord& m);
// The entity after ent (the record last returned), nil at the end.
void ent_next(lgl_addr& addr, const EntRecord& ent, ModeRecord& m);

// Whether a layer of the active drawing belongs to a walk kind's layer
// scope; when not and msg is above 0, message msg goes to the error line.
bool lyr_testscope(lgl_addr layerAddr, int32_t scope, int32_t msg);

}  // namespace krvn
