#include "commands/symbol_make_state.h"

#include <algorithm>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_browser_model.h"
#include "commands/symbol_create_state.h"
#include "commands/symbol_pick_sources.h"
#include "commands/symbol_preview.h"
#include "commands/symbol_redefine_state.h"
#include "commands/symbol_reload_state.h"
#include "commands/shared_ops.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "commands/entity_highlight.h"
#include "display/entity_extent.h"
#include "layers_symbols/symbol_browser_settings.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"

namespace krvn {

std::string TemplateLastSymbolName;

namespace {

enum MakeStep : int32_t {
  kSymbolMakeStateStepEnd = 0,
  kStepFile = 1,
  kSymbolMakeStateStepSelect = 2,
  kSymbolMakeStateStepBase = 3,
  kSymbolMakeStateStepCreate = 5,
  kStepDraw = 6,
  kStepFields = 7,
  kStepSave = 8,
  kStepFolderCheck = 9,
  kStepFolderAsk = 10,
  kStepFolderFallback = 11,
  kStepEdit = 12,
  kStepSaveEdited = 13,
};
constexpr int32_t kSymbolMakeStateLabelDone = 585;
constexpr int32_t kSymbolMakeStateLabelCentre = 1599;
constexpr int32_t kSymbolMakeStateLabelExit = 233;
constexpr int32_t kSymbolMakeStateHighlightSet = 10;
constexpr int32_t kKeyShiftF3 = kKeyShiftF1 + 2;
constexpr int32_t kSymbolMakeStateKeyShiftF8 = kKeyShiftF1 + 7;
constexpr int32_t kKeyShiftF9 = kKeyShiftF1 + 8;
constexpr int32_t kLabelMultiPass = 649;
constexpr int32_t kLabelSwitchF1 = -518;
constexpr int32_t kLabelSwitchF3 = 1472;
constexpr uint8_t kPenSkipped = 255;
// The extension symbol files are written with.
constexpr int32_t kSymbolMakeStateMsgSymFileWriteExt = 4145;

std::string Str(const auto& s) { return s.str(); }

std::string FileNamePartOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// The browser lists its folder again so that the new symbol shows.
void LayerSymbolBrowserRefreshAfterMake() {
  if (SymbolBrowserModel* b = SymbolBrowserModel::Current()) b->Relist(std::string());
  LayerSymbolWindows().SymbolBrowserRefresh();
}

void Unhighlight() {
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kMakeSet);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    hi_lite(false, e, false, true);
  }
  ssClear(kMakeSet);
  ssClear(kSymbolMakeStateHighlightSet);
}

// The selection added to set 15; the box only grows. The number taken out
// of the set again.
int32_t GatherSymbolMakeState(TemplateMakeStateRec& s) {
  int32_t removed = 0;
  ModeRecord& m = s.mode;
  mode_lyrlocked(m, false);
  const std::string made = SymbolNameOfEntry(Str(s.fullPath));
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind == kEntSymbol) {
      SymRec used;
      if (sym_get(used, e.sym.symaddr) && SameTextIgnoringCase(SymName(used), made)) {
        wrterri(kMsgMakeSelfInstance, true);
        continue;
      }
    }
    if (e.pen == kPenSkipped) continue;
    if (!ss_pickadd(kMakeSet, e)) {
      if (ssMember(kMakeSet, e) && ssDel(kMakeSet, e)) {
        hi_lite(false, e, false, true);
        ++removed;
      }
      continue;
    }
    if (ssMember(kMakeSet, e) || !ssAdd(kMakeSet, e)) continue;
    hi_lite(true, e, true, false);
    point lo, hi;
    if (!ent_extent(e, lo, hi, false)) continue;
    if (!s.boxSet) {
      s.boxMin = lo;
      s.boxMax = hi;
      s.boxSet = 1;
    } else {
      s.boxMin = point{std::min(s.boxMin.x, lo.x), std::min(s.boxMin.y, lo.y), std::min(s.boxMin.z, lo.z)};
      s.boxMax = point{std::max(s.boxMax.x, hi.x), std::max(s.boxMax.y, hi.y), std::max(s.boxMax.z, hi.z)};
    }
  }
  return removed;
}

std::string CountText(int32_t n, int32_t tail) {
  return std::to_string(n) + msg_get(n == 1 ? kMsgEntityOne : kMsgEntityMany) + msg_get(tail);
}

// The error line while the selection step stays: what was taken out, then
// what the set holds.
void SelectionReport(int32_t removed) {
  std::string text;
  if (removed > 0) text = CountText(removed, kMsgMakeRemoved) + "   ";
  wrterr(text + CountText(ssLength(kMakeSet), kMsgMakeSelected), true);
}

void SwitchToggle(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool flag = get();
  msgtoggle(flag, on, off);
  set(flag);
}

std::string WithBackslash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// A folder other than the one offered, chosen in the file dialog, becomes
// the symbol folder; the template's sub-folder no longer applies.
void FolderChosen(TemplateMakeStateRec& s, const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  if (slash == std::string::npos) return;
  const std::string chosen = file.substr(0, slash + 1);
  if (AnsiUpperCase(chosen) == AnsiUpperCase(WithBackslash(Str(s.target)))) return;
  SetSavevarTemplateSubFolder(false);
  SetPathFolder(chosen, PATH_SYMBOL, true);
  s.target.set(TemplateSymbolTarget());
}

void FileAnswered(TemplateMakeStateRec& s) {
  const FileNameSpecRequest& r = s.request.file;
  if (r.ResultKind != 0) {
    if (r.KeyCode == kKeyShiftF9 && !s.browser) {
      ToggleTemplateSubFolder();
      s.target.set(TemplateSymbolTarget());
      s.step = kStepFolderCheck;
      return;
    }
    s.step = kSymbolMakeStateStepEnd;
    return;
  }
  std::string file = Str(s.fullPath);
  if (file.empty()) file = Str(s.name);
  const std::string ext = msg_get(kSymbolMakeStateMsgSymFileWriteExt);
  if (!ext.empty() && (file.size() < ext.size() ||
                       !SameTextIgnoringCase(std::string_view(file).substr(file.size() - ext.size()), ext)))
    file += ext;
  s.fullPath.set(file);
  const std::string shown = FileNamePartOf(file);
  TemplateLastSymbolName = shown.substr(0, 80);
  if (!s.browser) FolderChosen(s, file);
  // Both the symbol's folder and the template's must take a new file.
  if (!FolderWritable(file) || (!s.browser && !FolderWritable(TemplateFileName))) {
    wrtcoordbar(msg_get(kMsgMakeWriteProtected));
    if (s.browser) s.step = kSymbolMakeStateStepEnd;
    return;
  }
  if (platform::FileExists(file)) {
    wrterr(msg_get(kMsgMakeFileExists1) + file + msg_get(kMsgMakeFileExists2), true);
    if (s.browser) s.step = kSymbolMakeStateStepEnd;
    return;
  }
  ssClear(kMakeSet);
  s.boxSet = 0;
  s.step = kSymbolMakeStateStepSelect;
}

void SelectAnsweredSymbolMakeState(TemplateMakeStateRec& s) {
  const SelEntsRec& r = s.request.select;
  if (r.result == 0) {
    const int32_t removed = GatherSymbolMakeState(s);
    if (ssLength(kMakeSet) >= 1 && !SavevarTemplateMultiPass()) {
      wrtcountmsg(ssLength(kMakeSet));
      s.step = kSymbolMakeStateStepBase;
    } else {
      SelectionReport(removed);
    }
    return;
  }
  if (r.key == kKeyExitCode) {
    TemplateLastSymbolName = Str(s.lastName);
    Unhighlight();
    s.step = kSymbolMakeStateStepEnd;
  } else if (r.key == kSymbolMakeStateKeyShiftF8) {
    if (ssLength(kMakeSet) == 0) wrterri(kMsgMakeNothingChosen, true);
    else s.step = kSymbolMakeStateStepBase;
  } else if (r.key == kKeyShiftF1) {
    // The drawing's layer-material switch, which the symbol creation reads
    // itself (the placement's exploded copies share it).
    SwitchToggle(&SavevarKeepLayerMaterial, &SetSavevarKeepLayerMaterial, kMsgMakeSwitchF1On, kMsgMakeSwitchF1Off);
  } else if (r.key == kKeyShiftF3) {
    SwitchToggle(&SavevarTemplateMakeSwitchF3, &SetSavevarTemplateMakeSwitchF3, kMsgMakeSwitchF3On,
                 kMsgMakeSwitchF3Off);
  } else if (r.key == kKeyShiftF9) {
    // The way of selecting changes only before anything is chosen.
    if (ssLength(kMakeSet) == 0)
      SwitchToggle(&SavevarTemplateMultiPass, &SetSavevarTemplateMultiPass, kMsgMultiPassOn, kMsgMultiPassOff);
  }
}

void BaseAnsweredSymbolMakeState(TemplateMakeStateRec& s) {
  const PointRequest& r = s.request.point;
  if (r.kind == 0) {
    if (TemplateWindowState.cursorInTemplate) {
      wrterri(kMsgMakeBaseInTemplate, true);
      return;
    }
    s.base = point{r.point[0], r.point[1], 0};
    s.step = kSymbolMakeStateStepCreate;
  } else if (r.key == kKeyF1) {
    s.base = point{(s.boxMin.x + s.boxMax.x) / 2, (s.boxMin.y + s.boxMax.y) / 2, 0};
    s.step = kSymbolMakeStateStepCreate;
  } else if (r.key == kKeyExitCode) {
    if (SavevarTemplateMultiPass()) {
      s.step = kSymbolMakeStateStepSelect;
      return;
    }
    Unhighlight();
    s.step = s.browser ? kSymbolMakeStateStepEnd : kStepFile;
  }
}

void CreatedSymbolMakeState(TemplateMakeStateRec& s) {
  if (SymCreateResult(s.request.create) != 1) {
    Unhighlight();
    s.step = kSymbolMakeStateStepEnd;
    return;
  }
  if (s.browser) {
    s.step = kStepDraw;
    return;
  }
  int32_t cell = -1;
  if (!TemplateAddEntry(TemplateFileName, Str(s.fullPath), cell)) {
    // The definition stays in the drawing; the template could not take it.
    s.step = kSymbolMakeStateStepEnd;
    return;
  }
  s.cell = cell;
  SetCellText(cell, SymName(s.sym));
  s.step = kStepDraw;
}

// Every field of the template as an attribute of an empty value, in one
// nested undo transaction.
void AttachFields(TemplateMakeStateRec& s) {
  std::vector<std::string> fieldLines;
  if (!s.browser) {
    TemplateContents t;
    if (ReadTemplateFile(TemplateFileName, t) == 0) fieldLines = t.fieldLines;
  }
  UndoBeginNested(GetCurrentUndoBuf(), s.undoToken);
  int32_t number = 1;
  TemplateField f;
  while (TemplateNextField(number, fieldLines, f)) TemplateFieldAttach(s.sym, f);
  UndoEndNested(GetCurrentUndoBuf(), s.undoToken);
}

// Back to the folder the command started in; the sub-folder switch off.
void StartFolderAgain(TemplateMakeStateRec& s) {
  const std::string start = Str(s.startFolder);
  SetPathFolder(start, PATH_SYMBOL, true);
  s.target.set(start);
  SetSavevarTemplateSubFolder(false);
}

// The parent of a folder name: its last character dropped unless that is
// ":", then everything back to the previous "\" or ":".
std::string ParentFolder(std::string t) {
  if (!t.empty() && t.back() != ':') t.pop_back();
  while (!t.empty() && t.back() != '\\' && t.back() != ':') t.pop_back();
  return t;
}

// Yes or No to making the target folder (step 10, and step 11 once the
// folder the command started in could not be made either).
void FolderAnswered(TemplateMakeStateRec& s) {
  const bool fallback = s.step == kStepFolderFallback;
  std::string t = Str(s.target);
  if (s.request.answer.answer == 1) {
    if (TemplateMakeFolder(t)) {
      s.target.set(t);
      if (!fallback) SetSavevarTemplateSubFolder(true);
      s.step = kStepFile;
      return;
    }
    std::string symbols = GetPathFolder(PATH_SYMBOL, true);
    if (TemplateMakeFolder(symbols)) {
      s.target.set(symbols);
      return;  // asked again, now about that folder
    }
    StartFolderAgain(s);
    std::string start = Str(s.startFolder);
    s.step = TemplateMakeFolder(start) ? kStepFile : kStepFolderFallback;
    return;
  }
  if (!fallback) {
    StartFolderAgain(s);
    t = Str(s.target);
    s.step = FolderCheck(t) == 3 ? kStepFolderFallback : kStepFile;
    s.target.set(t);
    clrerr();
    return;
  }
  t = ParentFolder(t);
  s.target.set(t);
  s.startFolder.set(t);
  SetPathFolder(t, PATH_SYMBOL, true);
  s.step = FolderCheck(t) == 3 ? kStepFolderFallback : kStepFile;
  s.target.set(t);
}

int32_t AskSymbolMakeState(TemplateMakeStateRec& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kStepFile: {
      const std::string offered = s.browser ? Str(s.startFolder) : Str(s.target);
      wrterr(msg_get(kMsgMakeFolderLead) + AnsiUpperCase(offered) + ".", true);
      Lblsinit();
      Lblseti(20, kSymbolMakeStateLabelExit);
      lblson1();
      ssClear(kSymbolMakeStateHighlightSet);
      wrtlvli(kLevelMakeSymbol);
      s.lastName.set(TemplateLastSymbolName.substr(0, 80));
      s.name.set(TemplateNameCountUp(TemplateLastSymbolName));
      s.folder.set(offered);
      s.fullPath.set("");
      s.request.file = FileNameSpecRequest{};
      callgetflname1_255(reinterpret_cast<uint8_t*>(&s.name), reinterpret_cast<uint8_t*>(&s.folder),
                         msg_get(kSymbolMakeStateMsgSymFileWriteExt), kPromptMakeFileName, reinterpret_cast<uint8_t*>(&s.fullPath),
                         0, 0, 0, &s.request.file, &next);
      return next;
    }
    case kSymbolMakeStateStepSelect:
      Lblsinit();
      lblsetti(11, kLabelSwitchF1, SavevarKeepLayerMaterial());
      lblsetti(13, kLabelSwitchF3, !SavevarTemplateMakeSwitchF3());
      if (ssLength(kMakeSet) > 0) Lblseti(18, kSymbolMakeStateLabelDone);
      lblsetti(19, kLabelMultiPass, SavevarTemplateMultiPass());
      Lblseti(20, kSymbolMakeStateLabelExit);
      lblson1();
      wrtlvli(kLevelMakeSymbol);
      mode_init(s.mode);
      callSelEnts(msg_get(ssLength(kMakeSet) == 0 ? kPromptMakeSelectFirst : kPromptMakeSelectMore), &s.mode,
                  s.fence, &s.request.select, &next);
      return next;
    case kSymbolMakeStateStepBase:
      Lblsinit();
      Lblseti(1, kSymbolMakeStateLabelCentre);
      Lblseti(20, kSymbolMakeStateLabelExit);
      lblson1();
      wrtlvli(kLevelMakeSymbol);
      wrtmsgi(kPromptMakeBase, true);
      s.request.point = PointRequest{};
      callGetpoint(0, &s.request.point, 0, &next);
      return next;
    case kSymbolMakeStateStepCreate:
      mode_init(s.mode);
      mode_ss(s.mode, kMakeSet);
      menuSymCreate(&s.sym, &s.mode, s.base, SymbolNameOfEntry(Str(s.fullPath)),
                    SavevarTemplateMakeSwitchF3() ? 1 : 0, &s.request.create, &next);
      return next;
    case kStepDraw:
      if (s.browser) callNone(&next);
      else menuSym414(&s.sym, s.cell, 1, &s.request.draw, &next);
      return next;
    case kStepFields:
    case kStepFolderCheck: callNone(&next); return next;
    case kStepSave:
    case kStepSaveEdited: menuSym410(&s.sym, Str(s.fullPath), &s.request.save, &next); return next;
    case kStepFolderAsk:
    case kStepFolderFallback: {
      std::string t = Str(s.target);
      if (!t.empty() && t.back() != '\\' && t.back() != ' ' && t.back() != ':') t += '\\';
      wrterr(msg_get(kMsgMakeFolderAsk1) + t + msg_get(kMsgMakeFolderAsk2), true);
      s.request.answer = AnswerRequest{};
      callAnswerA(&s.request.answer, &next);
      return next;
    }
    default: break;
  }
  clrerr();
  ssClear(kSymbolMakeStateHighlightSet);
  ssClear(kMakeSet);
  return kResultDone;
}

void ContinueSymbolMakeState(TemplateMakeStateRec& s) {
  switch (s.step) {
    case kStepFile: FileAnswered(s); break;
    case kSymbolMakeStateStepSelect: SelectAnsweredSymbolMakeState(s); break;
    case kSymbolMakeStateStepBase: BaseAnsweredSymbolMakeState(s); break;
    case kSymbolMakeStateStepCreate: CreatedSymbolMakeState(s); break;
    case kStepDraw: s.step = kStepFields; break;
    case kStepFields:
      AttachFields(s);
      s.step = kStepSave;
      break;
    case kStepSave:
      ssClear(kMakeSet);
      s.step = kStepEdit;
      [[fallthrough]];
    case kStepEdit:
      if (SymFieldEditor(s.sym)) {
        s.step = kStepSaveEdited;
        break;
      }
      [[fallthrough]];
    case kStepSaveEdited:
      if (s.browser) {
        LayerSymbolBrowserRefreshAfterMake();
        s.step = kSymbolMakeStateStepEnd;
      } else {
        SetCellTextFromSymbol(s.cell, s.sym);
        s.step = kStepFile;
      }
      break;
    case kStepFolderCheck: {
      std::string t = Str(s.target);
      const int32_t found = FolderCheck(t);
      s.target.set(t);
      s.step = found == 3 ? kStepFolderAsk : kStepFile;
      break;
    }
    case kStepFolderAsk:
    case kStepFolderFallback: FolderAnswered(s); break;
    default: s.step = kSymbolMakeStateStepEnd; break;
  }
}

}  // namespace

void menuSymCreate(SymRec* sym, ModeRecord* mode, point base, const std::string& name, uint8_t keepSources,
                   Sub409Request* rec, int32_t* next) {
  // Extents tracked, annotation sizes adjusted, the attributes of an
  // existing definition cleared; the sources stay unless asked.
  menuSub409(sym, mode, base, name, 1, 1, 1, keepSources ? 0 : 1, keepSources ? 0 : 1, rec, next);
}

std::string TemplateSymbolTarget() {
  std::string target = GetPathFolder(PATH_SYMBOL, true);
  if (!SavevarTemplateSubFolder() || TemplateFileName.empty()) return target;
  if (!target.empty() && target.back() != '\\') target += '\\';
  const size_t slash = TemplateFileName.find_last_of("\\/");
  std::string title = slash == std::string::npos ? TemplateFileName : TemplateFileName.substr(slash + 1);
  if (const size_t dot = title.find_last_of('.'); dot != std::string::npos) title.resize(dot);
  return target + title + "\\";
}

void ToggleTemplateSubFolder() {
  bool on = SavevarTemplateSubFolder();
  msgtoggle(on, kMsgSubFolderOn, kMsgSubFolderOff);
  SetSavevarTemplateSubFolder(on);
}

void menuSym414(SymRec* sym, int32_t cell, int32_t draw, Sub414Request* rec, int32_t* next) {
  menuSub414(sym, cell, draw, rec, next);
}

bool SymFieldEditor(SymRec& sym) { return Attributes().EditSymbolFields(sym); }

int32_t TemplateMakeSymbol(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateMakeStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateMakeStateRec*>(*record);
  if (action == kActionEnter) {
    s = TemplateMakeStateRec{};
    SymbolBrowserModel* browser = SymbolBrowserModel::Current();
    s.browser = browser && PickSources().PreviewContext() ? 1 : 0;
    s.cell = -1;
    ssClear(kMakeSet);
    if (s.browser) {
      s.startFolder.set(browser->Folder());
      s.target.set(browser->Folder());
      s.step = kStepFile;
    } else {
      s.startFolder.set(GetPathFolder(PATH_SYMBOL, true));
      s.target.set(TemplateSymbolTarget());
      s.step = kStepFolderCheck;
    }
  } else if (action == kActionCancel) {
    Unhighlight();
    s.step = kSymbolMakeStateStepEnd;
  } else {
    ContinueSymbolMakeState(s);
  }
  return AskSymbolMakeState(s);
}

void RegisterSymbolMakeStates() { RegisterStateProc(kMenuTemplateMakeSymbol, &TemplateMakeSymbol); }

}  // namespace krvn
