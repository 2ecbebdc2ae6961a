#include "core/drawing_state.h"

#include <cstring>

#include "core/global_state.h"

namespace krvn {

SavevarRecord Savevar;
SvRecord Sv;
StateRecord StateRec;
ScaleTableRecord ScaleTable;
ValueListRecord ValueList1;
ValueListRecord ValueList2;
ValueListRecord ValueList3;
SelSetTableRecord SelSetTable;
lgl_addr EraseLayer;
ObjEntDefaultsRecord ObjEntDefaults;
ColorPenTableRecord ColorPens;
TTFFillRec TextFontProps;
FillOptionsRecord FillOptions;

namespace {

constexpr double kDefaultPixelSize = 0.4725;

struct SessionValues {
  double pixelSize = kDefaultPixelSize;
  int32_t backgroundColor = -1;
};

SessionValues& Session() {
  static SessionValues values;
  return values;
}

template <typename T>
void Zero(T& rec) {
  std::memset(static_cast<void*>(&rec), 0, sizeof(T));
}

// Everything back to its state at program start. It runs before the other
// resets, which may seed values of their own into these records.
void ResetDrawingState() {
  Zero(Savevar);
  Zero(Sv);
  Zero(StateRec);
  Zero(ScaleTable);
  Zero(ValueList1);
  Zero(ValueList2);
  Zero(ValueList3);
  Zero(SelSetTable);
  Zero(EraseLayer);
  Zero(ObjEntDefaults);
  Zero(ColorPens);
  Zero(TextFontProps);
  Zero(FillOptions);
  Session() = SessionValues{};
}
KRVN_GLOBAL_RESET(&ResetDrawingState, -100);

}  // namespace

// ---- Exported addresses ----------------------------------------------------------------

SavevarRecord* PGSavevar() { return &Savevar; }
SvRecord* PGSv() { return &Sv; }
StateRecord* CurrentState() { return &StateRec; }

// ---- Indexed fields ---------------------------------------------------------------------

std::string ViewSlotName(const ViewSlot& slot) {
  const size_t len = std::min<size_t>(slot.name[0], kViewSlotNameWidth);
  return std::string(reinterpret_cast<const char*>(slot.name + 1), len);
}

void SetViewSlotName(ViewSlot& slot, std::string_view name) {
  const size_t len = std::min<size_t>(name.size(), kViewSlotNameWidth);
  std::memset(slot.name, 0, sizeof slot.name);
  slot.name[0] = static_cast<uint8_t>(len);
  std::memcpy(slot.name + 1, name.data(), len);
}

ViewSlot SavevarViewSlot(int32_t n) {
  if (n < 1 || n > kViewSlotCount) return ViewSlot{};
  return Savevar.Get<ViewSlot>(kSavevarViewSlots + 36 * static_cast<size_t>(n - 1));
}

void SetSavevarViewSlot(int32_t n, const ViewSlot& slot) {
  if (n < 1 || n > kViewSlotCount) return;
  Savevar.Set<ViewSlot>(kSavevarViewSlots + 36 * static_cast<size_t>(n - 1), slot);
}

double SavevarLineTypeSpacing(int32_t i) {
  if (i < 0 || i > 3) return 0.0;
  return Savevar.Get<double>(kSavevarLineTypeSpacings + 8 * static_cast<size_t>(i));
}

void SetSavevarLineTypeSpacing(int32_t i, double v) {
  if (i < 0 || i > 3) return;
  Savevar.Set<double>(kSavevarLineTypeSpacings + 8 * static_cast<size_t>(i), v);
}

std::string SavevarSelSetName(int32_t n) {
  if (n < 0 || n > 7) return std::string();
  return Savevar.ShortString(kSavevarSelSetNames + 9 * static_cast<size_t>(n), kSelSetNameWidth);
}

void SetSavevarSelSetName(int32_t n, std::string_view name) {
  if (n < 0 || n > 7) return;
  Savevar.SetShortString(kSavevarSelSetNames + 9 * static_cast<size_t>(n), kSelSetNameWidth, name);
}

namespace {
int32_t ViewModeFlagIndex(int32_t mode) {
  if (mode >= 5 && mode <= 8) return 1;
  return mode >= 0 && mode <= 3 ? mode : -1;
}
}  // namespace

bool SvViewModeFlag(int32_t mode) {
  const int32_t i = ViewModeFlagIndex(mode);
  return i >= 0 && Sv.Flag(kSvViewModeFlags + static_cast<size_t>(i));
}

void SetSvViewModeFlag(int32_t mode, bool on) {
  const int32_t i = ViewModeFlagIndex(mode);
  if (i >= 0) Sv.SetFlag(kSvViewModeFlags + static_cast<size_t>(i), on);
}

lgl_addr SvViewSlotAddr(int32_t mode) {
  if (mode < 0 || mode > 3) return NilAddr();
  return Sv.Get<lgl_addr>(kSvViewSlotAddrs + 8 * static_cast<size_t>(mode));
}

void SetSvViewSlotAddr(int32_t mode, lgl_addr addr) {
  if (mode < 0 || mode > 3) return;
  Sv.Set<lgl_addr>(kSvViewSlotAddrs + 8 * static_cast<size_t>(mode), addr);
}

double ScaleEntryFactor(int32_t n) {
  return n >= 1 && n <= kScaleEntries ? ScaleTable.factors[n - 1] : 0.0;
}

double ScaleEntryPaperFactor(int32_t n) {
  return n >= 1 && n <= kScaleEntries ? ScaleTable.paperFactors[n - 1] : 0.0;
}

std::string ScaleEntryName(int32_t n) {
  if (n < 1 || n > kScaleEntries) return std::string();
  std::string name(ScaleTable.names[n - 1], kScaleNameWidth);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

void SetScaleEntryName(ScaleTableRecord& table, int32_t n, std::string_view name) {
  if (n < 1 || n > kScaleEntries) return;
  char* field = table.names[n - 1];
  std::memset(field, ' ', kScaleNameWidth);
  std::memcpy(field, name.data(), std::min<size_t>(name.size(), kScaleNameWidth));
}

void scale_setentry(ScaleTableRecord& table, int32_t index, double v) {
  if (index < 1 || index > kScaleEntries) return;
  table.factors[index - 1] = v / ScreenPixelSize();
  table.paperFactors[index - 1] = 32.0 / v;
}

int32_t ColorPen(int32_t color) { return color >= 1 && color <= 255 ? ColorPens.pens[color - 1] : 0; }

void SetColorPen(int32_t color, int32_t pen) {
  if (color >= 1 && color <= 255) ColorPens.pens[color - 1] = pen;
}

double ScreenPixelSize() { return Session().pixelSize; }
void SetScreenPixelSize(double size) { Session().pixelSize = size; }
int32_t SessionBackgroundColor() { return Session().backgroundColor; }
void SetSessionBackgroundColor(int32_t color) { Session().backgroundColor = color; }

// ---- Small records ---------------------------------------------------------------------

void entprops_init(EntProps& props) {
  Zero(props);
  props.color = 1;
  props.ltype = 1;
  props.weight = 1;
  props.pen = 0;
  props.spacing = 384.0;
  props.overshoot = 0.0;
  props.winltype = 1;
  props.factor = 8.0;
  props.material = 0;
  props.options = 0;
}

void InitKnockOut(KnockOutRecord& rec) { rec = KnockOutRecord{0, 0, 0, 1}; }

void FillOptionsInit(FillOptionsRecord& rec) { rec = FillOptionsRecord{{1, 1, 0, 0, 0, 0, 0, 1}}; }

void TextFontPropsInit() {
  // The drawing's header attribute "TTFProp" takes precedence once header
  // attributes can be read; a new drawing has none.
  TextFontProps = TTFFillRec{1, 1, 0, 0};
  const int32_t color = StateRec.props.color;
  if (TextFontProps.fillColor <= 0) TextFontProps.fillColor = -color;
  if (TextFontProps.outlineColor <= 0) TextFontProps.outlineColor = -color;
}

void ss_resetall(SelSetTableRecord& table) {
  for (SelSetEntry& e : table.sets) {
    e.first = NilAddr();
    e.last = NilAddr();
    e.length = 0;
    e.fill = 7;
  }
}

}  // namespace krvn
