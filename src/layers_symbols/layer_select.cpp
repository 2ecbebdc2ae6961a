#include "layers_symbols/layer_select.h"

#include <algorithm>
#include <cstdio>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/layer_names.h"

namespace krvn {

namespace {

std::string g_mask = kAllWildMask;

void ResetLayerSelect() { g_mask = kAllWildMask; }
KRVN_GLOBAL_RESET(&ResetLayerSelect);

std::string Padded(std::string_view s) {
  std::string out(s.substr(0, kLayerNameWidth));
  out.resize(kLayerNameWidth, ' ');
  return out;
}

bool BadChar(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<uint8_t>(c) < 32 || c == '*' || c == '?'; });
}

}  // namespace

void ForEachLayer(const std::function<bool(const LyrRecord&)>& fn) {
  lgl_addr at = lyr_first();
  LyrRecord r;
  // A damaged chain that loops would never end: no drawing holds more
  // layers than the limit.
  for (int32_t guard = 0; !isnil(at) && guard <= LayerLimit; ++guard) {
    if (!lyr_get(at, r)) return;
    if (!fn(r)) return;
    at = r.next;
  }
}

int32_t LayerNameCheckAddr(std::string_view name, lgl_addr& addr) {
  addr = NilAddr();
  const std::string trimmed = TrimBlanks(name);
  if (trimmed.empty()) return kLayerNameEmpty;
  if (BadChar(trimmed)) return kLayerNameBadChar;
  int32_t result = kLayerNameFree;
  ForEachLayer([&](const LyrRecord& r) {
    // The record holds the name's first characters: a name that differs
    // there differs whole, and its continuation need not be read.
    const std::string head = LyrName(r);
    const size_t used = head.find_last_not_of(' ');
    if (!head.empty() && head[0] != ' ' && used != std::string::npos) {
      const size_t k = std::min(used + 1, trimmed.size());
      if (!SameTextIgnoringCase(std::string_view(head).substr(0, k), std::string_view(trimmed).substr(0, k)))
        return true;
    }
    if (!SameTextIgnoringCase(GetFullLayerName(r), trimmed)) return true;
    addr = r.addr;
    result = kLayerNameInUse;
    return false;
  });
  return result;
}

int32_t LayerNameCheck(std::string_view name) {
  lgl_addr addr;
  return LayerNameCheckAddr(name, addr);
}

bool LayerNameExists(std::string_view name) { return LayerNameCheck(name) == kLayerNameInUse; }

void LayerShortName(std::string_view text, std::string& out) { out = Padded(text); }

std::string LayerDefaultName(int32_t count) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(count));
  return msg_get(kMsgNewLayerName) + digits;
}

bool lyr_filter(lgl_addr addr, int32_t kind, int32_t message) {
  const bool current = eq_lgl_addr(addr, SavevarCurrentLayer());
  LyrRecord r;
  const bool read = lyr_get(addr, r);
  const bool on = read && r.on != 0;
  const bool locked = read && r.lock == 1;
  bool pass = true;
  switch (kind) {
    case 0: pass = current; break;
    case 1: pass = on || current; break;
    case 10: pass = current && locked; break;
    case 11: pass = on && locked; break;
    case 12: pass = locked; break;
    case 20: pass = current && !locked; break;
    case 21: pass = on && !locked; break;
    case 22: pass = !locked; break;
    default: break;
  }
  if (!pass && message > 0) wrterri(message, true);
  return pass;
}

std::string LyrFullNameAt(const LyrRecord& r) {
  LyrRecord fresh;
  const lgl_addr at = r.addr;
  if (!lyr_get(at, fresh)) return "";
  return GetFullLayerName(fresh);
}

// ---- the layer mask ---------------------------------------------------------------------

std::string LyrMaskText() { return g_mask; }
void SetLyrMaskText(std::string_view mask) { g_mask = Padded(mask); }
bool LyrMaskActive() { return SavevarLayerMaskActive() != 0; }
void SetLyrMaskActive(bool on) { SetSavevarLayerMaskActive(on ? 1 : 0); }
std::string LyrMaskInForce() { return LyrMaskActive() ? g_mask : std::string(kAllWildMask); }

void LyrMaskNormalise() {
  if (g_mask.find('?') == std::string::npos) g_mask = kAllWildMask;
  if (SavevarLayerMaskActive() > 1) SetSavevarLayerMaskActive(1);
}

bool LyrMaskSet(std::string_view text) {
  std::string m = Padded(text);
  bool wild = false;
  for (size_t i = 0; i < m.size(); ++i) {
    if (m[i] == '*') {
      std::fill(m.begin() + static_cast<std::ptrdiff_t>(i), m.end(), '?');
      wild = true;
      break;
    }
    if (m[i] == '?')
      wild = true;
    else
      m[i] = AnsiUpper(m[i]);
  }
  if (!wild) return false;
  g_mask = m;
  SetLyrMaskActive(m != kAllWildMask);
  return true;
}

void LyrMaskShow() {
  if (LyrMaskActive()) {
    std::string text;
    strcati(text, kShortMax, kMsgMaskShown);
    wrterr(text + g_mask, true);
  } else {
    wrterri(kMsgNoMask, true);
  }
}

bool LyrMaskMatch(std::string_view shortName, std::string_view mask) {
  const std::string name = Padded(shortName);
  const std::string m = Padded(mask);
  for (size_t i = 0; i < m.size(); ++i)
    if (m[i] != '?' && AnsiUpper(m[i]) != AnsiUpper(name[i])) return false;
  return true;
}

std::string LyrMaskGroupKey(std::string_view shortName, std::string_view mask) {
  const std::string name = Padded(shortName);
  std::string key = Padded(mask);
  for (size_t i = 0; i < key.size(); ++i)
    if (key[i] != '?') key[i] = name[i];
  return key;
}

bool LyrMaskNext(lgl_addr& cell, LyrRecord& r, std::string_view mask) {
  for (int32_t guard = 0; !isnil(cell) && guard <= LayerLimit; ++guard) {
    if (!lyr_get(cell, r)) {
      cell = NilAddr();
      return false;
    }
    cell = r.next;
    if (LyrMaskMatch(LyrName(r), mask)) return true;
  }
  return false;
}

bool LyrMaskGroupStep(std::string& mask, bool forward) {
  const std::string current = Padded(mask);
  bool found = false;
  std::string best;
  ForEachLayer([&](const LyrRecord& r) {
    const std::string key = LyrMaskGroupKey(LyrName(r), current);
    const bool beyond = forward ? key > current : key < current;
    if (beyond && (!found || (forward ? key < best : key > best))) {
      best = key;
      found = true;
    }
    return true;
  });
  if (found) mask = best;
  return found;
}

}  // namespace krvn
