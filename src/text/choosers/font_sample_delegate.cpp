#include "text/choosers/font_sample_delegate.h"

#include <algorithm>

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyle>

#include "core/drawing_state.h"
#include "platform/qt_text.h"
#include "text/choosers/font_chooser.h"
#include "fonts/font_cache.h"
#include "text/styles/font_sample.h"

namespace krvn {

namespace {

constexpr int kPictureWidth = 18;  // the name starts after the picture
constexpr int kGap = 8;

}  // namespace

FontSampleDelegate::FontSampleDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void FontSampleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QPalette& pal = option.palette;
  painter->save();
  painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
  const QRect r = option.rect.adjusted(1, 1, -1, -1);
  const bool trueType = index.data(kKindRole).toInt() == kFontKindTrueType;
  if (trueType) {
    const QIcon icon = TrueTypeIcon();
    const int side = std::min(14, r.height());
    icon.paint(painter, QRect(r.left(), r.top() + (r.height() - side) / 2, side, side));
  }
  painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
  painter->setFont(option.font);
  const QString name = index.data(Qt::DisplayRole).toString();
  const QRect nameRect(r.left() + kPictureWidth, r.top(), std::max(0, sampleLeft_ - kPictureWidth - kGap), r.height());
  painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, name);
  const QRect sampleRect(r.left() + sampleLeft_, r.top(), std::max(sampleWidth_, r.right() - sampleLeft_), r.height());
  if (trueType) {
    QFont f(name);
    f.setPixelSize(std::max(6, r.height() * 3 / 4));
    painter->setFont(f);
    painter->drawText(sampleRect, Qt::AlignVCenter | Qt::AlignLeft, QString::fromLatin1(kSample));
  } else {
    const std::string font = platform::QStringToCp1252(name);
    const std::string key = font + (selected ? "|1" : "|0");
    auto it = vectorSamples_.find(key);
    if (it == vectorSamples_.end()) {
      // The strokes alone, in the list's text colour.
      const TTFFillRec fill{};
      const QImage drawn =
          DrawFontSample(QSize(sampleWidth_, std::max(8, r.height())), kSample, font, fill, false, false, kFontKindVector);
      const QRgb background = drawn.pixel(0, 0);
      QImage strokes(drawn.size(), QImage::Format_ARGB32);
      strokes.fill(Qt::transparent);
      const QRgb ink = painter->pen().color().rgba();
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
          if (drawn.pixel(x, y) != background) strokes.setPixel(x, y, ink);
      it = vectorSamples_.emplace(key, strokes).first;
    }
    painter->drawImage(sampleRect.topLeft(), it->second);
  }
  painter->restore();
}

QSize FontSampleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  s.setHeight(std::max(s.height(), 20));
  s.setWidth(sampleLeft_ + sampleWidth_);
  return s;
}

void FontSampleDelegate::FitColumns(QComboBox* box) {
  const QFontMetrics fm(box->font());
  int widest = 0;
  for (int i = 0; i < box->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(box->itemText(i)));
  sampleLeft_ = kPictureWidth + widest + kGap;
  sampleWidth_ = fm.horizontalAdvance(QString::fromLatin1(kSample)) * 3 / 2;
  const int scroll = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  box->view()->setMinimumWidth(sampleLeft_ + sampleWidth_ + 2 * scroll);
  vectorSamples_.clear();
}

}  // namespace krvn
