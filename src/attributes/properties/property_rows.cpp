#include "attributes/properties/property_rows.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "core/messages.h"
#include "core/palette.h"
#include "controls/form_dpi.h"
#include "database/address_space.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {


QString QPropertyRows(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TKRVNMenuItem* RowItem(const QObject* control) {
  if (!control) return nullptr;
  return static_cast<TKRVNMenuItem*>(control->property(kRowItemTag).value<void*>());
}

// ---- the rows ------------------------------------------------------------------------------

TCtrlRow::~TCtrlRow() {
  delete Label;
  delete Editor;
  delete Button;
}

TCtrlRows::TCtrlRows(QWidget* form, QScrollArea* box) : form_(form), box_(box) {
  if (box_ && !box_->widget()) {
    box_->setWidget(new QWidget);
    box_->setWidgetResizable(false);
  }
}

QWidget* TCtrlRows::Content() const { return box_ ? box_->widget() : form_; }

int32_t TCtrlRows::Scaled(int32_t pixels) const {
  const int dpi = form_ ? form_->logicalDpiX() : 96;
  return pixels * (dpi > 0 ? dpi : 96) / 96;
}

TCtrlRow* TCtrlRows::AddRow(const std::string& text) {
  auto row = std::make_unique<TCtrlRow>();
  row->Label = new QLabel(QPropertyRows(text), Content());
  row->Label->adjustSize();
  rows_.push_back(std::move(row));
  return rows_.back().get();
}

void TCtrlRows::Adopt(TKRVNMenuItem& item, int slot, QWidget* control) {
  control->setProperty(kRowItemTag, QVariant::fromValue(static_cast<void*>(&item)));
  if (auto* lt = qobject_cast<TKVLinetypeCombo*>(control)) {
    lt->setFixedHeight(Scaled(23));
    lt->setMaxVisibleItems(24);
  }
  (slot == 1 ? item.Editor : item.Button) = control;
  if (TCtrlRow* last = LastRow()) (slot == 1 ? last->Editor : last->Button) = control;
}

void TCtrlRows::Measure() {
  Widths = {0, 0, 0};
  RowHeight = 0;
  if (SymbolPanel && SymbolLabel && SymbolPanel->isVisibleTo(form_)) Widths[0] = SymbolLabel->sizeHint().width();
  auto measured = [](QWidget* w) { return !qobject_cast<QPushButton*>(w); };
  for (const auto& row : rows_) {
    if (row->Label) {
      const QSize s = row->Label->sizeHint();
      Widths[0] = std::max(Widths[0], s.width());
      RowHeight = std::max(RowHeight, s.height());
    }
    if (row->Editor && measured(row->Editor)) {
      const QSize s = row->Editor->sizeHint();
      Widths[1] = std::max(Widths[1], s.width());
      RowHeight = std::max(RowHeight, s.height());
    }
    if (row->Button && measured(row->Button)) {
      const QSize s = row->Button->sizeHint();
      Widths[2] = std::max(Widths[2], s.width());
      RowHeight = std::max(RowHeight, s.height());
    }
  }
}

void TCtrlRows::Layout(bool fitWidth) {
  Measure();
  const int32_t editorLeft = HalfRow() + HalfRow() + Widths[0];
  for (int32_t i = 0; i < Count(); ++i) {
    TCtrlRow& row = *rows_[static_cast<size_t>(i)];
    const int32_t top = Margin() + i * (Gap() + RowHeight);
    if (row.Label) {
      const QSize s = row.Label->sizeHint();
      row.Label->setGeometry(HalfRow(), top + (RowHeight - s.height()) / 2, s.width(), s.height());
    }
    if (row.Editor) {
      const bool button = qobject_cast<QPushButton*>(row.Editor) != nullptr;
      const int32_t w = button ? row.Editor->sizeHint().width() : Widths[1];
      row.Editor->setGeometry(editorLeft, top, w, RowHeight);
    }
    if (row.Button) {
      const int32_t left = editorLeft + Widths[1] + 3;
      if (qobject_cast<QPushButton*>(row.Button)) {
        row.Button->setGeometry(left, top, row.Button->width(), RowHeight);
      } else if (auto* label = qobject_cast<QLabel*>(row.Button)) {
        const int32_t h = label->sizeHint().height();
        label->setGeometry(left, top + (RowHeight - h) / 2, Widths[2], h);
      } else {
        row.Button->setGeometry(left, top, Widths[2], RowHeight);
      }
    }
  }
  if (SymbolPanel && SymbolPanel->isVisibleTo(form_)) {
    if (SymbolLabel) SymbolLabel->move(HalfRow(), Margin());
    const int32_t comboHeight = SymbolCombo ? SymbolCombo->sizeHint().height() : 0;
    SymbolPanel->setFixedHeight(2 * Margin() + comboHeight);
    if (SymbolCombo) SymbolCombo->setGeometry(editorLeft, Margin(), Widths[1] + 3, comboHeight);
  }
  PlaceButtons();
  FitForm(fitWidth);
}

void TCtrlRows::PlaceButtons() {
  if (!ButtonPanel) return;
  auto make = [this](QPushButton*& b, int32_t caption) {
    if (!b) b = new QPushButton(QPropertyRows(msg_get(caption)), ButtonPanel);
  };
  const bool created = !BtnOk;
  make(BtnOk, kMsgButtonOk);
  make(BtnCancel, kMsgButtonCancel);
  make(BtnApply, kMsgButtonApply);
  if (created) {
    BtnOk->setDefault(true);
    BtnApply->setEnabled(false);
    QObject::connect(BtnOk, &QPushButton::clicked, BtnOk, [this] {
      if (OnApply) OnApply(BtnOk);
    });
    QObject::connect(BtnApply, &QPushButton::clicked, BtnApply, [this] {
      if (OnApply) OnApply(BtnApply);
    });
  }
  const int32_t w = Scaled(75), h = Scaled(25);
  int32_t left = HalfRow();
  for (QPushButton* b : {BtnOk, BtnCancel, BtnApply}) {
    b->setGeometry(left, Margin(), w, h);
    left += w + 1;
  }
  ButtonPanel->setFixedHeight(2 * Margin() + BtnApply->height());
}

void TCtrlRows::FitForm(bool fitWidth) {
  int32_t right = 0, bottom = 0;
  auto take = [&](const QWidget* parent) {
    if (!parent) return;
    for (const QObject* o : parent->children())
      if (const auto* w = qobject_cast<const QWidget*>(o); w && !w->isHidden()) {
        right = std::max(right, w->geometry().right() + 1);
        bottom = std::max(bottom, w->geometry().bottom() + 1);
      }
  };
  take(Content());
  const int32_t rowsBottom = bottom;
  const int32_t rowsRight = right;
  if (SymbolPanel && SymbolPanel->isVisibleTo(form_)) take(SymbolPanel);
  if (ButtonPanel) take(ButtonPanel);
  // The rows' area is as large as its rows, so that the scroll area
  // scrolls once the window is smaller.
  if (box_ && box_->widget()) box_->widget()->resize(rowsRight + HalfRow(), rowsBottom + HalfRow());
  if (Sizeable && Sizeable()) return;
  if (!form_) return;
  const int32_t frame = box_ ? 2 * box_->frameWidth() : 0;
  // A panel not laid out yet (the first fill comes before the window
  // shows) still has Qt's initial size: its wanted size counts then.
  const auto panelHeight = [](const QWidget* w) { return std::max(w->height(), w->sizeHint().height()); };
  int32_t width = form_->width();
  if (fitWidth) {
    width = HalfRow() + right + frame;
    // The panel above the rows keeps its check boxes' captions whole.
    if (TopPanel) width = std::max(width, TopPanel->sizeHint().width());
  }
  int32_t height = HalfRow() + rowsBottom + frame;
  if (SymbolPanel && SymbolPanel->isVisibleTo(form_)) height += panelHeight(SymbolPanel);
  if (TopPanel) height += panelHeight(TopPanel);
  if (ButtonPanel) height += panelHeight(ButtonPanel);
  // Rows taller than the screen scroll: the buttons below them stay in reach.
  const QRect area = AvailableAreaFor(form_);
  if (height > area.height() && area.height() > 0) {
    height = area.height();
    if (box_) width += box_->verticalScrollBar()->sizeHint().width();
  }
  width = std::min(width, std::max(1, area.width()));
  form_->setFixedSize(width, height);
  KeepOnScreen(form_);
}

void TCtrlRows::UpdateEnabled() {
  for (const auto& row : rows_) {
    if (!row->Editor) continue;
    TKRVNMenuItem* item = RowItem(row->Editor);
    const bool on = item && IsItemEnabled(*item);
    row->Editor->setEnabled(on);
    if (row->Button) row->Button->setEnabled(on);
    if (row->Label) row->Label->setEnabled(on);
  }
}

}  // namespace krvn
