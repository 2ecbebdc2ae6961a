#include "commands/symbol_insert_state.h"
#include "layers_symbols/symbol_templates.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "commands/symbol_place.h"
#include "commands/symbol_place_state.h"
#include "commands/symbol_preview.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/settings.h"
#include "commands/request_functions.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/snap_points.h"
#include "display/pipeline.h"
#include "display/drawing_surface.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "layers_symbols/symbol_files.h"

namespace krvn {

namespace {

constexpr double kIsoTilt = -0.955316618;
constexpr double kQuarterTurn = 0.78539816339744831;

// The name a symbol file's symbol takes: the file's name without folder
// and extension.
std::string FileSymbolName(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string ShortStr(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void SetShortStr(uint8_t* s, const std::string& v) {
  const size_t n = std::min<size_t>(v.size(), 255);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, v.data(), n);
}

// The view mode and both view matrices, put back when it goes out of scope.
class ViewKeeper {
 public:
  ViewKeeper() : mode_(SvViewMode()), m1_(view_matrix), m2_(view_matrix2) {}
  ~ViewKeeper() {
    SetSvViewMode(mode_);
    view_matrix = m1_;
    view_matrix2 = m2_;
  }
  ViewKeeper(const ViewKeeper&) = delete;
  ViewKeeper& operator=(const ViewKeeper&) = delete;

 private:
  int32_t mode_;
  mat4 m1_, m2_;
};

// Ask the placement for the state's symbol at the reference point.
int32_t EnterPlacement(SymRec& sym, point ref, uint8_t fromBrowser, uint8_t templateScale, SymPlaceRequest& req) {
  int32_t next = kResultDone;
  menuSymPlace(&sym, ref, &req, &next);
  req.reserved2[0] = fromBrowser;
  req.reserved2[1] = templateScale;
  return next;
}

int32_t EnterLoad(SymRec& sym, const std::string& name, Sym411Request& req) {
  int32_t next = kResultDone;
  menuSym411(&sym, name, 0, &req, &next);
  return next;
}

}  // namespace

bool PlaceTemplateSymbol(point at, Sub415Request* rec, int32_t* next) {
  if (!TemplateWindowState.cursorInTemplate) return false;
  menuSub415(at, rec, next);
  if (rec) rec->option = Read_Ini_Bool("TemplateWindow", "IsometricOn", false) ? 1 : 0;
  return true;
}

bool PlaceWaitingSymbol(point at, Sub415Request* rec, int32_t* next) {
  if (!PickSources().SymbolWaiting()) return false;
  menuSub415(at, rec, next);
  if (rec) rec->zero = 1;
  return true;
}

bool GrabPointInCell(point& pt, const CellRect& cell, double px, double py, bool isometric, const SymRec& sym) {
  const double cw = cell.right - cell.left, ch = cell.bottom - cell.top;
  if (!(cw > 0) || !(ch > 0)) return false;
  TKVAddrSpace* space = AddrSpaceFromId(sym.space);
  if (!space) return false;
  ViewKeeper keep;
  point lo{sym.extmin}, hi{sym.extmax};
  mat4 M;
  setident(M);
  if (isometric) {
    const point c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    settran(M, -c.x, -c.y, -c.z);
    catrotate(M, kQuarterTurn, 2);
    catrotate(M, kIsoTilt, 0);
    cattran(M, c.x, c.y, c.z);
    point a{1e300, 1e300, 1e300}, b{-1e300, -1e300, -1e300};
    for (int i = 0; i < 8; ++i) {
      point q;
      pnt_xform(point{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}, q, M);
      a = point{std::min(a.x, q.x), std::min(a.y, q.y), std::min(a.z, q.z)};
      b = point{std::max(b.x, q.x), std::max(b.y, q.y), std::max(b.z, q.z)};
    }
    lo = a;
    hi = b;
    SetSvViewMode(1);
    view_matrix = M;
    view_matrix2 = M;
  } else {
    SetSvViewMode(0);
    setident(view_matrix2);
  }
  if (hi.x - lo.x < 1 && hi.y - lo.y < 1) return false;
  const double tolerance = std::hypot(hi.x - lo.x, hi.y - lo.y) / 10;
  // The extents as the preview fitted them into the cell.
  point shownLo = lo, shownHi = hi;
  if (!FitPreviewExtents(shownLo, shownHi, cw, ch)) return false;
  const double w = shownHi.x - shownLo.x, h = shownHi.y - shownLo.y;
  // Pixel rows grow downwards, drawing y upwards.
  const point at{shownLo.x + (px - cell.left) / cw * w, shownLo.y + (cell.bottom - py) / ch * h, 0};

  bool found = false;
  double best = tolerance;
  point grab{};
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = sym.entfirst; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next) {
    point p;
    snap_nearest(e, at, p);
    point seen = p;
    if (isometric) pnt_xform(p, seen, M);
    const double d = std::hypot(seen.x - at.x, seen.y - at.y);
    if (std::isfinite(d) && d <= best) {
      best = d;
      grab = p;
      found = true;
    }
  }
  if (found) pt = grab;
  return found;
}

bool GrabPointFromThumbnail(point& pt, int32_t cell, const std::string& /*name*/, bool isometric,
                            const SymRec& sym) {
  CellRect r{};
  if (cell < 0 || !PickSources().TemplateCellRect(cell, r)) return false;
  double px = 0, py = 0;
  view_dwg_to_pix(px, py, pt.x, pt.y);
  return GrabPointInCell(pt, r, px, py, isometric, sym);
}

bool GrabPointFromStripCell(point& pt, int32_t cell, bool isometric, const SymRec& sym) {
  const DrawingSurface* s = ActiveSurface();
  const int64_t cells = static_cast<int64_t>(TemplateWindowState.columns) * TemplateWindowState.rows;
  if (!s || !s->split || cell < 0 || cell >= cells) return false;
  // The device counts rows up from the bottom; the cell and the point are
  // taken in rows down from the top.
  const double top = s->Height() - 1;
  const DevRect d = GridCellRect(draw_rects.rect[3], cell);
  const CellRect r{static_cast<double>(d.left), top - d.bottom, static_cast<double>(d.right), top - d.top};
  double px = 0, py = 0;
  view_dwg_to_dev(px, py, pt.x, pt.y);
  return GrabPointInCell(pt, r, px, top - py, isometric, sym);
}

// ---- menus 410 and 411 ------------------------------------------------------------------

int32_t SaveSymbolFileState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = 4;
    return kResultDone;
  }
  if (action != kActionEnter || !args || !*args) return kResultDone;
  auto& req = *static_cast<Sym410Request*>(*args);
  int32_t result = kSymFileRefused;
  if (auto* sym = static_cast<SymRec*>(req.p)) result = SaveSymbolFile(*sym, SymFileNameWithExt(req.name.str()), false);
  if (record && *record) std::memcpy(*record, &result, sizeof result);
  return kResultDone;
}

int32_t InsertSymbolFileState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = 4;
    return kResultDone;
  }
  if (action != kActionEnter || !args || !*args) return kResultDone;
  auto& req = *static_cast<Sym411Request*>(*args);
  int32_t result = kSymFileRefused;
  const std::string file = req.name.str();
  if (auto* sym = static_cast<SymRec*>(req.p)) result = InsertSymbolFile(*sym, file, FileSymbolName(file), req.flag != 0);
  std::memcpy(req.reserved, &result, sizeof result);
  return kResultDone;
}

// ---- menu 415 ----------------------------------------------------------------------------

namespace {

enum InsertStep : int32_t { kInsEnd = 0, kInsPlace = 1, kInsLoad = 2 };

// The grab point of a found (or loaded) symbol; false ends the state.
bool PrepareGrab(SymInsertStateRec& s, Sub415Request& req) {
  SymbolPickSources& src = PickSources();
  point p{req.pt.x, req.pt.y, req.pt.z};
  const bool iso = req.option != 0;
  // A click in the drawing window's template strip grabs from its cell
  // there; the browser's from its own cell.
  const auto grab = [&] {
    return req.placed ? GrabPointFromThumbnail(p, s.cell, ShortStr(s.name), iso, s.sym)
                      : GrabPointFromStripCell(p, s.cell, iso, s.sym);
  };
  if (s.pickMode == 1) {
    if (src.InferenceSnapOn() && !src.ShiftHeld() && grab()) {
      if (!iso) p.z = 0;
    } else {
      p = point{0, 0, 0};
    }
  } else {
    if (!grab()) return false;
    if (!iso) p.z = 0;
  }
  req.pt = p;
  return true;
}

int32_t InsertShow(SymInsertStateRec& s, Sub415Request& req) {
  switch (s.step) {
    case kInsPlace: return EnterPlacement(s.sym, point{req.pt.x, req.pt.y, req.pt.z}, req.placed, req.zero, s.request.place);
    case kInsLoad: return EnterLoad(s.sym, ShortStr(s.name), s.request.load);
    default:
      if (s.folderScale) SetSymScaleFlag(s.savedScaleFlag != 0);
      return kResultDone;
  }
}

}  // namespace

int32_t SymInsertState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SymInsertStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<SymInsertStateRec*>(*record);
  auto& req = *static_cast<Sub415Request*>(*args);
  SymbolPickSources& src = PickSources();
  switch (action) {
    case kActionEnter: {
      std::memset(static_cast<void*>(&s), 0, sizeof s);
      s.savedScaleFlag = SymScaleFlag() ? 1 : 0;
      s.pickMode = req.placed ? src.BrowserPlaceButton() : src.TemplatePickMode();
      s.cell = -1;
      if (s.pickMode != 1 && s.pickMode != 2) break;
      std::string name;
      s.cell = src.TemplateSymbolAt(point{req.pt.x, req.pt.y, req.pt.z}, name);
      if (src.PreviewContext()) name = CurSymbolName();
      SetShortStr(s.name, name);
      // The per-folder symbol scale belongs to the symbol browser's folder
      // settings, which come with the browser.
      if (s.cell < 0) break;
      if (!FindSymbolByName(ActiveAddrSpace(), name, s.sym)) {
        s.step = kInsLoad;
        break;
      }
      s.step = PrepareGrab(s, req) ? kInsPlace : kInsEnd;
      break;
    }
    case kActionCancel: s.step = kInsEnd; break;
    default:
      if (s.step == kInsLoad) {
        s.step = SymLoadResult(s.request.load) == kSymFileOk && PrepareGrab(s, req) ? kInsPlace : kInsEnd;
      } else if (s.step == kInsPlace) {
        const int32_t key = PlaceRequestResult(s.request.place);
        std::memcpy(req.reserved, &key, sizeof key);
        s.step = kInsEnd;
      }
      break;
  }
  return InsertShow(s, req);
}

// ---- menu 425 ----------------------------------------------------------------------------

namespace {

enum FileStep : int32_t { kFileEnd = 0, kFileAsk = 1, kFilePlace = 2, kFileLoad = 3 };

int32_t FileShow(SymFileInsertStateRec& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kFileAsk:
      Lblsinit();
      s.fileName[0] = 0;
      s.chosen[0] = 0;
      // A symbol is inserted from an existing file: the open dialog, in the
      // symbol-insert folder, offering symbol files. The file is loaded by
      // its full path, so a symbol of any sub-folder is found.
      SetFileDialogMode(1);
      callGetflname255(s.fileName, PATH_SYM_INSERT, kFilterSymFile, kPromptSymFile, s.chosen, 0, 0, 0,
                       &s.request.file, &next);
      return next;
    case kFilePlace:
      s.ref = point{0, 0, 0};
      return EnterPlacement(s.sym, s.ref, 0, 0, s.request.place);
    case kFileLoad: return EnterLoad(s.sym, ShortStr(s.chosen), s.request.load);
    default: return kResultDone;
  }
}

}  // namespace

int32_t SymFileInsertState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SymFileInsertStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<SymFileInsertStateRec*>(*record);
  switch (action) {
    case kActionEnter:
      std::memset(static_cast<void*>(&s), 0, sizeof s);
      s.step = kFileAsk;
      break;
    case kActionCancel: s.step = kFileEnd; break;
    default:
      switch (s.step) {
        case kFileAsk: {
          const FileNameRequest& f = s.request.file;
          // A name arrived with kind 0; the key code keeps the exit key the
          // input presets, so only a key (kind 2) ends the command here.
          if (f.ResultKind != 0) {
            s.step = kFileEnd;
            break;
          }
          if (s.chosen[0] == 0) std::memcpy(s.chosen, s.fileName, sizeof s.chosen);
          const std::string name = FileSymbolName(ShortStr(s.chosen));
          s.step = FindSymbolByName(ActiveAddrSpace(), name, s.sym) ? kFilePlace : kFileLoad;
          break;
        }
        case kFileLoad:
          if (SymLoadResult(s.request.load) == kSymFileOk) {
            s.step = kFilePlace;
          } else {
            wrterr(msg_get(kMsgSymFileNotLoaded) + " " + ShortStr(s.chosen) + msg_get(kMsgSymFileNotLoadedEnd), true);
            s.step = kFileAsk;
          }
          break;
        default: s.step = kFileEnd; break;
      }
      break;
  }
  return FileShow(s);
}

void RegisterSymbolInsertStates() {
  RegisterStateProc(kMenuSymSave, &SaveSymbolFileState);
  RegisterStateProc(kMenuSymLoad, &InsertSymbolFileState);
  RegisterStateProc(kMenuSymInsert, &SymInsertState);
  RegisterStateProc(kMenuSymFileInsert, &SymFileInsertState);
}

}  // namespace krvn
