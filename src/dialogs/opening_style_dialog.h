// What the door and the window style dialogs share: the opening's head,
// sill and unit heights held together, the header and the jambs with their
// depth, offset and the side the offset is measured from, the fixed width,
// and the rows that name a symbol file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/arch_style_dialog.h"

class QGroupBox;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace krvn {

// Where the fields the rules below tie together lie in the style record.
struct OpeningFieldOffsets {
  size_t unitHeight = 0;  // the door's or the window's own height
  size_t headHeight = 0;
  size_t sillHeight = 0;
  size_t jambOffsetInside = 0;
  size_t headerOffsetInside = 0;
};

class TOpeningStyleDialog : public TStyleDialog {
 public:
  // Units placed by their sill: a new unit height keeps the sill height and
  // moves the head height; otherwise it keeps the head height. Read from
  // the object settings when the dialog shows.
  bool BySill = false;
  // Asks for a symbol file of a slot; false when cancelled. Replaceable for
  // tests; by default the open dialog filtered to symbol files.
  std::function<bool(int32_t titleMsg, std::string& path)> AskSymbol;

  TStyleCheckBox* ChkFixedWidth = nullptr;
  TKVEditDistance* EFixedWidth = nullptr;
  TKVEditDistance* EHeadHeight = nullptr;
  TKVEditDistance* ESillHeight = nullptr;
  TStyleCheckBox* ChkDoHeader = nullptr;
  TKVEditDistance* EHeaderThickness = nullptr;
  TStyleCheckBox* ChkHeaderFlush = nullptr;
  TStyleCheckBox* ChkHeaderCentered = nullptr;
  TKVEditDistance* EHeaderDepth = nullptr;
  TKVEditDistance* EHeaderOffset = nullptr;
  QLabel* LblHeaderDepth = nullptr;
  QLabel* LblHeaderOffset = nullptr;
  QGroupBox* HeaderOffsetRadioGroup = nullptr;
  TStyleCheckBox* ChkDoJamb = nullptr;
  TKVEditDistance* EJambThickness = nullptr;
  TStyleCheckBox* ChkJambIn = nullptr;
  TStyleCheckBox* ChkJambFlush = nullptr;
  TStyleCheckBox* ChkJambCentered = nullptr;
  TKVEditDistance* EJambDepth = nullptr;
  TKVEditDistance* EJambOffset = nullptr;
  QLabel* LblJambDepth = nullptr;
  QLabel* LblJambOffset = nullptr;
  QGroupBox* JambOffsetRadioGroup = nullptr;

  // A side picked in the jamb's or the header's offset group.
  void HeaderOffsetRadioClick(QGroupBox* group);
  virtual void BtnBrowseSymbolClick(QPushButton* sender) = 0;

 protected:
  TOpeningStyleDialog(const StyleDialogKind& kind, const OpeningFieldOffsets& fields, QWidget* parent);

  // The edit of the unit's own height; the pages set it as they are built.
  TKVEditDistance* unitHeightEdit_ = nullptr;

  // The head or the sill height follows a new unit height (see BySill).
  void HeightsBySill();
  void ShowHeights();
  // The heights' rules for a changed edit: the sill and the head move
  // together, and a unit needs a width and a height (zero or less becomes
  // one unit, which the edit stores when it is left).
  void OpeningValueChanged(QObject* sender);
  // The header's and the jambs' depth and offset controls, as their boxes
  // allow, in a drawing's style only.
  void EnableHeaderAndJamb();
  // The offset groups' clicks reach HeaderOffsetRadioClick.
  void ConnectOffsetSides();
  // The offset groups show the record's sides.
  void ShowOffsetSides();
  // A "..." button and the label of a symbol file's name on a new row.
  void AddSymbolRow(QWidget* container, int32_t tag, QPushButton*& button, QLabel*& label);

 private:
  OpeningFieldOffsets fields_;
};

}  // namespace krvn
