// Menu 5016, the object import: an STL file, a scene file, a 3DS file or a
// SketchUp model brought in as a symbol and placed where the user points.
// The files are chosen in the frame file dialog with the texture options
// frame (whether textures are extracted, overwritten, where to, and for
// SketchUp models whether front materials go first).
#pragma once

#include <QtWidgets/QFrame>
#include <cstdint>
#include <functional>
#include <string>

#include "core/point.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/symbol_table.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace krvn {

struct SkpImportSettings;

inline constexpr int32_t kMenuObjectImport = 5016;

// The argument byte of menu 5016.
enum ObjectImportKind : uint8_t {
  kImportStl = 0,
  kImportScene = 1,
  kImport3ds = 2,
  kImportSketchUp = 3,
  kImportSketchUpAtReference = 4,
};

inline constexpr int32_t kMsgImportStlTitle = 4070;
inline constexpr int32_t kMsgImportStlFilter = 4071;
inline constexpr int32_t kMsgImportSceneFilter = 3183;
inline constexpr int32_t kMsgImportSceneTitle = 3184;
inline constexpr int32_t kMsgImport3dsTitle = 4072;
inline constexpr int32_t kMsgImport3dsFilter = 4073;
inline constexpr int32_t kMsgImportSkpTitle = 4634;
inline constexpr int32_t kMsgImportSkpFilter = 4635;
inline constexpr int32_t kMsgTextureExtract = 3424;
inline constexpr int32_t kMsgTextureOverwrite = 3425;
inline constexpr int32_t kMsgTextureFolderHint = 3426;
inline constexpr int32_t kMsgTextureFrontOverBack = 3427;
inline constexpr int32_t kMsgTextureFolderTitle = 1197;

// The texture options of an import, editing the import settings record.
class TFrTextureOptions : public QFrame {
 public:
  explicit TFrTextureOptions(QWidget* parent = nullptr);

  // The settings mode: the folder-table entry of the importer (34 scenes
  // and 3DS files, 52 SketchUp models); 0 none.
  void SetMode(int32_t mode) { mode_ = mode; }
  int32_t Mode() const { return mode_; }
  void ShowFrontOverBack(bool show);
  void SetFrom(const SkpImportSettings& settings);
  void GetInto(SkpImportSettings& settings) const;

  void ChkTexturesClick();
  void ChkFrontOverBackClick();
  void SBFolderClick();

  // Told when the settings changed and were saved (the dialog reports its
  // selection again).
  std::function<void()> OnSettingsChanged;

  QCheckBox* ChkTextures;
  QCheckBox* ChkTexOverwrite;
  QToolButton* SBFolder;
  QLabel* LblPath;
  QCheckBox* ChkFrontOverBack;

 private:
  int32_t mode_ = 0;
};

// The import's file dialog: the settings of the folder entry's mode read
// into settings, the file chosen with the texture options; on OK the file
// (cut to maxLength), its folder remembered for the entry, the settings
// saved for the mode and the texture folder remembered as entry 36.
bool ObjectImportFileDialog(std::string& fileName, size_t maxLength, SkpImportSettings& settings,
                            int32_t titleMessage, int32_t filterMessage, int32_t folderEntry);

// The state record of menu 5016. Trivially copyable: it lives in the
// command-state arena.
struct ObjectImportState {
  int32_t state;
  uint8_t kind;
  char fileName[256];
  SymRec symbol;
  point reference;
  uint8_t name[256];  // short strings of the file-name input
  uint8_t path[256];
  uint8_t folder[256];  // where the file-name input starts, then the chosen folder
  FileNameSpecRequest file;
  SymPlaceRequest place;
};

int32_t ObjectImportMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterObjectImportState();

}  // namespace krvn
