#include "database/layer_chain_check.h"

#include <memory>
#include <queue>
#include <utility>

#include "core/lgl_addr.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_layout.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layers.h"

namespace krvn {

namespace {

// One layer's chain as far as it was walked.
struct LayerChainState {
  LyrRecord layer;
  ChainWalkGuard guard;
  lgl_addr at{-1, 0};
  lgl_addr previous{-1, 0};
  int32_t readable = 0;
  bool whole = true;
};

// The entity at c.at, as the stored layout holds its links (first block:
// next at 8, previous at 16, kind at 32; second block: the layer at 8):
// false when the chain is not whole there; next is the entity after it.
bool StepLayerChain(TKVAddrSpace* space, LayerChainState& c, lgl_addr& next) {
  const lgl_addr a = c.at;
  if (!c.guard.Visit(a) || !addrSpcValid(space, a)) return false;
  ChainReader r(space, a);
  if (!r.Step()) return false;
  next = Get<lgl_addr>(r.b(), 8);
  const lgl_addr prev = Get<lgl_addr>(r.b(), 16);
  const uint8_t kind = r.b()[32];
  if (kind < 1 || kind > kEntKindMax || !HasStoredLayout(kind) || !eq_lgl_addr(prev, c.previous) || !r.Step() ||
      !eq_lgl_addr(Get<lgl_addr>(r.b(), 8), c.layer.addr))
    return false;
  ++c.readable;
  c.previous = a;
  return true;
}

bool LayerChainEndsWhole(const LayerChainState& c) {
  return eq_lgl_addr(c.previous, c.layer.entlast) && c.readable == c.layer.entcount;
}

}  // namespace

std::vector<LayerChainFault> LayerChainFaults(TKVAddrSpace* space) {
  std::vector<LayerChainFault> out;
  if (!space) return out;
  const bool quiet = DbErrQuiet;
  DbErrQuiet = true;
  std::vector<std::unique_ptr<LayerChainState>> chains;
  ChainWalkGuard layerGuard;
  lgl_addr previousLayer = NilAddr();
  bool layersWhole = true;
  LyrRecord l;
  for (lgl_addr a = space->firstLayer; !isnil(a); a = l.next) {
    bool read = false;
    try {
      read = layerGuard.Visit(a) && addrSpcValid(space, a) && ReadLayerRecord(space, a, l);
    } catch (const EKorvaneInvalidOperation&) {
      read = false;
    }
    if (!read) {
      layersWhole = false;
      break;
    }
    auto c = std::make_unique<LayerChainState>();
    c->layer = l;
    const lgl_addr first = l.entfirst;  // copied: the record is packed
    c->at = first;
    c->previous = NilAddr();
    chains.push_back(std::move(c));
    previousLayer = a;
  }

  // The chains waiting, lowest next entity first.
  using Waiting = std::pair<uint64_t, size_t>;
  std::priority_queue<Waiting, std::vector<Waiting>, std::greater<Waiting>> waiting;
  for (size_t i = 0; i < chains.size(); ++i) {
    LayerChainState& c = *chains[i];
    if (isnil(c.at))
      c.whole = LayerChainEndsWhole(c);
    else
      waiting.emplace(lgl_addr_key(c.at), i);
  }
  while (!waiting.empty()) {
    const size_t i = waiting.top().second;
    waiting.pop();
    LayerChainState& c = *chains[i];
    lgl_addr next = NilAddr();
    bool stepped = false;
    try {
      stepped = StepLayerChain(space, c, next);
    } catch (const EKorvaneInvalidOperation&) {
      stepped = false;
    }
    if (!stepped) {
      c.whole = false;
      continue;
    }
    c.at = next;
    if (isnil(next))
      c.whole = LayerChainEndsWhole(c);
    else
      waiting.emplace(lgl_addr_key(next), i);
  }

  for (const auto& c : chains)
    if (!c->whole) out.push_back({TrimBlanks(LyrFullName(c->layer)), c->readable, c->layer.entcount});
  if (!layersWhole || !eq_lgl_addr(previousLayer, space->lastLayer)) out.push_back({std::string(), 0, 0});
  DbErrQuiet = quiet;
  return out;
}

std::vector<bool> WalkEntityChainsInFileOrder(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                                              const std::function<bool(size_t, EntRecord&)>& visit) {
  std::vector<bool> whole(firsts.size(), false);
  if (!space) return whole;
  std::vector<lgl_addr> at(firsts);
  std::vector<std::unique_ptr<ChainWalkGuard>> guards;
  guards.reserve(firsts.size());
  using Waiting = std::pair<uint64_t, size_t>;
  std::priority_queue<Waiting, std::vector<Waiting>, std::greater<Waiting>> waiting;
  for (size_t i = 0; i < at.size(); ++i) {
    guards.push_back(std::make_unique<ChainWalkGuard>());
    if (isnil(at[i]))
      whole[i] = true;
    else
      waiting.emplace(lgl_addr_key(at[i]), i);
  }
  EntRecord e;
  while (!waiting.empty()) {
    const size_t i = waiting.top().second;
    waiting.pop();
    if (!guards[i]->Visit(at[i]) || !ent_getin(e, space, at[i], false) || !visit(i, e)) continue;
    at[i] = e.next;
    if (isnil(at[i]))
      whole[i] = true;
    else
      waiting.emplace(lgl_addr_key(at[i]), i);
  }
  return whole;
}

}  // namespace krvn
