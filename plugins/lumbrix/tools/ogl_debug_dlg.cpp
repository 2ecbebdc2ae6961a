#include "lumbrix/tools/ogl_debug_dlg.h"

// Qt's OpenGL header first: it brings gl.h and its own glext.h.
#include <QtGui/QOpenGLContext>

#include <GL/gl.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableWidget>

#include "lumbrix/corelib/hardware_support.h"
#include "lumbrix/tools/tool_support.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

constexpr int kNameWidth = 200, kValueWidth = 250;
constexpr int kMinWidth = 500, kMinHeight = 475;

const char* const kParameters[OGLDebugDlg::kRows] = {"OpenGL Version",
                                                     "Vender",
                                                     "Renderer",
                                                     "Supported extensions",
                                                     "GL_DEPTH_BITS",
                                                     "GL_STENCIL_BITS",
                                                     "GL_RED_BITS",
                                                     "GL_GREEN_BITS",
                                                     "GL_BLUE_BITS",
                                                     "GL_ALPHA_BITS",
                                                     "STENCIL_WRAP_SUPPORT",
                                                     "TWO_SIDE_STENCIL_TEST_SUPPORT",
                                                     "DEPTH_CLAMP_SUPPORT",
                                                     "Lumbrix directory",
                                                     "Max. supported texture size estimate",
                                                     "GL_DOUBLEBUFFER",
                                                     "GL_AUX_BUFFERS",
                                                     "Max. supported auxiliary buffers"};

int glInteger(GLenum name) {
  if (!QOpenGLContext::currentContext()) return 0;
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

QIcon supportIcon(bool supported) {
  return toolIcon(supported ? QStringLiteral("supported.png") : QStringLiteral("notsupported.png"));
}

}  // namespace

bool versionAtLeast(const QString& version, int major, int minor) {
  static const QRegularExpression leading(QStringLiteral("^\\s*(\\d{1,9})(?:\\.(\\d{1,9}))?"));
  const QRegularExpressionMatch m = leading.match(version);
  if (!m.hasMatch()) return false;
  const int gotMajor = m.captured(1).toInt();
  const int gotMinor = m.captured(2).toInt();  // 0 when the text has none
  return gotMajor != major ? gotMajor > major : gotMinor >= minor;
}

OGLDebugDlg::OGLDebugDlg(QWidget* parent) : QDialog(parent) {
  table_ = new QTableWidget(kRows, 2, this);
  table_->setHorizontalHeaderLabels({tr("Parameter"), tr("Value")});
  table_->setColumnWidth(0, kNameWidth);
  table_->setColumnWidth(1, kValueWidth);
  table_->setMinimumSize(kMinWidth, kMinHeight);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int row = 0; row < kRows; ++row) {
    auto* name = new QTableWidgetItem(tr(kParameters[row]));
    name->setBackground(QColor(Qt::lightGray));
    table_->setItem(row, 0, name);
  }

  const QString version = QString::fromLatin1(LMX::HardwareSupport::openGLVersion());
  const QString vendor = QString::fromLatin1(LMX::HardwareSupport::openGLVender());
  const QString renderer = QString::fromLatin1(LMX::HardwareSupport::openGLRenderer());
  const QStringList extensions = QString::fromLatin1(LMX::HardwareSupport::supportedExtensions()).split(u' ');
  const int bits[6] = {glInteger(GL_DEPTH_BITS), glInteger(GL_STENCIL_BITS), glInteger(GL_RED_BITS),
                       glInteger(GL_GREEN_BITS), glInteger(GL_BLUE_BITS),    glInteger(GL_ALPHA_BITS)};
  const QString folder = QCoreApplication::applicationDirPath();
  const bool checks[3] = {LMX::HardwareSupport::checkGLExtensionSupport("GL_EXT_stencil_wrap"),
                          LMX::HardwareSupport::checkGLExtensionSupport("GL_EXT_stencil_two_side"),
                          LMX::HardwareSupport::checkGLExtensionSupport("GL_NV_depth_clamp")};
  const int textureSize = LMX::HardwareSupport::maxSupportedTextureSizeEstimate();
  const bool doubleBuffer = LMX::HardwareSupport::doubleBufferSupport();
  const bool auxBuffers = LMX::HardwareSupport::auxiliaryBufferSupport();
  const int auxCount = LMX::HardwareSupport::maxAuxiliaryBuffers();

  auto value = [&](int row, const QString& text) { table_->setItem(row, 1, new QTableWidgetItem(text)); };
  auto flag = [&](int row, bool on) {
    table_->setItem(row, 1, new QTableWidgetItem(supportIcon(on), on ? tr("True") : tr("False")));
  };
  // A version is supported from 1.6 on, major and minor read as numbers.
  table_->setItem(0, 1, new QTableWidgetItem(supportIcon(versionAtLeast(version, 1, 6)), version));
  value(1, vendor);
  value(2, renderer);
  auto* combo = new QComboBox(table_);
  combo->addItems(extensions);
  table_->setCellWidget(3, 1, combo);
  for (int i = 0; i < 6; ++i) value(4 + i, QString::number(bits[i]));
  for (int i = 0; i < 3; ++i) flag(10 + i, checks[i]);
  value(13, folder);
  value(14, QString::number(textureSize) + QStringLiteral("x") + QString::number(textureSize));
  flag(15, doubleBuffer);
  flag(16, auxBuffers);
  value(17, QString::number(auxCount));

  printShortcut_ = new QShortcut(QKeySequence(tr("Ctrl+p")), this);
  printShortcut_->setContext(Qt::WindowShortcut);
  printButton_ = new QPushButton(tr("Print"), this);
  closeButton_ = new QPushButton(tr("Close"), this);
  closeButton_->setDefault(true);
  connect(printShortcut_, &QShortcut::activated, this, &OGLDebugDlg::printDebugInfoSlot);
  connect(printButton_, &QPushButton::clicked, this, &OGLDebugDlg::printDebugInfoSlot);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::NoFrame);
  auto* buttons = new QHBoxLayout(frame);
  buttons->addStretch();
  buttons->addWidget(printButton_);
  buttons->addWidget(closeButton_);
  auto* grid = new QGridLayout(this);
  grid->addWidget(table_, 0, 0);
  grid->addWidget(frame, 1, 0);

  setWindowTitle(QStringLiteral("OpenGL Debug Info"));
  setFixedSize(sizeHint());
}

OGLDebugDlg* OGLDebugDlg::createForView(GraphicsPanel* view, QWidget* parent) {
  if (view) view->makeCurrent();
  auto* dlg = new OGLDebugDlg(parent);
  if (view) view->doneCurrent();
  return dlg;
}

void OGLDebugDlg::paintTable(QPainter& painter) const {
  const QFontMetrics metrics(painter.font());
  const int rowHeight = metrics.height() + 8;
  const int widths[2] = {kNameWidth, kValueWidth};
  auto cell = [&](int column, int y, const QString& text, const QIcon& icon, bool shaded) {
    const QRect box(column == 0 ? 0 : widths[0], y, widths[column], rowHeight);
    if (shaded) painter.fillRect(box, QColor(Qt::lightGray));
    painter.drawRect(box);
    QRect inner = box.adjusted(4, 0, -4, 0);
    if (!icon.isNull()) {
      icon.paint(&painter, QRect(inner.left(), box.top() + 4, rowHeight - 8, rowHeight - 8));
      inner.setLeft(inner.left() + rowHeight);
    }
    painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(text, Qt::ElideRight, inner.width()));
  };
  const QAbstractItemModel* model = table_->model();
  for (int c = 0; c < 2; ++c) cell(c, 0, model->headerData(c, Qt::Horizontal).toString(), QIcon(), true);
  for (int r = 0; r < model->rowCount(); ++r)
    for (int c = 0; c < 2; ++c) {
      const QModelIndex at = model->index(r, c);
      cell(c, (r + 1) * rowHeight, at.data().toString(), at.data(Qt::DecorationRole).value<QIcon>(), c == 0);
    }
}

void OGLDebugDlg::printDebugInfoSlot() {
  QPrinter printer(QPrinter::ScreenResolution);
  QPrintPreviewDialog preview(&printer);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
    QPainter painter(target);
    paintTable(painter);
  });
  preview.exec();
}

}  // namespace lumbrix
