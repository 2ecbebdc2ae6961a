// The program's own combo boxes: colours painted as swatches with their
// names, a range of whole numbers, the drawing's line types and materials
// (filled lazily through the program's exported list functions, looked up
// by name at each use), and two owner-drawn combos whose items the form
// paints. A combo's defaults apply once, when it is constructed, so a
// dialog's own settings survive any later re-creation of its window.
#pragma once

#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace krvn {

struct ComboRgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const ComboRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Each component moved a third of the way towards target (0 or 255).
ComboRgb BlendThird(ComboRgb colour, int target);
// A text colour that stands out on the colour: its inverse when the lumas
// differ enough, else the inverse moved a third towards black or white.
ComboRgb ContrastTextColor(ComboRgb colour);

// Widens a combo box's drop-down list to its widest entry plus twice the
// width of a vertical scroll bar, so that no material or line-type name is
// cut off in the list.
void ComboFitDropWidth(QComboBox* box);

using ComboNotify = std::function<void(QObject* sender)>;
// Paints item index in rect; the state is the style option's state.
using ComboDrawItem = std::function<void(QPainter& painter, int index, const QRect& rect, QStyle::State state)>;

class TKVComboBoxCommon : public QComboBox {
  Q_OBJECT

 public:
  explicit TKVComboBoxCommon(QWidget* parent = nullptr) : QComboBox(parent) {}
  ComboNotify OnChange;
  ComboDrawItem OnDrawItem;
};

class TKVComboBoxCommonInteger : public TKVComboBoxCommon {
  Q_OBJECT

 public:
  explicit TKVComboBoxCommonInteger(QWidget* parent = nullptr);
  // Binds (null unbinds) and shows the bound value.
  virtual void BindValue(int32_t* variable);
  virtual void SetValue(int32_t value) = 0;
  // The user picked an item: the bound variable follows, then OnChange;
  // when OnChange moved the selection, once more.
  void Change();

 private:
  int32_t* bound_ = nullptr;
};

class TKVColorCombo : public TKVComboBoxCommonInteger {
  Q_OBJECT

 public:
  explicit TKVColorCombo(QWidget* parent = nullptr);
  // The selected colour number; 0 when nothing is selected.
  int32_t Color() const { return currentIndex() + 1; }
  void SetValue(int32_t value) override;
  uint8_t MaxColors() const { return maxColors_; }
  void SetMaxColors(uint8_t n);
  bool DisplayColorName = true;
  // The names the property rows use.
  // Shows the colour without notifying; a number out of the list selects
  // nothing.
  void SetColor(int32_t colour);
  int32_t GetColor() const { return Color(); }

 private:
  uint8_t maxColors_ = 0;
};

class TKVComboInteger : public TKVComboBoxCommonInteger {
  Q_OBJECT

 public:
  explicit TKVComboInteger(QWidget* parent = nullptr);
  // The selected number; "not an integer value" and 0 when nothing is
  // selected.
  int32_t Value();
  void SetValue(int32_t value) override;
  int32_t MinRange() const { return min_; }
  int32_t MaxRange() const { return max_; }
  bool DoRange() const { return doRange_; }
  void SetMinRange(int32_t v);
  void SetMaxRange(int32_t v);
  void SetDoRange(bool on);
  void RebuildList();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int32_t min_ = 0;
  int32_t max_ = 0;
  bool doRange_ = true;
};

inline constexpr const char* kNotAnIntegerText = "not an integer value";

// The line types of the drawing (or its Windows line styles), loaded when
// first painted and whenever a name is written.
class TKVLinetypeCombo : public TKVComboBoxCommon {
  Q_OBJECT

 public:
  explicit TKVLinetypeCombo(QWidget* parent = nullptr);
  bool Sorted = true;
  std::string LineType() const;
  void SetLineType(const std::string& name);
  bool LoadExternal() const { return loadExternal_; }
  void SetLoadExternal(bool on);
  bool DoWinLineTypes() const { return doWin_; }
  void SetDoWinLineTypes(bool on);
  void LoadList(bool force);
  bool Loaded() const { return loaded_; }
  // The property rows name line types by number.
  void SetLineTypeNumber(int32_t number);
  void Reload() { LoadList(true); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool loaded_ = false;
  bool loadExternal_ = false;
  bool doWin_ = false;
  std::string remembered_;
};

class TKVMaterials : public TKVComboBoxCommon {
  Q_OBJECT

 public:
  explicit TKVMaterials(QWidget* parent = nullptr);
  bool Sorted = true;
  bool DoEmpty = true;
  std::string Material() const;
  void SetMaterial(const std::string& name);
  // The text of the empty first entry.
  void SetNone(const std::string& text);
  void LoadList(bool force);
  bool Loaded() const { return loaded_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool loaded_ = false;
  std::string remembered_;
};

// Combo styles of the form designs.
enum class ComboStyle { DropDown, Simple, DropDownList, OwnerDrawFixed, OwnerDrawVariable };
enum class ComboCharCase { Normal, Upper, Lower };

// The window style bits an owner-drawn combo's window has: the combo base
// with vertical scroll bar, has-strings and automatic horizontal scrolling,
// plus the bits of its style, sort and case.
uint32_t OwnerDrawComboWindowStyle(ComboStyle style, bool sorted, ComboCharCase charCase);

// A combo whose items the form paints through OnDrawItem, also while its
// edit part stays editable.
class TComboBoxOwnerDrawFixed : public TKVComboBoxCommon {
  Q_OBJECT

 public:
  explicit TComboBoxOwnerDrawFixed(QWidget* parent = nullptr, ComboStyle style = ComboStyle::OwnerDrawFixed);
  ComboStyle Style() const { return style_; }
  // The case the edit part keeps its text in: typed text, and text set
  // there, is turned to upper or lower case as it arrives.
  ComboCharCase CharCase() const { return charCase_; }
  void SetCharCase(ComboCharCase charCase);
  // The window style bits the combo has now.
  uint32_t WindowStyle() const { return OwnerDrawComboWindowStyle(style_, false, charCase_); }

 private:
  ComboStyle style_;
  ComboCharCase charCase_ = ComboCharCase::Normal;
};
class TComboBoxOwnerDrawDropDown : public TComboBoxOwnerDrawFixed {
  Q_OBJECT

 public:
  explicit TComboBoxOwnerDrawDropDown(QWidget* parent = nullptr)
      : TComboBoxOwnerDrawFixed(parent, ComboStyle::DropDown) {}
};

}  // namespace krvn
