// The OpenGL information dialog: what the implementation under the view
// offers (version, vendor, renderer, extensions, frame-buffer depths, the
// extensions the shadows use, texture size, double and auxiliary buffers)
// in a table filled once, and printed through a print preview.
#pragma once

#include <QDialog>
#include <QString>

class QPainter;
class QPrinter;
class QPushButton;
class QShortcut;
class QTableWidget;

namespace lumbrix {

class GraphicsPanel;

// Whether an OpenGL version text ("4.5 (Compatibility Profile) Mesa ...",
// "1.5.0") names at least major.minor, compared as numbers; false when it
// starts with no version.
bool versionAtLeast(const QString& version, int major, int minor);

class OGLDebugDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRows = 18;

  // Queries the OpenGL context current while it is built.
  explicit OGLDebugDlg(QWidget* parent);
  // Built with the view's context made current for its queries.
  static OGLDebugDlg* createForView(GraphicsPanel* view, QWidget* parent);

  QTableWidget* table() const { return table_; }
  QPushButton* printButton() const { return printButton_; }
  QPushButton* closeButton() const { return closeButton_; }

 public Q_SLOTS:
  void printDebugInfoSlot();

 private:
  // The table as the preview shows it: the header and every row, with the
  // table's column widths, cell by cell.
  void paintTable(QPainter& painter) const;

  QTableWidget* table_;
  QShortcut* printShortcut_;
  QPushButton* printButton_;
  QPushButton* closeButton_;
};

}  // namespace lumbrix
