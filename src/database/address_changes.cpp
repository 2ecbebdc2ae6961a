#include "database/address_changes.h"

#include <algorithm>

#include "database/entity_store.h"
#include "database/polyline_voids.h"
#include "database/undo_record_base.h"

namespace krvn {

namespace {
}  // namespace

// ---- one object's history ----

TAddressChange::TAddressChange(TAddressChanges* changes, lgl_addr oldAddr, lgl_addr newAddress, bool redo,
                               uint32_t a, uint32_t b)
    : madeByRedo(redo), owner(changes), newAddr(newAddress), deadAddr(NilAddr()), startIndex(std::min(a, b)) {
  lives.push_back({oldAddr, std::max(a, b)});
}

TAddressChange::~TAddressChange() { SetShortened(false); }

void TAddressChange::SetShortened(bool on) {
  if (on == shortened) return;
  shortened = on;
  if (owner) owner->shortenedCount += on ? 1 : -1;
}

bool TAddressChange::Merge(const TAddressChange& c) {
  if (!shortened) return false;
  const bool match = c.madeByRedo ? startIndex == c.startIndex : LastEnd() == c.LastEnd();
  if (!match) return false;
  if (c.madeByRedo && LastEnd() < c.LastEnd()) lives.push_back({deadAddr, c.LastEnd()});
  newAddr = c.newAddr;
  return true;
}

void TAddressChange::TrimAfter(uint32_t i) {
  if (lives.empty() || i >= LastEnd()) return;
  while (!lives.empty()) {
    if (i >= LifeStart(lives.size() - 1) && i != 0) {
      lives.back().endIndex = i;
      SetShortened(true);
      return;
    }
    lives.pop_back();
  }
}

void TAddressChange::ShowIn(std::vector<std::string>& lines, int n) const {
  for (size_t k = 0; k < lives.size(); ++k) {
    const std::string prefix = k == 0 ? (shortened ? "SHORTENED* : " : "") : "-------------";
    lines.push_back(std::to_string(n) + ": " + prefix + "Changed address from " + AddrText(lives[k].oldAddr) +
                    " to " + AddrText(newAddr) + ", lifespan: " + std::to_string(LifeStart(k)) + " to " +
                    std::to_string(lives[k].endIndex));
  }
}

// ---- the log ----

void TAddressChanges::Add(lgl_addr oldAddr, lgl_addr newAddr, bool redo, uint32_t a, uint32_t b) {
  auto c = std::make_unique<TAddressChange>(this, oldAddr, newAddr, redo, a, b);
  for (auto& e : changes) {
    if (e->Merge(*c)) return;
  }
  if (eq_lgl_addr(oldAddr, newAddr)) return;
  if (redo) c->SetShortened(true);
  changes.push_back(std::move(c));
}

lgl_addr TAddressChanges::Resolve(lgl_addr addr, uint32_t i) const {
  if (isnil(addr)) return addr;
  for (const auto& c : changes) {
    if (!c->Covers(i)) continue;
    for (size_t k = 0; k < c->lives.size(); ++k) {
      if (eq_lgl_addr(c->lives[k].oldAddr, addr) && c->LifeStart(k) <= i && i <= c->lives[k].endIndex)
        return c->newAddr;
    }
  }
  return addr;
}

void TAddressChanges::EndLife(lgl_addr addr, uint32_t i, bool recording, bool b) {
  for (size_t k = changes.size(); k-- > 0;) {
    TAddressChange& c = *changes[k];
    if (!eq_lgl_addr(c.newAddr, addr) || (!recording && !c.Covers(i))) continue;
    if (!c.shortened) {
      // The object is gone: its old addresses need no mapping any more.
      changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
    if (!b) {
      c.startIndex = i;
    } else if (recording) {
      if (c.LastEnd() < i) c.lives.push_back({c.newAddr, i});
    } else if (i < c.LastEnd()) {
      c.TrimAfter(i);
    }
    c.deadAddr = c.newAddr;
    c.newAddr = NilAddr();
    return;
  }
}

void TAddressChanges::NoteDeleted(lgl_addr addr, uint32_t i) {
  if (shortenedCount == 0) return;
  EndLife(addr, i, true, true);
}

void TAddressChanges::NoteRemoved(lgl_addr addr, uint32_t i, bool redo) { EndLife(addr, i, false, redo); }

void TAddressChanges::TrimAfter(uint32_t i) {
  for (size_t k = changes.size(); k-- > 0;) {
    changes[k]->TrimAfter(i);
    if (changes[k]->lives.empty()) changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

void TAddressChanges::Clear() { changes.clear(); }

std::vector<std::string> TAddressChanges::ShowIn() const {
  std::vector<std::string> lines;
  int n = 1;
  for (const auto& c : changes) c->ShowIn(lines, n++);
  return lines;
}

// ---- first and last vertex of polylines ----

void TFirstLastChanges::Note(lgl_addr entAddr, bool firstChanged, bool lastChanged, lgl_addr newFirst,
                             lgl_addr newLast, bool isVoid) {
  if (!firstChanged && !lastChanged) return;
  entries.clear();
  entries.push_back({entAddr, firstChanged, lastChanged, newFirst, newLast, isVoid});
}

void TFirstLastChanges::Patch(lgl_addr oldAddr, lgl_addr newAddr) {
  for (size_t k = entries.size(); k-- > 0;) {
    TFirstLastChange& entry = entries[k];
    if (!entry.firstChanged && !entry.lastChanged) continue;
    EntRecord e{};
    if (entry.isVoid ? !plvoid_get(e, entry.entAddr) : !ent_get(e, entry.entAddr, true)) continue;
    lgl_addr first{}, last{};
    if (e.kind == 25) {
      first = lgl_addr{e.pline.vfirst};
      last = lgl_addr{e.pline.vlast};
    } else if (e.kind == 26) {
      first = lgl_addr{e.rev.vfirst};
      last = lgl_addr{e.rev.vlast};
    } else {
      continue;
    }
    const bool firstHit = eq_lgl_addr(first, oldAddr);
    const bool lastHit = eq_lgl_addr(last, oldAddr);
    if (!firstHit && !lastHit) continue;
    if (firstHit) first = newAddr;
    if (lastHit) last = newAddr;
    if (e.kind == 25) {
      e.pline.vfirst = first;
      e.pline.vlast = last;
    } else {
      e.rev.vfirst = first;
      e.rev.vlast = last;
    }
    if (entry.isVoid)
      plvoid_update(e);
    else
      ent_update(e);
    if (firstHit) entry.firstChanged = false;
    if (lastHit) entry.lastChanged = false;
    if (!entry.firstChanged && !entry.lastChanged) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(k));
    return;
  }
}

void TFirstLastChanges::Forget(lgl_addr addr) {
  std::erase_if(entries, [&](const TFirstLastChange& c) { return eq_lgl_addr(c.entAddr, addr); });
}

}  // namespace krvn
