#include "o2c/export/preview_frames.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <string>

#include "core/settings.h"
#include "database/entity_names.h"
#include "o2c/export/scene_previews.h"
#include "o2c/player/player_available.h"
#include "platform/qt_text.h"

namespace krvn {

TFro2cPreview::TFro2cPreview(QWidget* parent) : QFrame(parent) {
  setObjectName("Fro2cPreview");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  CBPreviewEnt = new QComboBox(this);
  CBPreviewEnt->setObjectName("CBPreviewEnt");
  for (int32_t kind : kPreviewShapeKinds) {
    std::string name;
    enttypename(name, 255, kind, 0);
    CBPreviewEnt->addItem(platform::Cp1252ToQString(name));
  }
  CBPreviewEnt->setMaxVisibleItems(CBPreviewEnt->count());
  int32_t last = Read_Ini_Integer("o2cViewer", "Last", 0);
  if (last < 0 || last >= CBPreviewEnt->count()) last = 0;
  CBPreviewEnt->setCurrentIndex(last);
  PreviewPanel = new QWidget(this);
  PreviewPanel->setObjectName("PreviewPanel");
  PreviewPanel->setMinimumSize(160, 160);
  layout->addWidget(CBPreviewEnt);
  layout->addWidget(PreviewPanel, 1);
  PreviewPanel->setVisible(PlayerAvailable);
  connect(CBPreviewEnt, &QComboBox::currentIndexChanged, this, [this](int) { ShapeChanged(); });
}

TFro2cPreview::~TFro2cPreview() { PanelPlayer(PreviewPanel, true); }

void TFro2cPreview::ShowMaterialPreview(const MaterialRec* material) {
  material_ = material;
  const int index = CBPreviewEnt->currentIndex();
  if (index < 0 || !material_ || PreviewPanel->isHidden()) return;
  PrimitivePreview(PreviewPanel, kPreviewShapeKinds[index], *material_);
}

void TFro2cPreview::ShapeChanged() {
  Write_Ini_Integer("o2cViewer", "Last", CBPreviewEnt->currentIndex());
  ShowMaterialPreview(material_);
}

}  // namespace krvn
