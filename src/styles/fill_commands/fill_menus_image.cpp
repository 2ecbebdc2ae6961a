#include "styles/fill_commands/fill_menus_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/upcalls.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "controls/fill_dialog.h"
#include "display/fill_edits.h"
#include "display/raster_images.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "style_tables/fills/fill_attributes.h"
#include "style_tables/fills/pdf_page_settings.h"

namespace krvn {

namespace {

enum ImageStep : int32_t {
  kImageEnd = 0,
  kImageChoose = 1,
  kImageCorners = 3,
  kImageMake = 4,
  kImageCheck = 5,
  kImagePaste = 6,
  kImageScaledPage = 7,
  kImagePageKey = 8,
  kImagePlotScale = 9,
};

constexpr int32_t kLevelImage = 1091;
constexpr int32_t kLabelOutlineOn = 809;
constexpr int32_t kLabelOutlineOff = 810;
constexpr int32_t kLabelKeepAspect = 1075;
constexpr int32_t kLabelPaste = -520;
constexpr int32_t kLabelPageAtOrigin = 1597;
constexpr int32_t kLabelPlotScale = 943;
constexpr int32_t kLabelPageScale = 1598;
constexpr int32_t kMsgPageScaleOn = 6759;
constexpr int32_t kMsgPageScaleOff = 6760;
constexpr int32_t kMsgPlotScaleNow = 5289;
constexpr int32_t kPromptPlotScale = 295;
constexpr int32_t kMenuPlotScale = 331;
constexpr int32_t kDragRotatedBox = 111;
// A page size is given in inches; drawing units count 32 to the inch.
constexpr double kUnitsPerInch = 32.0;

struct Fit {
  point first;
  double aspect;
};
Fit g_fit{};
lgl_addr g_contextEntity{-1, 0};

void ResetImagePlacement() {
  g_fit = Fit{};
  g_contextEntity = NilAddr();
}
KRVN_GLOBAL_RESET(ResetImagePlacement);

std::string Short(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Half to even, as device and drawing rounding are everywhere.
double RoundEven(double v) { return std::nearbyint(v); }

bool IsExit(int32_t key) { return key == kKeyExitCode || FnKeyConv(key) == 20; }

void DragImageRectRoutine(const point& p, uint8_t /*draw*/) { DragImageRect(p); }

void Leave(ImageRectState& s) {
  setcallflag(s.savedInputFlag);
  SetSavevarImageFillsShown(s.savedImageShown != 0);
  drag_mode = 0;
  s.step = kImageEnd;
}

void ReadAspect(ImageRectState& s) {
  uint32_t w = 0, h = 0;
  if (!ImageFileSize(Short(s.imageName), w, h)) return;
  s.width = w;
  s.height = h;
  s.aspect = static_cast<double>(w) / h;
}

// The file must exist and be an image whose size can be read; otherwise
// the command ends with the reason on the error line.
void CheckFile(ImageRectState& s) {
  s.step = kImageEnd;
  const std::string name = Short(s.imageName);
  if (!platform::FileExists(name)) {
    wrterr(msg_get(kMsgImageFile) + name + msg_get(kMsgImageMissing), true);
    return;
  }
  uint32_t w = 0, h = 0;
  if (!ImageFileSize(name, w, h)) {
    wrterri(kMsgImageUnreadable, true);
    CurFillSettings().keepAspect = 0;
    return;
  }
  s.width = w;
  s.height = h;
  s.aspect = static_cast<double>(w) / h;
  s.step = kImageCheck;
}

void PdfAttribute(EntRecord& e, const char* name, int32_t type, const AtrValue& value) {
  AtrRecord a;
  atr_init(a, type);
  SetAtrName(a, name);
  a.value = value;
  if (atr_link2ent(a, e)) ent_store(e);
}

void PdfAttributes(EntRecord& e, const ImageRectRequest& q, const ImageRectState& s) {
  AtrValue v{};
  auto text = [&](const char* name, const std::string& t) {
    AtrRecord a;
    atr_init(a, kAtrLongString);
    SetAtrName(a, name);
    SetAtrString(a, t);
    if (atr_link2ent(a, e)) ent_store(e);
  };
  text("PDF2BMPIMAGE", Short(s.imageName));
  text("PDF2BMPNAME", Short(q.pdfName));
  v.intVal = q.resolution;
  PdfAttribute(e, "PDF2BMPDPI", kAtrInteger, v);
  v.intVal = q.pageNumber;
  PdfAttribute(e, "PDF2BMPPGNO", kAtrInteger, v);
  v.intVal = q.renderKind;
  PdfAttribute(e, "PDF2BMPTYPE", kAtrInteger, v);
  AtrValue p{};
  if (q.scaledPage) {
    v.intVal = SavevarPlotScaleIndex();
    PdfAttribute(e, "PDF2BMPSCL", kAtrInteger, v);
    p.pntVal = s.centre;
    PdfAttribute(e, "PDF2BMPINSPT", kAtrPoint, p);
    AtrValue r{};
    r.realVal = q.pageHeight;
    PdfAttribute(e, "PDF2BMPPGHT", kAtrReal, r);
    r.realVal = q.pageWidth;
    PdfAttribute(e, "PDF2BMPPGWD", kAtrReal, r);
    if (SavevarPdfPageScale()) {
      e.scaledep = 1;
      ent_store(e);
    }
    return;
  }
  p.pntVal = s.first;
  PdfAttribute(e, "PDF2BMPINSPT", kAtrPoint, p);
}

// The cursor counts as rotated when it has an angle or rotation is on.
bool CursorRotated() { return Cursor().snap_rotation.angle != 0.0 || Cursor().snap_rotation.active != 0; }
bool RotatedBox() { return CursorRotated() && SavevarSelAreaRotated(); }

// The rectangle from the two corners, filled with the image, as one undo
// step; a PDF page also carries its page attributes and may take the place
// of the entity the context menu was opened on.
void Make(ImageRectState& s, ImageRectRequest* q) {
  s.step = kImageEnd;
  if (!lyr_writablecur()) {
    wrterri(kMsgLayerLocked, true);
    return;
  }
  const lgl_addr layer = SavevarCurrentLayer();
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(layer);
  EntRecord e;
  EntInitDefault(e, kEntPolyline, 0);
  const double z = SavevarZBase();
  point corners[4] = {{s.first.x, s.first.y, z},
                      {s.first.x, s.second.y, z},
                      {s.second.x, s.second.y, z},
                      {s.second.x, s.first.y, z}};
  // A box along the rotated cursor runs from the first corner along the
  // cursor's direction first.
  if (RotatedBox() && !(q && q->scaledPage)) {
    plin_rect_corners(s.first, s.second, true, Cursor().snap_rotation.angle, corners);
    for (point& c : corners) c.z = z;
  }
  lgl_addr first = NilAddr(), last = NilAddr();
  bool ok = true;
  bool made = false;
  for (const point& c : corners) ok = ok && polyvert_addstraight(c, first, last);
  EntPolyline p = e.pline;
  p.vfirst = first;
  p.vlast = last;
  p.closed = 1;
  p.z1 = SavevarZBase();
  p.z2 = SavevarZHeight();
  e.pline = p;
  if (ok && ent_add2lyr(e, StateRec.props, layer)) {
    made = true;
    const bool pdf = q && q->pdfPage;
    FillSettings& cur = CurFillSettings();
    const FillSettings before = cur;
    SetFillImageName(cur, Short(s.imageName));
    cur.bitmapFill = 1;
    AtrRecord atr;
    InitBitmapAttribute(atr, cur);
    UpdateFillBmpEntityAttribute(e, true, atr, false, true);
    if (pdf) {
      cur = before;
      ent_get(e, e.addr, false);
      PdfAttributes(e, *q, s);
      if (q->replace) {
        EntRecord old;
        if (!isnil(g_contextEntity) && ent_get(old, g_contextEntity, false)) {
          ent_draw_dl(old, 0, true);
          ent_del(old);
        }
        g_contextEntity = e.addr;
      }
    }
    if (q) q->ended = 0;
  } else if (!isnil(first)) {
    polyvert_delall(ActiveAddrSpace(), first, last);
  }
  lyr_endgroup(layer);
  UndoEndNested(undo, token);
  if (made) UndoSetStopPoint(undo);
}

// Keys while the corners are picked.
void ImageRectKey(ImageRectState& s, ImageRectRequest* q, int32_t key) {
  if (IsExit(key)) {
    if (s.firstSet) {
      s.firstSet = 0;
    } else {
      if (q) q->ended = 1;
      s.step = kImageEnd;
    }
    return;
  }
  switch (FnKeyConv(key)) {
    case 5:
    case 6: SetSvFillOutline(!SvFillOutline()); return;
    case 10: CurFillSettings().keepAspect = CurFillSettings().keepAspect ? 0 : 1; return;
    case 15:
      if (q && q->pasteAllowed) s.step = kImagePaste;
      return;
    default: return;
  }
}

// The page's box about a centre.
void PageBox(ImageRectState& s, point centre) {
  s.centre = centre;
  s.first = point{centre.x - s.pageWidth * 0.5, centre.y - s.pageHeight * 0.5, centre.z};
  s.second = point{centre.x + s.pageWidth * 0.5, centre.y + s.pageHeight * 0.5, centre.z};
}

void ShowPlotScale() {
  const int32_t n = SavevarPlotScaleIndex();
  std::string name;
  if (n >= 1 && n <= kScaleEntries) name = TrimBlanks(std::string(ScaleTable.names[n - 1], kScaleNameWidth));
  wrterr(msg_get(kMsgPlotScaleNow) + name, true);
}

int32_t ShowScaledPage(ImageRectState& s) {
  setcallflag(0);
  Lblsinit();
  Lblseti(1, kLabelPageAtOrigin);
  if (RegisteredStateProc(kMenuPlotScale)) Lblseti(4, kLabelPlotScale);
  lblsetti(5, kLabelOutlineOn, SvFillOutline());
  lblsetti(6, kLabelOutlineOff, !SvFillOutline());
  lblsetti(16, kLabelPageScale, SavevarPdfPageScale());
  lblson1();
  // The page's paper size at the current plot scale, its box held at its
  // centre under the cursor.
  s.first = point{0, 0, 0};
  s.second = point{s.pageWidth, s.pageHeight, 0};
  s.centre = point{s.pageWidth * 0.5, s.pageHeight * 0.5, 0};
  const int32_t colour = Cursor().preview_colour > 0 ? Cursor().preview_colour : StateRec.props.color;
  dragBoxMov(s.centre, s.first, s.second, colour, 0);
  int32_t next = kResultDone;
  callGetpoint(0, &s.request.point, 0, &next);
  return next;
}

void ScaledPageBack(ImageRectState& s, ImageRectRequest* q) {
  setcallflag(s.savedInputFlag);
  drag_mode = 0;
  const PointRequest r = s.request.point;
  if (r.kind == 0) {
    PageBox(s, point{r.point[0], r.point[1], r.point[2]});
    if (q) q->ended = 1;
    s.step = kImageMake;
    return;
  }
  if (IsExit(r.key)) {
    if (q) q->ended = 1;
    s.step = kImageEnd;
    return;
  }
  const bool shift = IsShiftDown();
  if (shift && r.key == kKeyPageUp) {
    if (SavevarPlotScaleIndex() < std::clamp(SavevarScaleCount(), 1, kScaleEntries)) {
      ViewSteps().PlotScaleStep(1);
      ShowPlotScale();
    }
    return;
  }
  if (shift && r.key == kKeyPageDown) {
    if (SavevarPlotScaleIndex() >= 2) {
      ViewSteps().PlotScaleStep(-1);
      ShowPlotScale();
    }
    return;
  }
  switch (FnKeyConv(r.key)) {
    case 1:
      PageBox(s, point{0, 0, 0});
      s.step = kImageMake;
      return;
    case 4:
      // The plot-scale input comes with its own state; until it is built
      // the key does nothing.
      if (RegisteredStateProc(kMenuPlotScale)) s.step = kImagePlotScale;
      return;
    case 5: SetSvFillOutline(true); return;
    case 6: SetSvFillOutline(false); return;
    case 16: {
      bool on = SavevarPdfPageScale();
      msgtoggle(on, kMsgPageScaleOn, kMsgPageScaleOff);
      SetSavevarPdfPageScale(on);
      return;
    }
    default:
      s.pendingKey = r.key;
      s.step = kImagePageKey;
      return;
  }
}

void Continue(ImageRectState& s, ImageRectRequest* q) {
  switch (s.step) {
    case kImageChoose: {
      s.step = kImageEnd;
      std::string name = Short(s.imageName);
      if (!BrowseImageFile(name)) return;
      if (name.size() >= 256) {
        wrterri(kMsgImagePathTooLong, true);
        s.step = kImageChoose;
        return;
      }
      PutShortString(s.imageName, sizeof s.imageName, name, 255);
      s.step = kImageCheck;
      return;
    }
    case kImageCorners: {
      drag_mode = 0;
      const PointRequest r = s.request.point;
      if (r.kind != 0) {
        ImageRectKey(s, q, r.key);
        return;
      }
      const point p{r.point[0], r.point[1], r.point[2]};
      if (!s.firstSet) {
        s.first = p;
        s.firstSet = 1;
        return;
      }
      if (RotatedBox()) {
        s.second = p;
        s.step = kImageMake;
        return;
      }
      SetImageFit(s.first, CurFillSettings().keepAspect ? s.aspect : 0.0);
      point c = s.second;
      if (FitAspectCorner(p, c)) {
        s.second = c;
        s.step = kImageMake;
      } else {
        s.firstSet = 0;
      }
      return;
    }
    case kImageMake:
      Make(s, q);
      return;
    case kImageCheck:
      s.step = kImageCorners;
      if (q && q->firstCornerGiven) {
        s.first = point{q->corner.x, q->corner.y, q->corner.z};  // the request is packed
        s.firstSet = 1;
      }
      return;
    case kImagePaste: {
      const PasteRequest r = s.request.paste;
      s.step = r.nothingPasted ? kImageCorners : kImageEnd;
      return;
    }
    case kImageScaledPage:
      ScaledPageBack(s, q);
      return;
    case kImagePageKey:
    case kImagePlotScale:
      s.step = kImageScaledPage;
      return;
    default:
      s.step = kImageEnd;
      return;
  }
}

int32_t Show(ImageRectState& s, ImageRectRequest* q) {
  int32_t next = kResultDone;
  if (s.step == kImageCheck) CheckFile(s);
  if (s.step != kImageEnd) wrtlvli(kLevelImage);
  switch (s.step) {
    case kImageChoose:
    case kImageMake:
    case kImageCheck:
      callNone(&next);
      return next;
    case kImageCorners: {
      Lblsinit();
      lblsetti(5, kLabelOutlineOn, SvFillOutline());
      lblsetti(6, kLabelOutlineOff, !SvFillOutline());
      lblsetti(10, kLabelKeepAspect, CurFillSettings().keepAspect != 0);
      if (q && q->pasteAllowed) Lblseti(15, kLabelPaste);
      lblson1();
      if (s.firstSet) {
        Cursor().ref_point = s.first;
        SetImageFit(s.first, CurFillSettings().keepAspect ? s.aspect : 0.0);
        drag_mode = RotatedBox() ? kDragRotatedBox : kDragImageRect;
      }
      wrtmsgi(s.firstSet ? kMsgImageSecondCorner : kMsgImageFirstCorner, true);
      callGetpoint(0, &s.request.point, 0, &next);
      return next;
    }
    case kImagePaste:
      callPaste(0, 1, "", &s.request.paste, &next);
      return next;
    case kImageScaledPage:
      return ShowScaledPage(s);
    case kImagePageKey:
      callGlobalesc(s.pendingKey, &s.request.value, &next);
      return next;
    case kImagePlotScale:
      wrtmsgi(kPromptPlotScale, true);
      s.plotScaleChanged = 0;
      menuSub331(&s.plotScaleChanged, &s.request.plotScale, &next);
      return next;
    default:
      Leave(s);
      return kResultDone;
  }
}

}  // namespace

void SetImageFit(point first, double aspect) { g_fit = Fit{first, aspect}; }

bool FitAspectCorner(point p, point& c) {
  const double a = g_fit.aspect;
  if (a == 0.0) {
    c = p;
    return true;
  }
  const double dx = p.x - g_fit.first.x;
  const double dy = p.y - g_fit.first.y;
  if (dx == 0.0 || dy == 0.0) return false;
  const double r = dx / dy;
  const double sign = r < 0 ? -1.0 : 1.0;
  if (std::fabs(r) <= a) {
    c.x = p.x;
    c.y = g_fit.first.y + RoundEven(dx * sign / a);
  } else {
    c.x = g_fit.first.x + RoundEven(a * dy * sign);
    c.y = p.y;
  }
  return true;
}

void DragImageRect(point cursor) {
  point c = cursor;
  if (!FitAspectCorner(cursor, c)) return;
  const point a = Cursor().ref_point;
  const int32_t colour = Cursor().preview_colour > 0 ? Cursor().preview_colour : StateRec.props.color;
  constexpr int32_t kRubber = 2;
  ent_pipe_line(colour, 1, kRubber, a.x, a.y, a.x, c.y);
  ent_pipe_line(colour, 1, kRubber, a.x, c.y, c.x, c.y);
  ent_pipe_line(colour, 1, kRubber, c.x, c.y, c.x, a.y);
  ent_pipe_line(colour, 1, kRubber, c.x, a.y, a.x, a.y);
}

lgl_addr& ContextMenuEntity() { return g_contextEntity; }

bool ImageFileSize(const std::string& fileName, uint32_t& width, uint32_t& height) {
  int32_t w = 0, h = 0;
  if (!RasterImageSize(fileName, w, h)) return false;
  width = static_cast<uint32_t>(w);
  height = static_cast<uint32_t>(h);
  return true;
}

int32_t ImageRectCommand(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ImageRectState));
    return kResultDone;
  }
  auto& s = *static_cast<ImageRectState*>(*record);
  auto* q = args ? static_cast<ImageRectRequest*>(*args) : nullptr;
  switch (action) {
    case kActionEnter: {
      // Only a caller's request says what to place; without one there is
      // nothing to do.
      s.step = q ? kImageChoose : kImageEnd;
      s.firstSet = 0;
      s.aspect = 0.0;
      if (q) std::memcpy(s.imageName, q->imageName, sizeof s.imageName);
      s.savedImageShown = SavevarImageFillsShown() ? 1 : 0;
      SetSavevarImageFillsShown(true);
      s.savedInputFlag = in_flag_get();
      s.pendingKey = 0;
      if (q && q->scaledPage) {
        // The page's size in drawing units at the current plot scale.
        const double h = q->pageHeight, w = q->pageWidth;
        s.pageHeight = cvpaperdis(false, false, (std::isfinite(h) ? h : 0.0) * kUnitsPerInch);
        s.pageWidth = cvpaperdis(false, false, (std::isfinite(w) ? w : 0.0) * kUnitsPerInch);
        s.step = kImageScaledPage;
      } else if (q && s.imageName[0] != 0) {
        if (q && q->replace) {
          s.first = point{q->corner.x, q->corner.y, q->corner.z};  // the request is packed
          s.firstSet = 1;
          s.step = kImageCorners;
          ReadAspect(s);
        } else {
          s.step = kImageCheck;
        }
      }
      break;
    }
    case kActionCancel:
      Leave(s);
      return kResultDone;
    default:
      Continue(s, q);
      break;
  }
  return Show(s, q);
}

void RegisterImageRectStates() {
  RegisterStateProc(kMenuImageRect, &ImageRectCommand);
  set_drag_routine(kDragImageRect, &DragImageRectRoutine);
}

}  // namespace krvn
