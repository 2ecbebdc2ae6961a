// Cut, copy and paste of the program's clipboard: the copy that writes
// selection set 10 as clip 00 and puts the marker, the texts and the
// picture on the system clipboard; the choice of what Paste does by what
// the system clipboard offers; the menu items' enabled states; and the two
// states that carry the work (597 paste, 598 copy and cut).
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>

#include <cstring>

#include "commands/command_state.h"
#include "commands/dialog_commands.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "controls/image_save_dialog.h"
#include "display/line_output.h"
#include "exchange/clipboard/columnar_text.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "exchange/clipboard/metafile_paste.h"
#include "exchange/clipboard/paste_special_dialog.h"
#include "layers_symbols/symbol_create.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/clipboard.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "plotting/stamps/plot_stamper.h"
#include "styles/line_type_commands/style_preview.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

// Labels and messages of the paste state.
constexpr int32_t kPromptPasteClipboard = 3011;
constexpr int32_t kPromptPasteFile = 3032;
constexpr int32_t kLevelPasteClipboard = 996;
constexpr int32_t kLevelPasteFile = 1006;
constexpr int32_t kPromptPasteScale = 3031;
constexpr int32_t kMsgKeepOrientationOn = 3029;
constexpr int32_t kMsgKeepOrientationOff = 3030;
constexpr int32_t kMsgMirrorTextOn = 838;
constexpr int32_t kMsgMirrorTextOff = 839;
constexpr double kMinPasteScale = 0.0001;
constexpr double kMetafileUnit = 4.0;

enum PasteStep : int32_t { kPasteLeave = 0, kPasteClip = 1, kPasteLoad = 2, kPastePlace = 3, kPasteScale = 5 };

struct CopyStateRecord {
  uint8_t cut;
  uint8_t pending;
};

// Zero-filled by the command stack; the metafile's bytes live on the heap
// while the state runs.
struct PasteStateRecord {
  int32_t step;
  double scale;
  double answer;
  std::string* metafile;
  uint8_t keepOrientation;
  uint8_t hasText;
  MetafileExtents extents;
  SymRec clip;
  SymPlaceRequest place;
  char fontName[81];
  uint8_t fontKind;
  point savedScale;
  union {
    PointRequest pick;
    RealRequest real;
  } request;
};

bool FnKey(int32_t key, int32_t n) { return key == (n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }

std::string SymbolNameFree() {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (int i = 0; i < 10000; ++i) {
    const std::string name = "~clip" + std::to_string(i);
    SymRec found;
    if (!space || !FindSymbolByName(space, name, found)) return name;
  }
  return std::string();
}

}  // namespace

// ---- queries ----------------------------------------------------------------------------

bool TKVClipBoard::InputIdle() const {
  return !Shell().InputFieldFocused();
}

bool TKVClipBoard::HasSelection() const { return ClipHasSelection(); }

bool TKVClipBoard::CanPaste() const {
  if (!InputIdle()) return false;
  for (uint32_t f : {privateFormat_, platform::kCfText, platform::kCfMetafilePict, platform::kCfBitmap})
    if (platform::ClipboardHasFormat(f)) return true;
  return false;
}

bool TKVClipBoard::CanPasteAsSymbol() const { return InputIdle() && platform::ClipboardHasFormat(privateFormat_); }

bool TKVClipBoard::GetClipboardText(std::vector<std::string>& lines) const {
  lines.clear();
  std::string text;
  if (!platform::ClipboardHasFormat(platform::kCfText) || !platform::ClipboardGetText(text)) return false;
  lines = SplitTextLines(text);
  return !lines.empty();
}

bool TKVClipBoard::FormatCaption(uint32_t format, bool hideOthers, std::string& caption) const {
  caption.clear();
  if (format == privateFormat_) {
    caption = platform::ClipboardFormatName(format);
    return true;
  }
  if (format != platform::kCfText && format != platform::kCfBitmap && format != platform::kCfMetafilePict)
    return false;
  if (hideOthers && platform::ClipboardHasFormat(privateFormat_)) return false;
  switch (format) {
    case platform::kCfText: caption = lbl_caption(25); break;
    case platform::kCfBitmap: caption = msg_get(3485); break;
    default: caption = msg_get(3028); break;
  }
  return true;
}

// ---- copy -------------------------------------------------------------------------------

std::vector<std::string> TKVClipBoard::WriteClip(point base, int32_t& count, bool& written) {
  std::vector<std::string> lines;
  count = 0;
  written = false;
  if (ssLength(kClipSelectionSet) <= 0) return lines;
  const NestedStep step;
  const std::string symName = SymbolNameFree();
  if (symName.empty()) return lines;
  ModeRecord mode;
  mode_init(mode);
  mode_ss(mode, kClipSelectionSet);
  SymCreateOptions options;
  options.trackExtents = true;
  options.layerOption = SavevarKeepLayerMaterial() ? 1 : 0;
  SymRec sym;
  if (!symCreateFromMode(sym, mode, base, options, symName)) return lines;
  count = sym.entcount;  // packed: read by value
  // The clip is written beside the clips under a name of its own first, so
  // a failed write leaves clip 00 and the older clips as they were.
  const std::string temp = WithClipFolder("~" + fileStem_ + ".tmp");
  const bool saved = count > 0 && SaveSymbolFile(sym, temp, true) == kSymFileOk;
  sym_delete(sym);
  if (saved) {
    const std::string target = NewClipFile(true);
    platform::DeleteFile(target);
    written = platform::RenameFile(temp, target) == 0;
  }
  platform::DeleteFile(temp);
  if (!written) {
    count = 0;
    return lines;
  }
  ModeRecord texts;
  mode_init(texts);
  mode_ss(texts, kClipSelectionSet);
  TextLinesOfSelection(texts, lines);
  TPlotStamper& stamper = GetPlotStamper();
  if (stamper.ClipboardExpand())
    for (std::string& line : lines) line = stamper.Expanded(line, kStampClipboard, false);
  return lines;
}

std::string TKVClipBoard::WithClipFolder(const std::string& name) const {
  std::string folder = clipFolder_;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + name;
}

int32_t TKVClipBoard::CopyToClip(bool cut, point base) {
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) UndoSetStopPoint(buf);
  int32_t count = 0;
  bool written = false;
  const std::vector<std::string> lines = WriteClip(base, count, written);
  if (!written) return 0;
  {
    platform::ClipboardWriter writer;
    copying_ = true;
    writer.SetData(privateFormat_, std::string_view("KRVN", 4));
    if (!lines.empty()) {
      std::string text;
      for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
      }
      writer.SetText(text);
    }
    PutMetafile(writer, ReadCopyOptions());
    writer.Close();
    copying_ = false;
  }
  if (cut) {
    ModeRecord mode;
    mode_init(mode);
    mode_ss(mode, kClipSelectionSet);
    EraseByMode(mode, true, false, false);
    ssClear(kClipSelectionSet);
  }
  return count;
}

int32_t CopySetWithBase(bool cut, point base) { return GetKVClipBoard().CopyToClip(cut, base); }

// ---- paste ------------------------------------------------------------------------------

uint32_t TKVClipBoard::PasteFormat() const {
  for (uint32_t f : {privateFormat_, platform::kCfMetafilePict, platform::kCfBitmap, platform::kCfText})
    if (platform::ClipboardHasFormat(f)) return f;
  return kClipFormatNone;
}

bool TKVClipBoard::RunPasteCommand(uint32_t format, bool asSymbol) {
  int32_t command = 0;
  if (format == privateFormat_) command = asSymbol ? kCmdPasteAsSymbol : kCmdPaste;
  else if (format == platform::kCfMetafilePict) command = kCmdPaste;
  else if (format == platform::kCfBitmap) command = kCmdPasteBitmap;
  else if (format == platform::kCfText) command = kCmdTextInClipboard;
  else if (format == kClipFormatNone) command = kCmdClipList;
  if (command == 0) return false;
  menu_cmd_run(command);
  return true;
}

void TKVClipBoard::Paste() { RunPasteCommand(PasteFormat(), false); }

void TKVClipBoard::PasteAsSymbol() { RunPasteCommand(PasteFormat(), true); }

void TKVClipBoard::PasteSpecial() {
  if (platform::ClipboardFormats().empty()) return;
  const int32_t chosen = ShowPasteSpecialDialog();
  if (chosen == kPasteSpecialCancelled) return;
  RunPasteCommand(static_cast<uint32_t>(chosen), false);
}

// ---- menus ------------------------------------------------------------------------------

void TKVClipBoard::SetBaseAtCentre() { SetClipBaseAtCentre(); }

void TKVClipBoard::MenuCut() {
  const bool saved = PickBasePoint();
  SetBaseAtCentre();
  menu_cmd_run(kCmdCut);
  SetPickBasePoint(saved);
}

void TKVClipBoard::MenuCopy() {
  const bool saved = PickBasePoint();
  SetBaseAtCentre();
  menu_cmd_run(kCmdCopy);
  SetPickBasePoint(saved);
}

void TKVClipBoard::MenuSelect() { menu_cmd_run(kCmdSelect); }

namespace {

void SetItemEnabled(TKVClipboardMenuItem& item, bool on) {
  item.enabled = on ? 1 : 0;
  if (!Shell().MainWidget()) return;
  Shell().StandardButtonEnable(item.button, on);
  if (QAction* menuItem = Shell().MenuItem(item.name)) menuItem->setEnabled(on);
}

}  // namespace

bool TKVClipBoard::UpdatePasteItems() {
  const bool can = CanPaste();
  SetItemEnabled(items_[2], true);
  SetItemEnabled(items_[3], can);
  if (QAction* asSymbol = Shell().MenuItem("mEditPasteAsMenu")) asSymbol->setEnabled(CanPasteAsSymbol());
  return can;
}

void TKVClipBoard::UpdateMenus() {
  if (!Shell().DrawingMenusShown()) return;
  QAction* edit = Shell().MenuItem("mEdit");
  if (!edit || !edit->isEnabled()) return;
  const bool idle = InputIdle();
  const bool selection = HasSelection();
  SetItemEnabled(items_[0], idle && selection);
  SetItemEnabled(items_[1], idle && selection);
  SetItemEnabled(items_[4], idle && !selection);
  UpdatePasteItems();
}

// ---- copy state (598) -------------------------------------------------------------------

void callCopy(uint8_t cut, void* request, int32_t* next) { callMenu598(cut, request, next); }

int32_t CopyState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(CopyStateRecord));
    return kResultDone;
  }
  auto& r = *static_cast<CopyStateRecord*>(*record);
  switch (action) {
    case kActionEnter:
      // While the selection state is to ask for the base point, cut and
      // copy wait for it there.
      if (GetKVClipBoard().PickBasePoint()) return kResultDone;
      r.cut = (args && *args) ? *static_cast<uint8_t*>(*args) : 0;
      r.pending = 1;
      wrterr(std::string(), false);
      return kResultAgain;
    case kActionCancel:
      r.pending = 0;
      return kResultDone;
    default:
      break;
  }
  if (r.pending) {
    TKVClipBoard& clip = GetKVClipBoard();
    const int32_t count = clip.CopyToClip(r.cut != 0, clip.BasePoint());
    clip.UpdateMenus();
    const int32_t message =
        r.cut ? (count < 2 ? kMsgCutOne : kMsgCutMany) : (count < 2 ? kMsgCopiedOne : kMsgCopiedMany);
    wrterr(std::to_string(count) + msg_get(message), true);
    r.pending = 0;
  }
  return kResultDone;
}

// ---- paste state (597) ------------------------------------------------------------------

namespace {

bool LoadPasteMetafile(PasteStateRecord& s, PasteRequest& req) {
  std::string bytes;
  bool ok = false;
  if (req.flag != 0) {
    ok = platform::ClipboardHasFormat(platform::kCfMetafilePict) && platform::ClipboardGetMetafile(bytes);
  } else {
    const std::string name = req.name.str();
    if (!name.empty() && platform::FileExists(name)) ok = platform::ReadWholeFile(name, bytes) == 0;
    if (!ok && !name.empty() && platform::FileExists(name)) wrterri(kMsgMetafileUnreadable, false);
  }
  if (ok) {
    bool hasText = false;
    ok = PasteMetafile(bytes, point{0, 0, 0}, s.extents, 1.0, hasText, true, false);
    s.hasText = hasText ? 1 : 0;
  }
  req.nothingPasted = ok ? 0 : 1;
  if (ok) *s.metafile = std::move(bytes);
  return ok;
}

void RestoreSymScale(point p) {
  SetSavevarSymScaleX(p.x);
  SetSavevarSymScaleY(p.y);
  SetSavevarSymScaleZ(p.z);
}

point CurrentSymScale() { return point{SavevarSymScaleX(), SavevarSymScaleY(), SavevarSymScaleZ()}; }

int32_t LeavePaste(PasteStateRecord& s) {
  TKVClipBoard& clip = GetKVClipBoard();
  clip.SetPasteScale(CurrentSymScale());
  RestoreSymScale(s.savedScale);
  SetSavevarFontName(std::string(s.fontName, strnlen(s.fontName, 80)));
  Savevar.Set<uint8_t>(text_settings::kTextFontKind, s.fontKind);
  delete s.metafile;
  s.metafile = nullptr;
  ClipRelease(s.clip);
  drag_mode = 0;
  return kResultDone;
}

void EnterPaste(PasteStateRecord& s, PasteRequest& req) {
  TKVClipBoard& clip = GetKVClipBoard();
  s.step = kPasteLoad;
  s.metafile = new std::string();
  s.scale = 1.0;
  const std::string font = SavevarFontName();
  std::memset(s.fontName, 0, sizeof s.fontName);
  std::memcpy(s.fontName, font.data(), std::min<size_t>(font.size(), 80));
  s.fontKind = Savevar.Get<uint8_t>(text_settings::kTextFontKind);
  std::memset(static_cast<void*>(&s.clip), 0, sizeof s.clip);
  s.clip.addr = NilAddr();
  s.savedScale = CurrentSymScale();
  RestoreSymScale(clip.PasteScale());
  if (req.value != 0 || (req.flag != 0 && platform::ClipboardHasFormat(clip.PrivateFormat()))) {
    if (clip.LoadClip(s.clip, clip.ClipFileName(0))) s.step = kPasteClip;
  }
}

void LabelPasteKeys(const PasteStateRecord& s) {
  Lblsinit();
  lblsetti(1, 1001, s.keepOrientation != 0);
  Lblseti(2, 10);
  if (s.hasText) lblsetti(5, 360, SavevarSymMirrorText());
  if (GetKVClipBoard().HasClipFile()) Lblseti(15, -520);
  Lblseti(20, 233);
  lblson(false);
}

int32_t ShowPaste(PasteStateRecord& s, PasteRequest& req, int32_t* argsNext) {
  int32_t next = kResultDone;
  preview_mode_set(0);
  switch (s.step) {
    case kPasteClip:
      menuSymPlace(&s.clip, point{0, 0, 0}, &s.place, &next);
      s.place.zero1 = 1;
      s.place.zero2 = req.zero;
      return next;
    case kPasteLoad:
      if (LoadPasteMetafile(s, req)) return kResultAgain;
      return LeavePaste(s);
    case kPastePlace: {
      LabelPasteKeys(s);
      wrtlvli(req.flag ? kLevelPasteClipboard : kLevelPasteFile);
      wrtmsgi(req.flag ? kPromptPasteClipboard : kPromptPasteFile, true);
      const double k = kMetafileUnit * s.scale;
      const point half{(s.extents.max.x - s.extents.min.x) * k / 2, (s.extents.max.y - s.extents.min.y) * k / 2, 0};
      dragBoxMov(point{0, 0, 0}, point{-half.x, -half.y, 0}, point{half.x, half.y, 0}, 0, 0);
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    }
    case kPasteScale:
      s.answer = s.scale;
      callGetReal(kPromptPasteScale, 20, &s.answer, 0, &s.request.real, &next);
      return next;
    default:
      (void)argsNext;
      return LeavePaste(s);
  }
}

void ContinuePaste(PasteStateRecord& s) {
  TKVClipBoard& clip = GetKVClipBoard();
  switch (s.step) {
    case kPasteClip:
      ClipRelease(s.clip);
      s.step = kPasteLeave;
      break;
    case kPasteLoad: s.step = kPastePlace; break;
    case kPastePlace: {
      const PointRequest& p = s.request.pick;
      if (p.kind == 0) {
        const bool keep = (s.keepOrientation != 0) != platform::ClipboardHasFormat(clip.OrientationFormat());
        bool hasText = false;
        if (TKVUndoBuf* buf = GetCurrentUndoBuf()) UndoSetStopPoint(buf);
        PasteMetafile(*s.metafile, point{p.point[0], p.point[1], p.point[2]}, s.extents,
                      kMetafileUnit * s.scale, hasText, false, keep);
        break;
      }
      const int32_t key = p.key;
      if (FnKey(key, 1)) {
        bool on = s.keepOrientation != 0;
        msgtoggle(on, kMsgKeepOrientationOn, kMsgKeepOrientationOff);
        s.keepOrientation = on ? 1 : 0;
      } else if (FnKey(key, 2)) {
        s.step = kPasteScale;
      } else if (FnKey(key, 5) && s.hasText) {
        bool on = SavevarSymMirrorText();
        msgtoggle(on, kMsgMirrorTextOn, kMsgMirrorTextOff);
        SetSavevarSymMirrorText(on);
      } else if (FnKey(key, 15) && clip.HasClipFile()) {
        if (clip.LoadClip(s.clip, clip.ClipFileName(0))) s.step = kPasteClip;
      } else if (key == kKeyExitCode) {
        s.step = kPasteLeave;
      }
      break;
    }
    case kPasteScale:
      if (s.answer > kMinPasteScale) s.scale = s.answer;
      s.step = kPastePlace;
      break;
    default: s.step = kPasteLeave; break;
  }
}

}  // namespace

int32_t PasteState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PasteStateRecord));
    return kResultDone;
  }
  auto& s = *static_cast<PasteStateRecord*>(*record);
  PasteRequest fallback{};
  PasteRequest& req = (args && *args) ? *static_cast<PasteRequest*>(*args) : fallback;
  switch (action) {
    case kActionEnter: EnterPaste(s, req); break;
    case kActionCancel: return LeavePaste(s);
    default: ContinuePaste(s); break;
  }
  return ShowPaste(s, req, nullptr);
}

void RegisterClipboardStates() {
  RegisterStateProc(kMenuClipPaste, &PasteState);
  RegisterStateProc(kMenuClipCopy, &CopyState);
}

// ---- files ------------------------------------------------------------------------------

std::string ChooseMetafileFile() {
  const QString folder = platform::Cp1252ToQString(platform::ToNativePath(GetPathFolder(PATH_INSERTMETAFILE, false)));
  QString filter = platform::Cp1252ToQString(msg_get(3787));
  filter.replace('|', QStringLiteral(";;"));
  QFileDialog dialog(Shell().MainWidget(), platform::Cp1252ToQString(msg_get(3096)), folder, filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(platform::Cp1252ToQString(msg_get(3092)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
  std::string name = platform::FromNativePath(platform::QStringToCp1252(dialog.selectedFiles().front()));
  if (name.size() > 255) return std::string();
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) SetPathFolder(name.substr(0, slash + 1), PATH_INSERTMETAFILE, true);
  return name;
}

std::string SaveClipboardBitmap() {
  QImage image;
  if (!platform::ClipboardGetImage(image) || image.isNull()) return std::string();
  TImageSaveDialog dialog(Shell().MainWidget(), image);
  if (dialog.exec() != QDialog::Accepted) return std::string();
  if (dialog.SaveFileName.empty() || dialog.SaveFileName.size() > 255) return std::string();
  if (!dialog.SaveImage(false, false)) return std::string();
  const size_t slash = dialog.SaveFileName.find_last_of("\\/");
  if (slash != std::string::npos) SetPathFolder(dialog.SaveFileName.substr(0, slash + 1), PATH_SHADER, true);
  return dialog.SaveFileName;
}

}  // namespace krvn
