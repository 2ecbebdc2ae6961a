// Finding, regenerating and updating sections made earlier.
#include "processing3d/section/section_update.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "platform/dialogs.h"
#include "processing3d/section/section_bg_place.h"
#include "processing3d/section/section_numbers.h"
#include "processing3d/section/section_place.h"
#include "processing3d/section/section_run.h"
#include "processing3d/section/section_settings.h"

namespace krvn {

namespace {

constexpr int32_t kMsgUpdating = -1816;
// An attribute chain longer than this is damaged: the walk stops.
constexpr int32_t kMaxAttributes = 100000;
// The link address ahead of the settings: read first, to tell the layouts
// apart.
constexpr size_t kSecLnHead = 16;

// The state as it was before a regeneration with background: kept here,
// in memory, until the background step has run.
std::unique_ptr<SectionStateRecord> g_kept;
// The update list of the update running now.
std::vector<lgl_addr> g_updateList;
bool g_updating = false;

void ResetSectionUpdate() {
  g_kept.reset();
  g_updateList.clear();
  g_updating = false;
}
const GlobalResetRegistration kResetSectionUpdate(&ResetSectionUpdate);

template <typename T>
T Get(const uint8_t* in, size_t at) {
  T v;
  std::memcpy(&v, in + at, sizeof v);
  return v;
}

// Every attribute of the entity, in chain order, until fn returns false.
template <typename Fn>
void ForEachAttribute(const EntRecord& e, Fn fn) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return;
  lgl_addr at = e.atrfirst;
  for (int32_t n = 0; !isnil(at) && n < kMaxAttributes; ++n) {
    AtrRecord a{};
    if (!ReadAttribRecord(a, space, at)) return;
    if (!fn(a)) return;
    atr_next(at, a);
  }
}

bool HasNamed(const EntRecord& e, const std::string& name) {
  AtrRecord a{};
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space && atr_findin(space, e.atrfirst, name, a);
}

// A structure attribute of the header holding exactly `size` bytes.
bool HeaderStruct(const std::string& name, void* out, size_t size) {
  AtrRecord a{};
  if (!atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), name, a) || a.atrtype != kAtrLongString) return false;
  const std::vector<uint8_t> data = AtrStructData(a);
  if (data.size() != size) return false;
  std::memcpy(out, data.data(), size);
  return true;
}

bool EntityStamp(const EntRecord& e, double& stamp) {
  AtrRecord a{};
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !atr_findin(space, e.atrfirst, kSecEntIdAttribute, a) || a.atrtype != kAtrReal) return false;
  stamp = a.value.realVal;
  return true;
}

// Every entity of the drawing (all layers) carrying the attribute.
std::vector<EntRecord> SectionEntities(const std::string& name) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  std::vector<EntRecord> out;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); !isnil(at);) {
    if (!ent_get(e, at, false)) break;
    ent_next(at, e, m);
    if (HasNamed(e, name)) out.push_back(e);
  }
  return out;
}

void Remove(EntRecord& e) {
  const lgl_addr layer = e.layer;
  if (lyr_ison(layer)) ent_draw_dl(e, 0, true);
  ent_del(e);
}

int32_t NumberOf(const std::string& name) {
  const std::string digits = name.substr(std::min(name.size(), std::strlen(kSecLnStem)));
  int32_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 32767) break;
  }
  return n;
}

std::string FoundName(const SectionFound& f) {
  return std::string(reinterpret_cast<const char*>(f.name + 1), std::min<size_t>(f.name[0], sizeof f.name - 1));
}

}  // namespace

void DecodeSecLn(const uint8_t* in, SectionData& d) {
  d.direction = Get<double>(in, 16);
  d.sectionColour = in[24];
  d.backgroundColour = in[25];
  d.origColours = in[26];
  d.pointType = in[27];
  d.pointCircRadius = Get<double>(in, 28);
  d.unfold = in[36];
  d.offset = Get<point>(in, 37);
  d.reference = Get<point>(in, 61);
  d.limitZ = in[85];
  d.zmin = Get<double>(in, 86);
  d.zmax = Get<double>(in, 94);
  d.bulgeDivs = Get<int32_t>(in, 102);
  d.drawFoldLines = in[114];
  d.foldLineType = in[115];
  d.foldLineColour = in[116];
  d.foldLineSpacing = Get<double>(in, 117);
  d.foldLineWeight = in[125];
  d.unfoldFlip = in[126];
  d.foldLineOvershoot = Get<double>(in, 127);
  d.background = in[135];
  d.backgroundOrigColours = in[136];
  d.backgroundEntity = in[137];
  d.cutStamp = Get<double>(in, 138);
  d.sourceStamp = Get<double>(in, 146);
}

bool SectionDataRead(EntRecord& e, const std::string& name, SectionData& d) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  AtrRecord a{};
  if (!space || !atr_findin(space, e.atrfirst, name, a) || a.atrtype != kAtrLongString) return false;
  const std::vector<uint8_t> data = AtrStructData(a);
  if (data.size() < kSecLnHead) return false;
  const lgl_addr link{Get<int32_t>(data.data(), 8), Get<int32_t>(data.data(), 12)};
  if (!isnil(link)) {
    SetAtrName(a, kSecOldDataName);
    atr_update(a);
    return false;
  }
  if (data.size() < static_cast<size_t>(kSecLnSize)) return false;
  DecodeSecLn(data.data(), d);
  return true;
}

bool SectionCutLineFind(EntRecord& out, double cutStamp) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); !isnil(at);) {
    if (!ent_get(e, at, false)) break;
    ent_next(at, e, m);
    double stamp = 0;
    if (HasNamed(e, kSectionNumAttribute) && EntityStamp(e, stamp) && SectionStampsEqual(stamp, cutStamp)) {
      out = e;
      return true;
    }
  }
  return false;
}

bool SectionFind(const EntRecord& picked, SectionStateRecord& copy, std::string& name, point& placement) {
  EntRecord e = picked;
  std::vector<std::string> names;
  ForEachAttribute(e, [&](const AtrRecord& a) {
    const std::string n = AtrName(a);
    if (n.compare(0, std::strlen(kSecLnStem), kSecLnStem) == 0) names.push_back(n);
    return true;
  });
  bool found = false;
  for (const std::string& n : names) {
    SectionData d;
    EntRecord cut;
    if (!SectionDataRead(e, n, d) || !SectionCutLineFind(cut, d.cutStamp)) {
      copy.ErrorMsg = kMsgSectionNotFound;
      platform::ShowMessageDialog(msg_get(kMsgSectionNotFound), 0, 4);
      return false;
    }
    const point now = SectionReferencePoint(e);
    placement = point{now.x - d.reference.x + d.offset.x, now.y - d.reference.y + d.offset.y,
                      now.z - d.reference.z + d.offset.z};
    name = n;
    SectnParms p = copy.Settings.parms;
    p.Direction = d.direction;
    p.SectionColour = d.sectionColour;
    p.BackgroundColour = d.backgroundColour;
    p.OrigColours = d.origColours;
    p.PointType = d.pointType;
    p.PointCircRadius = d.pointCircRadius;
    p.Unfold = d.unfold;
    p.LimitZ = d.limitZ;
    p.Zmin = d.zmin;
    p.Zmax = d.zmax;
    p.SectLineBulgeDivs = static_cast<uint8_t>(std::clamp(d.bulgeDivs, 1, 255));
    p.DrawFoldLines = d.drawFoldLines;
    p.FoldLineType = d.foldLineType;
    p.FoldLineColour = d.foldLineColour;
    p.FoldLineSpacing = d.foldLineSpacing;
    p.FoldLineWeight = d.foldLineWeight;
    p.UnfoldFlip = d.unfoldFlip;
    p.FoldLineOvershoot = d.foldLineOvershoot;
    p.Background = d.background;
    p.BackgroundOrigColours = d.backgroundOrigColours;
    {
      const auto addrCopy = cut.addr;
      p.CutLineAddr = addrCopy;
    }
    copy.Settings.parms = p;
    copy.CutLine = cut;
    copy.CutLineNumbered = 1;
    {
      const auto layerCopy = picked.layer;
      copy.TargetLayer = layerCopy;
    }
    copy.UpdateNumber = NumberOf(n);
    // The views the section was made in; a pair that cannot be one
    // another's inverse is not taken.
    mat4 v2w, w2v, inv;
    if (HeaderStruct(SectionNumberedName("SnUmat", copy.UpdateNumber), &v2w, sizeof v2w) &&
        HeaderStruct(SectionNumberedName("SnVmat", copy.UpdateNumber), &w2v, sizeof w2v)) {
      double det = 0;
      bool singular = false;
      mat_invert_det(v2w, inv, det, singular);
      bool singularToo = false;
      mat_invert_det(w2v, inv, det, singularToo);
      if (!singular && !singularToo) {
        copy.ViewToWorld = v2w;
        copy.WorldToView = w2v;
      }
    }
    SecHtchPrm h;
    if (HeaderStruct(SectionNumberedName("SnHtch", copy.UpdateNumber), &h, sizeof h)) copy.Settings.hatch = h;
    found = true;
  }
  return found;
}

void SectionRegenerate(const EntRecord& picked, SectionStateRecord& s) {
  auto kept = std::make_unique<SectionStateRecord>(s);
  std::string name;
  point placement;
  if (!SectionFind(picked, s, name, placement)) {
    const int32_t error = s.ErrorMsg;
    s = *kept;
    s.ErrorMsg = error;
    return;
  }
  std::vector<EntRecord> old = SectionEntities(name);
  for (const EntRecord& e : old) {
    const lgl_addr layer = e.layer;
    if (!lyr_writable(layer, ActiveAddrSpace())) {
      platform::ShowMessageDialog(msg_get(kMsgRegenerateLocked), 0, 0);
      s = *kept;
      return;
    }
  }
  for (EntRecord& e : old) Remove(e);
  s.BackgroundOnly = 0;
  SectionRun(s, false, nullptr);
  SectionPlace(s, placement);
  const SectnParms p = s.Settings.parms;
  if (p.Background) {
    s.PickPoint = placement;
    if (SectionBgToLayer(placement, s)) {
      s.Substate = s.Substate == kSecUpdateFromLine ? kSecBackgroundUpdateFromLine : kSecBackgroundUpdate;
      g_kept = std::move(kept);
      return;
    }
  }
  s = *kept;
}

void SectionUpdateEntities(SectionStateRecord& s, const ModeRecord& selection) {
  const platform::BusyCursor busy;
  wrterr("", false);
  wrtmsgi(kMsgUpdating, true);
  const auto kept = std::make_unique<SectionStateRecord>(s);
  const SectionFound f = s.Found;
  const std::string name = FoundName(f);
  const point placement = f.placement;
  s.Settings = f.settings;
  s.TargetLayer = f.target;
  s.CutLine = f.cutLine;
  s.ViewToWorld = f.viewToWorld;
  s.WorldToView = f.worldToView;
  s.UpdateNumber = f.number;
  s.BackgroundOnly = 0;
  s.CutLineNumbered = 1;
  g_updateList.clear();

  // The selected model entities and their stamps.
  std::vector<std::pair<EntRecord, double>> chosen;
  {
    ModeRecord m = selection;
    lgl_addr at;
    EntRecord e;
    for (ent_first(at, m); !isnil(at);) {
      if (!ent_get(e, at, false)) break;
      ent_next(at, e, m);
      double stamp = 0;
      if (EntityStamp(e, stamp)) chosen.emplace_back(e, stamp);
    }
  }
  struct Match {
    EntRecord entity;
    lgl_addr model;
  };
  std::vector<Match> matches;
  for (EntRecord& e : SectionEntities(name)) {
    SectionData d;
    if (!SectionDataRead(e, name, d)) continue;
    if (d.backgroundEntity && s.Substate != kSecUpdateSelect) continue;
    for (const auto& [model, stamp] : chosen) {
      if (!SectionStampsEqual(d.sourceStamp, stamp)) continue;
      matches.push_back({e, model.addr});
      break;
    }
  }
  for (const Match& m : matches) {
    const lgl_addr layer = m.entity.layer;
    if (!lyr_writable(layer, ActiveAddrSpace())) {
      platform::ShowMessageDialog(msg_get(kMsgUpdateLocked), 0, 0);
      g_updateList.clear();
      s = *kept;
      return;
    }
  }
  for (Match& m : matches) {
    if (s.UpdateMode != 3) Remove(m.entity);
    if (std::none_of(g_updateList.begin(), g_updateList.end(), [&](lgl_addr a) { return eq_lgl_addr(a, m.model); }))
      g_updateList.push_back(m.model);
  }
  if (s.UpdateMode != 5) {
    g_updating = true;
    SectionRun(s, true, &selection);
    g_updating = false;
    SectionPlace(s, placement);
  }
  s = *kept;
  g_updateList.clear();
}

bool SectionStateRestore(SectionStateRecord& s) {
  if (!g_kept) return false;
  s = *g_kept;
  g_kept.reset();
  return true;
}

void SectionStateForget() { g_kept.reset(); }

const std::vector<lgl_addr>* SectionUpdateList() { return g_updating ? &g_updateList : nullptr; }

}  // namespace krvn
