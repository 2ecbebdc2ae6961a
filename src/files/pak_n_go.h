// Pack-and-Go: a drawing gathered with the outside files it needs
// (referenced drawings, SHX fonts, images, files named by "KV_FILE"
// attributes) into one archive, the archive unpacked again (and its drawing
// opened), and the dialog of the extract settings (INI section PakNGo).
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/address_space.h"

class QCheckBox;

namespace krvn {

inline constexpr int32_t kMsgPakExt = 5065;
inline constexpr int32_t kMsgPakFilter = 5066;
inline constexpr int32_t kMsgPakTitle = 5067;
inline constexpr int32_t kMsgUnpakTitle = 5068;
inline constexpr int32_t kMsgPakDone = 5069;
inline constexpr int32_t kMsgPakReference = 5070;
inline constexpr int32_t kMsgPakImage = 5071;
inline constexpr int32_t kMsgUnpakFailed = 5072;
inline constexpr int32_t kMsgUnpakOpen1 = 5073;
inline constexpr int32_t kMsgUnpakOpen2 = 5074;

// The found and missing lists, compared without regard to case: a path goes
// to the found list when the file exists, else to the missing list, each
// once.
class PakNGoLists {
 public:
  void Add(const std::string& path);
  const std::vector<std::string>& Found() const { return found_; }
  const std::vector<std::string>& Missing() const { return missing_; }

 private:
  static bool Holds(const std::vector<std::string>& list, const std::string& path);
  std::vector<std::string> found_;
  std::vector<std::string> missing_;
};

// What the active drawing needs, its own file first.
void CollectPackFiles(const std::string& drawingFile, PakNGoLists& lists);

// Command 3029: asks for the archive, saves the drawing and packs it; false
// when nothing was written.
bool PackDrawing();
// Commands 3030 and 3031 and the open dialog: without a file name the user
// is asked; unless told not to, the unpacked drawing is opened.
bool UnpackArchive(bool doNotOpen, const std::string& fileName);
bool ForceArchiveFolder();

// Names the archive to write or read; empty cancels. Tests set it.
std::function<std::string(bool save, const std::string& proposal)>& PakNGoFileHook();

class TFKVPakNGo : public QDialog {
 public:
  explicit TFKVPakNGo(QWidget* parent = nullptr);
  // Reads the nine keys and applies the destination rule.
  void FormShow();
  void DestinationClick(int tag);
  void LabelForcePAKFolderClick();
  // A folder text made absolute against the program's folder; a relative
  // text such as "PAK\\" lies below it, an absolute one stays.
  static std::string AbsolutePath(const std::string& folder);
  // Writes the nine keys and closes.
  void ButtonOkClick();
  void ButtonCancelClick();

  QCheckBox* CheckDrawings = nullptr;
  QCheckBox* CheckBitmaps = nullptr;
  QCheckBox* CheckFonts = nullptr;
  QCheckBox* CheckPenTables = nullptr;
  QCheckBox* CheckMaterials = nullptr;
  QCheckBox* CheckCurrent = nullptr;
  QCheckBox* CheckSubFolder = nullptr;
  QCheckBox* CheckFolders = nullptr;
  QCheckBox* CheckForcePAKFolder = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void UpdateForce();
};

// Command 3032: the settings dialog, modal.
void ShowPakNGoSettings();

}  // namespace krvn
