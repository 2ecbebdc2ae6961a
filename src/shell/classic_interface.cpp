#include "shell/classic_interface.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "commands/function_labels.h"
#include "commands/shell_services.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "shell/function_key_column.h"

namespace krvn {

using platform::Cp1252ToQString;

namespace {

constexpr int32_t kMsgStatusLetters = 1350;
constexpr int32_t kMsgFixedHeightMark = 4802;
constexpr int kStatusLetterCount = 11;

// A message by number; a negative number names the second message file.
std::string Text(int32_t n) {
  std::string s;
  strcpyi(s, 255, n);
  return s;
}

QColor Rgb(uint32_t c) { return platform::ToQColor(c); }

// The glyphs of the pan buttons until the toolbar icons are loaded from files.
QString GlyphText(const char* glyph) {
  const std::string g = glyph;
  if (g == "PanUp12") return QString(QChar(0x2191));
  if (g == "PanDown12") return QString(QChar(0x2193));
  if (g == "PanLeft12") return QString(QChar(0x2190));
  if (g == "PanRight12") return QString(QChar(0x2192));
  return QStringLiteral("\u2022");
}

struct NavButton {
  int row, column;  // column in units of d
  int32_t caption;  // label, 0 for a glyph
  const char* glyph;
  int32_t tag, hint;
};
constexpr NavButton kNavigation[] = {
    {0, 0, 870, nullptr, 6500, -1311},    {0, 2, 0, "PanUp12", 328, -1279},  {0, 4, 872, nullptr, 6502, -1280},
    {1, 1, 0, "PanLeft12", 331, -1281},   {1, 2, 846, nullptr, 31, -1282},   {1, 3, 0, "PanRight12", 333, -1283},
    {2, 0, 871, nullptr, 6501, -1312},    {2, 2, 0, "PanDown12", 336, -1285}, {2, 4, 873, nullptr, 6503, -1286},
};

struct ProjButton {
  int32_t caption, tag, hint, group;
  int32_t type;  // the projection type it shows, -1 for the paging buttons
};
// Plan, then the rows: parallel and perspective, front and rear, left and
// right, the two paging buttons.
constexpr ProjButton kProjection[] = {
    {714, 385, -1291, 1001, 0}, {715, 384, -1287, 1002, 1}, {716, 386, -1289, 1003, 3},
    {717, 387, -1288, 1004, 7}, {718, 388, -1294, 1005, 8}, {719, 389, -1290, 1006, 6},
    {720, 390, -1292, 1007, 5}, {721, 337, -1284, 0, -1},   {722, 329, -1278, 0, -1},
};

}  // namespace

void classic_click(int32_t tag) {
  keyqueue_clear();
  // Negative tags are dialog commands; the status labels that carry them are
  // not clickable while the dialog commands are not part of the program.
  if (tag > 0) CommandShell().DispatchKey(tag);
}

TColorSpeedButton* TClassicInterface::MakeButton(QWidget* parent, int32_t tag, int32_t group, int32_t captionLabel,
                                                 const char* glyph, int32_t hint, const QRect& place) {
  auto* b = new TColorSpeedButton(parent, tag, group);
  b->setGeometry(place);
  b->setFont(column_.MenuFont());
  b->setText(captionLabel ? Cp1252ToQString(lbl_caption(captionLabel)) : GlyphText(glyph));
  const std::string tip = Text(hint);
  b->setToolTip(tip.empty() ? QString() : Cp1252ToQString(tip));
  const GuiColors& colors = GuiColorSettings();
  ButtonStyleColors c = colors.plain;
  c.hot = colors.highLight;
  b->SetStyleColors(c, flat_);
  if (group == 0)
    QObject::connect(b, &QToolButton::clicked, b, [b] { classic_click(b->Tag()); });
  // The view commands these buttons deliver to are not part of the program
  // yet: the buttons show what they will do, greyed.
  b->setEnabled(false);
  b->show();
  controls_.push_back(b);
  return b;
}

QLabel* TClassicInterface::MakeLabel(QWidget* parent, int32_t tag, int left, int top) {
  auto* l = new QLabel(parent);
  l->setProperty("tag", tag);
  l->setTextFormat(Qt::PlainText);
  l->setFont(column_.MenuFont());
  l->setGeometry(left, top, std::max(1, parent->width() - left - 2), QFontMetrics(column_.MenuFont()).height());
  l->show();
  return l;
}

TClassicInterface::TClassicInterface(TBKorvaneMenu& column, int w, bool flat, int m, int t)
    : column_(column), flat_(flat) {
  QWidget* parent = column.Client();
  const QFontMetrics fm(column.MenuFont());
  const int h = fm.height();
  const bool navigation = Read_Ini_Bool("Classic Interface", "Navigation", false);
  const bool projection = Read_Ini_Bool("Classic Interface", "Projection", false);
  const bool status = Read_Ini_Bool("Classic Interface", "Status", false);
  if (navigation) {
    const int d = static_cast<int>(std::nearbyint((w - 4) / 5.0));
    const int x0 = (w - 5 * d) / 2;
    const int r = h + 1;
    t += 2;
    for (const NavButton& n : kNavigation)
      navigation_.push_back(MakeButton(parent, n.tag, 0, n.caption, n.glyph, n.hint,
                                       QRect(n.column * d + x0, t + n.row * r, d, r)));
    t += 3 * r;
  }
  if (projection) {
    const int d = w / 2 - m;
    const int r = h + 1;
    const ProjButton& plan = kProjection[0];
    projection_.push_back(MakeButton(parent, plan.tag, plan.group, plan.caption, nullptr, plan.hint,
                                     QRect(m, t + 2, 2 * d, r)));
    t += r + 2;
    for (int i = 1; i < 9; ++i) {
      const ProjButton& p = kProjection[i];
      const int row = (i - 1) / 2, col = (i - 1) % 2;
      projection_.push_back(
          MakeButton(parent, p.tag, p.group, p.caption, nullptr, p.hint, QRect(col ? d + m : m, t + row * r, d, r)));
    }
    t += 4 * r;
  }
  if (status) {
    const int h1 = h - 1;
    statusPanel_ = new QWidget(parent);
    statusPanel_->setObjectName(QStringLiteral("ClassicStatus"));
    statusPanel_->setGeometry(0, t, w, 5 * h1 + 4);
    controls_.push_back(statusPanel_);
    colorButton_ = new TColorSpeedButton(statusPanel_, 6511, 0);
    colorButton_->setGeometry(2, 4, 12, 12);
    colorButton_->setToolTip(Cp1252ToQString(Text(-1265)));
    colorButton_->setEnabled(false);
    layerSearch_ = new TColorSpeedButton(statusPanel_, 571, 1050);
    layerSearch_->setGeometry(2, h + 4, 12, 12);
    layerSearch_->setToolTip(Cp1252ToQString(Text(-1271)));
    layerSearch_->setEnabled(false);
    layer_ = MakeLabel(statusPanel_, -141, 16, 2);
    scale_ = MakeLabel(statusPanel_, -19, 16, h1 + 2);
    lineType_ = MakeLabel(statusPanel_, -15, 16, 2 * h1 + 2);
    selSet_ = MakeLabel(statusPanel_, -61, 16, 3 * h1 + 2);
    status_ = MakeLabel(statusPanel_, 0, 3, 4 * h1 + 2);
    statusPanel_->show();
    t += 5 * h1 + 4;
  }
  height_ = t;
}

TClassicInterface::~TClassicInterface() {
  for (QWidget* c : controls_) delete c;
}

TColorSpeedButton* TClassicInterface::ProjectionButton(int32_t type) const {
  for (size_t i = 0; i < projection_.size(); ++i)
    if (kProjection[i].type == type) return projection_[i];
  return nullptr;
}

void TClassicInterface::ShowProjection(int32_t type) {
  for (TColorSpeedButton* b : projection_) b->SetPressedLook(false);
  if (TColorSpeedButton* b = ProjectionButton(type)) b->SetPressedLook(true);
}

void TClassicInterface::ShowLayer(const LyrRecord& layer) {
  if (!layer_) return;
  const int32_t lock = layer.lock;
  const int32_t color = layer.color;
  layerFlag_ = layer.sflag1 != 0;
  const bool locked = lock != -1;
  layer_->setText(Cp1252ToQString(GetFullLayerName(layer)));
  QFont f = column_.MenuFont();
  f.setBold(locked);
  f.setItalic(locked);
  layer_->setFont(f);
  QPalette p = layer_->palette();
  p.setColor(QPalette::WindowText, locked ? QColor(255, 0, 0) : GuiColorSettings().plain.text);
  layer_->setPalette(p);
  ButtonStyleColors swatch;
  swatch.up = swatch.down = swatch.hot = Rgb(ClrDisplayRGB(color));
  swatch.text = swatch.hotText = Rgb(PaletteContrastColor(color));
  colorButton_->SetStyleColors(swatch, false);
  QFont bold = column_.MenuFont();
  bold.setBold(true);
  colorButton_->setFont(bold);
  colorButton_->setText(locked ? QStringLiteral("X") : QString());
  CurrentState()->props.color = color;
}

void TClassicInterface::ShowLayerSearch() {
  if (!layerSearch_) return;
  const bool on = SavevarLayerSearch();
  layerSearch_->SetPressedLook(on);
  layerSearch_->setProperty("glyph", on ? QStringLiteral("LayerSearchOn12") : QStringLiteral("LayerSearchOff12"));
}

void TClassicInterface::ShowScale(const std::string& text) {
  if (scale_) scale_->setText(Cp1252ToQString(text));
}

void TClassicInterface::ShowLineType(const std::string& text) {
  if (lineType_) lineType_->setText(Cp1252ToQString(text));
}

void TClassicInterface::ShowSelSet(const std::string& text) {
  if (selSet_) selSet_->setText(Cp1252ToQString(text));
}

void TClassicInterface::ShowStatus() {
  if (!status_) return;
  std::string letters = Text(kMsgStatusLetters);
  for (char& c : letters) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  letters.resize(kStatusLetterCount, ' ');
  const auto byte = [](size_t offset) { return Savevar.Get<uint8_t>(offset) != 0; };
  const bool modes[kStatusLetterCount] = {
      layerFlag_,        SavevarWallsOn() == 1,          byte(540),  byte(492),  byte(1137), byte(494),
      byte(412),         byte(1056),                     byte(495),  byte(543),  byte(1948)};
  for (int k = 0; k < kStatusLetterCount; ++k) {
    if (!modes[k]) continue;
    char& c = letters[static_cast<size_t>(k)];
    if (k == 1 && byte(1814)) {
      const std::string mark = Text(kMsgFixedHeightMark);
      c = mark.empty() ? '=' : mark[0];
    } else {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  status_->setText(Cp1252ToQString(letters));
}

void TClassicInterface::ClearLabels() {
  for (QLabel* l : {layer_, scale_, lineType_, selSet_, status_})
    if (l) l->clear();
}

}  // namespace krvn
