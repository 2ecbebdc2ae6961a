#include "dialogs/opening_style_dialog.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <initializer_list>

#include "controls/field_ref.h"
#include "dialogs/arch_style_controls.h"

namespace krvn {

namespace {

constexpr double kSmallestOpeningSize = 1e-12;

}  // namespace

TOpeningStyleDialog::TOpeningStyleDialog(const StyleDialogKind& kind, const OpeningFieldOffsets& fields, QWidget* parent)
    : TStyleDialog(kind, parent), fields_(fields) {}

void TOpeningStyleDialog::HeaderOffsetRadioClick(QGroupBox* group) {
  const int32_t i = RadioIndex(group);
  const size_t at = group == JambOffsetRadioGroup ? fields_.jambOffsetInside : fields_.headerOffsetInside;
  uint8_t* bytes = EditBytes();
  if (i != ReadField<uint8_t>(bytes, at)) BtnApply->setEnabled(true);
  WriteField<uint8_t>(bytes, at, static_cast<uint8_t>(i & 1));
}

void TOpeningStyleDialog::HeightsBySill() {
  uint8_t* bytes = EditBytes();
  const double unit = ReadField<double>(bytes, fields_.unitHeight);
  if (BySill)
    WriteField<double>(bytes, fields_.headHeight, ReadField<double>(bytes, fields_.sillHeight) + unit);
  else
    WriteField<double>(bytes, fields_.sillHeight, ReadField<double>(bytes, fields_.headHeight) - unit);
}

void TOpeningStyleDialog::ShowHeights() {
  const uint8_t* bytes = EditBytes();
  EHeadHeight->SetValue(ReadField<double>(bytes, fields_.headHeight));
  ESillHeight->SetValue(ReadField<double>(bytes, fields_.sillHeight));
  unitHeightEdit_->SetValue(ReadField<double>(bytes, fields_.unitHeight));
}

void TOpeningStyleDialog::OpeningValueChanged(QObject* sender) {
  uint8_t* bytes = EditBytes();
  const double unit = ReadField<double>(bytes, fields_.unitHeight);
  if (sender == ESillHeight) {
    const double head = ReadField<double>(bytes, fields_.sillHeight) + unit;
    WriteField<double>(bytes, fields_.headHeight, head);
    EHeadHeight->SetValue(head);
  } else if (sender == EHeadHeight) {
    const double sill = ReadField<double>(bytes, fields_.headHeight) - unit;
    WriteField<double>(bytes, fields_.sillHeight, sill);
    ESillHeight->SetValue(sill);
  } else if (sender == unitHeightEdit_) {
    HeightsBySill();
    ShowHeights();
  }
  if (sender == EFixedWidth && EFixedWidth->GetValue() < kSmallestOpeningSize) EFixedWidth->SetValue(1.0);
  if (sender == unitHeightEdit_ && unitHeightEdit_->GetValue() < kSmallestOpeningSize) unitHeightEdit_->SetValue(1.0);
}

void TOpeningStyleDialog::EnableHeaderAndJamb() {
  const bool drawing = IsDrawingStyleSelected();
  auto on = [drawing](QWidget* w, bool state) { w->setEnabled(drawing && state); };
  const bool jambDepth = ChkDoJamb->isChecked() && !ChkJambFlush->isChecked();
  on(ChkJambCentered, jambDepth);
  on(EJambDepth, jambDepth);
  on(LblJambDepth, jambDepth);
  const bool jambOffset = jambDepth && !ChkJambCentered->isChecked();
  on(EJambOffset, jambOffset);
  on(LblJambOffset, jambOffset);
  const bool headerDepth = ChkDoHeader->isChecked() && !ChkHeaderFlush->isChecked();
  on(ChkHeaderCentered, headerDepth);
  on(EHeaderDepth, headerDepth);
  on(LblHeaderDepth, headerDepth);
  const bool headerOffset = headerDepth && !ChkHeaderCentered->isChecked();
  on(EHeaderOffset, headerOffset);
  on(LblHeaderOffset, headerOffset);
  on(JambOffsetRadioGroup, ChkDoJamb->isChecked() && !ChkJambCentered->isChecked());
  on(HeaderOffsetRadioGroup, ChkDoHeader->isChecked() && !ChkHeaderCentered->isChecked());
}

void TOpeningStyleDialog::ConnectOffsetSides() {
  for (QGroupBox* group : {HeaderOffsetRadioGroup, JambOffsetRadioGroup})
    for (QRadioButton* b : group->findChildren<QRadioButton*>())
      connect(b, &QRadioButton::clicked, this, [this, group] { HeaderOffsetRadioClick(group); });
}

void TOpeningStyleDialog::ShowOffsetSides() {
  const uint8_t* bytes = EditBytes();
  SetRadioIndex(JambOffsetRadioGroup, ReadField<uint8_t>(bytes, fields_.jambOffsetInside) & 1);
  SetRadioIndex(HeaderOffsetRadioGroup, ReadField<uint8_t>(bytes, fields_.headerOffsetInside) & 1);
}

void TOpeningStyleDialog::AddSymbolRow(QWidget* container, int32_t tag, QPushButton*& button, QLabel*& label) {
  auto* grid = static_cast<QGridLayout*>(container->layout());
  const int row = grid->rowCount();
  button = new QPushButton(QStringLiteral("..."), container);
  label = new QLabel(container);
  SetTag(button, tag);
  SetTag(label, tag);
  grid->addWidget(button, row, 0);
  grid->addWidget(label, row, 1);
  connect(button, &QPushButton::clicked, this, [this, button] { BtnBrowseSymbolClick(button); });
}

}  // namespace krvn
