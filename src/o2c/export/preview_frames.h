// The material preview frame: one material on a sample shape chosen from a
// list of nine, shown in the frame's panel by the scene player; the chosen
// shape is remembered in the main INI file.
#pragma once

#include <QtWidgets/QFrame>

#include <cstdint>

#include "database/material_record.h"

class QComboBox;

namespace krvn {

// The kinds of the shapes, in the list's order.
inline constexpr int32_t kPreviewShapeKinds[9] = {2, 6, 22, 21, 17, 16, 24, 20, 19};

class TFro2cPreview : public QFrame {
 public:
  explicit TFro2cPreview(QWidget* parent = nullptr);
  ~TFro2cPreview() override;

  // Remembers the material (the caller's record) and shows it on the shape.
  void ShowMaterialPreview(const MaterialRec* material);

  QComboBox* CBPreviewEnt = nullptr;
  QWidget* PreviewPanel = nullptr;

 private:
  void ShapeChanged();
  const MaterialRec* material_ = nullptr;
};

}  // namespace krvn
