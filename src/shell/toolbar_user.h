// Toolbars built from toolbar files: the four icon toolbars, the context
// toolbar whose file follows the running command, and the file part of the
// standard toolbar. A toolbar without a usable file shows a placeholder: the
// context toolbar a button that opens the context configuration, the others
// a drop-down list of every toolbar file of the toolbar folder.
//
// Also here: the context list "Krvnwin.cst".
#pragma once

#include <QtGui/QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/icon_settings.h"
#include "controls/toolbar_settings.h"
#include "platform/toolbar_image_list.h"

class QAbstractButton;
class QToolBar;

namespace krvn {

class TUserDefinedToolbar : public platform::TUserImageList {
 public:
  // With an INI key ("KeyFile" section) the remembered file is loaded,
  // defaultBase when none is remembered; without one the toolbar is the
  // context toolbar and starts with its placeholder.
  TUserDefinedToolbar(QToolBar* toolbar, const std::string& defaultBase, const std::string& iniKey);

  // Loads the file (base name; folder and extension ignored) unless it is
  // the one loaded, the toolbar is hidden or keys are queued.
  void LoadFile(const std::string& fileName, bool append, const std::string& defaultBase);
  // Remembers the file under the INI key, then loads it.
  void SelectFile(const std::string& fileName);
  const std::string& FileBaseName() const { return loaded_; }
  void FillEmpty(int count);
  void ButtonClick(QAction* item);
  void ConfigureClick();

  const std::vector<std::string>& Commands() const { return commands_; }
  bool IsContext() const { return context_; }
  int32_t ContextNumber() const { return contextNumber_; }
  void SetContextNumber(int32_t n) { contextNumber_ = n; }
  // The toolbar's name without the file, as its caption starts.
  void SetBaseCaption(const std::string& caption) { baseCaption_ = caption; }
  // Takes the toolbar's present title as its base caption and adds the
  // loaded file's name.
  void CaptionRefresh();

 protected:
  // The standard toolbar: its own buttons first, never a placeholder, its
  // file's entries appended by the caller.
  struct AppendOnly {};
  TUserDefinedToolbar(QToolBar* toolbar, AppendOnly);

  bool noPlaceholder_ = false;
  // The toolbar shows only its placeholder, captioned with its title.
  bool showsPlaceholder_ = false;
  std::vector<std::string> commands_;

 private:
  void Show(const struct KtbLayout& layout, int firstIndex);
  void RunProgram(const std::string& commandLine);

  std::string iniKey_;
  std::string loaded_ = "$$$";
  std::string baseCaption_;
  bool context_ = false;
  int32_t contextNumber_ = 0;
};

// The context toolbar of the main window, when it exists.
TUserDefinedToolbar* ContextToolbar();
void SetContextToolbar(TUserDefinedToolbar* toolbar);
int32_t context_toolbar_set(int32_t number);
void context_toolbar_refresh();
void context_toolbar_configure();

}  // namespace krvn
