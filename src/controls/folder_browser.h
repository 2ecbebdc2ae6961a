// The folder browser: a tree of the file system's folders in which the
// user chooses one. It starts at a given folder, reports every selection
// change to an optional callback, can make a new folder (asking its name)
// and remembers where it stood, and when resizable its size, under
// "Browse Folder" in the dialogs GUI file. Also the small path helpers the
// browser's callers use and the choice of the folder button's glyph.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QtWidgets/QDialog>

class QAbstractButton;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace krvn {

inline constexpr int32_t kMsgNewFolderButton = 4167;
inline constexpr int32_t kMsgNewFolderName = 4168;
inline constexpr const char* kBrowseFolderSection = "Browse Folder";

// Called with the path (program form, trailing "\") on every selection change.
using FolderChangeCallback = std::function<void(void* data, const std::string& path)>;

class TMyFolderBrowse : public QDialog {
 public:
  TMyFolderBrowse(const std::string& caption, const std::string& prompt, const std::string& path,
                  FolderChangeCallback onChange, void* data, bool ownButton, bool resizable,
                  QWidget* parent = nullptr);
  ~TMyFolderBrowse() override;

  // The current folder, program form with trailing "\"; empty before the
  // user or the start path chose one.
  const std::string& Path() const { return path_; }
  // Makes the current folder show and report as chosen.
  void SelectFolder(const std::string& programPath);
  // The new-folder button: asks the name (proposal from NewFolderProposal),
  // makes the folder and moves into it. Cancelling stays where it was.
  void NewFolderClick();

  QTreeView* Tree;
  QLabel* Prompt;
  QPushButton* BtnNewFolder;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;

 private:
  void SelectionChanged();
  QFileSystemModel* model_;
  std::string path_;
  FolderChangeCallback onChange_;
  void* data_;
  bool ready_ = false;
};

// Message 4168, or the first "%s (%d)" form of it that names no folder in
// folder yet (n = 1, 2, ...).
std::string NewFolderProposal(const std::string& folder);

// True when a folder was chosen; path then holds it with a trailing "\".
// Cancelling leaves path as it was.
bool BrowseForFolder(const std::string& caption, const std::string& prompt, std::string& path,
                     FolderChangeCallback onChange = nullptr, void* data = nullptr, bool ownButton = true);
bool FolderBrowseMsg(int32_t captionMsg, int32_t promptMsg, std::string& path,
                     FolderChangeCallback onChange = nullptr, void* data = nullptr, bool ownButton = true);

// The browser's layer has every feature of the newest shell: 6.0 for any
// library name.
double ShellVersion(const std::string& library);
// Item lists are the folders' native absolute paths; the desktop folder
// for an empty path.
std::string PathToPidl(const std::string& path);
std::string PidlToPath(const std::string& pidl);
// The path with its folders' real names and "." and ".." resolved; the
// input when it names nothing on disk.
std::string ShellNormalizePath(const std::string& path);
// Gives the button the glyph "Browse" with the size suffix of its width:
// up to 24 none, up to 32 "24", up to 48 "32", wider "48".
void BrowseGlyphSize(QAbstractButton& button);

}  // namespace krvn
