// The combo boxes of the program's control set.
#include "controls/combo_boxes.h"

#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>

#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyle>
#include <algorithm>
#include <cmath>

#include "database/address_space.h"
#include "database/export_registry.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

using RgbOfColour = uint32_t (*)(int32_t);
using ColourName = void (*)(uint8_t*, int32_t);
using LineList = void (*)(std::vector<std::string>*, bool, bool);
using MaterialList = void (*)(std::vector<std::string>*, bool, bool, bool);

QString ComboText(const std::string& s) { return platform::Cp1252ToQString(s); }

double Luma(ComboRgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// The palette colour's name through the exported list; "Color_n" while the
// program exports none.
std::string PaletteName(int32_t colour) {
  if (const auto nameOf = FindExportAs<ColourName>("GetPaletteColorName")) {
    uint8_t out[256] = {};
    nameOf(out, colour);
    return std::string(reinterpret_cast<const char*>(out + 1), out[0]);
  }
  return "Color_" + std::to_string(colour);
}

// A small swatch of the palette colour, for the closed combo's own face;
// no icon while the program exports no palette.
QIcon PaletteSwatch(int32_t colour) {
  const auto toRgb = FindExportAs<RgbOfColour>("KRVNRGBtoRGB");
  if (!toRgb) return QIcon();
  const uint32_t rgb = toRgb(colour);  // 0x00BBGGRR
  QPixmap swatch(12, 12);
  swatch.fill(QColor(static_cast<int>(rgb & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                     static_cast<int>((rgb >> 16) & 0xff)));
  return QIcon(swatch);
}

// Paints the colour items: the swatch of the palette colour, its name in a
// colour that stands out on it.
class ColorItemDelegate : public QStyledItemDelegate {
 public:
  explicit ColorItemDelegate(TKVColorCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto toRgb = FindExportAs<RgbOfColour>("KRVNRGBtoRGB");
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    const int i = index.row();
    if (i >= 0 && i < combo_->MaxColors() && toRgb) {
      const QRect swatch = option.rect.adjusted(1, 1, -1, -1);
      const uint32_t rgb = toRgb(i + 1);  // 0x00BBGGRR
      const ComboRgb c{static_cast<int>(rgb & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                       static_cast<int>((rgb >> 16) & 0xff)};
      painter->fillRect(swatch, QColor(c.r, c.g, c.b));
      const bool enabled = combo_->isEnabled() && (!combo_->parentWidget() || combo_->parentWidget()->isEnabled());
      const ComboRgb t = ContrastTextColor(c);
      painter->setPen(enabled ? QColor(t.r, t.g, t.b) : pal.color(QPalette::Disabled, QPalette::Text));
      if (combo_->DisplayColorName) {
        const std::string name = PaletteName(i + 1);
        painter->setClipRect(swatch);
        painter->drawText(swatch.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, ComboText(name));
      }
      painter->setClipping(false);
      if (combo_->OnDrawItem) combo_->OnDrawItem(*painter, i, option.rect, option.state);
    } else if (i >= 0 && i >= combo_->MaxColors()) {
      QStyledItemDelegate::paint(painter, option, index);
    }
    painter->restore();
  }

 private:
  TKVColorCombo* combo_;
};

// The items of an owner-drawn combo, painted by the form.
class FormItemDelegate : public QStyledItemDelegate {
 public:
  explicit FormItemDelegate(TKVComboBoxCommon* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!combo_->OnDrawItem) return QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    combo_->OnDrawItem(*painter, index.row(), option.rect, option.state);
    painter->restore();
  }

 private:
  TKVComboBoxCommon* combo_;
};

int SelectExact(QComboBox* combo, const QString& text) { return combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive); }

// Selects the name (any case); else the first item, whose text becomes the
// remembered name; with no items the name stays remembered.
void SelectName(QComboBox* combo, std::string& remembered, const std::string& name) {
  remembered = name;
  const int i = combo->findText(ComboText(name), Qt::MatchFixedString);
  if (i >= 0) {
    combo->setCurrentIndex(i);
  } else if (combo->count() > 0) {
    combo->setCurrentIndex(0);
    remembered = platform::QStringToCp1252(combo->itemText(0));
  } else {
    combo->setCurrentIndex(-1);
  }
}

std::string SelectedOr(const QComboBox* combo, const std::string& remembered) {
  const int i = combo->currentIndex();
  if (i >= 0 && i < combo->count()) return platform::QStringToCp1252(combo->itemText(i));
  return remembered;
}

void ReplaceItems(QComboBox* combo, const std::vector<std::string>& items) {
  combo->clear();
  for (const std::string& s : items) combo->addItem(ComboText(s));
}

}  // namespace

// ---- colours of text on swatches ---------------------------------------------------------------

ComboRgb BlendThird(ComboRgb colour, int target) {
  const auto move = [target](int c) { return std::clamp(c + static_cast<int>(std::floor((target - c) * 0.33)), 0, 255); };
  return {move(colour.r), move(colour.g), move(colour.b)};
}

ComboRgb ContrastTextColor(ComboRgb colour) {
  const ComboRgb inverse{255 - colour.r, 255 - colour.g, 255 - colour.b};
  const double l1 = Luma(colour);
  const double l2 = Luma(inverse);
  if (std::fabs(l1 - l2) > 56) return inverse;
  return BlendThird(inverse, l1 - l2 < 0 ? 255 : 0);
}

// ---- integers bound to a variable --------------------------------------------------------------

void ComboFitDropWidth(QComboBox* box) {
  if (!box) return;
  const QFontMetrics metrics(box->view() ? box->view()->font() : box->font());
  int widest = 0;
  for (int i = 0; i < box->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
  const int bar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (box->view()) box->view()->setMinimumWidth(std::max(widest + 2 * bar, box->width()));
}

TKVComboBoxCommonInteger::TKVComboBoxCommonInteger(QWidget* parent) : TKVComboBoxCommon(parent) {
  connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

void TKVComboBoxCommonInteger::BindValue(int32_t* variable) {
  bound_ = variable;
  if (variable) SetValue(*variable);
}

void TKVComboBoxCommonInteger::Change() {
  // An item that carries its number as data (the colours, which show a
  // name) gives that; the others are their text.
  auto value = [this] {
    const QVariant data = currentData();
    return data.isValid() ? data.toInt() : currentText().toInt();
  };
  const int before = currentIndex();
  if (bound_) *bound_ = value();
  if (OnChange) OnChange(this);
  if (currentIndex() != before && bound_) *bound_ = value();
}

// ---- colours -----------------------------------------------------------------------------------

TKVColorCombo::TKVColorCombo(QWidget* parent) : TKVComboBoxCommonInteger(parent) {
  setItemDelegate(new ColorItemDelegate(this));
  setMaxVisibleItems(15);
  SetMaxColors(255);
  SetValue(1);
  DisplayColorName = true;
}

void TKVColorCombo::SetValue(int32_t value) {
  if (value > 0 && value <= maxColors_) setCurrentIndex(value - 1);
}

void TKVColorCombo::SetMaxColors(uint8_t n) {
  if (count() == n) return;
  const QSignalBlocker quiet(this);
  setUpdatesEnabled(false);
  clear();
  // The popup paints its items itself; the closed combo shows the item's
  // swatch and name, so those are the item's. The number rides along as
  // item data for the property rows.
  for (int i = 1; i <= n; ++i) addItem(PaletteSwatch(i), ComboText(PaletteName(i)).trimmed(), i);
  setUpdatesEnabled(true);
  maxColors_ = n;
}

void TKVColorCombo::SetColor(int32_t colour) {
  const QSignalBlocker quiet(this);
  if (colour > 0 && colour <= maxColors_) SetValue(colour);
  else setCurrentIndex(-1);
}

// ---- a range of numbers ------------------------------------------------------------------------

TKVComboInteger::TKVComboInteger(QWidget* parent) : TKVComboBoxCommonInteger(parent) {
  setEditable(false);
  RebuildList();
}

void TKVComboInteger::RebuildList() {
  const int i = currentIndex();
  const QString previous = i >= 0 && i < count() ? itemText(i) : QString::number(min_);
  const QSignalBlocker quiet(this);
  setUpdatesEnabled(false);
  clear();
  if (max_ >= min_) {
    // A range wider than a list can show is cut at a million entries.
    const int64_t last = std::min<int64_t>(max_, int64_t{min_} + 999999);
    for (int64_t v = min_; v <= last; ++v) addItem(QString::number(v));
  }
  const int at = SelectExact(this, previous);
  setCurrentIndex(at >= 0 ? at : (count() > 0 ? 0 : -1));
  setUpdatesEnabled(true);
}

void TKVComboInteger::SetMinRange(int32_t v) {
  if (!doRange_ || v == min_) return;
  min_ = v;
  RebuildList();
}

void TKVComboInteger::SetMaxRange(int32_t v) {
  if (!doRange_ || v == max_) return;
  max_ = v;
  RebuildList();
}

void TKVComboInteger::SetDoRange(bool on) {
  if (on == doRange_) return;
  doRange_ = on;
  if (on) RebuildList();
}

int32_t TKVComboInteger::Value() {
  bool ok = false;
  const int v = currentIndex() >= 0 ? currentText().toInt(&ok) : 0;
  if (!ok) {
    platform::ShowMessageDialog(kNotAnIntegerText, platform::kMtInformation, platform::kMbOK);
    return 0;
  }
  return v;
}

void TKVComboInteger::SetValue(int32_t value) { setCurrentIndex(SelectExact(this, QString::number(value))); }

void TKVComboInteger::keyPressEvent(QKeyEvent* event) {
  const QString t = event->text();
  const bool allowed = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Return ||
                       event->key() == Qt::Key_Enter ||
                       (t.size() == 1 && (t[0].isDigit() || t[0] == '+' || t[0] == '-' || t[0] == '.'));
  if (allowed) QComboBox::keyPressEvent(event);
  else event->accept();
}

// ---- line types --------------------------------------------------------------------------------

TKVLinetypeCombo::TKVLinetypeCombo(QWidget* parent) : TKVComboBoxCommon(parent) {}

void TKVLinetypeCombo::SetLoadExternal(bool on) {
  loadExternal_ = on;
  loaded_ = false;
  update();
}

void TKVLinetypeCombo::SetDoWinLineTypes(bool on) {
  doWin_ = on;
  loaded_ = false;
  update();
}

void TKVLinetypeCombo::LoadList(bool force) {
  if (loaded_ && !force) return;
  setEditable(false);
  const QSignalBlocker quiet(this);
  setUpdatesEnabled(false);
  const auto list = FindExportAs<LineList>(doWin_ ? "GetLoadedWinLines" : "GetLoadedLines");
  if (list) {
    loaded_ = true;
    std::vector<std::string> names;
    list(&names, Sorted, loadExternal_);
    ReplaceItems(this, names);
    // The number of each listed line type rides along for the property
    // rows, which store numbers.
    const TKVAddrSpace* space = ActiveAddrSpace();
    for (int i = 0; i < count(); ++i) {
      const std::string name = platform::QStringToCp1252(itemText(i));
      int32_t number = 0;
      if (doWin_) {
        for (int32_t n = 1; n <= kLastWinStyle && number == 0; ++n)
          if (const WinLineStyle* w = WinLineStyleSlot(space, n); w && w->name == name) number = n;
      } else if (!FindLineType(space, name, number)) {
        number = 0;
      }
      if (number > 0) setItemData(i, number);
    }
  } else {
    clear();
  }
  setUpdatesEnabled(true);
}

std::string TKVLinetypeCombo::LineType() const { return SelectedOr(this, remembered_); }

void TKVLinetypeCombo::SetLineType(const std::string& name) {
  LoadList(true);
  const QSignalBlocker quiet(this);
  SelectName(this, remembered_, name);
}

void TKVLinetypeCombo::SetLineTypeNumber(int32_t number) {
  LoadList(true);
  const QSignalBlocker quiet(this);
  const int i = findData(number);
  setCurrentIndex(i >= 0 ? i : (count() > 0 ? 0 : -1));
  remembered_ = LineType();
}

void TKVLinetypeCombo::paintEvent(QPaintEvent* event) {
  LoadList(false);
  QComboBox::paintEvent(event);
}

// ---- materials ---------------------------------------------------------------------------------

TKVMaterials::TKVMaterials(QWidget* parent) : TKVComboBoxCommon(parent) {}

void TKVMaterials::LoadList(bool force) {
  if (loaded_ && !force) return;
  setEditable(false);
  const QSignalBlocker quiet(this);
  setUpdatesEnabled(false);
  if (const auto list = FindExportAs<MaterialList>("GetLoadedMaterials")) {
    loaded_ = true;
    std::vector<std::string> names;
    list(&names, Sorted, false, DoEmpty);
    ReplaceItems(this, names);
  } else {
    clear();
  }
  setUpdatesEnabled(true);
}

std::string TKVMaterials::Material() const { return SelectedOr(this, remembered_); }

void TKVMaterials::SetMaterial(const std::string& name) {
  LoadList(true);
  const QSignalBlocker quiet(this);
  SelectName(this, remembered_, name);
}

void TKVMaterials::SetNone(const std::string& text) {
  if (count() == 0) return;
  setUpdatesEnabled(false);
  setItemText(0, ComboText(text));
  setUpdatesEnabled(true);
}

void TKVMaterials::paintEvent(QPaintEvent* event) {
  LoadList(false);
  QComboBox::paintEvent(event);
}

// ---- owner-drawn combos ------------------------------------------------------------------------

uint32_t OwnerDrawComboWindowStyle(ComboStyle style, bool sorted, ComboCharCase charCase) {
  constexpr uint32_t kChild = 0x40000000, kVisible = 0x10000000, kTabStop = 0x00010000;
  constexpr uint32_t kVScroll = 0x00200000, kHasStrings = 0x0200, kAutoHScroll = 0x0040;
  uint32_t bits = kChild | kVisible | kTabStop | kVScroll | kHasStrings | kAutoHScroll;
  switch (style) {
    case ComboStyle::DropDown: bits |= 0x12; break;
    case ComboStyle::Simple: bits |= 0x11; break;
    case ComboStyle::DropDownList: bits |= 0x03; break;
    case ComboStyle::OwnerDrawFixed: bits |= 0x13; break;
    case ComboStyle::OwnerDrawVariable: bits |= 0x23; break;
  }
  if (sorted) bits |= 0x100;
  if (charCase == ComboCharCase::Upper) bits |= 0x2000;
  else if (charCase == ComboCharCase::Lower) bits |= 0x4000;
  return bits;
}

TComboBoxOwnerDrawFixed::TComboBoxOwnerDrawFixed(QWidget* parent, ComboStyle style)
    : TKVComboBoxCommon(parent), style_(style) {
  setEditable(style == ComboStyle::DropDown || style == ComboStyle::Simple);
  setItemDelegate(new FormItemDelegate(this));
}

namespace {

// Turns whatever reaches the edit part into one case; it refuses nothing.
class CaseValidator final : public QValidator {
 public:
  CaseValidator(ComboCharCase charCase, QObject* parent) : QValidator(parent), case_(charCase) {}
  State validate(QString& input, int& /*pos*/) const override {
    fixup(input);
    return Acceptable;
  }
  void fixup(QString& input) const override { input = case_ == ComboCharCase::Upper ? input.toUpper() : input.toLower(); }

 private:
  ComboCharCase case_;
};

}  // namespace

void TComboBoxOwnerDrawFixed::SetCharCase(ComboCharCase charCase) {
  charCase_ = charCase;
  QLineEdit* edit = lineEdit();
  if (!edit) return;
  if (auto* own = dynamic_cast<const CaseValidator*>(edit->validator())) {
    edit->setValidator(nullptr);
    delete own;
  }
  if (charCase == ComboCharCase::Normal) return;
  edit->setValidator(new CaseValidator(charCase, edit));
  QString text = edit->text();
  int pos = 0;
  edit->validator()->validate(text, pos);
  edit->setText(text);
}

}  // namespace krvn
