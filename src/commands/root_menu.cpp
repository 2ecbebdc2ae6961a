#include "commands/root_menu.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_filter.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "platform/dialogs.h"
#include "platform/printers/printer_service.h"

namespace krvn {

uint8_t root_shared_flag = 0;

namespace {

bool g_keystring_playing = false;
bool g_keystring_3d = false;

void ResetRootMenu() {
  root_shared_flag = 0;
  g_keystring_playing = false;
  g_keystring_3d = false;
}
KRVN_GLOBAL_RESET(&ResetRootMenu);

// Labels of keys 1 to 20 and the level caption of each page.
constexpr std::array<int32_t, 20> kPage1Labels = {22, 24, 26, 28, 29, 10, 32, 12, 392, 282,
                                                  240, 407, 34, 179, 30, 25, 31, 242, 511, 38};
constexpr std::array<int32_t, 20> kPage2Labels = {37, 36, 21, 27, 7, 616, 606, 6, 5, 2,
                                                  23, 440, 433, 1564, 1, 1574, 13, 35, 241, 14};
constexpr int32_t kPage1Caption = 14;
constexpr int32_t kPage2Caption = 38;
// Key 16 of page 2 shows its label only while a saved view is a sheet of a
// layout.
constexpr int32_t kLayoutToolKey = 16;

// Page 1: the plan and the 3D menu of each key (one number where both are
// the same); 0 for the keys handled below.
struct EntryRootMenu {
  int32_t plan;
  int32_t view3d;
};
constexpr std::array<EntryRootMenu, 20> kPage1Entries = {{
    {500, 1027}, {501, 1028}, {516, 1029}, {518, 1044}, {563, 1045}, {517, 1030}, {566, 1026},
    {565, 565},  {540, 540},  {562, 562},  {533, 533},  {561, 561},  {390, 390},  {539, 539},
    {360, 360},  {0, 0},      {510, 510},  {1063, 1063}, {0, 0},     {0, 0},
}};
// Page 2 keys that simply enter a menu; 0 for the keys handled below.
constexpr std::array<int32_t, 20> kPage2Entries = {535, 1006, 519, 400, 351, 560, 200, 300, 550, 100,
                                                   507, 549, 515, 0,   0,   0,   0,   512, 0,   0};

bool HasLayoutSheet() {
  if (!ActiveAddrSpace()) return false;
  ViewRecord v;
  lgl_addr at = SvFirstView();
  // A damaged chain that loops must not hang the menu: a chain longer than
  // the drawing could hold ends the walk.
  for (int32_t guard = 0; !isnil(at) && guard < 100000; ++guard) {
    if (!view_get(v, at)) return false;
    AtrRecord a;
    const lgl_addr first = v.atrFirst;
    if (atr_find(first, "ACAD_SHEET", a) || atr_find(first, "PSPC_VP", a)) return true;
    at = v.next;
  }
  return false;
}

void ShowPage(RootMenuRecord& r, int32_t page) {
  Display().ShowBusyCursor(false);
  MState().cmd_active = 0;
  const auto& labels = page == 1 ? kPage1Labels : kPage2Labels;
  Lblsinit();
  for (int32_t key = 1; key <= 20; ++key)
    if (page == 1 || key != kLayoutToolKey || HasLayoutSheet()) Lblseti(key, labels[static_cast<size_t>(key - 1)]);
  lblson(false);
  wrtlvli(page == 1 ? kPage1Caption : kPage2Caption);
  r.state = page == 1 ? kRootWaitPage1 : kRootWaitPage2;
  // The escape-key state waits for the key; the root's own record asks.
  r.request = EscapeRequest{1, 0};
  MState().next_args = &r.request;
}

void EnterRootMenu(RootMenuRecord& r, int32_t menu, int32_t page) {
  r.command = menu;
  r.return_state = page;
  r.state = kRootEnter;
}

void HandlePage1Key(RootMenuRecord& r, int32_t f) {
  int32_t menu = 0;
  switch (f) {
    case 15:
      menuCurves(&menu, &r.curves, 0, nullptr, nullptr);
      EnterRootMenu(r, menu, kRootPage1);
      return;
    case 16:
      menuText(0, &menu);
      EnterRootMenu(r, menu, kRootPage1);
      return;
    case 19:
      menuRunMacro(&menu);
      EnterRootMenu(r, menu, kRootPage1);
      return;
    case 20:
      r.state = kRootPage2;
      return;
    default:
      break;
  }
  const EntryRootMenu& e = kPage1Entries[static_cast<size_t>(f - 1)];
  EnterRootMenu(r, Use2DEdit() ? e.plan : e.view3d, kRootPage1);
}

void HandlePage2Key(RootMenuRecord& r, int32_t f) {
  r.state = kRootPage2;
  if (const int32_t menu = kPage2Entries[static_cast<size_t>(f - 1)]) {
    EnterRootMenu(r, menu, kRootPage2);
    return;
  }
  switch (f) {
    case 15:
      if (PrinterCheck()) EnterRootMenu(r, 330, kRootPage2);
      break;
    case 14:
      r.state = kRootLines;
      break;
    case 19:
      r.state = kRootQuit;
      break;
    case 20:
      r.state = kRootPage1;
      break;
    default:
      // 16 the layout tool and 17 the drawing information come with their
      // own subsystems: the page shows again.
      break;
  }
}

// ---- the construction-line sub-menu ------------------------------------------------------------

constexpr int32_t kLineKeyDelete = 1;
constexpr int32_t kLineKeyColour = 5;
constexpr int32_t kLineKeyType = 6;
constexpr int32_t kLineKeyShow = 10;
constexpr int32_t kLineKeyFlagOn = 12;
constexpr int32_t kLineKeyFlagOff = 13;

int32_t AskPointRootMenu(RootMenuRecord& r) {
  int32_t next = 3;
  callGetpoint(0, &r.point_request, 0, &next);
  return next;
}

int32_t ShowLines(RootMenuRecord& r) {
  const bool second = SavevarConstLinesFirst();
  Lblsinit();
  Lblseti(kLineKeyDelete, 1565);
  Lblseti(kLineKeyColour, 1566);
  Lblseti(kLineKeyType, 1571);
  lblsetti(kLineKeyShow, 1567, !SavevarConstLinesHidden());
  lblsetti(kLineKeyFlagOn, 1568, second);
  lblsetti(kLineKeyFlagOff, 1569, !second);
  lblson1();
  wrtlvli(kLabelLines);
  wrtmsgi(kMsgLineFirstPoint, true);
  r.state = kRootWaitLineFirst;
  return AskPointRootMenu(r);
}

int32_t ShowLineSecond(RootMenuRecord& r) {
  lblsinit1();
  wrtlvli(kLabelLines);
  wrtmsgi(kMsgLineSecondPoint, true);
  Cursor().ref_point = r.line_first;
  drag_mode = kDragConstLine;
  r.state = kRootWaitLineSecond;
  return AskPointRootMenu(r);
}

// Stores the line from the two points on the current layer, in the colour,
// line type and spacing construction lines take, as one undo step.
void StoreLine(const RootMenuRecord& r) {
  EntRecord e;
  EntInitDefault(e, kEntConstLine, 0);
  point a = r.line_first;
  point b = r.line_second;
  a.z = 0.0;
  b.z = 0.0;
  e.line.p1 = a;
  e.line.p2 = b;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) {
    const lgl_addr at = e.addr;
    ent_fetch(e, at);
    e.color = SavevarConstLinesColour();
    e.winltype = SavevarConstLinesWinLType();
    e.factor = SavevarConstLinesSpacing();
    if (ent_update(e) && !SavevarConstLinesHidden()) ent_draw_dl(e, 1, false);
  }
  UndoEndNested(undo, token);
}

// Every construction line of the drawing, erased and deleted as one undo
// step.
void DeleteLines() {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  ForEachEntityOfKind(kEntConstLine, [](EntRecord& e) {
    ent_draw_dl(e, 0, false);
    ent_del(e);
  });
  UndoEndNested(undo, token);
}

void HandleLinesKey(RootMenuRecord& r, int32_t f) {
  r.state = kRootLines;
  switch (f) {
    case kLineKeyDelete:
      r.state = kRootLinesDelete;
      break;
    case kLineKeyColour:
      r.state = kRootLinesColour;
      break;
    case kLineKeyType:
      r.state = kRootLinesType;
      break;
    case kLineKeyShow:
      ShowKind27Lines(SavevarConstLinesHidden());
      break;
    case kLineKeyFlagOn:
      SetSavevarConstLinesFirst(true);
      wrterri(kMsgLinesFlagOn, true);
      break;
    case kLineKeyFlagOff:
      SetSavevarConstLinesFirst(false);
      wrterri(kMsgLinesFlagOff, true);
      break;
    case kExitKey:
      lyr_endgroup(SavevarCurrentLayer());
      r.state = kRootPage2;
      break;
    default:
      break;
  }
}

// The request's point: its doubles sit unaligned in the packed record.
point RequestPointRootMenu(const PointRequest& req) {
  static_assert(sizeof(point) == sizeof(double[3]));
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

void HandleLinesInput(RootMenuRecord& r) {
  const PointRequest req = r.point_request;
  switch (r.state) {
    case kRootWaitLineFirst:
      if (req.kind == 0) {
        r.line_first = RequestPointRootMenu(req);
        r.state = kRootLineSecond;
      } else {
        HandleLinesKey(r, FnKeyConv(req.key));
      }
      break;
    case kRootWaitLineSecond:
      drag_mode = 0;
      if (req.kind == 0) {
        r.line_second = RequestPointRootMenu(req);
        StoreLine(r);
        r.state = kRootLines;
      } else {
        // Only the exit key counts here.
        r.state = FnKeyConv(req.key) == kExitKey ? kRootLines : kRootLineSecond;
      }
      break;
    case kRootWaitDelete:
      if (r.answer.answer == 1) DeleteLines();
      r.state = kRootLines;
      break;
    case kRootWaitColour:
      SetSavevarConstLinesColour(r.colour);
      r.state = kRootLines;
      break;
    case kRootWaitType:
      SetSavevarConstLinesWinLType(r.line_type);
      SetSavevarConstLinesSpacing(r.spacing);
      r.state = kRootLines;
      break;
    default:
      break;
  }
}

int32_t ShowLinesStep(RootMenuRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kRootLineSecond:
      return ShowLineSecond(r);
    case kRootLinesDelete:
      wrtmsgi(kMsgDeleteLinesQuestion, true);
      r.answer.answer = 0;
      r.state = kRootWaitDelete;
      callAnswer(0, &r.answer, &next);
      return next;
    case kRootLinesColour:
      r.colour = SavevarConstLinesColour();
      r.state = kRootWaitColour;
      callGetclr(kMsgLinesColour, &r.colour, &r.colour_request, &next);
      return next;
    case kRootLinesType:
      r.line_type = SavevarConstLinesWinLType();
      r.spacing = SavevarConstLinesSpacing();
      r.state = kRootWaitType;
      callMenu608(&r.line_type, &r.spacing, r.line_type_request, &next);
      return next;
    default:
      return ShowLines(r);
  }
}

bool InLinesMenu(int32_t state) { return state >= kRootLines && state <= kRootWaitType; }

void HandleInput(RootMenuRecord& r) {
  if (InLinesMenu(r.state)) {
    HandleLinesInput(r);
    return;
  }
  if (r.state != kRootWaitPage1 && r.state != kRootWaitPage2) return;
  const EscapeRequest req = r.request;
  const int32_t f = FnKeyConv(req.KeyCode);
  const bool page1 = r.state == kRootWaitPage1;
  r.state = page1 ? kRootPage1 : kRootPage2;
  if (f < 1) return;
  if (page1)
    HandlePage1Key(r, f);
  else
    HandlePage2Key(r, f);
}

// Keys still queued from a key string belong to it: up to its end marker
// they are dropped, and an empty queue ends the drop too.
void DropPlayback() {
  if (!keyqueue_haskeys()) return;
  while (MacroKeyBuffer.HasKeys)
    if (keyqueue_get() == kKeyTypedAheadEnd) break;
}

int32_t ShowRootMenu(RootMenuRecord& r) {
  if (InLinesMenu(r.state)) return ShowLinesStep(r);
  switch (r.state) {
    case kRootEnter:
      r.state = r.return_state;
      return r.command;
    case kRootQuit:
      wrtmsgi(kMsgQuitting, true);
      DropPlayback();
      r.state = kRootQuitDone;
      return kResultAgain;
    case kRootPage2:
      ShowPage(r, 2);
      return kMenuEscapeInput;
    default:
      ShowPage(r, 1);
      return kMenuEscapeInput;
  }
}

}  // namespace

int32_t RootMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  MaskOff();
  if (action == kActionSize) {
    MState().local_size = sizeof(RootMenuRecord);
    return kResultDone;
  }
  auto& r = *static_cast<RootMenuRecord*>(*record);
  if (action == kActionCancel) {
    if (r.state == kRootWaitLineSecond) drag_mode = 0;
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.state = kRootPage1;
    root_shared_flag = 0;
  } else if (r.state == kRootQuitDone) {
    MState().root_mode = 0;
    r.state = kRootPage2;
    return kResultDone;
  } else {
    HandleInput(r);
  }
  if (r.state > kRootPage2) SetMsgSuppressed(false);
  return ShowRootMenu(r);
}

bool Use2DEdit() { return SvViewMode() == 0 || Prefs.EditForceTo2D || KeyStringPlaysUnswitched(); }

bool KeyStringPlaysUnswitched() { return g_keystring_playing && !g_keystring_3d; }

void SetKeyStringPlayback(bool playing, bool switched3d) {
  g_keystring_playing = playing;
  g_keystring_3d = switched3d;
}

void menuText(int32_t /*option*/, int32_t* next) {
  if (next) *next = 250;
}

void menuRunMacro(int32_t* next) {
  if (next) *next = 538;
}

void ShowKind27Lines(bool show) {
  // Lines are only drawn while they are not hidden, and only erased while
  // they still are drawn.
  if (show) SetSavevarConstLinesHidden(false);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  mode_enttype(m, kEntConstLine);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (brkchk() != 0) break;
    ent_draw_dl(e, show ? 1 : 0, false);
  }
  SetSavevarConstLinesHidden(!show);
  wrterri(show ? kMsgLinesShown : kMsgLinesHidden, true);
}

bool PrinterInstalled() { return !platform::PrinterList().empty(); }

bool PrinterCheck() {
  if (PrinterInstalled()) return true;
  std::string text;
  for (int32_t n = kMsgNoPrinterFirst; n <= kMsgNoPrinterLast; ++n) strcati(text, kShortMax, n);
  platform::ShowMessageDialog(text, platform::kMtWarning, platform::kMbOK);
  return false;
}

}  // namespace krvn
