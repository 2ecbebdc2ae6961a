#include "controls/form_dpi.h"
#include "controls/form_dpi_scaling.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ini_file.h"
#include "core/screen_config.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

bool ShiftAlone() {
  const auto m = QGuiApplication::queryKeyboardModifiers();
  return (m & Qt::ShiftModifier) && !(m & Qt::ControlModifier);
}

bool Centre() {
  const auto m = QGuiApplication::queryKeyboardModifiers();
  return Read_Ini_Bool("General", "CenterDialogBoxes", false) ||
         ((m & Qt::ShiftModifier) && (m & Qt::ControlModifier));
}

std::string SectionOf(const QWidget* form) { return form->objectName().toStdString(); }

// The form's own record of the pixels per inch it is laid out for.
constexpr const char* kPixelsPerInch = "krvnPixelsPerInch";

// A font whose character height is s points at d pixels per inch.
void SetFontHeight(QWidget* w, int32_t s, double d) {
  if (s <= 0) return;
  QFont f = w->font();
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(s * std::round(d) / 72.0))));
  w->setFont(f);
}

int32_t DialogPointSize(const QWidget* form) {
  TKVIniFile gui(DialogsGuiFileName());
  int32_t p = gui.ReadInteger(form->objectName().toStdString(), "Point_Size", 0);
  if (p < 6) p = Read_Ini_Integer("Dialogs", "Point_Size", 0);
  return p;
}

int32_t IndexOfScreen(const QScreen* screen) {
  const auto screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i)
    if (screens[i] == screen) return i;
  return PrimaryMonitorIndex();
}

int32_t MonitorOfWidget(const QWidget* w) {
  return w && w->screen() ? IndexOfScreen(w->screen()) : PrimaryMonitorIndex();
}

void TakeOwnerMonitor(FormDpi& dpi) {
  if (QWidget* owner = FindFormByName(dpi.OwnerName)) {
    dpi.WindowPPI = DpiOfWindow(owner);
    dpi.MonitorNum = MonitorOfWidget(owner);
  } else {
    dpi.WindowPPI = PrimaryMonitorDpi();
    dpi.MonitorNum = PrimaryMonitorIndex();
  }
}

void CentreOn(QWidget* form, const QRect& area) {
  form->move(area.left() + (area.width() - form->width()) / 2, area.top() + (area.height() - form->height()) / 2);
}

QScreen* ScreenOf(const QWidget* form) {
  if (QScreen* at = QGuiApplication::screenAt(form->geometry().center())) return at;
  if (form->screen()) return form->screen();
  return QGuiApplication::primaryScreen();
}

QRect OwnerRect(const std::string& ownerName) {
  if (QWidget* owner = FindFormByName(ownerName)) return owner->frameGeometry();
  QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
}

std::string FormatText(const char* fmt, int a, int b, int c, int d, int e, int f) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f);
  return buf;
}

}  // namespace

int32_t MonitorCount() { return static_cast<int32_t>(QGuiApplication::screens().size()); }

QScreen* MonitorAt(int32_t index) {
  const auto screens = QGuiApplication::screens();
  return index >= 0 && index < screens.size() ? screens[index] : QGuiApplication::primaryScreen();
}

int32_t PrimaryMonitorIndex() {
  const auto screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i)
    if (screens[i] == QGuiApplication::primaryScreen()) return i;
  return 0;
}

int32_t DpiOfMonitor(const QScreen* screen) {
  return screen ? static_cast<int32_t>(std::lround(screen->logicalDotsPerInchX())) : 96;
}

int32_t PrimaryMonitorDpi() { return DpiOfMonitor(QGuiApplication::primaryScreen()); }

int32_t DpiOfWindow(const QWidget* window) {
  return window ? DpiOfMonitor(window->screen()) : PrimaryMonitorDpi();
}

std::string MonitorText(int32_t index) {
  QScreen* s = MonitorAt(index);
  if (!s) return {};
  const QRect g = s->geometry();
  return FormatText("[%d]%d(%d,%d,%d,%d)", index, DpiOfMonitor(s), g.left(), g.top(), g.width(), g.height());
}

std::string DesktopText() {
  std::string out;
  const auto screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i) {
    const QRect g = screens[i]->geometry();
    char buf[160];
    std::snprintf(buf, sizeof buf, "[%d]%d(%s,%d,%d,%d,%d)", i, DpiOfMonitor(screens[i]),
                  screens[i] == QGuiApplication::primaryScreen() ? "True" : "False", g.left(), g.top(), g.width(),
                  g.height());
    if (!out.empty()) out += ":";
    out += buf;
  }
  return out;
}

bool PointOffScreen(const QPoint& p) { return QGuiApplication::screenAt(p) == nullptr; }

QWidget* FindFormByName(const std::string& name) {
  // No name names no form: a form without an owner (the main window) would
  // otherwise take any unnamed top-level widget for it and be centred on that
  // widget's corner of the screen.
  if (name.empty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  const QString n = QString::fromStdString(name);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName().compare(n, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

void SetScaledPPI(FormDpi& dpi, int32_t ppi) {
  dpi.ScaledPPI = static_cast<int32_t>(std::lround(ppi * DialogScale()));
}

int32_t DpiSetAwareness(int32_t /*context*/) { return 0; }

void DialogCreateHook(QWidget* /*form*/, FormDpi& /*dpi*/, const std::string& /*ownerName*/) {}

bool SavedOnSameMonitor(const QWidget* form) {
  TKVIniFile gui(DialogsGuiFileName());
  const std::string section = SectionOf(form);
  if (!gui.SectionExists(section)) return false;
  const std::string saved = gui.ReadString(section, "Monitor", "");
  if (saved.empty() && section == "fTalvex") return true;
  int32_t display = gui.ReadInteger(section, "Display", PrimaryMonitorIndex());
  if (display < 0 || display >= MonitorCount()) display = PrimaryMonitorIndex();
  return SameTextIgnoringCase(saved, MonitorText(display));
}

void RestoreDialogPlacement(QWidget* form, FormDpi& dpi, const std::string& ownerName, uint8_t mode,
                            bool scaleConstraints) {
  dpi.OwnerName = ownerName;
  dpi.Mode = mode;
  dpi.ScaleConstraints = scaleConstraints;
  const std::string section = SectionOf(form);
  TKVIniFile gui(DialogsGuiFileName());
  QRect saved;
  if (SavedOnSameMonitor(form) && !ShiftAlone()) {
    const QRect cur = form->geometry();
    const int left = gui.ReadInteger(section, "Left", cur.left());
    const int top = gui.ReadInteger(section, "Top", cur.top());
    int width = gui.ReadInteger(section, "Width", cur.width());
    int height = gui.ReadInteger(section, "Height", cur.height());
    const int savedPpi = gui.ReadInteger(section, "DisplayPPI", PrimaryMonitorDpi());
    if (Centre()) {
      TakeOwnerMonitor(dpi);
      if (savedPpi > 0 && savedPpi != dpi.WindowPPI) {
        width = width * dpi.WindowPPI / savedPpi;
        height = height * dpi.WindowPPI / savedPpi;
        gui.WriteInteger(section, "Width", width);
        gui.WriteInteger(section, "Height", height);
      }
    } else {
      dpi.WindowPPI = savedPpi;
      dpi.MonitorNum = gui.ReadInteger(section, "Display", PrimaryMonitorIndex());
    }
    dpi.Restored = true;
    dpi.Sizeable = gui.ReadInteger(section, "Sizeable", 1) != 0;
    saved = QRect(left, top, width, height);
  } else {
    TakeOwnerMonitor(dpi);
    dpi.Sizeable = !(form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
  }
  SetScaledPPI(dpi, dpi.WindowPPI);
  dpi.ScaleFactor = dpi.ScaledPPI / 96.0;
  dpi.OnPrimary = dpi.MonitorNum == PrimaryMonitorIndex();
  dpi.DesignRect = form->geometry();
  form->setProperty(kPixelsPerInch, dpi.ScaledPPI);
  if (mode == 4) {
    if (dpi.Restored && saved.width() > 0 && saved.height() > 0) form->setGeometry(saved);
  } else if (dpi.WindowPPI > 0) {
    // Qt lays every window out for its monitor; what is left is the user's
    // dialog size.
    const double ratio = static_cast<double>(dpi.ScaledPPI) / dpi.WindowPPI;
    form->resize(static_cast<int>(std::lround(form->width() * ratio)),
                 static_cast<int>(std::lround(form->height() * ratio)));
  }
  int pointSize = gui.ReadInteger(section, "Point_Size", 0);
  if (pointSize < 6) pointSize = Read_Ini_Integer("Dialogs", "Point_Size", 0);
  if (pointSize >= 6) {
    dpi.PointSize = pointSize;
    QFont f = form->font();
    f.setPointSize(static_cast<int>(std::lround(pointSize * DialogScale())));
    form->setFont(f);
  }
}

void FormDpiAfterConstruction(QWidget* form, FormDpi& dpi, QWidget* ownerForm, bool scaleOnShow) {
  if (scaleOnShow) dpi.ScaleOnShow = true;
  if (dpi.Activated) {
    if (ShiftAlone() || Centre()) FormDpiRescale(form, dpi);
    RestoreFormPlacement(form, dpi);
  } else if (!dpi.Shown) {
    const bool savedHere = SavedOnSameMonitor(form) && !ShiftAlone();
    if (!savedHere && dpi.ScaleOnShow) {
      if (ownerForm) {
        CentreOn(form, ownerForm->frameGeometry());
      } else if (dpi.Mode == 4) {
        if (QScreen* s = QGuiApplication::primaryScreen()) form->setGeometry(s->availableGeometry());
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
      } else {
        CentreOn(form, OwnerRect(dpi.OwnerName));
      }
    } else if (savedHere && dpi.ScaleOnShow) {
      RestoreFormPlacement(form, dpi);
    }
  }
  if (dpi.ScaleOnShow || dpi.Activated) {
    if (dpi.ScaleConstraints)
      form->setMinimumSize(static_cast<int>(std::lround(dpi.DesignRect.width() * dpi.ScaleFactor)),
                           static_cast<int>(std::lround(dpi.DesignRect.height() * dpi.ScaleFactor)));
    dpi.Shown = true;
  }
  if (dpi.Mode != 4) KeepOnScreen(form);
  // Every form keeps the monitor a move leaves it on, not only the few that
  // watch their own moves.
  FormDpiFollowScreen(form, dpi);
}

void RestoreFormPlacement(QWidget* form, FormDpi& dpi) {
  const std::string section = SectionOf(form);
  TKVIniFile gui(DialogsGuiFileName());
  if (SavedOnSameMonitor(form) && !ShiftAlone()) {
    const int left = gui.ReadInteger(section, "Left", form->x());
    const int top = gui.ReadInteger(section, "Top", form->y());
    int width = form->width(), height = form->height();
    if (dpi.Sizeable) {
      width = gui.ReadInteger(section, "Width", width);
      height = gui.ReadInteger(section, "Height", height);
    }
    QRect r(left, top, width, height);
    if (Centre()) {
      const QRect owner = OwnerRect(dpi.OwnerName);
      r.moveTo(owner.left() + (owner.width() - width) / 2, owner.top() + (owner.height() - height) / 2);
    }
    form->setGeometry(r);
    if (dpi.Mode != 1 && dpi.Mode != 2 && gui.ReadInteger(section, "WindowState", 5) == 3)
      form->setWindowState(form->windowState() | Qt::WindowMaximized);
  } else if (FindFormByName(dpi.OwnerName)) {
    form->resize(dpi.DesignRect.width() * dpi.ScaledPPI / 96, dpi.DesignRect.height() * dpi.ScaledPPI / 96);
    CentreOn(form, OwnerRect(dpi.OwnerName));
  }
}

QRect AvailableAreaFor(const QWidget* form) {
  QScreen* screen = form ? ScreenOf(form) : QGuiApplication::primaryScreen();
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  if (!form) return area;
  const QRect frame = form->frameGeometry(), inner = form->geometry();
  int left = inner.left() - frame.left(), top = inner.top() - frame.top();
  int right = frame.right() - inner.right(), bottom = frame.bottom() - inner.bottom();
  if (!form->testAttribute(Qt::WA_WState_Created) || frame == inner) {
    // Not framed yet: a window manager will add a title bar and borders.
    top = std::max(top, form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form));
    left = right = bottom = std::max(bottom, form->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, form));
  }
  return area.adjusted(left, top, -right, -bottom);
}

void KeepOnScreen(QWidget* form) {
  if (!form || !form->isWindow()) return;
  const QRect area = AvailableAreaFor(form);
  if (area.isEmpty()) return;
  QRect r = form->geometry();
  const QSize fitted(std::min(r.width(), area.width()), std::min(r.height(), area.height()));
  if (fitted != r.size()) {
    const QSize low = form->minimumSize().boundedTo(fitted);
    if (form->minimumSize() != low) form->setMinimumSize(low);
    if (form->maximumWidth() > fitted.width() || form->maximumHeight() > fitted.height())
      form->setMaximumSize(form->maximumSize().boundedTo(fitted));
    r.setSize(fitted);
  }
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
  if (r != form->geometry()) form->setGeometry(r);
}

void SaveFormPlacement(QWidget* form, FormDpi& dpi) {
  // The last move ended where the form is now.
  FormDpiExitSizeMove(form, dpi);
  TKVIniFile gui(DialogsGuiFileName());
  const std::string section = SectionOf(form);
  const QRect r = form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry();
  const int monitor = MonitorOfWidget(form);
  const int displayPpi = DpiOfWindow(form);
  gui.WriteString("Desktop Profile", "Desktop", DesktopText());
  gui.WriteString(section, "Caption", platform::QStringToCp1252(form->windowTitle()));
  gui.WriteString(section, "Monitor", MonitorText(monitor));
  gui.WriteInteger(section, "Display", dpi.MonitorNum);
  gui.WriteInteger(section, "Left", r.left());
  gui.WriteInteger(section, "Top", r.top());
  gui.WriteInteger(section, "Right", r.left() + r.width());
  gui.WriteInteger(section, "Bottom", r.top() + r.height());
  gui.WriteInteger(section, "Width", r.width());
  gui.WriteInteger(section, "Height", r.height());
  gui.WriteInteger(section, "WindowState", form->isMaximized() ? 3 : form->isMinimized() ? 2 : 1);
  gui.WriteInteger(section, "DisplayPPI", displayPpi);
  gui.WriteInteger(section, "UserPPI", dpi.ScaledPPI);
  gui.WriteFloat(section, "DisplayFactor", displayPpi / 96.0);
  gui.WriteFloat(section, "UserFactor", dpi.ScaledPPI / 96.0);
  const QFont f = form->font();
  gui.WriteString(section, "Font Name", platform::QStringToCp1252(f.family()));
  gui.WriteInteger(section, "Font Height", -(f.pointSize() * displayPpi / 72));
  gui.WriteInteger(section, "Font Size", f.pointSize());
  gui.WriteInteger(section, "Font PPI", displayPpi);
}

int32_t FormPixelsPerInch(const QWidget* form) {
  if (!form) return PrimaryMonitorDpi();
  const QVariant v = form->window()->property(kPixelsPerInch);
  return v.isValid() && v.toInt() > 0 ? v.toInt() : DpiOfWindow(form->window());
}

int32_t DpiItemHeightAt(int32_t height, int32_t ppi) {
  if (!Read_Ini_Bool("Dialogs", "Adjust Item List Height", true)) return height;
  return height * ppi / 96 + Read_Ini_Integer("Dialogs", "Item List Height Adjustment", 0) * ppi / 96 + 2;
}

int32_t DpiItemHeight(int32_t height, const QWidget* form) { return DpiItemHeightAt(height, FormPixelsPerInch(form)); }

void FormDpiScaleControls(QWidget* form, int32_t num, int32_t den) {
  if (!form || den <= 0 || num <= 0) return;
  const std::string name = SectionOf(form);
  // The main window and the object viewer lay themselves out.
  if (name == "fTalvex" || name == "fObjViewer") return;
  const int32_t p = DialogPointSize(form);
  const int32_t t = Read_Ini_Integer("Toolbars", "Point_Size", 0);
  const int32_t l = Read_Ini_Integer("Layer Manager", "List Font Size", 0);
  const int32_t extra = Read_Ini_Bool("Dialogs", "Adjust Item List Height", true)
                            ? Read_Ini_Integer("Dialogs", "Item List Height Adjustment", 0) * num / den
                            : 0;
  const double d = num / std::max(DialogScale(), 0.01);
  const bool layerManager = name == "LyrMgr";
  form->setUpdatesEnabled(false);
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (qobject_cast<QComboBox*>(w->parentWidget())) continue;  // a combo's own list
    if (auto* table = qobject_cast<QTableView*>(w)) {
      SetFontHeight(table, p, d);
      const int text = QFontMetrics(table->font()).height();
      table->verticalHeader()->setDefaultSectionSize(extra + static_cast<int>(std::lround(1.5 * text)));
    } else if (auto* tree = qobject_cast<QTreeView*>(w)) {
      SetFontHeight(tree, p, d);
    } else if (auto* list = qobject_cast<QListView*>(w)) {
      if (name == "fPenTable") continue;
      if (layerManager) SetFontHeight(list, l, d);
      else SetFontHeight(list, p, d);
    } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
      SetFontHeight(bar, name == "fConfig" ? p : t, d);
    } else if (w->inherits("krvn::TFrameColorCaption")) {
      SetFontHeight(w, p, d);
    }
  }
  form->setUpdatesEnabled(true);
}

void FormDpiChanged(QWidget* form, int32_t newDpi, FormDpi& dpi) {
  if (!form || !form->isVisible() || !dpi.Shown || newDpi <= 0) return;
  const int32_t old = dpi.ScaledPPI;
  const int32_t scaled = static_cast<int32_t>(std::lround(newDpi * DialogScale()));
  if (scaled == old) return;
  dpi.WindowPPI = newDpi;
  dpi.ScaledPPI = scaled;
  dpi.ScaleFactor = scaled / 96.0;
  form->setProperty(kPixelsPerInch, scaled);
  if (dpi.ScaleConstraints || SectionOf(form) == "LyrMgr")
    form->setMinimumSize(form->minimumWidth() * scaled / std::max(old, 1),
                         form->minimumHeight() * scaled / std::max(old, 1));
  FormDpiScaleControls(form, scaled, old);
}

void FormDpiEnterSizeMove(QWidget* form, FormDpi& dpi) {
  dpi.WindowPPI = DpiOfWindow(form);
  SetScaledPPI(dpi, dpi.WindowPPI);
  dpi.ScaleFactor = dpi.ScaledPPI / 96.0;
}

void FormDpiExitSizeMove(QWidget* form, FormDpi& dpi) { dpi.MonitorNum = MonitorOfWidget(form); }

void FormDpiRescale(QWidget* form, FormDpi& dpi) {
  const int32_t old = dpi.ScaledPPI;
  TakeOwnerMonitor(dpi);
  SetScaledPPI(dpi, dpi.WindowPPI);
  dpi.ScaleFactor = dpi.ScaledPPI / 96.0;
  dpi.Sizeable = !(form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
  dpi.Restored = Centre();
  form->setProperty(kPixelsPerInch, dpi.ScaledPPI);
  if (dpi.ScaledPPI != old && old > 0) {
    if (dpi.Mode != 4) {
      if (dpi.Restored)
        form->resize(form->width() * dpi.ScaledPPI / old, form->height() * dpi.ScaledPPI / old);
      else if (dpi.DesignRect.isValid())
        form->resize(dpi.DesignRect.width() * dpi.ScaledPPI / 96, dpi.DesignRect.height() * dpi.ScaledPPI / 96);
    }
    TKVIniFile gui(DialogsGuiFileName());
    gui.WriteInteger(SectionOf(form), "Width", form->width());
    gui.WriteInteger(SectionOf(form), "Height", form->height());
  }
  if (dpi.Mode != 4) FormDpiScaleControls(form, dpi.ScaledPPI, std::max(old, 1));
}

void FormDpiFollowScreen(QWidget* form, FormDpi& dpi) {
  QWindow* w = form ? form->windowHandle() : nullptr;
  // One connection for the window's life, however often the form shows.
  if (!w || w->property("krvnFollowsScreen").toBool()) return;
  w->setProperty("krvnFollowsScreen", true);
  FormDpi* d = &dpi;
  QObject::connect(
      w, &QWindow::screenChanged, form,
      [form, d] {
        // A move to another monitor ends where the window now is.
        FormDpiChanged(form, DpiOfWindow(form), *d);
        FormDpiExitSizeMove(form, *d);
      });
}

void FixDialogRect(TKVIniFile& ini, const std::string& section, const QRect& def) {
  const int left = ini.ReadInteger(section, "Left", def.left());
  const int top = ini.ReadInteger(section, "Top", def.top());
  const int width = ini.ReadInteger(section, "Width", std::abs(def.width()));
  const int height = ini.ReadInteger(section, "Height", std::abs(def.height()));
  QRect desktop;
  for (QScreen* s : QGuiApplication::screens()) desktop = desktop.united(s->geometry());
  const QRect main = OwnerRect("fTalvex");
  if (left >= desktop.left() + desktop.width() || left + width <= desktop.left())
    ini.WriteInteger(section, "Left", main.left() + (main.width() - width) / 2);
  if (top + height <= desktop.top() || top >= desktop.top() + desktop.height())
    ini.WriteInteger(section, "Top", main.top() + (main.height() - height) / 2);
}

}  // namespace krvn
