// How a list of font names draws its items: the TrueType picture before a
// TrueType family, the name in the list's own font, and a second column
// with a sample of the font itself, so the user sees a face before picking
// it. The text editor's font list uses it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <QtGui/QImage>
#include <QtWidgets/QStyledItemDelegate>

class QComboBox;

namespace krvn {

class FontSampleDelegate : public QStyledItemDelegate {
 public:
  // The sample every item shows in its second column.
  static constexpr const char* kSample = "AaBbCc 0123";
  // Item data role holding the font kind (0 vector, 1 TrueType).
  static constexpr int kKindRole = Qt::UserRole + 1;

  explicit FontSampleDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Measures the combo's names and makes its drop-down wide enough for the
  // picture, the widest name, the sample column and twice a scroll bar.
  void FitColumns(QComboBox* box);
  int SampleLeft() const { return sampleLeft_; }
  int SampleWidth() const { return sampleWidth_; }

 private:
  int sampleLeft_ = 150;
  int sampleWidth_ = 120;
  // Vector fonts have no Qt face: their samples are drawn from their own
  // strokes once and kept.
  mutable std::map<std::string, QImage> vectorSamples_;
};

}  // namespace krvn
