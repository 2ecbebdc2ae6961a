#include "macro/machine/record_transfers.h"

#include <array>
#include <cstring>
#include <deque>

#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "database/views.h"
#include "database/symbol_table.h"
#include "macro/machine/host_bridge.h"

namespace krvn {

namespace {

template <typename T>
T LegacyValueAt(const uint8_t* bytes, int offset) {
  T v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

lgl_addr LegacyOwnAddr(const uint8_t* bytes, int offset) {
  return EvmUnpackAddr(LegacyValueAt<int32_t>(bytes, offset));
}

// The machine's point lists. Their memory never moves or goes while the
// program runs, because the fence handles that name them cannot be
// withdrawn: a list given back is cleared and waits for the next macro.
using PointList = std::array<point, kLegacyModePoints>;
struct PointListPool {
  std::deque<PointList> lists;
  std::deque<bool> used;
};
PointListPool& Pool() {
  static PointListPool pool;
  return pool;
}

// The list the mode already holds when it is one of the machine's, else a
// free one.
point* TakePointList(FencePointsId current) {
  PointListPool& pool = Pool();
  const point* held = FencePointsFromId(current);
  for (size_t i = 0; i < pool.lists.size(); ++i)
    if (pool.used[i] && held == pool.lists[i].data()) return pool.lists[i].data();
  for (size_t i = 0; i < pool.lists.size(); ++i)
    if (!pool.used[i]) {
      pool.used[i] = true;
      return pool.lists[i].data();
    }
  pool.lists.emplace_back();
  pool.used.push_back(true);
  return pool.lists.back().data();
}

}  // namespace

bool evm_rdent(EntRecord& e, int32_t address) {
  uint8_t legacy[kLegacyEntSize];
  if (!evm_read(legacy, address, kLegacyEntSize)) return false;
  if (!ent_get(e, LegacyOwnAddr(legacy, kLegacyEntOwnAddr), false))
    EntInitDefault(e, LegacyValueAt<int16_t>(legacy, kLegacyEntKind) & 0xFF, 0);
  return LegacyEntRead(legacy, e);
}

void evm_wrent(const EntRecord& e, int32_t address) {
  uint8_t legacy[kLegacyEntSize];
  LegacyEntWrite(e, legacy);
  evm_write(legacy, address, kLegacyEntSize);
}

bool evm_rdvoid(EntRecord& e, int32_t address) {
  uint8_t legacy[kLegacyEntSize];
  if (!evm_read(legacy, address, kLegacyEntSize)) return false;
  if (!void_read(e, LegacyOwnAddr(legacy, kLegacyEntOwnAddr), ActiveAddrSpace()))
    EntInitDefault(e, LegacyValueAt<int16_t>(legacy, kLegacyEntKind) & 0xFF, 0);
  return LegacyEntRead(legacy, e);
}

bool evm_rdatr(AtrRecord& a, int32_t address) {
  uint8_t legacy[kLegacyAtrSize];
  if (!evm_read(legacy, address, kLegacyAtrSize)) return false;
  if (!atr_get(a, LegacyOwnAddr(legacy, kLegacyAtrOwnAddr))) atr_init(a, LegacyValueAt<int16_t>(legacy, kLegacyAtrType));
  return LegacyAtrRead(legacy, a);
}

void evm_wratr(const AtrRecord& a, int32_t address) {
  uint8_t legacy[kLegacyAtrSize];
  LegacyAtrWrite(a, legacy);
  evm_write(legacy, address, kLegacyAtrSize);
}

void evm_rdsym(SymRec& s, int32_t address) {
  uint8_t legacy[kLegacySymSize];
  if (!evm_read(legacy, address, kLegacySymSize)) return;
  if (!sym_get(s, LegacyOwnAddr(legacy, kLegacySymOwnAddr))) sym_init(s);
  LegacySymRead(legacy, s);
}

void evm_wrsym(const SymRec& s, int32_t address) {
  uint8_t legacy[kLegacySymSize];
  LegacySymWrite(s, legacy);
  evm_write(legacy, address, kLegacySymSize);
}

void evm_rdview(ViewRecord& v, int32_t address, bool fetch) {
  uint8_t legacy[kLegacyViewSize];
  if (!evm_read(legacy, address, kLegacyViewSize)) return;
  if (!fetch || !view_get(v, LegacyOwnAddr(legacy, kLegacyViewOwnAddr))) view_init(v);
  LegacyViewRead(legacy, v);
}

void evm_wrview(const ViewRecord& v, int32_t address) {
  uint8_t legacy[kLegacyViewSize];
  LegacyViewWrite(v, legacy);
  evm_write(legacy, address, kLegacyViewSize);
}

void evm_rdpvert(PvertRecord& v, int32_t address) {
  uint8_t legacy[kLegacyPvertSize];
  if (!evm_read(legacy, address, kLegacyPvertSize)) return;
  const lgl_addr own = LegacyOwnAddr(legacy, kLegacyPvertOwnAddr);
  if (!polyvert_get(v, own, own)) polyvert_init(v);
  LegacyPvertRead(legacy, v);
}

void evm_wrpvert(const PvertRecord& v, int32_t address) {
  uint8_t legacy[kLegacyPvertSize];
  LegacyPvertWrite(v, legacy);
  evm_write(legacy, address, kLegacyPvertSize);
}

void evm_rdmode(ModeRecord& m, int32_t address) {
  uint8_t legacy[kLegacyModeSize];
  if (!evm_read(legacy, address, kLegacyModeSize)) return;
  const FencePointsId held = m.fencepts;
  LegacyModeRead(legacy, m);
  if (!LegacyModeHasPoints(legacy)) return;
  point* list = TakePointList(held);
  evm_rdpnts36(address + kLegacyModeSize, list);
  m.fencepts = FencePointsHandle(list);
}

void evm_wrmode(const ModeRecord& m, int32_t address) {
  uint8_t legacy[kLegacyModeSize];
  LegacyModeWrite(m, legacy);
  if (!evm_write(legacy, address, kLegacyModeSize) || !LegacyModeHasPoints(legacy)) return;
  PointList points{};
  if (const point* list = FencePointsFromId(m.fencepts)) {
    // A list of another owner may hold fewer points: take only the count.
    const int n = m.fencecount < 0 ? 0 : (m.fencecount > kLegacyModePoints ? kLegacyModePoints : m.fencecount);
    std::memcpy(points.data(), list, sizeof(point) * static_cast<size_t>(n));
  }
  evm_wrpnts36(address + kLegacyModeSize, points.data());
}

void evm_rdhatch(LegacyHatchParams& h, int32_t address) {
  uint8_t legacy[kLegacyHatchSize];
  evm_read(legacy, address, kLegacyHatchSize);
  LegacyHatchRead(legacy, h);
}

int32_t EvmPointListsInUse() {
  int32_t n = 0;
  for (bool u : Pool().used) n += u ? 1 : 0;
  return n;
}

void EvmReleasePointLists() {
  PointListPool& pool = Pool();
  for (size_t i = 0; i < pool.lists.size(); ++i) {
    pool.lists[i].fill(point{0.0, 0.0, 0.0});
    pool.used[i] = false;
  }
}

}  // namespace krvn
