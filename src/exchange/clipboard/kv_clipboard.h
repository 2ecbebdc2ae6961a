// The program's clipboard object: one per process, made on first use. It
// keeps the clipboard settings (the registered marker and orientation
// formats, the number of numbered clips, their folder and file stem, the
// base point of the next clip), owns the metafile renderer of a copy, and
// offers the drawing pipeline the few operations it needs while a copy
// draws into the metafile.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/clip_switches.h"
#include "core/point.h"
#include "exchange/clipboard/metafile_clip.h"

namespace krvn {

struct SymRec;
struct PasteRequest;

namespace platform {
class ClipboardWriter;
class DrawDevice;
}  // namespace platform

// Message numbers of the clipboard formats' names.
inline constexpr int32_t kMsgClipPrivateFormat = 4793;  // + "3"
inline constexpr int32_t kMsgClipOrientationFormat = 4414;
inline constexpr const char* kClipboardSection = "Clipboard";

// Messages of the copy state: count + 3015 (copy, fewer than 2), 3014
// (copy, 2 or more), 3018 (cut, fewer than 2), 3017 (cut, 2 or more).
inline constexpr int32_t kMsgCopiedOne = 3015;
inline constexpr int32_t kMsgCopiedMany = 3014;
inline constexpr int32_t kMsgCutOne = 3018;
inline constexpr int32_t kMsgCutMany = 3017;
// The clip files' extension.
inline constexpr int32_t kMsgClipExtension = 1196;

// Menu numbers of the clipboard's states and dialog commands.
inline constexpr int32_t kMenuClipPaste = 597;
inline constexpr int32_t kMenuClipCopy = 598;
inline constexpr int32_t kCmdPaste = 122;
inline constexpr int32_t kCmdSelect = 125;
inline constexpr int32_t kCmdTextInClipboard = 126;
inline constexpr int32_t kCmdPasteMetafileFile = 131;
inline constexpr int32_t kCmdPasteBitmap = 139;
inline constexpr int32_t kCmdClipList = 197;
inline constexpr int32_t kCmdPasteAsSymbol = 198;
// What Paste found on the clipboard when nothing usable is there.
inline constexpr uint32_t kClipFormatNone = 18;
// The paste-special dialog's answer when it ends without a choice.
inline constexpr int32_t kPasteSpecialCancelled = 512;

// A clip file stem from the INI, the login or the host name: full stops
// become blanks, and so do path separators and control characters, so the
// stem can only ever name a file inside the clip folder.
std::string CleanClipFileStem(std::string stem);

// One of the five clipboard items of the main menu and standard toolbar.
struct TKVClipboardMenuItem {
  std::string name;
  uint8_t button = 0;
  uint8_t enabled = 1;
};

// The options a copy reads from the INI file.
struct MetafileCopyOptions {
  bool inColour = true;
  bool withBitmap = true;
  bool multiStroke = true;
  double penWidthFactor = 10.0;
};

class TKVClipBoard {
 public:
  TKVClipBoard();
  ~TKVClipBoard();
  TKVClipBoard(const TKVClipBoard&) = delete;
  TKVClipBoard& operator=(const TKVClipBoard&) = delete;

  uint32_t PrivateFormat() const { return privateFormat_; }
  uint32_t OrientationFormat() const { return orientationFormat_; }
  int32_t ClipCount() const { return clipCount_; }
  const std::string& ClipFolder() const { return clipFolder_; }
  const std::string& FileStem() const { return fileStem_; }
  int32_t SelectionSet() const { return kClipSelectionSet; }
  const std::array<TKVClipboardMenuItem, 5>& MenuItems() const { return items_; }
  point BasePoint() const { return GetClipSwitches().basePoint; }
  void SetBasePoint(point p) { GetClipSwitches().basePoint = p; }
  // The selection state's switches in clipboard mode: ask for the base
  // point, and with it take the selection's centre instead.
  bool PickBasePoint() const { return GetClipSwitches().pickBasePoint; }
  void SetPickBasePoint(bool on) { GetClipSwitches().pickBasePoint = on; }
  bool CentreAsBase() const { return GetClipSwitches().centreAsBase; }
  void SetCentreAsBase(bool on) { GetClipSwitches().centreAsBase = on; }
  bool Copying() const { return copying_; }
  TKVMetafileClip& MetafileRenderer() { return *renderer_; }

  // ---- clip files --------------------------------------------------------------
  // The full name of clip n (00 the newest).
  std::string ClipFileName(int32_t n) const;
  // The clip files that exist, 00 upwards; with or without folder and
  // extension.
  std::vector<std::string> ClipList(bool withFolder, bool withExtension) const;
  // The name of clip 00; with shift, the existing clips first move up one
  // number (gaps closing) and the oldest beyond the count is deleted.
  std::string NewClipFile(bool shift);
  // The k-th existing clip (k from 1), file name only without extension;
  // empty when fewer exist.
  std::string GetClip(int32_t k) const;
  bool HasClipFile() const { return !GetClip(1).empty(); }
  // Loads the clip of the name (folder and extension are the clipboard's)
  // into the symbol-file space; the record describes it until ClipRelease.
  bool LoadClip(SymRec& sym, const std::string& name);
  // Deletes every stored clip file.
  void DeleteClips();

  // ---- queries of the menus ---------------------------------------------------------
  // The command-line input field does not have the keyboard.
  bool InputIdle() const;
  bool HasSelection() const;
  bool CanPaste() const;
  bool CanPasteAsSymbol() const;
  // The clipboard's text as lines; false when there is none.
  bool GetClipboardText(std::vector<std::string>& lines) const;
  // Whether the paste-special list offers the format, and its caption.
  bool FormatCaption(uint32_t format, bool hideOthers, std::string& caption) const;

  // ---- copy and paste ---------------------------------------------------------------
  // Writes selection set 10 as the new clip 00 with the base point as its
  // origin, puts the marker, the texts and the picture on the system
  // clipboard, and for cut deletes the entities. The count of entities
  // taken; 0 (nothing touched) for an empty set or a clip not written.
  int32_t CopyToClip(bool cut, point base);
  // The format Paste uses: the marker, the metafile, the bitmap, the text,
  // else kClipFormatNone.
  uint32_t PasteFormat() const;
  // Runs the paste command of the format; false for a format that runs
  // nothing.
  bool RunPasteCommand(uint32_t format, bool asSymbol);
  void Paste();
  void PasteAsSymbol();
  void PasteSpecial();
  void MenuCut();
  void MenuCopy();
  void MenuSelect();
  void SetBaseAtCentre();
  void UpdateMenus();
  bool UpdatePasteItems();
  // The paste's own scale triple, exchanged with the placement's scales
  // while a clip is placed.
  point PasteScale() const { return pasteScale_; }
  void SetPasteScale(point p) { pasteScale_ = p; }

  // The INI options of a copy: CopyInColor, CopyBitmap, MultiStroke (all
  // TRUE by default) and PenWidthFactor (0 means 10).
  static MetafileCopyOptions ReadCopyOptions();
  // Draws the selection set into a metafile and puts it, with a bitmap of
  // it when asked, on the clipboard being written; the copying flag is set
  // meanwhile.
  void PutMetafile(platform::ClipboardWriter& clipboard, const MetafileCopyOptions& options);
  // The same drawing without the clipboard: what PutMetafile puts there.
  MetafileClipResult CopyMetafile(const MetafileCopyOptions& options);

  // ---- for the drawing pipeline while a copy runs --------------------------------
  bool MetafileActive() const;
  platform::DrawDevice* MetafileDC() const;
  // Through the renderer while the copying flag is set; (0, 0) otherwise.
  platform::DevPoint MapPoint(point p);
  void SetStrokeWidth(int32_t strokes) { strokeWidth_ = strokes; }
  int32_t StrokeWidth() const { return strokeWidth_; }
  uint32_t ForeColor(int32_t colour) const;
  uint32_t BackColor(int32_t colour) const;
  // Draws the line with the stored stroke count, only while copying.
  void MetafileLine(point p1, point p2, int32_t colour);

 private:
  friend class TKVMetafileClip;
  uint32_t privateFormat_ = 0;
  uint32_t orientationFormat_ = 0;
  int32_t clipCount_ = 10;
  std::string clipFolder_;
  std::string fileStem_;
  std::array<TKVClipboardMenuItem, 5> items_;
  bool copying_ = false;
  std::unique_ptr<TKVMetafileClip> renderer_;
  int32_t strokeWidth_ = 1;
  point pasteScale_{1, 1, 1};
  std::string WithClipFolder(const std::string& name) const;
  // The clip file and the texts of the set (step 1 of a copy).
  std::vector<std::string> WriteClip(point base, int32_t& count, bool& written);
};

// The single clipboard object, made on first use.
TKVClipBoard& GetKVClipBoard();
// Frees the object (the program's end, and tests between cases).
void FreeKVClipBoard();

// Releases a loaded clip: its store is closed and the record cleared.
void ClipRelease(SymRec& sym);
// Copies the entities of selection set 10 as a clip with an explicit base
// point; the count of entities taken.
int32_t CopySetWithBase(bool cut, point base);
// The copy state's entry: menu 598 with the cut flag.
void callCopy(uint8_t cut, void* request, int32_t* next);
// The states of the clipboard (597, 598).
int32_t PasteState(int32_t menu, uint8_t action, void** record, void** args);
int32_t CopyState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterClipboardStates();
// The metafile file dialog (command 131): the chosen file, or empty.
std::string ChooseMetafileFile();
// The clipboard's bitmap saved through the image dialog (command 139): the
// file written, or empty.
std::string SaveClipboardBitmap();

// The pipeline's line sink for the clipboard target: the owner is the
// pipeline context, whose stroke count it hands on before the line.
uint8_t ClipLineCallback(void* owner, point p1, point p2, int32_t mode, int32_t width, int32_t colour);

}  // namespace krvn
