#include "core/math_constants.h"
#include "database/views.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/blocks.h"
#include "database/undo_hooks.h"
#include "database/db_errors.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "geometry/vectors.h"

namespace krvn {

mat4 CurViewMat;
mat4 CurClipMat;
mat4 CurMat;
mat4 CurInvMat;
mat4 CurAuxMat;
TangentSettings ViewTangents;
bool ViewTangentSwitch = false;
bool ViewPlotScaleSwitch = false;
bool ViewSheetAware = false;
ViewRecord LastView;
uint8_t LastViewState = 0;
lgl_addr LastShownView;

namespace {

constexpr double kLensFuzz = 1e-12;

// Step codes of the operations, named by a database error raised meanwhile.
constexpr int32_t kStepListInit = 801;
constexpr int32_t kStepListGet = 803;
constexpr int32_t kStepListAdd = 804;
constexpr int32_t kStepListRemove = 805;
constexpr int32_t kStepListJoin = 77;
constexpr int32_t kStepListClear = 806;
constexpr int32_t kStepGotoNth = 807;
constexpr int32_t kStepViewGet = 808;
constexpr int32_t kStepViewGetBlock1 = 8081;
constexpr int32_t kStepViewGetBlock2 = 8082;
constexpr int32_t kStepViewUpdate = 809;
constexpr int32_t kStepViewAdd = 810;
constexpr int32_t kStepViewDelete = 811;
constexpr int32_t kStepViewInsert = 812;
constexpr int32_t kStepViewNewSlot = 813;
constexpr int32_t kStepViewFetch = 820;

// Stored first block.
constexpr size_t kViewsB1Next = 8;
constexpr size_t kViewsB1Prev = 16;
constexpr size_t kB1AtrFirst = 24;
constexpr size_t kB1AtrLast = 32;
constexpr size_t kB1ShortName = 40;
constexpr size_t kB1Mode = 48;
constexpr size_t kB1ClipOn = 49;
constexpr size_t kB1ScaleIndex = 50;
constexpr size_t kB1Keep = 51;
constexpr size_t kB1IsSheet = 52;
constexpr size_t kB1SheetFlag = 53;
constexpr size_t kB1DispFlag = 54;
constexpr size_t kB1ZoomExtents = 55;
constexpr size_t kB1Lens = 56;
// Stored second block.
constexpr size_t kB2WinX = 8;
constexpr size_t kB2WinY = 16;
constexpr size_t kB2ScaleFactor = 24;
constexpr size_t kB2PersValue = 32;
constexpr size_t kB2LyrFirst = 40;
constexpr size_t kB2LyrLast = 48;
constexpr size_t kB2CurLayer = 56;
// Stored list node.
constexpr size_t kNodePrev = 8;
constexpr size_t kNodeEntries = 16;

// The flag of drawing changes that a zoom to the extents marks.
constexpr int32_t kChangedZoom = 128;

// Sets the program-wide step code while an operation runs and puts back the
// one before it, so an inner step does not clear the outer one.
class StepScope {
 public:
  explicit StepScope(int32_t code) : saved_(StepCode) { StepCode = code; }
  ~StepScope() { StepCode = saved_; }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  int32_t saved_;
};

template <typename T>
T GetAtViews(const uint8_t* b, size_t offset) {
  T v;
  std::memcpy(&v, b + offset, sizeof(T));
  return v;
}

template <typename T>
void PutAt(uint8_t* b, size_t offset, T v) {
  std::memcpy(b + offset, &v, sizeof(T));
}

// A record without a space belongs to the active drawing; one whose space
// was closed belongs to none (its addresses mean nothing elsewhere).
TKVAddrSpace* SpaceOfId(AddrSpaceId id) { return id == 0 ? ActiveAddrSpace() : AddrSpaceFromId(id); }
TKVAddrSpace* SpaceOfViews(const ViewRecord& v) { return SpaceOfId(v.addrSpace); }
TKVAddrSpace* SpaceOfViews(const ListRecord& n) { return SpaceOfId(n.addrSpace); }

std::string RightTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The ten blocks of a stored view, each a used slot and none visited twice;
// false when the chain is shorter, leaves the space or loops. Block images go
// to images when asked.
bool ViewChain(TKVAddrSpace* space, lgl_addr addr, std::array<lgl_addr, kViewBlocks>& at,
               std::array<std::array<uint8_t, kBlockSize>, kViewBlocks>* images = nullptr) {
  if (!space || isnil(addr)) return false;
  ChainWalkGuard guard;
  lgl_addr a = addr;
  for (int32_t i = 0; i < kViewBlocks; ++i) {
    uint8_t b[kBlockSize];
    if (!guard.Visit(a) || !StoredBlockRead(space, a, b)) return false;
    at[static_cast<size_t>(i)] = a;
    if (images) std::memcpy((*images)[static_cast<size_t>(i)].data(), b, kBlockSize);
    a = GetAtViews<lgl_addr>(b, 0);
  }
  return true;
}

// Writes one address field of a stored view's first block.
bool PutViewField(TKVAddrSpace* space, lgl_addr addr, size_t offset, lgl_addr value) {
  uint8_t b[kBlockSize];
  if (!space || !StoredBlockRead(space, addr, b)) return false;
  PutAt(addrSpcPtr(space, addr, true), offset, value);
  return true;
}

// Frees the blocks of a view chain as far as they are valid (at most ten).
void FreeViewBlocks(TKVAddrSpace* space, lgl_addr addr) {
  if (!space) return;
  ChainWalkGuard guard;
  lgl_addr a = addr;
  for (int32_t i = 0; i < kViewBlocks; ++i) {
    uint8_t b[kBlockSize];
    if (!guard.Visit(a) || !StoredBlockRead(space, a, b)) return;
    const lgl_addr next = GetAtViews<lgl_addr>(b, 0);
    addrSpcFreeSlot(space, a);
    a = next;
  }
}

// The views of a chain from first, in order, each once.
template <typename Fn>
void WalkViews(TKVAddrSpace* space, lgl_addr first, Fn&& fn) {
  ChainWalkGuard guard;
  lgl_addr a = first;
  ViewRecord v;
  while (!isnil(a) && guard.Visit(a) && view_getin(space, v, a)) {
    if (!fn(v)) return;
    a = v.next;
  }
}

bool HasAtrViews(const ViewRecord& v, std::string_view name) {
  AtrRecord a;
  return atr_findin(SpaceOfViews(v), v.atrFirst, name, a);
}

// CRC-16 of the trimmed text (reflected polynomial 0xA001, start 0) as
// decimal text: the key under which views are linked to sheets and xrefs.
std::string Crc16Text(std::string_view text) {
  const std::string t = TrimBlanks(text);
  uint16_t crc = 0;
  for (unsigned char c : t) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return std::to_string(crc);
}

// The slot view of a mode, read; false when the slot is nil or unreadable.
bool ReadSlotOf(int32_t mode, ViewRecord& v) {
  lgl_addr a;
  view_slotaddr(view_slots(), mode, a);
  return !isnil(a) && view_get(v, a);
}

// The centre of the extents that the last elevation with fresh extents used.
point& ElevationCentre() {
  static point centre{0, 0, 0};
  return centre;
}

void ResetViews() {
  view_reset_current();
  ViewTangents = TangentSettings{};
  ViewTangentSwitch = false;
  ViewPlotScaleSwitch = false;
  ViewSheetAware = false;
  // No previous view yet: an empty one that shows the plan as it starts.
  std::memset(static_cast<void*>(&LastView), 0, sizeof(LastView));
  mat4 ident;
  setident(ident);
  LastView.viewMat = ident;
  LastView.clipMat = ident;
  LastView.curMat = ident;
  LastView.invMat = ident;
  LastView.scaleIndex = 1;
  LastView.addr = NilAddr();
  LastView.next = NilAddr();
  LastView.prev = NilAddr();
  LastView.lyrFirst = NilAddr();
  LastView.lyrLast = NilAddr();
  LastView.curLayer = NilAddr();
  LastView.atrFirst = NilAddr();
  LastView.atrLast = NilAddr();
  LastViewState = 0;
  setnil(LastShownView);
  ElevationCentre() = point{0, 0, 0};
}
KRVN_GLOBAL_RESET(&ResetViews);

// The view's layer-list anchors are packed fields: the list operations work
// on copies.
void ClearLayerList(TKVAddrSpace* space, ViewRecord& v) {
  lgl_addr f = v.lyrFirst, l = v.lyrLast;
  list_clearin(space, f, l);
  v.lyrFirst = f;
  v.lyrLast = l;
}

bool AddToLayerList(TKVAddrSpace* space, ViewRecord& v, lgl_addr layer) {
  lgl_addr f = v.lyrFirst, l = v.lyrLast;
  const bool ok = list_addin(space, f, l, true, layer);
  v.lyrFirst = f;
  v.lyrLast = l;
  return ok;
}

}  // namespace

// ---- Names ---------------------------------------------------------------------------------

std::string ViewName(const ViewRecord& v) {
  const size_t len = std::min<size_t>(v.name[0], kViewNameWidth);
  return std::string(reinterpret_cast<const char*>(v.name + 1), len);
}

void SetViewName(ViewRecord& v, std::string_view name) {
  const size_t len = std::min<size_t>(name.size(), kViewNameWidth);
  std::memset(v.name, 0, sizeof(v.name));
  v.name[0] = static_cast<uint8_t>(len);
  std::memcpy(v.name + 1, name.data(), len);
}

std::string ViewShortName(const ViewRecord& v) {
  const size_t len = std::min<size_t>(v.shortName[0], kViewShortNameWidth);
  return std::string(reinterpret_cast<const char*>(v.shortName + 1), len);
}

// ---- The current view ----------------------------------------------------------------------

void inmat_curr(mat4& m) { m = CurInvMat; }

void view_reset_current() {
  setident(CurViewMat);
  setident(CurClipMat);
  setident(CurMat);
  setident(CurInvMat);
  setident(CurAuxMat);
}

// ---- Reading and writing -------------------------------------------------------------------

void view_init(ViewRecord& v) {
  std::memset(static_cast<void*>(&v), 0, sizeof(v));
  v.addr = NilAddr();
  v.addrSpace = ActiveAddrSpaceId();
  v.next = NilAddr();
  v.prev = NilAddr();
  v.lyrFirst = NilAddr();
  v.lyrLast = NilAddr();
  v.curLayer = NilAddr();
  v.atrFirst = NilAddr();
  v.atrLast = NilAddr();
  v.mode = 0;
  mat4 ident;
  setident(ident);
  v.viewMat = ident;
  v.clipMat = ident;
  v.curMat = ident;
  v.invMat = ident;
  v.scaleIndex = 1;
  v.lens = SvLensAngle();
}

ViewRecord view_unlinked_copy(const ViewRecord& v) {
  ViewRecord copy = v;
  copy.addr = NilAddr();
  copy.next = NilAddr();
  copy.prev = NilAddr();
  copy.lyrFirst = NilAddr();
  copy.lyrLast = NilAddr();
  copy.atrFirst = NilAddr();
  copy.atrLast = NilAddr();
  return copy;
}

bool view_checklens(double& lens) {
  if (std::isnan(lens) || lens < kLensFuzz || lens > kPi - kLensFuzz) {
    lens = kPi / 3.0;
    return true;
  }
  return false;
}

bool view_getin(TKVAddrSpace* space, ViewRecord& v, lgl_addr addr) {
  StepScope step(kStepViewGet);
  std::array<lgl_addr, kViewBlocks> at;
  std::array<std::array<uint8_t, kBlockSize>, kViewBlocks> img;
  if (!ViewChain(space, addr, at, &img)) return false;

  view_init(v);
  v.addr = addr;
  v.addrSpace = AddrSpaceIdOf(space);
  {
    StepScope block(kStepViewGetBlock1);
    const uint8_t* b = img[0].data();
    v.next = GetAtViews<lgl_addr>(b, kViewsB1Next);
    v.prev = GetAtViews<lgl_addr>(b, kViewsB1Prev);
    v.atrFirst = GetAtViews<lgl_addr>(b, kB1AtrFirst);
    v.atrLast = GetAtViews<lgl_addr>(b, kB1AtrLast);
    v.shortName[0] = kViewShortNameWidth;
    std::memcpy(v.shortName + 1, b + kB1ShortName, kViewShortNameWidth);
    v.mode = b[kB1Mode];
    v.clipOn = b[kB1ClipOn] & 1;
    v.scaleIndex = b[kB1ScaleIndex];
    v.keepFlag = b[kB1Keep] & 1;
    v.isSheet = b[kB1IsSheet];
    v.sheetFlag = b[kB1SheetFlag];
    v.dispFlag = b[kB1DispFlag] & 1;
    v.zoomExtents = b[kB1ZoomExtents] & 1;
    double lens = GetAtViews<double>(b, kB1Lens);
    view_checklens(lens);
    v.lens = lens;
  }
  {
    StepScope block(kStepViewGetBlock2);
    const uint8_t* b = img[1].data();
    v.winX = GetAtViews<double>(b, kB2WinX);
    v.winY = GetAtViews<double>(b, kB2WinY);
    v.scaleFactor = GetAtViews<double>(b, kB2ScaleFactor);
    v.persValue = GetAtViews<double>(b, kB2PersValue);
    v.lyrFirst = GetAtViews<lgl_addr>(b, kB2LyrFirst);
    v.lyrLast = GetAtViews<lgl_addr>(b, kB2LyrLast);
    v.curLayer = GetAtViews<lgl_addr>(b, kB2CurLayer);
  }
  // The chain was checked: the block movers stay inside it.
  lgl_addr a = at[2];
  bool f1 = false, f2 = false;
  // Points and matrices of the packed record are read into copies first.
  point clipMin, clipMax, targetPnt, eyePnt;
  mat4 viewMat, clipMat;
  blk_getseg(space, a, clipMin, clipMax, f1, f2);
  blk_getseg(space, a, targetPnt, eyePnt, f1, f2);
  mat_getblocks(space, a, viewMat, true);
  mat_getblocks(space, a, clipMat, true);
  // A damaged view's clip box: corners out of order are put in order, and
  // corners that are no numbers clip nothing.
  const bool finiteBox = std::isfinite(clipMin.x) && std::isfinite(clipMin.y) && std::isfinite(clipMin.z) &&
                         std::isfinite(clipMax.x) && std::isfinite(clipMax.y) && std::isfinite(clipMax.z);
  if (finiteBox) box_order(clipMin, clipMax);
  else v.clipOn = 0;
  v.clipMin = clipMin;
  v.clipMax = clipMax;
  v.targetPnt = targetPnt;
  v.eyePnt = eyePnt;
  v.viewMat = viewMat;
  v.clipMat = clipMat;
  mat4 ident;
  setident(ident);
  v.curMat = ident;
  v.invMat = ident;

  std::string name = ViewShortName(v);
  AtrRecord rest;
  if (atr_findin(space, v.atrFirst, kViewAtrNameRest, rest)) name += AtrString(rest);
  SetViewName(v, name);
  return true;
}

bool view_get(ViewRecord& v, lgl_addr addr) { return view_getin(ActiveAddrSpace(), v, addr); }

void view_fetch(ViewRecord& v, lgl_addr addr) {
  if (!view_get(v, addr)) {
    StepScope step(kStepViewFetch);
    raise_dberr(kDbErrViewFetch);
  }
}

bool view_update(ViewRecord& v, bool notify) {
  StepScope step(kStepViewUpdate);
  TKVAddrSpace* space = SpaceOfViews(v);
  std::array<lgl_addr, kViewBlocks> at;
  if (!ViewChain(space, v.addr, at)) return false;

  std::string name = ViewName(v);
  if (name.size() < static_cast<size_t>(kViewShortNameWidth)) {
    name.append(static_cast<size_t>(kViewShortNameWidth) - name.size(), ' ');
    SetViewName(v, name);
  }
  std::memset(v.shortName, 0, sizeof(v.shortName));
  v.shortName[0] = kViewShortNameWidth;
  std::memcpy(v.shortName + 1, name.data(), kViewShortNameWidth);

  AtrRecord rest;
  const bool hasRest = atr_findin(space, v.atrFirst, kViewAtrNameRest, rest);
  if (name.size() > static_cast<size_t>(kViewShortNameWidth)) {
    const std::string tail = name.substr(kViewShortNameWidth);
    if (hasRest) {
      SetAtrString(rest, tail);
      atr_update(rest);
    } else {
      atr_init(rest, kAtrString);
      SetAtrName(rest, kViewAtrNameRest);
      SetAtrString(rest, tail);
      atr_link2view(rest, v, space);
    }
  } else if (hasRest) {
    view_delatr(rest, v);
  }

  uint8_t* b = addrSpcPtr(space, at[0], true);
  PutAt(b, kViewsB1Next, v.next);
  PutAt(b, kViewsB1Prev, v.prev);
  PutAt(b, kB1AtrFirst, v.atrFirst);
  PutAt(b, kB1AtrLast, v.atrLast);
  std::memcpy(b + kB1ShortName, v.shortName + 1, kViewShortNameWidth);
  b[kB1Mode] = static_cast<uint8_t>(v.mode);
  b[kB1ClipOn] = v.clipOn ? 1 : 0;
  b[kB1ScaleIndex] = static_cast<uint8_t>(v.scaleIndex);
  b[kB1Keep] = v.keepFlag ? 1 : 0;
  b[kB1IsSheet] = v.isSheet;
  b[kB1SheetFlag] = v.sheetFlag;
  b[kB1DispFlag] = v.dispFlag ? 1 : 0;
  b[kB1ZoomExtents] = v.zoomExtents ? 1 : 0;
  PutAt(b, kB1Lens, v.lens);

  b = addrSpcPtr(space, at[1], true);
  PutAt(b, kB2WinX, v.winX);
  PutAt(b, kB2WinY, v.winY);
  PutAt(b, kB2ScaleFactor, v.scaleFactor);
  PutAt(b, kB2PersValue, v.persValue);
  PutAt(b, kB2LyrFirst, v.lyrFirst);
  PutAt(b, kB2LyrLast, v.lyrLast);
  PutAt(b, kB2CurLayer, v.curLayer);

  lgl_addr a = at[2];
  blk_putseg(space, a, v.clipMin, v.clipMax, false, false);
  blk_putseg(space, a, v.targetPnt, v.eyePnt, false, false);
  mat_putblocks(space, a, mat4{v.viewMat}, true);
  mat_putblocks(space, a, mat4{v.clipMat}, true);

  if (notify) {
    Shell().ViewListsChanged();
    Views().ViewWritten(name);
  }
  return true;
}

bool view_checkname(std::string_view name, std::string& errorText, int maxLen) {
  errorText.clear();
  const std::string trimmed = RightTrim(std::string(name));
  int32_t msg = 0;
  if (trimmed.size() > static_cast<size_t>(kViewNameWidth)) {
    msg = kMsgViewNameTooLong;
  } else if (trimmed.empty()) {
    msg = kMsgViewNameEmpty;
  } else {
    static constexpr std::string_view kForbidden = "\"*,/:;<=>?[\\]|";
    for (char c : AnsiUpperCase(trimmed)) {
      if (static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos) {
        msg = kMsgViewNameBadChar;
        break;
      }
    }
  }
  if (msg == 0) return true;
  errorText = msg_get(msg);
  if (maxLen >= 0 && errorText.size() > static_cast<size_t>(maxLen)) errorText.resize(static_cast<size_t>(maxLen));
  return false;
}

// ---- Attributes of views ---------------------------------------------------------------------

bool atr_link2view(AtrRecord& a, ViewRecord& v, TKVAddrSpace* space) {
  lgl_addr first = v.atrFirst, last = v.atrLast;
  const bool ok = atr_linkto(a, space, first, last);
  v.atrFirst = first;
  v.atrLast = last;
  if (ok) UndoHooks().AtrAdded(a, kAtrOwnerView, v.addr);
  return ok;
}

void view_delatr(AtrRecord& a, ViewRecord& v) {
  UndoHooks().AtrDeleted(a, kAtrOwnerView, v.addr);
  lgl_addr first = v.atrFirst, last = v.atrLast;
  atr_unlink(a, first, last);
  v.atrFirst = first;
  v.atrLast = last;
}

bool view_copyatrs(ViewRecord& target, const ViewRecord& source, bool skipHidden, bool replace) {
  lgl_addr first = target.atrFirst, last = target.atrLast;
  const bool ok = atr_copychain(source.atrFirst, first, last, skipHidden, replace, kAtrOwnerView, target.addr,
                                SpaceOfViews(target), SpaceOfViews(source));
  target.atrFirst = first;
  target.atrLast = last;
  return ok;
}

bool atr_viewfind(const ViewRecord& v, std::string_view name, AtrRecord& a) {
  return atr_findin(SpaceOfViews(v), v.atrFirst, name, a);
}

lgl_addr atr_viewfirst(const ViewRecord& v) { return v.atrFirst; }

// ---- The chain ---------------------------------------------------------------------------------

bool view_addin(TKVAddrSpace* space, ViewRecord& v, lgl_addr& first, bool storeLayers, lgl_addr& last) {
  StepScope step(kStepViewAdd);
  if (!space) return false;
  // The old last view takes the new one as its next: it must be there before
  // anything is allocated.
  std::array<lgl_addr, kViewBlocks> lastAt;
  if (!isnil(last) && !ViewChain(space, last, lastAt)) raise_dberr(kDbErrViewFetch);
  lgl_addr head = NilAddr();
  if (!blk_alloc(space, head, kViewBlocks, true)) return false;
  v.addr = head;
  v.addrSpace = AddrSpaceIdOf(space);
  v.next = NilAddr();
  v.prev = last;
  if (isnil(last))
    first = head;
  else
    PutViewField(space, last, kViewsB1Next, head);
  last = head;
  if (storeLayers && space == ActiveAddrSpace()) view_storelayers(v);
  view_update(v, true);
  return true;
}

bool view_new(ViewRecord& v, lgl_addr& first, lgl_addr& last, bool storeLayers) {
  std::string error;
  if (!view_checkname(ViewName(v), error, 255)) {
    wrterr(error, false);
    return false;
  }
  return view_addin(ActiveAddrSpace(), v, first, storeLayers, last);
}

bool view_insert(ViewRecord& v, lgl_addr before, lgl_addr& first) {
  StepScope step(kStepViewInsert);
  TKVAddrSpace* space = ActiveAddrSpace();
  ViewRecord b;
  if (!view_getin(space, b, before)) raise_dberr(kDbErrViewFetch);
  std::array<lgl_addr, kViewBlocks> prevAt;
  if (!isnil(b.prev) && !ViewChain(space, b.prev, prevAt)) raise_dberr(kDbErrViewFetch);
  lgl_addr head = NilAddr();
  if (!blk_alloc(space, head, kViewBlocks, true)) return false;
  v.addr = head;
  v.addrSpace = AddrSpaceIdOf(space);
  v.next = before;
  v.prev = b.prev;
  if (isnil(b.prev) || eq_lgl_addr(first, before))
    first = head;
  else
    PutViewField(space, b.prev, kViewsB1Next, head);
  PutViewField(space, before, kViewsB1Prev, head);
  view_update(v, true);
  return true;
}

bool view_delete(ViewRecord& v, lgl_addr& first, lgl_addr& last, bool notify, bool withLayers) {
  StepScope step(kStepViewDelete);
  TKVAddrSpace* space = SpaceOfViews(v);
  std::array<lgl_addr, kViewBlocks> at;
  if (!ViewChain(space, v.addr, at)) return false;

  {
    lgl_addr f = v.atrFirst, l = v.atrLast;
    atr_delchain(space, f, l, v.addr, kAtrOwnerView);
    v.atrFirst = f;
    v.atrLast = l;
  }
  PutViewField(space, v.addr, kB1AtrFirst, v.atrFirst);
  PutViewField(space, v.addr, kB1AtrLast, v.atrLast);
  if (withLayers) ClearLayerList(space, v);

  if (isnil(v.prev))
    first = v.next;
  else
    PutViewField(space, v.prev, kViewsB1Next, v.next);
  if (isnil(v.next))
    last = v.prev;
  else
    PutViewField(space, v.next, kViewsB1Prev, v.prev);

  if (notify) {
    Shell().ViewListsChanged();
    Views().ViewDeleted(ViewName(v), true);
  }
  FreeViewBlocks(space, v.addr);
  v.addr = NilAddr();
  return true;
}

bool view_find(std::string_view name, lgl_addr& addr) {
  bool found = false;
  WalkViews(ActiveAddrSpace(), SvFirstView(), [&](const ViewRecord& v) {
    if (v.isSheet == 1 || !SameTextIgnoringCase(ViewName(v), name)) return true;
    addr = v.addr;
    found = true;
    return false;
  });
  return found;
}

bool view_findtrim(std::string_view name, lgl_addr& addr) {
  bool found = false;
  WalkViews(ActiveAddrSpace(), SvFirstView(), [&](const ViewRecord& v) {
    if (v.isSheet == 1 || !SameTextIgnoringCase(TrimBlanks(ViewName(v)), name)) return true;
    addr = v.addr;
    found = true;
    return false;
  });
  return found;
}

bool view_findbyname(std::string_view name, ViewRecord& out) {
  const std::string wanted = RightTrim(std::string(name));
  bool found = false;
  WalkViews(ActiveAddrSpace(), SvFirstView(), [&](const ViewRecord& v) {
    if (v.isSheet == 1 || !SameTextIgnoringCase(RightTrim(ViewName(v)), wanted)) return true;
    out = v;
    found = true;
    return false;
  });
  return found;
}

bool view_getnth(int32_t n, ViewRecord& out) {
  if (n < 1) return false;
  int32_t count = 0;
  bool found = false;
  WalkViews(ActiveAddrSpace(), SvFirstView(), [&](const ViewRecord& v) {
    if (v.isSheet == 1 || ++count < n) return true;
    out = v;
    found = true;
    return false;
  });
  return found;
}

void view_gotonth(int32_t n) {
  StepScope step(kStepGotoNth);
  ViewRecord v;
  if (!view_getnth(n, v)) {
    ShowErrorMsgNo(kMsgNoSuchView);
    return;
  }
  wrterr(msg_get(kMsgViewShownBefore) + RightTrim(ViewName(v)) + msg_get(kMsgViewShownAfter), false);
  view_display(v, SavevarViewByNumberSwitchesLayers(), true);
  LastShownView = v.addr;
}

void view_copy(const ViewRecord& source, ViewRecord& target, bool withLayers) {
  const AddrSpaceId targetSpace = target.addrSpace ? target.addrSpace : ActiveAddrSpaceId();
  target = source;
  target.addrSpace = targetSpace;
  target.addr = NilAddr();
  target.next = NilAddr();
  target.prev = NilAddr();
  target.lyrFirst = NilAddr();
  target.lyrLast = NilAddr();
  target.curLayer = NilAddr();
  target.atrFirst = NilAddr();
  target.atrLast = NilAddr();
  if (withLayers) view_copylayers(source, target);
  lgl_addr f = target.atrFirst, l = target.atrLast;
  atr_copychain5(source.atrFirst, f, l, false, true, SpaceOfViews(target), SpaceOfViews(source));
  target.atrFirst = f;
  target.atrLast = l;
}

bool view_issheet(const ViewRecord& v, bool force) {
  if (!ViewSheetAware && !force) return false;
  return HasAtrViews(v, kViewAtrSheet) || HasAtrViews(v, kViewAtrSheetViewport);
}

void view_linksheets(const ViewRecord& v) {
  if (!SavevarSheetViewsFollowLayers()) return;
  const std::string key = Crc16Text(ViewName(v));
  std::vector<lgl_addr> sheets;
  WalkViews(ActiveAddrSpace(), SvFirstView(), [&](const ViewRecord& s) {
    if (s.isSheet == 1 && !eq_lgl_addr(s.addr, v.addr) && HasAtrViews(s, key)) sheets.push_back(s.addr);
    return true;
  });
  for (const lgl_addr a : sheets) {
    ViewRecord s;
    if (!view_get(s, a)) continue;
    view_copylayers(v, s);
    s.clipOn = v.clipOn;
    s.clipMin = point{v.clipMin};
    s.clipMax = point{v.clipMax};
    s.dispFlag = v.dispFlag;
    view_update(s, true);
  }
}

bool view_add(ViewRecord& v) {
  lgl_addr first = SvFirstView(), last = SvLastView();
  const bool ok = view_new(v, first, last, true);
  SetSvFirstView(first);
  SetSvLastView(last);
  return ok;
}

bool view_del(ViewRecord& v) {
  lgl_addr first = SvFirstView(), last = SvLastView();
  const bool ok = view_delete(v, first, last, true, true);
  SetSvFirstView(first);
  SetSvLastView(last);
  return ok;
}

lgl_addr view_first() { return SvFirstView(); }
lgl_addr view_last() { return SvLastView(); }
int32_t view_currmode() { return SvViewMode(); }

void view_setmode(int32_t mode) {
  if (mode >= 0 && mode <= 3) view_setmodein(mode, true);
}

// ---- The current view and the slots -------------------------------------------------------------

void view_slotaddr(const std::array<lgl_addr, 4>& slotAddrs, int32_t mode, lgl_addr& addr) {
  if (mode >= 0 && mode <= 3)
    addr = slotAddrs[static_cast<size_t>(mode)];
  else if (mode >= 5 && mode <= 8)
    addr = slotAddrs[1];
  else
    addr = slotAddrs[0];
}

std::array<lgl_addr, 4> view_slots() {
  return {SvViewSlotAddr(0), SvViewSlotAddr(1), SvViewSlotAddr(2), SvViewSlotAddr(3)};
}

void view_fromcurr(ViewRecord& v) {
  v.mode = SvViewMode();
  v.viewMat = CurViewMat;
  v.clipMat = CurClipMat;
  v.curMat = CurMat;
  v.invMat = CurInvMat;
  v.clipOn = SvClipCubeOn() ? 1 : 0;
  v.clipMin = SvClipCubeMin();
  v.clipMax = SvClipCubeMax();
  v.dispFlag = SvViewDisplay() ? 1 : 0;
  v.zoomExtents = SavevarNewViewZoomExtents() ? 1 : 0;
  v.scaleIndex = ScaleTable.currentIndex;
  v.winX = ScaleTable.cornerX;
  v.winY = ScaleTable.cornerY;
  v.scaleFactor = v.scaleIndex < 1 ? ScaleTable.currentFactor : ScaleEntryFactor(v.scaleIndex);
  v.eyePnt = v.mode == kViewPerspective ? SvEyePoint() : SvViewingPoint();
  v.targetPnt = SvTargetPoint();
  v.persValue = SvPerspValue();
  v.lens = SvLensAngle();
}

void view_apply(const ViewRecord& v, bool applyPlotScale) {
  SetSvViewMode(v.mode);
  // Copied out first: the record is packed.
  const mat4 viewMat = v.viewMat;
  const mat4 clipMat = v.clipMat;
  CurViewMat = viewMat;
  CurClipMat = clipMat;
  // In perspective the second matrix is the projection onto the picture
  // plane, never a clip cube's combined matrix: the viewing matrix stays in
  // force and the display projects with the clip matrix.
  CurMat = v.clipOn && v.mode != kViewPerspective ? clipMat : viewMat;
  double det = 0.0;
  bool singular = false;
  mat_invert_det(CurMat, CurInvMat, det, singular);
  // A damaged view must not leave the inverse of the view before it.
  if (singular) setident(CurInvMat);

  // An entry the scale table does not have (a damaged view) is a free scale.
  const bool tableEntry = v.scaleIndex >= 1 && v.scaleIndex <= kScaleEntries;
  ScaleTable.currentIndex = tableEntry ? v.scaleIndex : 0;
  ScaleTable.cornerX = v.winX;
  ScaleTable.cornerY = v.winY;
  ScaleTable.currentFactor = tableEntry ? ScaleEntryFactor(v.scaleIndex) : v.scaleFactor;

  SetSvClipCubeOn(v.clipOn != 0);
  SetSvClipCubeMin(v.clipMin);
  SetSvClipCubeMax(v.clipMax);
  SetSvViewDisplay(v.dispFlag != 0);
  if (v.mode == kViewPerspective) {
    SetSvEyePoint(v.eyePnt);
    SetSvTargetPoint(v.targetPnt);
    SetSvPerspValue(v.persValue);
    SetSvLensAngle(v.lens);
  } else {
    SetSvViewingPoint(v.eyePnt);
  }
  Views().ViewSetup();
  Shell().ScaleReadout();
  setident(CurAuxMat);

  TKVAddrSpace* space = SpaceOfViews(v);
  AtrRecord a;
  if (applyPlotScale && ViewPlotScaleSwitch && atr_findin(space, v.atrFirst, kViewAtrPlotScale, a) &&
      a.atrtype == kAtrInteger)
    Plotting().SetPlotScale(a.value.intVal);
  const std::string name = ViewName(v);
  Files().XrefViewRestore(name);
  uint8_t tangents[sizeof(TangentSettings)];
  if (ViewTangentSwitch &&
      atr_getstruct(space, v.atrFirst, kViewAtrTangents, static_cast<int32_t>(sizeof(tangents)), tangents)) {
    std::memcpy(&ViewTangents, tangents, sizeof(tangents));
    SetSavevarTangentCount(ViewTangents.count < 1 ? 4 : ViewTangents.count);
  }
  Files().XrefSymRefresh(name);
}

void view_saveat(lgl_addr addr) {
  ViewRecord v;
  if (isnil(addr) || !view_get(v, addr)) return;
  view_fromcurr(v);
  view_update(v, false);
}

void view_savecurrslot() {
  lgl_addr a;
  view_slotaddr(view_slots(), SvViewMode(), a);
  view_saveat(a);
}

void view_applyat(lgl_addr addr) {
  ViewRecord v;
  view_fetch(v, addr);
  view_apply(v, true);
}

bool view_readslot(ViewRecord& v, int32_t mode) {
  view_savecurrslot();
  return ReadSlotOf(mode, v);
}

void view_syncslot(ViewRecord& v) {
  view_savecurrslot();
  ViewRecord slot;
  if (!ReadSlotOf(0, slot)) return;
  v.winX = slot.winX;
  v.winY = slot.winY;
  v.scaleIndex = slot.scaleIndex;
  v.scaleFactor = slot.scaleFactor;
}

void view_setmatrix(ViewRecord& v, const mat4& matrix) {
  mat4 ident;
  setident(ident);
  if (v.clipOn) {
    v.clipMat = matrix;
    v.viewMat = ident;
  } else {
    v.viewMat = matrix;
    v.clipMat = ident;
  }
  v.curMat = matrix;
  double det = 0.0;
  bool singular = false;
  mat4 inv = v.invMat;
  mat_invert_det(matrix, inv, det, singular);
  v.invMat = singular ? ident : inv;
}

void view_setcurr(const ViewRecord& v, bool regen, bool showAngles) {
  if (!view_validmode(v.mode)) return;
  view_savecurrslot();
  ViewRecord slot;
  if (ReadSlotOf(v.mode, slot)) view_apply(slot, false);
  view_apply(v, true);
  view_savecurrslot();
  SetSvViewModeFlag(v.mode, false);
  if (regen) Display().RegenAll();
  if (showAngles) {
    point angs{0, 0, 0};
    const mat4 viewMat = v.viewMat;
    mat_rotangs(viewMat, angs);
    const double toDeg = 180.0 / kPi;
    wrterr(cvrllst(angs.x * toDeg) + "   " + cvrllst(angs.y * toDeg) + "   " + cvrllst(angs.z * toDeg), false);
  }
}

void view_getcurr(ViewRecord& v) {
  view_savecurrslot();
  view_fromcurr(v);
}

void view_store(ViewRecord& v, int32_t mode, bool regen) {
  view_savecurrslot();
  if (mode == SvViewMode())
    view_setcurr(v, regen, true);
  else
    view_update(v, false);
}

void view_setmodein(int32_t mode, bool clearFlag) {
  if (!view_validmode(mode)) return;
  if (clearFlag) SetSvViewModeFlag(mode, false);
  view_savelast();
  view_savecurrslot();
  ViewRecord slot;
  if (ReadSlotOf(mode, slot)) view_apply(slot, false);
  if (clearFlag) Display().RedrawSmart();
  SetSvViewMode(mode);
  if (mode >= 5) view_elevation(mode);
}

void view_elevation(int32_t mode) {
  if (mode < 5 || mode > 8) return;
  ViewRecord v;
  if (!ReadSlotOf(kViewParallel, v)) {
    view_init(v);
    view_fromcurr(v);
  }
  v.mode = mode;
  v.clipOn = SvClipCubeOn() ? 1 : 0;
  if (SvViewModeFlag(mode)) {
    point lo{0, 0, 0}, hi{0, 0, 0};
    if (Shell().DrawingExtents(lo, hi))
      ElevationCentre() = point{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0};
    view_syncslot(v);
  }
  const point c = ElevationCentre();
  mat4 m;
  settran(m, -c.x, -c.y, -c.z);
  if (mode == 5) catrotate(m, -kPi / 2.0, 2);
  if (mode == 6) catrotate(m, kPi / 2.0, 2);
  if (mode == 8) catrotate(m, kPi, 2);
  catrotate(m, -kPi / 2.0, 0);
  cattran(m, c.x, c.y, c.z);
  view_setmatrix(v, m);
  view_setcurr(v, SvViewMode() == kViewParallel, true);
}

void view_display(const ViewRecord& v, bool setLayers, bool redraw) {
  view_savelast();
  view_setcurr(v, false, true);
  if (setLayers) view_setlayers(v, true, true);
  if (!redraw) return;
  if (v.zoomExtents && v.isSheet != 1) {
    point lo{0, 0, 0}, hi{0, 0, 0};
    if (Shell().DrawingExtents(lo, hi)) Shell().ZoomWindow(lo, hi);
  }
  Shell().SetDrawingChanged(kChangedZoom);
  LayerSymbolWindows().SymbolBrowserRefresh();
}

bool view_newslot(ViewRecord& v) {
  StepScope step(kStepViewNewSlot);
  view_init(v);
  TKVAddrSpace* space = ActiveAddrSpace();
  lgl_addr head = NilAddr();
  if (!space || !blk_alloc(space, head, kViewBlocks, true)) return false;
  v.addr = head;
  v.addrSpace = AddrSpaceIdOf(space);
  view_fromcurr(v);
  return view_update(v, false);
}


// ---- The previous view ---------------------------------------------------------------------------

void view_savelast() {
  view_fromcurr(LastView);
  view_storelayers(LastView);
  LastViewState = 0;
}

void view_swaplast() {
  ViewRecord saved = LastView;
  ViewRecord current;
  view_init(current);
  view_fromcurr(current);
  view_storelayers(current);

  view_apply(saved, false);
  view_setlayers(saved, true, true);
  ClearLayerList(SpaceOfViews(saved), saved);
  LastView = current;

  view_savecurrslot();
  SetSvViewModeFlag(SvViewMode(), false);
  Shell().RedrawMain();
}

void view_lasttemp() {
  if (LastViewState != 0) return;
  view_swaplast();
  LastViewState = 2;
}

void view_lastrestore() {
  if (LastViewState != 2) return;
  view_swaplast();
  LastViewState = 0;
}

// ---- Layers ------------------------------------------------------------------------------------------

void view_storelayers(ViewRecord& v) {
  // A list left from another drawing (the previous view) is not ours to free.
  TKVAddrSpace* space = ActiveAddrSpace();
  if (AddrSpaceFromId(v.addrSpace) == space)
    ClearLayerList(space, v);
  else {
    v.lyrFirst = NilAddr();
    v.lyrLast = NilAddr();
  }
  v.addrSpace = AddrSpaceIdOf(space);
  if (!space) return;
  ChainWalkGuard guard;
  for (lgl_addr a = lyr_first(); !isnil(a) && guard.Visit(a); a = lyr_next(a)) {
    if (lyr_ontest(a, space) && !AddToLayerList(space, v, a)) break;
  }
  v.curLayer = SavevarCurrentLayer();
}

namespace {

// Every entry of a view's layer list, in order, each node once.
std::vector<lgl_addr> ListEntries(TKVAddrSpace* space, lgl_addr first) {
  std::vector<lgl_addr> out;
  ChainWalkGuard guard;
  ListRecord n;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && list_getin(space, n, a); a = n.next)
    for (const lgl_addr& e : n.entries)
      if (!isnil(e)) out.push_back(e);
  return out;
}

void SetLayerOn(TKVAddrSpace* space, lgl_addr addr, bool on) {
  LyrRecord r;
  if (!ReadLayerRecord(space, addr, r)) return;
  r.on = on ? 1 : 0;
  WriteLayerRecord(r, false);
}

}  // namespace

void view_setlayers(const ViewRecord& v, bool showStatus, bool refreshManager) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  if (!isnil(v.lyrFirst)) {
    const std::vector<lgl_addr> listed = ListEntries(SpaceOfViews(v), v.lyrFirst);
    ChainWalkGuard guard;
    for (lgl_addr a = lyr_first(); !isnil(a) && guard.Visit(a); a = lyr_next(a))
      if (lyr_ontest(a, space)) SetLayerOn(space, a, false);
    for (const lgl_addr& a : listed) SetLayerOn(space, a, true);
  }
  if (!isnil(v.curLayer)) lyr_setcurr(v.curLayer, showStatus, refreshManager);
}

int32_t view_haslayer(const ViewRecord& v, lgl_addr layer) {
  for (const lgl_addr& e : ListEntries(SpaceOfViews(v), v.lyrFirst))
    if (eq_lgl_addr(e, layer)) return eq_lgl_addr(layer, v.curLayer) ? 2 : 1;
  return 0;
}

void view_copylayers(const ViewRecord& source, ViewRecord& target) {
  TKVAddrSpace* targetSpace = SpaceOfViews(target);
  TKVAddrSpace* sourceSpace = SpaceOfViews(source);
  ClearLayerList(targetSpace, target);
  for (const lgl_addr& e : ListEntries(sourceSpace, source.lyrFirst)) {
    LyrRecord r;
    if (!ReadLayerRecord(sourceSpace, e, r)) continue;
    if (!AddToLayerList(targetSpace, target, e)) break;
  }
  target.curLayer = lgl_addr{source.curLayer};
}

bool view_fixcurlayer(ViewRecord& v) {
  TKVAddrSpace* space = SpaceOfViews(v);
  if (isnil(v.curLayer)) return false;
  // Find the node and entry of the current layer, then the replacement:
  // the next entry in its node, else the first entry of a following node,
  // else the list's first entry when that is another layer.
  ChainWalkGuard guard;
  ListRecord n;
  lgl_addr replacement = NilAddr();
  bool found = false;
  for (lgl_addr a = v.lyrFirst; !isnil(a) && guard.Visit(a) && list_getin(space, n, a); a = n.next) {
    for (int i = 0; i < kListEntries; ++i) {
      const lgl_addr e = n.entries[i];
      if (isnil(e)) continue;
      if (!found) {
        if (eq_lgl_addr(e, v.curLayer)) found = true;
      } else if (isnil(replacement)) {
        replacement = e;
      }
    }
    if (found && !isnil(replacement)) break;
  }
  if (!found) return false;
  if (isnil(replacement)) {
    const std::vector<lgl_addr> all = ListEntries(space, v.lyrFirst);
    if (!all.empty() && !eq_lgl_addr(all.front(), v.curLayer)) replacement = all.front();
  }
  if (isnil(replacement)) return false;
  lgl_addr f = v.lyrFirst, l = v.lyrLast;
  list_removein(space, f, l, v.curLayer);
  v.lyrFirst = f;
  v.lyrLast = l;
  v.curLayer = replacement;
  view_update(v, false);
  return true;
}

// ---- Layer lists --------------------------------------------------------------------------------------

void list_init(ListRecord& node) {
  StepScope step(kStepListInit);
  node.addrSpace = ActiveAddrSpaceId();
  node.addr = NilAddr();
  node.next = NilAddr();
  node.prev = NilAddr();
  for (lgl_addr& e : node.entries) setnil(e);
}

bool list_getin(TKVAddrSpace* space, ListRecord& node, lgl_addr addr) {
  StepScope step(kStepListGet);
  uint8_t b[kBlockSize];
  if (isnil(addr) || !StoredBlockRead(space, addr, b)) return false;
  node.addrSpace = AddrSpaceIdOf(space);
  node.addr = addr;
  node.next = GetAtViews<lgl_addr>(b, 0);
  node.prev = GetAtViews<lgl_addr>(b, kNodePrev);
  for (int i = 0; i < kListEntries; ++i)
    node.entries[i] = GetAtViews<lgl_addr>(b, kNodeEntries + 8 * static_cast<size_t>(i));
  return true;
}

bool list_get(ListRecord& node, lgl_addr addr) { return list_getin(ActiveAddrSpace(), node, addr); }

void list_put(const ListRecord& node) {
  TKVAddrSpace* space = SpaceOfViews(node);
  if (!space) return;
  uint8_t* b = addrSpcPtr(space, node.addr, true);
  PutAt(b, 0, node.next);
  PutAt(b, kNodePrev, node.prev);
  for (int i = 0; i < kListEntries; ++i) PutAt(b, kNodeEntries + 8 * static_cast<size_t>(i), node.entries[i]);
}

namespace {

bool PutInFreeEntry(ListRecord& n, lgl_addr addr) {
  for (lgl_addr& e : n.entries) {
    if (isnil(e)) {
      e = addr;
      list_put(n);
      return true;
    }
  }
  return false;
}

}  // namespace

bool list_addin(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, bool atEnd, lgl_addr addr) {
  StepScope step(kStepListAdd);
  if (!space) return false;
  ListRecord n;
  if (atEnd) {
    if (!isnil(last)) {
      if (!list_getin(space, n, last)) raise_dberr(kDbErrAddrListWalk);
      if (PutInFreeEntry(n, addr)) return true;
    }
  } else {
    ChainWalkGuard guard;
    for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && list_getin(space, n, a); a = n.next)
      if (PutInFreeEntry(n, addr)) return true;
  }
  // No free entry: a new node after the last one.
  ListRecord tail;
  const bool hasLast = !isnil(last) && list_getin(space, tail, last);
  lgl_addr head = NilAddr();
  if (!blk_alloc(space, head, 1, true)) return false;
  list_init(n);
  n.addrSpace = AddrSpaceIdOf(space);
  n.addr = head;
  n.entries[0] = addr;
  if (hasLast) {
    n.prev = last;
    tail.next = head;
    list_put(tail);
  } else {
    first = head;
  }
  list_put(n);
  last = head;
  return true;
}

bool list_add(lgl_addr& first, lgl_addr& last, bool atEnd, lgl_addr addr) {
  return list_addin(ActiveAddrSpace(), first, last, atEnd, addr);
}

void list_removein(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, lgl_addr addr) {
  StepScope step(kStepListRemove);
  ChainWalkGuard guard;
  ListRecord n;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && list_getin(space, n, a); a = n.next) {
    int hit = -1;
    for (int i = 0; i < kListEntries && hit < 0; ++i)
      if (eq_lgl_addr(n.entries[i], addr)) hit = i;
    if (hit < 0) continue;
    n.entries[hit] = NilAddr();
    const bool empty = std::all_of(std::begin(n.entries), std::end(n.entries), [](lgl_addr e) { return isnil(e); });
    if (!empty) {
      list_put(n);
      return;
    }
    // Unlink the empty node; the anchors must agree with its links.
    StepScope join(kStepListJoin);
    if (isnil(n.prev) && !eq_lgl_addr(first, n.addr)) raise_dberr(kDbErrAddrListPrev);
    if (isnil(n.next) && !eq_lgl_addr(last, n.addr)) raise_dberr(kDbErrAddrListNext);
    ListRecord p, q;
    const bool hasPrev = !isnil(n.prev) && list_getin(space, p, n.prev);
    const bool hasNext = !isnil(n.next) && list_getin(space, q, n.next);
    if (!isnil(n.prev) && !hasPrev) raise_dberr(kDbErrAddrListPrev);
    if (!isnil(n.next) && !hasNext) raise_dberr(kDbErrAddrListNext);
    if (hasPrev) {
      p.next = n.next;
      list_put(p);
    } else {
      first = n.next;
    }
    if (hasNext) {
      q.prev = n.prev;
      list_put(q);
    } else {
      last = n.prev;
    }
    addrSpcFreeSlot(space, n.addr);
    return;
  }
}

void list_remove(lgl_addr& first, lgl_addr& last, lgl_addr addr) {
  list_removein(ActiveAddrSpace(), first, last, addr);
}

void list_clearin(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last) {
  StepScope step(kStepListClear);
  if (space) {
    ChainWalkGuard guard;
    lgl_addr a = first;
    uint8_t b[kBlockSize];
    while (!isnil(a) && guard.Visit(a) && StoredBlockRead(space, a, b)) {
      const lgl_addr next = GetAtViews<lgl_addr>(b, 0);
      addrSpcFreeSlot(space, a);
      a = next;
    }
  }
  setnil(first);
  setnil(last);
}

void list_clear(lgl_addr& first, lgl_addr& last) { list_clearin(ActiveAddrSpace(), first, last); }

}  // namespace krvn
