#include "files/drawing_preview.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "commands/symbol_preview.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layers.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/entity_extent.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "core/folders.h"
#include "files/drawing_header.h"
#include "files/file_compressor.h"
#include "files/drawing_names.h"
#include "files/version_probe.h"
#include "files/xref_spaces.h"
#include "files/xref_walk.h"
#include "geometry/matrix.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/user_account.h"

namespace krvn {

namespace {
constexpr double kPreviewPanelMargin = 5.0;
constexpr uint32_t kPreviewWhite = 0xFFFFFF;
constexpr double kPreviewFar = 1e300;
constexpr double kPreviewIsometricTilt = -0.955316618;
}  // namespace

bool FitExtentsToPanel(point& lo, point& hi, double width, double height) {
  const double dx = std::abs(hi.x - lo.x);
  const double dy = std::abs(hi.y - lo.y);
  const double a = width - kPreviewPanelMargin;
  const double b = height - kPreviewPanelMargin;
  if (a <= 0 || b <= 0 || !std::isfinite(dx) || !std::isfinite(dy)) return false;
  bool taller;
  if (dx >= 1 && dy >= 1)
    taller = b / dy > a / dx;
  else if (dx >= 1 || dy >= 1)
    taller = dx >= 1;
  else
    return false;
  if (taller)
    hi.y = lo.y + dx * b / a;
  else
    hi.x = lo.x + dy * a / b;
  return true;
}

namespace {

// The isometric turn about the centre of lo..hi: a quarter of a right angle
// about z, then the tilt about x; lo..hi become the box of the turned
// corners.
mat4 PreviewIsometricTurn(point& lo, point& hi) {
  const point c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  mat4 m;
  settran(m, -c.x, -c.y, -c.z);
  catrotate(m, std::numbers::pi / 4, 2);
  catrotate(m, kPreviewIsometricTilt, 0);
  cattran(m, c.x, c.y, c.z);
  point turnedLo{kPreviewFar, kPreviewFar, kPreviewFar};
  point turnedHi{-kPreviewFar, -kPreviewFar, -kPreviewFar};
  for (int i = 0; i < 8; ++i) {
    const point corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    point r;
    pnt_xform(corner, r, m);
    pnt_min(r, turnedLo);
    pnt_max(r, turnedHi);
  }
  lo = turnedLo;
  hi = turnedHi;
  return m;
}

// Draws the entity chains of one space, fitted from the lower-left corner
// of lo..hi, into a width x height image. The entities go straight to the
// preview surface: no display list and no multi-view window hears of them,
// since they are not the open drawing's.
bool DrawPreviewChains(int32_t width, int32_t height, QImage& image, TKVAddrSpace* space,
                       const std::vector<lgl_addr>& chains, point lo, point hi, uint8_t symNesting, bool isometric) {
  if (width <= 0 || height <= 0) return false;
  const DrawingSurface* active = ActiveSurface();
  PreviewTarget target(width, height, active ? active->Background() : kPreviewWhite);
  bool drawn = false;
  // A plan of the file whatever view the open drawing shows; the isometric
  // turn about the box's centre, fitted by the turned box.
  mat4 m;
  setident(m);
  if (isometric) m = PreviewIsometricTurn(lo, hi);
  if (space && FitExtentsToPanel(lo, hi, width, height)) {
    const PixelWindowRec savedPixels = pixel_window;
    const ViewWindowRec savedWindow = view_window;
    view_pixwin_set(0, 0, width, height);
    view_window_set(lo.x, lo.y, hi.x, hi.y);
    PipeCtx c;
    pipe_ctx_draw(c);
    c.sym_nesting = symNesting;
    c.view_mode = 0;
    c.clip_cube = 0;
    c.xform_depth = isometric ? 1 : 0;
    for (const lgl_addr first : chains) {
      ChainWalkGuard guard;
      EntRecord e;
      for (lgl_addr at = first; !isnil(at) && guard.Visit(at) && ent_getin(e, space, at, false); at = e.next) {
        // A reference instance indexes the open drawing's list of
        // references, which is not the previewed drawing's.
        if (e.kind == kEntXRef) continue;
        draw_ent(c, e, 1, false, m, &pipe_line_cb, &pipe_poly_cb);
      }
    }
    pixel_window = savedPixels;
    view_window = savedWindow;
    view_xform_update();
    drawn = true;
  }
  image = target.Image().copy();
  return drawn;
}

}  // namespace

// A drawing file opened for its miniature only: a memory copy of the file
// in a space of its own, so that neither the file nor the open drawing is
// ever written, with its header read into private records.
struct PreviewDrawingSpace {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  XrefHeader header;
  ~PreviewDrawingSpace() {
    try {
      if (space.isSetUp) addrSpcClose(&space, false, false);
    } catch (const EKorvaneInvalidOperation&) {
      // Nothing was written: the copy is only dropped.
    }
  }
};

namespace {

bool OpenPreviewDrawing(const std::string& fileName, PreviewDrawingSpace& d) {
  int32_t version = 0;
  std::string paged = fileName;
  std::string unpacked;
  if (!ProbeDrawingVersion(fileName, version, kDrawingSignatureOffset)) {
    // A compressed drawing is unpacked into a file of the swap folder that
    // lives only until its bytes are in memory.
    unpacked = GetPathFolder(PATH_SWAP, true) + "preview$" + std::to_string(platform::ProcessId()) + ".tmp";
    int32_t code = 0;
    if (!GetFileCompressor().Extract(fileName, unpacked, code)) return false;
    paged = unpacked;
    if (!ProbeDrawingVersion(paged, version, kDrawingSignatureOffset)) version = 0;
  }
  bool ok = false;
  // Drawings before the paged format would need the converter.
  if (version >= 1100) {
    try {
      if (addrSpcOpen(paged, &d.space, &d.stream) == 0) {
        XrefHeader& h = d.header;
        const HeaderRecords recs{&h.savevar, &h.sv,    &h.selSets, &h.props, &h.scale,
                                 &h.list1,   &h.list2, &h.list3,   &h.arch};
        ok = GetVarsInto(&d.space, recs);
      }
    } catch (const EKorvaneInvalidOperation&) {
      ok = false;
    }
  }
  if (!unpacked.empty()) platform::DeleteFile(unpacked);
  return ok;
}

// The first entities of the layers that are on, and the box of what they
// hold; false when nothing there has finite extents.
bool PreviewDrawingChains(TKVAddrSpace* space, std::vector<lgl_addr>& chains, point& lo, point& hi) {
  lo = point{kPreviewFar, kPreviewFar, kPreviewFar};
  hi = point{-kPreviewFar, -kPreviewFar, -kPreviewFar};
  bool any = false;
  for (const LyrRecord& l : Layers(space)) {
    if (!l.on || isnil(l.entfirst)) continue;
    const lgl_addr first = l.entfirst;  // by value: the record is packed
    chains.push_back(first);
    ForEachEntity(space, l, [&](EntRecord& e) {
      point a, b;
      if (e.kind != kEntXRef && ent_extent(e, a, b, false) && ext_finite(a, b)) {
        pnt_min(a, lo);
        pnt_max(b, hi);
        any = true;
      }
      return true;
    });
  }
  return any;
}

bool IsDrawingFileName(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("\\/");
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return AnsiUpperCase(fileName.substr(dot)) == DwgExtension(true, true);
}

// False when the file cannot be opened as a drawing. With kept, the open
// drawing, its chains and its box are handed over there.
bool PreviewDrawingOfFile(const std::string& fileName, QImage& image, int32_t height, int32_t width,
                          bool isometric, std::unique_ptr<PreviewDrawingSpace>* kept = nullptr,
                          std::vector<lgl_addr>* keptChains = nullptr, point* keptLo = nullptr,
                          point* keptHi = nullptr) {
  auto d = std::make_unique<PreviewDrawingSpace>();
  if (!OpenPreviewDrawing(fileName, *d)) return false;
  std::vector<lgl_addr> chains;
  point lo, hi;
  bool drawn = false;
  try {
    if (PreviewDrawingChains(&d->space, chains, lo, hi))
      drawn = DrawPreviewChains(width, height, image, &d->space, chains, lo, hi, 0, isometric);
  } catch (const EKorvaneInvalidOperation&) {
    drawn = false;
  }
  if (kept && drawn) {
    *kept = std::move(d);
    *keptChains = std::move(chains);
    *keptLo = lo;
    *keptHi = hi;
  }
  // An empty drawing is an empty panel, not a failure.
  if (!drawn) {
    const DrawingSurface* active = ActiveSurface();
    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(active ? active->Background() : kPreviewWhite));
  }
  return true;
}

}  // namespace

bool DrawDrawingPreview(int32_t width, int32_t height, QImage& image, const SymRec& r, bool isometric) {
  return DrawPreviewChains(width, height, image, AddrSpaceFromId(r.space), {r.entfirst}, r.extmin, r.extmax, 1,
                           isometric);
}

PreviewFileHold::PreviewFileHold() { sym_init(sym_); }
PreviewFileHold::~PreviewFileHold() { Close(); }

void PreviewFileHold::Close() {
  // The symbol-file space is shared: once another load has opened it
  // afresh (a new handle), it is no longer this preview's to close.
  if (symbolFileSpace_ && SymFileSpace() && AddrSpaceIdOf(SymFileSpace()) == sym_.space) SymFileSpaceClose(false);
  symbolFileSpace_ = false;
  drawing_.reset();
  chains_.clear();
  sym_init(sym_);
  held_ = false;
}

bool PreviewDrawingFile(const std::string& fileName, int32_t loadMode, QImage& image, int32_t height,
                        int32_t width, bool report, bool isometric, PreviewFileHold* keep) {
  if (keep) keep->Close();
  SymRec r;
  bool closeAfterUse = false;
  const bool drawing = IsDrawingFileName(fileName);
  std::unique_ptr<PreviewDrawingSpace> keptDrawing;
  std::vector<lgl_addr> keptChains;
  point keptLo{}, keptHi{};
  const bool opened = drawing ? PreviewDrawingOfFile(fileName, image, height, width, isometric,
                                                     keep ? &keptDrawing : nullptr, &keptChains, &keptLo, &keptHi)
                              : LoadSymbolFile(fileName, r, closeAfterUse, loadMode);
  if (!opened) {
    image = QImage();
    if (!report) return false;
    std::string text = msg_get(kMsgPreviewCannotOpen);
    strappend(text, 255, fileName);
    strappend(text, 255, msg_get(kMsgPreviewCannotOpenTail));
    wrterr(text, true);
    return false;
  }
  bool drawn = true;
  if (!drawing) {
    drawn = DrawDrawingPreview(width, height, image, r, isometric);
    if (keep && drawn) {
      keep->sym_ = r;
      const lgl_addr first = r.entfirst;  // by value: the record is packed
      keep->chains_ = {first};
      keep->symbolFileSpace_ = closeAfterUse;
      keep->held_ = true;
    } else if (closeAfterUse) {
      SymFileSpaceClose(false);
    }
  } else if (keptDrawing) {
    SymRec d;
    sym_init(d);
    d.space = AddrSpaceIdOf(&keptDrawing->space);
    SetSymName(d, ChangeFileExt(fileName, ""));
    d.extmin = keptLo;
    d.extmax = keptHi;
    if (!keptChains.empty()) d.entfirst = keptChains.front();
    keep->sym_ = d;
    keep->chains_ = std::move(keptChains);
    keep->drawing_ = std::move(keptDrawing);
    keep->held_ = true;
  }
  clrerr();
  return drawn;
}

}  // namespace krvn
