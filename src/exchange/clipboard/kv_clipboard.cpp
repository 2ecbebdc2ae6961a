#include "exchange/clipboard/kv_clipboard.h"

#include <algorithm>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "display/pipeline.h"
#include "platform/clipboard.h"
#include "plotting/stamps/plot_stamper.h"

namespace krvn {

namespace {

TKVClipBoard*& ClipBoardInstance() {
  static TKVClipBoard* instance = nullptr;
  return instance;
}

KRVN_GLOBAL_RESET(FreeKVClipBoard);

bool ClipFolderExists(const std::string& folder) {
  return !folder.empty() && ForceFolder(folder);
}

}  // namespace

TKVClipBoard::TKVClipBoard()
    : items_{{{"mEditCut", 5, 1}, {"mEditCopy", 6, 1}, {"mEditPaste", 7, 1}, {"mEditPasteSpecial", 21, 1},
              {"mEditSelect", 8, 1}}},
      renderer_(std::make_unique<TKVMetafileClip>()) {
  privateFormat_ = platform::RegisterClipboardFormat(msg_get(kMsgClipPrivateFormat) + "3");
  orientationFormat_ = platform::RegisterClipboardFormat(msg_get(kMsgClipOrientationFormat));
  clipCount_ = std::max(1, Read_Ini_Integer(kClipboardSection, "MaxClips", 10));
  clipFolder_ = GetPathFolder(PATH_CLIPBOARDFILES, true);
  if (!ClipFolderExists(clipFolder_)) clipFolder_ = GetPathFolder(PATH_TEMP, true);
  fileStem_ = Read_Ini_String(kClipboardSection, "Filename");
  if (fileStem_.empty()) GetLanCalls().GetUserName(fileStem_);
  if (fileStem_.empty()) GetLanCalls().GetComputerName(fileStem_);
  fileStem_ = CleanClipFileStem(fileStem_);
  if (Read_Ini_String(kClipboardSection, "CopyInColor").empty()) {
    for (const char* key : {"CopyInColor", "CopyBitmap", "MultiStroke"})
      Write_Ini_String(kClipboardSection, key, "TRUE");
  }
}

TKVClipBoard::~TKVClipBoard() {
  // The next clipboard object starts with the switches at their start-up
  // values.
  ResetClipSwitches();
  if (ClipBoardInstance() == this) ClipBoardInstance() = nullptr;
}

MetafileCopyOptions TKVClipBoard::ReadCopyOptions() {
  MetafileCopyOptions o;
  o.inColour = Read_Ini_Bool(kClipboardSection, "CopyInColor", true);
  o.withBitmap = Read_Ini_Bool(kClipboardSection, "CopyBitmap", true);
  o.multiStroke = Read_Ini_Bool(kClipboardSection, "MultiStroke", true);
  o.penWidthFactor = Read_Ini_aFloat(kClipboardSection, "PenWidthFactor", 0.0);
  if (o.penWidthFactor == 0.0) o.penWidthFactor = 10.0;
  return o;
}

void TKVClipBoard::PutMetafile(platform::ClipboardWriter& clipboard, const MetafileCopyOptions& options) {
  copying_ = true;
  renderer_->Render(kClipSelectionSet, options.inColour, options.withBitmap, options.multiStroke,
                    options.penWidthFactor, clipboard);
  copying_ = false;
}

MetafileClipResult TKVClipBoard::CopyMetafile(const MetafileCopyOptions& options) {
  copying_ = true;
  MetafileClipResult r = renderer_->Draw(kClipSelectionSet, options.inColour, options.withBitmap,
                                         options.multiStroke, options.penWidthFactor);
  copying_ = false;
  return r;
}

bool TKVClipBoard::MetafileActive() const { return renderer_->Active(); }

platform::DrawDevice* TKVClipBoard::MetafileDC() const { return renderer_->Handle(); }

platform::DevPoint TKVClipBoard::MapPoint(point p) {
  if (!copying_) return platform::DevPoint{0, 0};
  return renderer_->MapPoint(p);
}

uint32_t TKVClipBoard::ForeColor(int32_t colour) const { return renderer_->DeviceColor(colour, false); }

uint32_t TKVClipBoard::BackColor(int32_t colour) const { return renderer_->DeviceColor(colour, true); }

void TKVClipBoard::MetafileLine(point p1, point p2, int32_t colour) {
  if (copying_) renderer_->DrawLine(p1, p2, strokeWidth_, colour);
}

TKVClipBoard& GetKVClipBoard() {
  TKVClipBoard*& instance = ClipBoardInstance();
  if (!instance) instance = new TKVClipBoard();
  return *instance;
}

void FreeKVClipBoard() {
  TKVClipBoard*& instance = ClipBoardInstance();
  delete instance;
  instance = nullptr;
}

uint8_t ClipLineCallback(void* owner, point p1, point p2, int32_t, int32_t, int32_t colour) {
  TKVClipBoard& clip = GetKVClipBoard();
  if (owner) clip.SetStrokeWidth(static_cast<const PipeCtx*>(owner)->clip_pen_width);
  clip.MetafileLine(p1, p2, colour);
  return 1;
}

}  // namespace krvn
