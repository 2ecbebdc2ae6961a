#include "database/layer_names.h"

#include <algorithm>
#include <utility>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

std::string TrimSpaces(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

bool IsStringAtr(const AtrRecord& a) { return a.atrtype == kAtrString || a.atrtype == kAtrLongString; }

// The continuation text of an attribute; an attribute of another type (a
// damaged drawing) holds no text.
std::string ContinuationText(const AtrRecord& a) {
  if (!IsStringAtr(a)) return std::string();
  std::string s = AtrString(a);
  if (s.size() > static_cast<size_t>(kLayerNameContinuationWidth + 1)) s.resize(kLayerNameContinuationWidth + 1);
  return s;
}

bool FindContinuation(const LyrRecord& r, AtrRecord& a) {
  return atr_findin(AddrSpaceFromId(r.space), r.atrfirst, kLyrAtrNameContinuation, a);
}

// A self-reference's layer value is cut to 81 characters, and to the 80 a
// type-2 value holds.
size_t XRefLayerWidth(const AtrRecord& a) { return a.atrtype == kAtrLongString ? 81 : kAtrStringWidth; }

// The first 8 characters, blank-padded to exactly 8.
std::string ShortName(std::string_view name) {
  std::string s(name.substr(0, std::min<size_t>(name.size(), kLayerNameWidth)));
  s.resize(kLayerNameWidth, ' ');
  return s;
}

// Self-references keep per-layer state in "XREF-LAYER" attributes under the
// layer's full name; the first one naming the old name takes the new one.
void RenameInSelfXRefs(const std::string& oldName, const std::string& newName) {
  Files().ForEachSelfXRef([&](TKVAddrSpace* space, lgl_addr atrFirst) {
    ChainWalkGuard guard;
    AtrRecord a;
    for (lgl_addr x = atrFirst; !isnil(x) && guard.Visit(x); x = a.next) {
      if (!ReadAttribRecord(a, space, x)) return;
      if (!SameTextIgnoringCase(AtrName(a), kXRefLayerAtrName) || !IsStringAtr(a)) continue;
      if (!SameTextIgnoringCase(AtrString(a), oldName)) continue;
      SetAtrString(a, std::string_view(newName).substr(0, std::min(newName.size(), XRefLayerWidth(a))));
      atr_update(a);
      return;
    }
  });
}

// Whether the active drawing holds a layer of the name after layer r was
// given it. Mostly r itself took the name whole, which answers without
// walking every layer: a command making thousands of layers names each one.
bool NameInUse(const LyrRecord& r, const std::string& name) {
  LyrRecord stored;
  if (ReadLayerRecord(AddrSpaceFromId(r.space), r.addr, stored) &&
      SameTextIgnoringCase(GetFullLayerName(stored), name))
    return true;
  lgl_addr found;
  return lyr_find(name, found);
}

}  // namespace

int32_t MaxLayerNameLength() { return kMaxLayerNameLength; }

std::string GetFullLayerName(const LyrRecord& r) {
  std::string name = LyrName(r);
  AtrRecord a;
  if (FindContinuation(r, a)) name += ContinuationText(a);
  return TrimSpaces(name);
}

std::string GetLayerNameAt(lgl_addr addr, bool withContinuation) {
  LyrRecord r;
  if (!lyr_get(addr, r)) return std::string();
  return withContinuation ? GetFullLayerName(r) : TrimSpaces(LyrName(r));
}

bool SetFullLayerName(LyrRecord& r, bool allowLong, std::string_view name, bool refresh) {
  const std::string newName = TrimSpaces(name);
  bool complete = true;
  if (!newName.empty()) {
    TKVAddrSpace* space = AddrSpaceFromId(r.space);
    const bool goesLong = allowLong && newName.size() > static_cast<size_t>(kLayerNameWidth);

    AtrRecord cont;
    bool haveCont = FindContinuation(r, cont);
    // The full name as GetFullLayerName reads it, from the one look-up.
    const std::string oldName = TrimSpaces(LyrName(r) + (haveCont ? ContinuationText(cont) : std::string()));
    if (haveCont && !goesLong) {
      // Every continuation goes: a second one (attributes merged from
      // another layer) would otherwise become the name's tail.
      ChainWalkGuard guard;
      while (haveCont && guard.Visit(cont.addr)) {
        atr_unlinklyr(cont, r);
        haveCont = FindContinuation(r, cont);
      }
      lyr_put(r);
      haveCont = false;
    } else if (!haveCont && goesLong) {
      atr_init(cont, kAtrString);
      SetAtrName(cont, kLyrAtrNameContinuation);
      haveCont = atr_link2lyrin(cont, r, space);
      lyr_put(r);
    }

    lyr_fetchin(r, space, r.addr);
    SetLyrName(r, ShortName(newName));
    lyr_put(r);

    // What the layer now holds is known from the records just stored when
    // the name went long into its one continuation: making thousands of
    // layers then reads none of them back to learn it.
    bool heldNameKnown = false;
    if (goesLong) {
      if (haveCont) {
        const std::string rest = newName.substr(kLayerNameWidth, kLayerNameContinuationWidth);
        if (cont.atrtype != kAtrString || AtrString(cont) != rest) {
          cont.atrtype = kAtrString;
          SetAtrString(cont, rest);
          complete = atr_update(cont);
        }
        heldNameKnown = complete;
      } else {
        complete = false;
      }
    }

    if (r.space == ActiveAddrSpaceId() && oldName != newName) {
      bool inUse = false;
      if (heldNameKnown) {
        const std::string held = TrimSpaces(LyrName(r) + ContinuationText(cont));
        inUse = held == newName || SameTextIgnoringCase(held, newName);
      }
      if (inUse || NameInUse(r, newName)) RenameInSelfXRefs(oldName, newName);
    }
  }
  if (refresh) LayerSymbolWindows().ReloadKeptOpenLayerManager();
  return complete;
}

bool SetFullLayerNameAt(lgl_addr addr, bool allowLong, std::string_view name, bool refresh) {
  LyrRecord r;
  if (!lyr_get(addr, r)) return false;
  return SetFullLayerName(r, allowLong, name, refresh);
}

// ---- TLyrDataObject ----------------------------------------------------------------------

TLyrDataObject::TLyrDataObject(lgl_addr address, bool allowLong, int32_t position) : Address(address) {
  ZBase = LoadedZBase = SavevarZBase();
  ZHeight = LoadedZHeight = SavevarZHeight();
  LineSpacing = LoadedLineSpacing = StateRec.props.spacing;
  LineType = LoadedLineType = StateRec.props.ltype;

  LyrRecord r;
  if (!isnil(address) && lyr_get(address, r)) {
    IsOn = r.on != 0;
    Color = r.color;
    EntityCount = r.entcount;
    Material = r.material;
    Locked = !lyr_writable(address, ActiveAddrSpace());
    Name = GetLayerNameAt(address, allowLong);
    TKVAddrSpace* space = AddrSpaceFromId(r.space);
    AtrRecord a;
    // Each Loaded twin takes the stored value too: applying writes what
    // differs from the drawing, so an edit back to the drawing's current
    // value must still count as a change of the layer.
    if (atr_findin(space, r.atrfirst, kLyrAtrZ, a)) {
      const point z = a.value.pntVal;
      ZBase = LoadedZBase = z.x;
      ZHeight = LoadedZHeight = z.y;
    }
    if (atr_findin(space, r.atrfirst, kLyrAtrSpacing, a)) LineSpacing = LoadedLineSpacing = a.value.realVal;
    if (atr_findin(space, r.atrfirst, kLyrAtrLineType, a)) LineType = LoadedLineType = a.value.intVal;
    Show2D = atr_findin(space, r.atrfirst, kLyrAtrShow2DOnly, a);
    Show3D = atr_findin(space, r.atrfirst, kLyrAtrShow3DOnly, a);
    if (!Show2D && !Show3D) Show2D = Show3D = true;
    MinScale = atr_findin(space, r.atrfirst, kLyrAtrMinScale, a) ? a.value.intVal : 0;
    MaxScale = atr_findin(space, r.atrfirst, kLyrAtrMaxScale, a) ? a.value.intVal : 0;
  } else {
    IsOn = true;
    Color = 1;
    EntityCount = 0;
    Locked = false;
    Material = 0;
    // The Loaded twin keeps the current line type: a new layer gets "no line
    // type" written whenever the current one is not 0.
    LineType = 0;
    Show2D = Show3D = true;
    MinScale = MaxScale = 0;
    std::string number = std::to_string(position + 1);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    Name = msg_get(kMsgNewLayerName) + number;
    lgl_addr found;
    // The suffixes accumulate: a second clash appends "(2)" behind "(1)".
    for (int32_t n = 1; lyr_find(Name, found) && n <= LayerLimit; ++n) Name += "(" + std::to_string(n) + ")";
  }
  LoadedShow2D = Show2D;
  LoadedShow3D = Show3D;
  LoadedMinScale = MinScale;
  LoadedMaxScale = MaxScale;
  DisplayName = Name;
  EraseMark = false;
  DeleteMark = false;
  Position = position;
}

TLyrDataObject::~TLyrDataObject() { setnil(Address); }

bool TLyrDataObject::WriteBack(bool keptOpen) {
  LyrRecord r;
  if (isnil(Address) || !lyr_get(Address, r)) return false;
  r.on = IsOn ? 1 : 0;
  r.color = Color;
  r.material = Material;
  r.lock = Locked ? 1 : -1;
  lyr_put(r);

  if (ZBase != LoadedZBase || ZHeight != LoadedZHeight) {
    lyr_putz(r, false, ZBase, ZHeight);
    LoadedZBase = ZBase;
    LoadedZHeight = ZHeight;
  }
  if (LineSpacing != LoadedLineSpacing) {
    lyr_putspacing(r, LineSpacing);
    LoadedLineSpacing = LineSpacing;
  }
  if (LineType != LoadedLineType) {
    lyr_putltype(r, LineType, false);
    LoadedLineType = LineType;
  }
  if (Show2D != LoadedShow2D || Show3D != LoadedShow3D) {
    lyr_setshow2d3d(r, Show2D, Show3D);
    LoadedShow2D = Show2D;
    LoadedShow3D = Show3D;
  }
  if (MinScale != LoadedMinScale || MaxScale != LoadedMaxScale) {
    lyr_setminmaxscale(r, MinScale, MaxScale);
    LoadedMinScale = MinScale;
    LoadedMaxScale = MaxScale;
  }

  lyr_fetch(Address, r);
  if (Name != DisplayName) {
    SetFullLayerNameAt(Address, true, DisplayName, false);
    if (keptOpen) Name = DisplayName;
  }
  return true;
}

std::vector<std::string> XrefShownLayerNames(const EntRecord& inst) {
  std::vector<std::string> out;
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  if (!space) return out;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr x = inst.atrfirst; !isnil(x) && guard.Visit(x) && ReadAttribRecord(a, space, x); x = a.next)
    if (SameTextIgnoringCase(AtrName(a), kXRefLayerAtrName)) out.push_back(AnsiUpperCase(TrimBlanks(AtrString(a))));
  return out;
}

}  // namespace krvn
