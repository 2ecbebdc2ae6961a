#include "commands/symbol_template_states.h"

#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/menu_entries.h"
#include "commands/symbol_pick_sources.h"
#include "commands/symbol_preview.h"
#include "commands/symbol_template_menu.h"
#include "commands/status_readouts.h"
#include "core/short_strings.h"
#include "display/line_output.h"
#include "core/settings.h"
#include "display/drawing_surface.h"
#include <algorithm>
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/upcalls.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr int32_t kSymbolTemplateStatesStepEnd = 0;
constexpr int32_t kSymbolTemplateStatesLabelExit = 233;
constexpr int32_t kSymbolTemplateStatesMsgQuestionEnd = 678;

void WriteProtected() { wrtcoordbar(msg_get(kMsgFolderWriteProtected)); }

// ---- menu 412 ----

enum GridStep : int32_t { kGridColumns = 1, kGridRows = 2, kGridCheck = 4 };
constexpr int32_t kLevelGrid = 557;
constexpr int32_t kGridDigits = 2;

int32_t GridAsk(TemplateGridStateRec& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kGridCheck: callNone(&next); break;
    case kGridColumns:
    case kGridRows:
      wrtlvli(kLevelGrid);
      callGetint_r(s.step == kGridColumns ? kPromptGridColumns : kPromptGridRows,
                   s.step == kGridColumns ? &s.columns : &s.rows, kGridDigits, 1, &next, &s.request);
      break;
    default: break;
  }
  return next;
}

void GridContinue(TemplateGridStateRec& s) {
  switch (s.step) {
    case kGridCheck:
      if (!FolderWritable(TemplateFileName)) {
        WriteProtected();
        s.step = kSymbolTemplateStatesStepEnd;
        return;
      }
      s.columns = TemplateWindowState.columns;
      s.step = kGridColumns;
      break;
    case kGridColumns:
      s.rows = TemplateWindowState.rows;
      s.step = kGridRows;
      break;
    case kGridRows:
      // Unchanged sides, a side below 1 or a file that cannot be rewritten
      // leave the template as it was.
      TemplateSetGrid(TemplateFileName, s.columns, s.rows);
      s.step = kSymbolTemplateStatesStepEnd;
      break;
    default: s.step = kSymbolTemplateStatesStepEnd; break;
  }
}

// ---- menu 419 ----

enum RemoveStep : int32_t {
  kRemovePick = 1,
  kRemoveAsk = 2,
  kRemoveDone = 3,
  kRemoveFirstFile = 4,
  kRemoveSecondFile = 5,
};
constexpr int32_t kLevelRemove = 218;

// The file an offer to delete is about; false when it cannot be found.
bool ResolvedFile(const PackedShortString<255>& name, std::string& file) {
  file = name.str();
  return !file.empty() && FindSymbolFile(file, true);
}

// The next step from step on that has something to offer: a file step
// whose file is not there is passed over.
int32_t NextDeleteStep(const TemplateRemoveStateRec& s, int32_t step) {
  std::string file;
  if (step == kRemoveFirstFile) {
    if (ResolvedFile(s.first, file)) return kRemoveFirstFile;
    step = kRemoveSecondFile;
  }
  if (step == kRemoveSecondFile) {
    if (s.first.str() != s.second.str() && ResolvedFile(s.second, file)) return kRemoveSecondFile;
  }
  return kRemoveDone;
}

// Deletes the file and says what really happened.
void DeleteSymbolFileSymbolTemplateStates(const PackedShortString<255>& name) {
  std::string file;
  if (!ResolvedFile(name, file)) return;
  const int rc = platform::DeleteFile(file);
  SymbolCacheForget(file);
  if (rc == 0 && !platform::PathExists(file))
    wrterr(msg_get(kMsgFileDeletedLead) + file + msg_get(kMsgFileDeletedTail), true);
  else
    wrterr(msg_get(kMsgFileNotDeleted) + " " + file, true);
}

void CellPicked(TemplateRemoveStateRec& s, point at) {
  if (!PickSources().PreviewContext() && !TemplateWindowState.cursorInTemplate) {
    wrterri(kMsgTemplateNoCell, true);
    return;
  }
  std::string name;
  s.cell = PickSources().TemplateSymbolAt(at, name);
  if (s.cell < 0) {
    wrterri(kMsgTemplateNoCell, true);
    return;
  }
  if (PickSources().PreviewContext()) {
    // The browser names the symbol; the template is not touched.
    s.first.set(PickSources().CurSymbolName());
    s.second.set(PickSources().CurSymbolName());
    s.step = NextDeleteStep(s, kRemoveFirstFile);
    return;
  }
  TemplateContents c;
  if (ReadTemplateFile(TemplateFileName, c) != 0) {
    s.step = kSymbolTemplateStatesStepEnd;
    return;
  }
  if (!FolderWritable(TemplateFileName)) {
    WriteProtected();
    s.step = kSymbolTemplateStatesStepEnd;
    return;
  }
  if (static_cast<size_t>(s.cell) >= c.entries.size() || BlankTemplateEntry(c.entries[static_cast<size_t>(s.cell)]))
    return;  // an empty cell: nothing to remove, another point
  const std::string entry = c.entries[static_cast<size_t>(s.cell)];
  std::string first, second;
  SplitTemplateEntry(entry, first, second);
  // The files of the entry may be deleted next: their folder must take a
  // change as well.
  std::string firstFile = first;
  if (FindSymbolFile(firstFile, true) && !FolderWritable(firstFile)) {
    WriteProtected();
    s.step = kSymbolTemplateStatesStepEnd;
    return;
  }
  s.entry.set(entry);
  s.first.set(first);
  s.second.set(second);
  s.step = kRemoveAsk;
}

void Removed(TemplateRemoveStateRec& s) {
  std::string removed;
  int32_t error = 0;
  if (TemplateRemoveEntry(TemplateFileName, s.cell, removed, error) != TemplateRemoveResult::Removed) {
    if (error != 0) wrtioerr(error, TemplateFileName);
    s.step = kRemovePick;
    return;
  }
  s.step = NextDeleteStep(s, kRemoveFirstFile);
}

int32_t RemoveAsk(TemplateRemoveStateRec& s) {
  int32_t next = kResultDone;
  std::string file;
  switch (s.step) {
    case kRemovePick:
      wrtlvli(kLevelRemove);
      Lblsinit();
      Lblseti(20, kSymbolTemplateStatesLabelExit);
      lblson(true);
      wrtmsgi(kPromptRemoveCell, true);
      callGetpoint(0, &s.request.point, 0, &next);
      break;
    case kRemoveAsk:
      wrterr(s.entry.str(), true);
      wrtmsgi(kPromptRemoveAsk, true);
      callAnswer(0, &s.request.answer, &next);
      break;
    case kRemoveFirstFile:
    case kRemoveSecondFile:
      ResolvedFile(s.step == kRemoveFirstFile ? s.first : s.second, file);
      wrtmsg(msg_get(kPromptDeleteFile) + file + msg_get(kSymbolTemplateStatesMsgQuestionEnd), true);
      callAnswer(0, &s.request.answer, &next);
      break;
    case kRemoveDone: callNone(&next); break;
    default: break;
  }
  return next;
}

void RemoveContinue(TemplateRemoveStateRec& s) {
  switch (s.step) {
    case kRemovePick:
      if (s.request.point.kind == 0) {
        const PointRequest& r = s.request.point;
        CellPicked(s, point{r.point[0], r.point[1], r.point[2]});
      } else if (s.request.point.key == kKeyExitCode) {
        s.step = kSymbolTemplateStatesStepEnd;
      }
      break;
    case kRemoveAsk:
      if (s.request.answer.answer) Removed(s);
      else s.step = kRemovePick;
      break;
    case kRemoveFirstFile:
      if (s.request.answer.answer) DeleteSymbolFileSymbolTemplateStates(s.first);
      s.step = NextDeleteStep(s, kRemoveSecondFile);
      break;
    case kRemoveSecondFile:
      if (s.request.answer.answer) DeleteSymbolFileSymbolTemplateStates(s.second);
      s.step = kRemoveDone;
      break;
    case kRemoveDone:
      LayerSymbolWindows().SymbolBrowserRefresh();
      s.step = kRemovePick;
      break;
    default: s.step = kSymbolTemplateStatesStepEnd; break;
  }
}

}  // namespace

int32_t TemplateGrid(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateGridStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateGridStateRec*>(*record);
  if (action == kActionEnter) s.step = kGridCheck;
  else if (action == kActionCancel) s.step = kSymbolTemplateStatesStepEnd;
  else GridContinue(s);
  return GridAsk(s);
}

int32_t TemplateRemoveSymbol(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateRemoveStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateRemoveStateRec*>(*record);
  if (action == kActionEnter) s.step = kRemovePick;
  else if (action == kActionCancel) s.step = kSymbolTemplateStatesStepEnd;
  else RemoveContinue(s);
  return RemoveAsk(s);
}

namespace {

struct TemplateSmallStateRec {
  int32_t unused;
};

int32_t SmallStateSize() {
  MState().local_size = static_cast<int32_t>(sizeof(TemplateSmallStateRec));
  return kResultDone;
}

}  // namespace

int32_t TemplateDrawState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** /*args*/) {
  if (action == kActionSize) return SmallStateSize();
  if (action == kActionEnter) DrawTemplate();
  return kResultDone;
}

int32_t TemplateCloseState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** /*args*/) {
  if (action == kActionSize) return SmallStateSize();
  if (action != kActionEnter) return kResultDone;
  if (!TemplateWindowState.shown) {
    wrterri(kMsgTemplateNotShown, true);
    return kResultDone;
  }
  if (ActiveSurface()) {
    const ViewWindowRec view = view_window;
    const PixelWindowRec pixels = pixel_window;
    const int32_t selected = draw_rects.active;
    view_clip_select(3);
    const DevRect a = draw_rects.rect[3];
    FillViewRect(a.left, a.top, a.right + 1, draw_rects.rect[2].bottom);
    view_clip_select(selected);
    view_window = view;
    pixel_window = pixels;
    view_xform_update();
  }
  LeaveTemplateMode();
  Shell().SetDrawingChanged(0x40);
  LayerSymbolWindows().SymbolBrowserRefresh();
  return kResultDone;
}

int32_t TemplateRefreshState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** /*args*/) {
  if (action == kActionSize) return SmallStateSize();
  if (action != kActionEnter) return kResultDone;
  view_setup();
  const int32_t selected = draw_rects.active;
  view_clip_select(0);
  if (DrawingSurface* window = ActiveSurface()) draw_rects.rect[0] = window->client;
  view_clip_select(selected);
  lblsinit1();
  lblson(false);
  wrtlyr();
  wrtscl();
  wrtltype();
  wrtstat();
  wrtss();
  wrtview();
  Shell().SetDrawingChanged(0x40);
  return TemplateWindowState.shown ? kMenuTemplateDraw : kResultDone;
}

int32_t TemplateCellState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) return SmallStateSize();
  if (action != kActionEnter || !args || !*args) return kResultDone;
  auto* r = static_cast<Sub414Request*>(*args);
  if (r->p) {
    const bool iso = Read_Ini_Bool("TemplateWindow", "IsometricOn", false);
    DrawSymbolPreview(*static_cast<SymRec*>(r->p), r->k1, r->k2, true, iso, std::string(), true);
  }
  return kResultDone;
}

namespace {

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The template strip takes a quarter of the drawing window's width, its
// whole height; without a window a strip of 200 x 600 pixels.
int32_t TemplateAreaWidthPx() {
  const DrawingSurface* s = ActiveSurface();
  return s && s->Width() > 0 ? std::max(s->Width() / 4, 1) : 200;
}
int32_t TemplateAreaHeightPx() {
  const DrawingSurface* s = ActiveSurface();
  return s && s->Height() > 0 ? s->Height() : 600;
}

enum SelectStep : int32_t { kSelEnd = 0, kSelFile = 1, kSelCreate = 2, kSelFields = 3, kSelDraw = 4, kSelDrawn = 5 };

int32_t SelectAsk(TemplateSelectStateRec& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kSelFile:
      Lblsinit();
      lblson1();
      wrtlvli(kLevelTemplateSelect);
      s.name.set("");
      s.folder.set(TemplatePath);
      s.fullPath.set("");
      s.request.file = FileNameSpecRequest{};
      callgetflname1_255(reinterpret_cast<uint8_t*>(&s.name), reinterpret_cast<uint8_t*>(&s.folder),
                         msg_get(kMsgTemplateExt), kPromptTemplateFile, reinterpret_cast<uint8_t*>(&s.fullPath), 1, 0,
                         0, &s.request.file, &next);
      return next;
    case kSelCreate:
      wrtmsgi(kPromptTemplateCreate, true);
      s.request.answer = AnswerRequest{};
      callAnswer(0, &s.request.answer, &next);
      return next;
    case kSelFields: SetNextMenu(kMenuTemplateFields, &next); return next;
    case kSelDraw:
      Lblsinit();
      lblson1();
      s.step = kSelDrawn;
      SetNextMenu(kMenuTemplateDraw, &next);
      return next;
    default: return kResultDone;
  }
}

std::string ChosenTemplate(const TemplateSelectStateRec& s) {
  const std::string full = s.fullPath.str();
  return full.empty() ? s.name.str() : full;
}

void SelectContinue(TemplateSelectStateRec& s) {
  switch (s.step) {
    case kSelFile: {
      if (s.request.file.ResultKind != 0) {
        s.step = kSelEnd;
        return;
      }
      const std::string file = ChosenTemplate(s);
      if (!platform::FileExists(file)) {
        wrterr(msg_get(kMsgTemplateMissing1) + file + msg_get(kMsgTemplateMissing2), true);
        s.step = kSelCreate;
        return;
      }
      TemplateContents t;
      const int32_t rc = ReadTemplateFile(file, t);
      if (rc == kMsgTemplateBadSignature || rc == kMsgTemplateDamaged) {
        wrterri(kMsgTemplateBadSignature, true);
        return;
      }
      if (rc != 0) {
        wrtioerr(rc, file);
        return;
      }
      TemplateFileName = file;
      TemplatePath = FolderOfPath(file);
      s.step = kSelDraw;
      return;
    }
    case kSelCreate: {
      if (s.request.answer.answer != 1) {
        s.step = kSelFile;
        return;
      }
      const std::string file = ChosenTemplate(s);
      // About three columns and as many rows as keep the cells square.
      int32_t columns = 3, rows = 3;
      TemplateNewGrid(TemplateAreaWidthPx(), TemplateAreaHeightPx(), columns, rows);
      TemplateWindowState.columns = columns;
      TemplateWindowState.rows = rows;
      const std::string text = msg_get(kMsgTemplateSignature) + "\r\n\r\n" + std::to_string(columns) + "\r\n" +
                               std::to_string(rows) + "\r\n";
      if (const int32_t rc = platform::WriteWholeFile(file, text); rc != 0) {
        wrtioerr(rc, file);
        s.step = kSelEnd;
        return;
      }
      TemplateFileName = file;
      TemplatePath = FolderOfPath(file);
      s.step = kSelFields;
      return;
    }
    case kSelFields: s.step = kSelDraw; return;
    default: s.step = kSelEnd; return;
  }
}

enum FieldStep : int32_t { kFieldEnd = 0, kFieldName = 1, kFieldType = 2 };

std::string Typed(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The field lines and the closing "*" appended to the template.
void AppendTemplateLine(const std::string& line) {
  std::string text;
  if (platform::ReadWholeFile(TemplateFileName, text, 64 << 20) != 0) return;
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  text += line + "\r\n";
  const std::string scratch = TemplateScratchName(TemplateFileName);
  if (platform::WriteWholeFile(scratch, text) != 0 || platform::RenameFile(scratch, TemplateFileName) != 0)
    platform::DeleteFile(scratch);
}

int32_t FieldAsk(TemplateFieldDefsStateRec& s) {
  int32_t next = kResultDone;
  wrtlvl(msg_get(kMsgTemplateFieldLevel) + std::to_string(s.number), 0);
  if (s.step == kFieldName) {
    Lblsinit();
    Lblseti(20, kSymbolTemplateStatesLabelExit);
    lblson1();
    wrtmsgi(kPromptTemplateFieldName, true);
    s.typed[0] = 0;
    s.field = FieldRequest{};
    callDgetstr132(s.typed, kTemplateFieldNameMax, &s.field, &next);
    return next;
  }
  if (s.step == kFieldType) {
    Lblsinit();
    Lblseti(1, 187);
    Lblseti(2, 188);
    Lblseti(3, 189);
    Lblseti(20, kSymbolTemplateStatesLabelExit);
    lblson1();
    wrtmsgi(kPromptTemplateFieldType, true);
    s.key = 0;
    callGetchar(&s.key, &next);
    return next;
  }
  AppendTemplateLine("*");
  return kResultDone;
}

void FieldContinue(TemplateFieldDefsStateRec& s) {
  if (s.step == kFieldName) {
    s.step = s.field.answerKind == 0 && s.typed[0] > 0 ? kFieldType : kFieldEnd;
    return;
  }
  if (s.key == kKeyExitCode) {
    s.step = kFieldEnd;
    return;
  }
  static const char kTypes[] = {'S', '#', '$'};
  const int32_t f = FnKeyConv(s.key);
  if (f < 1 || f > 3) return;
  AppendTemplateLine(std::string(1, kTypes[f - 1]) + Typed(s.typed));
  ++s.number;
  s.step = kFieldName;
}

}  // namespace

int32_t TemplateSelect(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateSelectStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateSelectStateRec*>(*record);
  if (action == kActionEnter) {
    s = TemplateSelectStateRec{};
    s.step = kSelFile;
  } else if (action == kActionCancel || s.step == kSelDrawn) {
    s.step = kSelEnd;
  } else {
    SelectContinue(s);
  }
  return SelectAsk(s);
}

int32_t TemplateFieldDefs(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateFieldDefsStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateFieldDefsStateRec*>(*record);
  if (action == kActionEnter) {
    s = TemplateFieldDefsStateRec{};
    s.number = 7;
    s.step = kFieldName;
  } else if (action == kActionCancel) {
    s.step = kFieldEnd;
  } else {
    FieldContinue(s);
  }
  return FieldAsk(s);
}

void RegisterSymbolTemplateStates() {
  RegisterStateProc(kMenuTemplateGrid, &TemplateGrid);
  RegisterStateProc(kMenuTemplateRemove, &TemplateRemoveSymbol);
  RegisterStateProc(kMenuTemplateDraw, &TemplateDrawState);
  RegisterStateProc(kMenuTemplateClose, &TemplateCloseState);
  RegisterStateProc(kMenuTemplateCell, &TemplateCellState);
  RegisterStateProc(kMenuTemplateRefresh, &TemplateRefreshState);
  RegisterStateProc(kMenuTemplateSelect, &TemplateSelect);
  RegisterStateProc(kMenuTemplateFields, &TemplateFieldDefs);
  RegisterStateProc(kMenuTemplates, &TemplateMenu);
}

}  // namespace krvn
