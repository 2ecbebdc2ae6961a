#include "styles/line_type_commands/style_preview.h"

#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "commands/symbol_preview.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/iteration_modes.h"
#include "database/upcalls.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "platform/qt_text.h"
#include "display/hatch_generator.h"
#include "display/hatch_patterns.h"
#include "style_tables/linetypes/line_pattern_data.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

constexpr double kPreviewUnits = 999.0;
constexpr double kUserTypeSpacing = 500.0;
constexpr double kBuiltinTypeSpacing = 384.0;

int32_t g_previewMode = kPreviewOff;
std::string g_caption;

mat4 IdentStylePreview() {
  mat4 m;
  setident(m);
  return m;
}

// The small tool window over the main window that shows the style a
// function key names.
class TBPreviewWin : public QWidget {
 public:
  explicit TBPreviewWin(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName("TBPreviewWin");
    // The drawing window keeps the keys while the preview shows.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelDraw = new QLabel(this);
    PanelDraw->setObjectName("PanelDraw");
    layout->addWidget(PanelDraw);
    int32_t size = Read_Ini_Integer("Hatch/Linetype Preview", "Size", 200);
    Resize(std::clamp(size, kPreviewSizeMin, kPreviewSizeMax));
  }
  void Resize(int32_t size) {
    PanelDraw->setFixedSize(size, size);
    image = QImage(size, size, QImage::Format_RGB32);
    Clear();
  }
  void Clear() {
    const uint32_t bg = window_background();
    image.fill(QColor(int(bg & 0xff), int((bg >> 8) & 0xff), int((bg >> 16) & 0xff)));
    PanelDraw->setPixmap(QPixmap::fromImage(image));
  }
  void Show(const QImage& drawn) {
    image = drawn;
    PanelDraw->setPixmap(QPixmap::fromImage(image));
  }
  QLabel* PanelDraw = nullptr;
  QImage image;
};

TBPreviewWin* g_window = nullptr;

// The window's default place: floating right of the function-key column,
// four toolbar icons down from the main window's top, so that it covers
// neither the keys it previews nor the menus. Without a place of its own a
// tool window opens over the screen's top-left corner.
void PlacePreviewWindow(TBPreviewWin* w, QWidget* owner) {
  int32_t keysRight = 0;
  Shell().FunctionKeyColumnRight(keysRight);
  const auto* main = qobject_cast<const QMainWindow*>(owner);
  const int icon = std::max(16, main ? main->iconSize().height() : 0);
  w->move(owner->mapToGlobal(QPoint(keysRight + 20, 4 * icon)));
}

TBPreviewWin* PreviewWindow(bool make) {
  if (g_window || !make) return g_window;
  // Only the running program has a main window to float the preview over.
  QWidget* owner = Shell().MainWidget();
  if (!owner || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  g_window = new TBPreviewWin(owner);
  QObject::connect(g_window, &QObject::destroyed, [] { g_window = nullptr; });
  PlacePreviewWindow(g_window, owner);
  return g_window;
}

// The preview's own view: 0..999 drawing units over the whole image.
void SetPreviewView(int32_t width, int32_t height) {
  view_pixwin_set(0, 0, width, height);
  view_window_set(0, 0, kPreviewUnits, kPreviewUnits);
  const double perUnit = std::fabs(view_xform.scale_x);
  ScreenBox.left = ScreenBox.bottom = 0;
  ScreenBox.right = ScreenBox.top = kPreviewUnits;
  ScreenBox.split_right = width - 1;
  ScreenBox.pixel = perUnit > 0 ? 1.0 / perUnit : 1.0;
  ScreenBox.centre = point{kPreviewUnits / 2, kPreviewUnits / 2, 0};
}

// The definition a hatch preview draws with: the caller's settings, else
// the stored header's or the file's.
struct HatchSource {
  bool found = false;
  double scale = kDefaultPatternScale;
  double angle = 0.0;
  int32_t displayIndex = 1;
  std::vector<HatchLine> lines;
};

HatchSource FindHatchSource(const StylePreviewRequest& r) {
  HatchSource s;
  THatchHeader h;
  if (!r.fileOnly && FindHatchHeader(ActiveAddrSpace(), r.name, h)) {
    s.found = true;
    s.scale = h.scale;
    s.angle = h.angle;
    s.displayIndex = h.displayIndex;
    s.lines = StoredHatchLines(h);
  } else {
    const std::string file = HatchPatternFile("", r.name);
    s.lines = ReadHatchPatternFile(file);
    s.found = !s.lines.empty();
    if (s.found) {
      const THatchPatternData d = THatchPatternData::FromFile(file, true);
      s.scale = d.scale;
      s.angle = d.angle;
      s.displayIndex = d.displayIndex;
    }
  }
  if (r.hatch) {
    s.scale = r.hatch->scale;
    s.angle = r.hatch->angle;
    s.displayIndex = r.hatch->displayIndex;
  }
  return s;
}

double PreviewScale(const StylePreviewRequest& r, double scale, int32_t displayIndex) {
  const bool toView = r.hatch == nullptr && Read_Ini_Bool("HatchPatterns", "Scale to View", true);
  double factor = ScaleTable.currentFactor;
  if (!toView) factor = ScaleTable.factors[std::clamp(displayIndex, 1, kScaleEntries) - 1];
  if (!std::isfinite(factor) || factor <= 0) factor = 1.0;
  return scale * factor * 1000.0 / std::max(r.width, 1);
}

bool DrawHatchPreview(const StylePreviewRequest& r) {
  HatchSource s = FindHatchSource(r);
  if (!s.found || s.lines.empty()) return false;
  const double scale = PreviewScale(r, s.scale, s.displayIndex);
  if (!std::isfinite(scale) || scale <= 0) return false;
  EntProps props = StateRec.props;
  props.pen = 1;
  ModeRecord m;
  mode_init(m);
  const mat4 ident = IdentStylePreview();
  int32_t abort = 0;
  s.lines[0].first = 1;
  for (HatchLine& line : s.lines) {
    if (abort != 0) break;
    HatchEntities(false, line, 1, m, r.name, point{0, 0, 0}, point{1, 1, 0}, point{998, 998, 0}, s.angle, scale,
                  0.0, 0.0, 1, ident, props, lgl_addr{-1, 0}, false, abort, true, false);
  }
  if (r.showCaption) g_caption = r.name + " @ " + FormatGeneral15(s.scale);
  return true;
}

bool DrawLineTypePreview(const StylePreviewRequest& r) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  int32_t n = 1;
  // A type only on file is drawn as the drawing's type 5 for the moment.
  line_desc* saved5 = space->lineTypes[kFirstUserLineType];
  bool installed = false;
  if (r.fileOnly || !FindLineType(space, r.name, n)) {
    line_desc read;
    ReadLineTypeFile(r.name, true, read);
    if (read.count == 0) return false;
    space->lineTypes[kFirstUserLineType] = NewLineDesc(read, kFirstUserLineType);
    installed = true;
    n = kFirstUserLineType;
  }
  line_desc* def = n >= kFirstUserLineType ? space->lineTypes[n] : nullptr;
  const uint16_t endCorrection = def ? def->endCorrection : 0;
  if (def && r.line) def->endCorrection = r.line->endCorrection;
  PipeCtx c;
  pipe_ctx_draw(c);
  c.show_ltypes = 1;
  PipePen pen{};
  const EntProps props = StateRec.props;
  pen.colour = props.color;
  pen.ltype = n;
  pen.weight = props.weight;
  pen.pen_byte = 1;
  pen.spacing = n >= kFirstUserLineType ? kUserTypeSpacing : kBuiltinTypeSpacing;
  pen.overshoot = 0;
  pen.display = props.winltype;
  pen.factor = props.factor;
  pipe_line_cb(c, point{1, 500, 0}, point{998, 500, 0}, IdentStylePreview(), pen, 1, space);
  if (def) def->endCorrection = endCorrection;
  if (installed) {
    delete space->lineTypes[kFirstUserLineType];
    space->lineTypes[kFirstUserLineType] = saved5;
  }
  if (r.showCaption) g_caption = r.name;
  return true;
}

}  // namespace

int32_t preview_mode_set(int32_t mode) {
  const int32_t old = g_previewMode;
  g_previewMode = mode >= kPreviewLineType && mode <= kPreviewClip ? mode : kPreviewOff;
  if (TBPreviewWin* w = PreviewWindow(g_previewMode != kPreviewOff)) {
    w->Clear();
    w->setVisible(g_previewMode != kPreviewOff);
  }
  return old;
}

int32_t preview_mode_get() { return g_previewMode; }

void preview_size_set(int32_t& size) {
  size = std::clamp(size, kPreviewSizeMin, kPreviewSizeMax);
  if (TBPreviewWin* w = PreviewWindow(false)) w->Resize(size);
  Write_Ini_Integer("Hatch/Linetype Preview", "Size", size);
}

double hatch_preview_scale(const StylePreviewRequest& request) {
  const HatchSource s = FindHatchSource(request);
  return PreviewScale(request, s.scale, s.displayIndex);
}

const std::string& preview_caption() { return g_caption; }

bool draw_style_preview(const StylePreviewRequest& request, QImage& image) {
  if (request.width < 1 || request.height < 1) return false;
  // Clips come with the clipboard's clips; until then there is none to show.
  if (request.mode != kPreviewLineType && request.mode != kPreviewHatch) return false;
  if (!ActiveAddrSpace()) return false;
  const int32_t width = std::min(request.width, 4096), height = std::min(request.height, 4096);
  const ScreenBoxRec screenBox = ScreenBox;
  bool drawn = false;
  {
    PreviewTarget target(width, height, window_background());
    // The surface is the preview's own: its back buffer is the picture.
    SetPreviewView(width, height);
    drawn = request.mode == kPreviewHatch ? DrawHatchPreview(request) : DrawLineTypePreview(request);
    image = target.Image().copy();
  }
  ScreenBox = screenBox;
  return drawn;
}

void preview_show_style(const std::string& caption, bool hover) {
  TBPreviewWin* w = PreviewWindow(false);
  if (!w || !w->isVisible() || !ActiveSurface()) return;
  if (hover && MsgSuppressed()) return;
  if (g_previewMode != kPreviewLineType && g_previewMode != kPreviewHatch) return;
  StylePreviewRequest r;
  r.mode = g_previewMode;
  r.width = w->image.width();
  r.height = w->image.height();
  r.showCaption = true;
  r.name = TrimBlanks(caption);
  QImage drawn;
  if (draw_style_preview(r, drawn)) {
    w->Show(drawn);
    w->setWindowTitle(platform::Cp1252ToQString(g_caption));
  } else {
    w->Clear();
  }
}

const QImage* preview_window_image() {
  TBPreviewWin* w = PreviewWindow(false);
  return w ? &w->image : nullptr;
}

void menu_caption_set(QAction* item, const std::string& text) {
  if (!item) return;
  const size_t bar = text.find('|');
  item->setText(platform::Cp1252ToQString(text.substr(0, bar)));
  if (bar == std::string::npos || bar + 1 >= text.size()) return;
  const QString shortcut = platform::Cp1252ToQString(text.substr(bar + 1));
  if (shortcut.size() == 1)
    item->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + shortcut.toUpper()));
  else
    item->setShortcut(QKeySequence::fromString(shortcut));
}

}  // namespace krvn
