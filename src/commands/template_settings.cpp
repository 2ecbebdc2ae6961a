// Menus 426, 427 and 428, the placement status lines, the template
// sub-command entries and the template cell geometry.
#include "commands/template_settings.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "commands/symbol_browser_model.h"
#include "commands/symbol_place.h"
#include "commands/symbol_template_states.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "core/symbol_height_settings.h"
#include "core/text_helpers.h"
#include "database/iteration_modes.h"
#include "display/entity_extent.h"
#include "display/entity_pick.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr int32_t kKeyF1 = 315;
constexpr int32_t kKeyShiftF3 = 342;
constexpr int32_t kKeyShiftF4 = 343;
constexpr int32_t kPickLeaveView = 5;

// ---- menu 426 labels and stages ------------------------------------------

constexpr int32_t kLevelScales = 10;
constexpr int32_t kPromptScales = 1634;
constexpr int32_t kLevelUniform = 661;
constexpr int32_t kPromptUniform = 1538;
constexpr int32_t kPromptAll = 1633;
constexpr int32_t kLevelAll = 340;
constexpr int32_t kPromptX = 415;
constexpr int32_t kPromptY = 416;
constexpr int32_t kPromptZ = 1260;
constexpr int32_t kRealDecimals = 6;

// ---- menu 427 ----------------------------------------------------------------

constexpr int32_t kPromptHeight = 867;
constexpr int32_t kPromptHeightPick = 3395;
constexpr int32_t kPromptHeight1 = -188;
constexpr int32_t kPromptHeight2 = -195;

std::string Real(double v) { return cvrllst(v); }

bool NonZeroScale(double v) { return std::isfinite(v) && v != 0.0; }

int32_t FnKey(int32_t code) { return code >= kKeyF1 && code <= kKeyExit ? (code <= 324 ? code - 314 : code - 329) : 0; }

void HeightLabels() {
  const int32_t bits = SavevarSymZSource();
  Lblsinit();
  lblsetti(1, -107, (bits & 1) != 0);
  lblsetti(2, -109, (bits & 2) != 0);
  lblsetti(3, -113, (bits & 4) != 0);
  lblsetti(4, -108, (bits & 8) != 0);
  Lblseti(6, 1046);
  Lblseti(7, 1047);
  lblsetti(9, 1045, SavevarSymHeight2D());
  Lblseti(14, -110);
  Lblseti(15, -114);
  Lblseti(20, 233);
  lblson1();
}

void ScalesLabels() {
  Lblsinit();
  Lblseti(1, -96);
  Lblseti(2, -97);
  Lblseti(3, -98);
  Lblseti(4, 661);
  Lblseti(6, 340);
  lblson1();
}

}  // namespace

// ---- status lines ------------------------------------------------------------------------------

void ScaleStatusLine() {
  std::string head = msg_get(kMsgStatusScaleX);
  head = head.size() > 2 ? head.substr(2) : std::string();
  wrterr(head + Real(SavevarSymScaleX()) + msg_get(kMsgStatusBy) + Real(SavevarSymScaleY()) + msg_get(kMsgStatusBy) +
             Real(SavevarSymScaleZ()),
         true);
}

void SymbolStatusLine(bool rotateByDrag) {
  std::string t = msg_get(kMsgStatusHead);
  t += rotateByDrag ? msg_get(kMsgStatusByDrag) : ang2str(SavevarSymFixedAngle(), true);
  const bool symbolScale = SymScaleFlag();
  if (!symbolScale) {
    t += msg_get(kMsgStatusScaleX) + Real(SavevarSymScaleX()) + msg_get(kMsgStatusBy) + Real(SavevarSymScaleY()) +
         msg_get(kMsgStatusBy) + Real(SavevarSymScaleZ());
  }
  t += msg_get(kMsgStatusHeight);
  if (SvViewMode() != 0 || !SavevarSymHeight2D()) t += tostr(SymPlaceZ());
  else t += msg_get(SavevarSymHeight2DCompanion() ? kMsgStatusHeightRule2 : kMsgStatusHeightRule1);
  if (symbolScale) t += "  " + msg_get(kMsgStatusScale) + TrimBlanks(ScaleEntryName(SavevarPlotScaleIndex()));
  wrterr(t, true);
}

// ---- cells -------------------------------------------------------------------------------------

void TemplateCellRect(int32_t cell, int32_t columns, int32_t rows, const TemplateArea& area, point& lowerLeft,
                      point& upperRight) {
  const int32_t c = std::max(1, columns), r = std::max(1, rows);
  const int32_t column = cell % c, row = cell / c;
  const double width = area.right - area.left, height = area.top - area.bottom;
  double x1 = area.left + column * width / c, x2 = area.left + (column + 1) * width / c;
  double y1 = area.bottom + (r - row - 1) * height / r, y2 = area.bottom + (r - row) * height / r;
  const double dx = (x2 - x1) / 10, dy = (y2 - y1) / 10;
  lowerLeft = point{x1 + dx, y1 + dy, 0};
  upperRight = point{x2 - dx, y2 - dy, 0};
}

bool FitToCell(const point& origin, point& corner, int32_t columns, int32_t rows, const TemplateArea& area) {
  point ll, ur;
  TemplateCellRect(1, columns, rows, area, ll, ur);
  const double cw = ur.x - ll.x, ch = ur.y - ll.y;
  if (!(cw > 0) || !(ch > 0)) return false;
  const double w = std::fabs(corner.x - origin.x), h = std::fabs(corner.y - origin.y);
  if (w >= 1 && h >= 1) {
    if (ch / h > cw / w) corner.y = origin.y + w * ch / cw;
    else corner.x = origin.x + h * cw / ch;
    return true;
  }
  if (w >= 1) {
    corner.y = origin.y + w * ch / cw;
    return true;
  }
  if (h >= 1) {
    corner.x = origin.x + h * cw / ch;
    return true;
  }
  return false;
}

namespace {

// One line of the file, CR, LF or CR LF ended, cut to the line width; false
// at the end of the file.
bool ReadTemplateLine(std::istream& in, std::string& line) {
  line.clear();
  std::istream::int_type c = in.get();
  if (c == std::istream::traits_type::eof()) return false;
  for (; c != std::istream::traits_type::eof(); c = in.get()) {
    if (c == '\n') break;
    if (c == '\r') {
      if (in.peek() == '\n') in.get();
      break;
    }
    if (line.size() < kTemplateLineWidth) line.push_back(static_cast<char>(c));
  }
  return true;
}

}  // namespace

bool ReadTemplateEntry(std::istream& in, std::string& entry, std::string& first, bool& found, std::string& second) {
  first.clear();
  second.clear();
  found = false;
  if (!ReadTemplateLine(in, entry)) return false;
  SplitTemplateEntry(entry, first, second, found);
  return true;
}

int32_t TemplateFileCellSymbol(const std::string& templatePath, int32_t cell, std::string& name) {
  if (cell < 0 || templatePath.empty()) return -1;
  std::ifstream in(platform::ToNativePath(templatePath), std::ios::binary);
  if (!in) return -1;
  // The header runs up to and including the first line that begins with "*".
  std::string line;
  size_t lines = 0;
  do {
    if (!ReadTemplateLine(in, line) || ++lines > static_cast<size_t>(kTemplateMaxFields) + 5) return -1;
  } while (line.empty() || line[0] != '*');
  std::string entry, first, second;
  bool found = false;
  for (int32_t i = 0; i <= cell; ++i) {
    if (i >= kTemplateMaxEntries || !ReadTemplateEntry(in, entry, first, found, second)) return -1;
  }
  name = second;
  return cell;
}

int32_t TemplateCellSymbol(const point& at, std::string& name) {
  const int32_t cell =
      TemplateCellAt(at.x, at.y, TemplateWindowArea(), TemplateWindowState.columns, TemplateWindowState.rows);
  if (cell < 0) return -1;
  if (SymbolBrowserModel* browser = SymbolBrowserModel::Current(); browser && browser->PreviewContext()) {
    name = browser->CurSymbolName();
    return cell;
  }
  return TemplateFileCellSymbol(TemplateFileName, cell, name);
}

bool TemplateCellHasSymbol(const point& at) {
  std::string name;
  return TemplateCellSymbol(at, name) != -1;
}

// ---- entries -----------------------------------------------------------------------------------

void menuTemplateGrid(int32_t* next) { SetNextMenu(412, next); }
void menuTemplateMakeSymbol(int32_t* next) { SetNextMenu(413, next); }
void menuTemplateEntry407(int32_t* next) { SetNextMenu(407, next); }
void menuTemplateReport(int32_t* next) { SetNextMenu(404, next); }
void menuTemplateRemove(int32_t* next) { SetNextMenu(419, next); }
void menuTemplate420(int32_t* next) { SetNextMenu(420, next); }
void menuTemplate421(int32_t* next) { SetNextMenu(421, next); }
void menuTemplatePurge(uint8_t* talk, int32_t* next) {
  if (talk) *talk = 1;
  BeginRequest(422, talk, next);
}
void menuTemplateRedefine(int32_t* next) { SetNextMenu(423, next); }
void menuTemplateReload(int32_t* next) { SetNextMenu(424, next); }
void menuSymbolScales(int32_t* next) { SetNextMenu(kMenuSymbolScales, next); }
void menuSymbolHeight(int32_t* next) { SetNextMenu(kMenuSymbolHeight, next); }
void menuSymbolRotation(int32_t* next) { SetNextMenu(kMenuSymbolRotation, next); }

// ---- menu 426 ----------------------------------------------------------------------------------

int32_t SymbolScalesState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(SymbolScalesRecord);
    return kResultDone;
  }
  auto& r = *static_cast<SymbolScalesRecord*>(*record);
  if (action == kActionEnter) {
    r.stage = 1;
  } else if (action == kActionCancel) {
    r.stage = 0;
  } else if (r.stage == 1) {
    const PointRequest in = r.pick;  // copied: the request is packed
    if (in.kind == 2) {
      switch (FnKey(in.key)) {
        case 1: r.stage = 4; break;
        case 2: r.stage = 5; break;
        case 3: r.stage = 6; break;
        case 4: r.stage = 2; break;
        case 6: r.stage = 3; break;
        case 20: r.stage = 0; break;
        default: break;
      }
    }
  } else {
    const double v = r.value;
    if (NonZeroScale(v)) {
      switch (r.stage) {
        case 2: SetSavevarSymLineTypeScale(v); break;
        case 3:
          SetSavevarSymScaleX(v);
          SetSavevarSymScaleY(v);
          SetSavevarSymScaleZ(v);
          SetSavevarSymLineTypeScale(v);
          break;
        case 4: SetSavevarSymScaleX(v); break;
        case 5: SetSavevarSymScaleY(v); break;
        case 6: SetSavevarSymScaleZ(v); break;
        default: break;
      }
    }
    r.stage = 1;
  }
  int32_t next = kResultDone;
  switch (r.stage) {
    case 1:
      ScalesLabels();
      ScaleStatusLine();
      wrtlvli(kLevelScales);
      wrtmsgi(kPromptScales, true);
      callGetpoint(kPickLeaveView, &r.pick, 0, &next);
      return next;
    case 2:
      wrtlvli(kLevelUniform);
      r.value = SavevarSymLineTypeScale();
      callGetReal(kPromptUniform, kRealDecimals, &r.value, 0, &r.real, &next);
      return next;
    case 3:
      Lblsinit();
      lblson1();
      wrtlvli(kLevelAll);
      r.value = 0;
      callGetReal(kPromptAll, kRealDecimals, &r.value, 0, &r.real, &next);
      return next;
    case 4:
    case 5:
    case 6: {
      static constexpr int32_t kPrompts[] = {kPromptX, kPromptY, kPromptZ};
      static constexpr int32_t kLevels[] = {-96, -97, -98};
      const int i = r.stage - 4;
      wrtlvli(kLevels[i]);
      r.value = i == 0 ? SavevarSymScaleX() : i == 1 ? SavevarSymScaleY() : SavevarSymScaleZ();
      callGetReal(kPrompts[i], kRealDecimals, &r.value, 0, &r.real, &next);
      return next;
    }
    default: return kResultDone;
  }
}

// ---- menu 427 ----------------------------------------------------------------------------------

namespace {

// Stages 4 and 5: the height of the entity nearest the picked point.
void HeightFromEntity(SymbolHeightRecord& r, const point& at) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, SavevarLayerSearch() ? 1 : 0);
  EntRecord e;
  if (!ent_pick_near(e, at, m, 0, true)) return;
  point min, max;
  if (!ent_extent(e, min, max, false)) return;
  SetSavevarBaseElevation(r.stage == 4 ? min.z : max.z);
  SetSavevarSymZSource(0);
  SymbolStatusLine(SavevarSymRotate());
  r.stage = 1;
}

void HeightKey(SymbolHeightRecord& r, int32_t key) {
  const int32_t k = FnKey(key);
  if (k >= 1 && k <= 4) SetSavevarSymZSource(1 << (k - 1));
  else if (k == 6) r.stage = 4;
  else if (k == 7) r.stage = 5;
  else if (k == 9) SetSavevarSymHeight2D(!SavevarSymHeight2D());
  else if (key == kKeyShiftF3) r.stage = 2;
  else if (key == kKeyShiftF4) r.stage = 3;
  else if (key == kKeyExit) r.stage = 0;
  SymbolStatusLine(SavevarSymRotate());
}

}  // namespace

int32_t SymbolHeightState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(SymbolHeightRecord);
    return kResultDone;
  }
  auto& r = *static_cast<SymbolHeightRecord*>(*record);
  if (action == kActionEnter) {
    r.stage = 1;
  } else if (action == kActionCancel) {
    r.stage = 0;
  } else if (r.stage == 1) {
    const PointRequest in = r.pick;  // copied: the request is packed
    if (in.kind == 2) HeightKey(r, in.key);
  } else if (r.stage == 2 || r.stage == 3) {
    if (std::isfinite(r.value)) {
      if (r.stage == 2) SetSvSymElevation1(r.value);
      else SetSvSymElevation2(r.value);
    }
    r.stage = 1;
  } else if (r.stage == 4 || r.stage == 5) {
    const PointRequest in = r.pick;
    if (in.kind == 0) HeightFromEntity(r, point{in.point[0], in.point[1], in.point[2]});
    else if (in.key == kKeyExit) r.stage = 1;
  }
  int32_t next = kResultDone;
  switch (r.stage) {
    case 1:
      HeightLabels();
      wrtmsgi(kPromptHeight, true);
      callGetpoint(kPickLeaveView, &r.pick, 0, &next);
      return next;
    case 2:
    case 3:
      // The heights are asked into the record and copied into Sv after.
      r.value = r.stage == 2 ? SvSymElevation1() : SvSymElevation2();
      callGetDis(r.stage == 2 ? kPromptHeight1 : kPromptHeight2, &r.value, 0, &r.distance, &next);
      return next;
    case 4:
    case 5:
      wrtmsgi(kPromptHeightPick, true);
      callGetpoint(kPickLeaveView, &r.pick, 0, &next);
      return next;
    default: return kResultDone;
  }
}

// ---- menu 428 ----------------------------------------------------------------------------------

int32_t SymbolRotationState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(SymbolRotationRecord);
    return kResultDone;
  }
  auto& r = *static_cast<SymbolRotationRecord*>(*record);
  if (action == kActionContinue && r.asked) {
    if (std::isfinite(r.value)) SetSavevarSymFixedAngle(r.value);
    return kResultDone;
  }
  if (action != kActionEnter) return kResultDone;
  SetSavevarSymRotate(!SavevarSymRotate());
  if (SavevarSymRotate()) return kResultDone;
  wrterri(kMsgRotationByDrag, true);
  r.asked = 1;
  r.value = SavevarSymFixedAngle();
  int32_t next = kResultDone;
  callGetang(kMsgRotationAngle, &r.value, 1, &r.angle, &next);
  return next;
}

void RegisterTemplateSettingsStates() {
  RegisterStateProc(kMenuSymbolScales, &SymbolScalesState);
  RegisterStateProc(kMenuSymbolHeight, &SymbolHeightState);
  RegisterStateProc(kMenuSymbolRotation, &SymbolRotationState);
}

}  // namespace krvn
