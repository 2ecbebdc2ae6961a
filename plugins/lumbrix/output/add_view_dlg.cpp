#include "lumbrix/output/add_view_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/output/output_messages.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {

AddViewDlg::AddViewDlg(QWidget* parent) : QDialog(parent) {
  label = new QLabel(outputText(337) + QStringLiteral(": "));
  nameEdit = new QLineEdit;
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
  if (MainWindowInterface* mw = mainWindowPtr()) {
    GraphicsPanel* view = mw->graphicsPanel();
    connect(buttonBox, &QDialogButtonBox::accepted, view, &GraphicsPanel::addView_OKSlot);
    connect(buttonBox, &QDialogButtonBox::rejected, view, &GraphicsPanel::addView_CancelSlot);
  }
  auto* layout = new QVBoxLayout;
  layout->addWidget(label);
  layout->addWidget(nameEdit);
  layout->addWidget(buttonBox);
  setLayout(layout);
  const QSize hint = sizeHint();
  setFixedSize(static_cast<int>(hint.width() * 1.5), hint.height());
  setModal(true);
  setWindowTitle(outputText(338));
}

void AddViewDlg::retranslate() {
  label->setText(outputText(337) + QStringLiteral(": "));
  setWindowTitle(outputText(338));
}

}  // namespace lumbrix
